/*
 * Decodes the products and bundles of server/shop.json into two lists before each test, once the
 * base fixture has set up the account. Tests fetch offers by id from those lists, alter the live
 * user data through a reference, and compare id lists or visibility.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Programme/Data/BundleData.h"
#include "Programme/Data/IAPProductData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/json/JSONNode.h"
#include "tests/ui/items/ItemsFixture.h"

namespace Korvane::Testing {

// The sample account with the shipped shop's offers, read as the server lists them.
class ShopTest : public SampleAccountTest {
 protected:
  void SetUp() override {
    SampleAccountTest::SetUp();
    Engine::JSONNode shop = Engine::JSONNode::Parse(ReadContentText("server/shop.json"));
    for (int i = 0; i < shop["products"].Count(); ++i) products_.push_back(Data::IAPProductData::DecodeFromJson(shop["products"][i]));
    for (int i = 0; i < shop["bundles"].Count(); ++i) bundles_.push_back(Data::BundleData::DecodeFromJson(shop["bundles"][i]));
  }
  Data::IAPProductDataPtr Product(const std::string& id) {
    for (auto& p : products_)
      if (p->id == id) return p;
    // Non-fatal: the test runs on with a null pointer, so check the result before dereferencing
    // it.
    ADD_FAILURE() << id;
    return nullptr;
  }
  Data::BundleDataPtr Bundle(const std::string& id) {
    for (auto& b : bundles_)
      if (b->id == id) return b;
    ADD_FAILURE() << id;
    return nullptr;
  }
  Data::UserData& User() { return *Game::RuntimeData::UserData(); }
  template <class T>
  static std::vector<std::string> Ids(const std::vector<T>& offers) {
    std::vector<std::string> out;
    // A null offer keeps its place as "(none)", so positions in a comparison stay aligned.
    for (const auto& o : offers) out.push_back(o ? o->id : "(none)");
    return out;
  }
  // Reads the object's own flag only; an inactive parent does not make this false.
  static bool Shown(const Engine::Component* c) { return c && c->gameObject()->activeSelf(); }
  static bool Shown(const Engine::GameObject* g) { return g && g->activeSelf(); }

  std::vector<Data::IAPProductDataPtr> products_;
  std::vector<Data::BundleDataPtr> bundles_;
};

}  // namespace Korvane::Testing
