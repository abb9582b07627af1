/*
 * Checks the shop's offer records: purchase limits, JSON reading and writing, localized names,
 * store product fields and the item lists of passes. Offers take outside data from sources
 * installed through static Set calls, so a test fills a fake source and then asks the offer. The
 * fixture installs a new purchase record before each test, while the account source is set just in
 * the pass test and the terms just in the name test. Round trips encode a decoded record, decode
 * that text and encode it again, and the two texts must match.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Programme/Data/AccountSource.h"
#include "Programme/Data/BundleData.h"
#include "Programme/Data/ExchangeData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/IAPProductData.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "tests/support/TestWorld.h"

using Data::BundleData;
using Data::ExchangeData;
using Data::IAPProductData;
using Data::ItemData;
using Data::ItemDataPtr;
using Data::ProductDataBase;
using ItemType = Game::GameEnum::ItemType;

namespace {

// Fake purchase record with one public map per kind of offer, which tests fill directly. Because
// the maps are separate, an id counted for bundles stays at 0 when an exchange asks for it.
class Purchases : public Data::PurchaseRecordSource {
 public:
  std::map<std::string, int> bundles, exchanges, products;
  int BundlePurchaseCount(std::string_view id) const override { return Find(bundles, id); }
  int ExchangePurchaseCount(std::string_view id) const override { return Find(exchanges, id); }
  int IAPPurchaseCount(std::string_view id) const override { return Find(products, id); }

 private:
  static int Find(const std::map<std::string, int>& counts, std::string_view id) {
    // The map compares std::string keys, so the view is copied into a string for the lookup. An id
    // without an entry counts as 0 purchases, and the lookup adds nothing to the map.
    auto it = counts.find(std::string(id));
    return it == counts.end() ? 0 : it->second;
  }
};

class Settings : public Data::AccountSource {
 public:
  // The test keeps a writable pointer while Setting() hands out a const view of the same object.
  // That lets a test fill the dictionaries and later look for changes in the very data the product
  // read.
  std::shared_ptr<Data::GameSettingData> setting = std::make_shared<Data::GameSettingData>();
  std::shared_ptr<const Data::GameSettingData> Setting() const override { return setting; }
};

// Every call makes a separate ItemData, so a changed quantity shows up elsewhere only if two lists
// hold the same pointer.
ItemDataPtr Item(ItemType type, int subID, int quantity) {
  return std::make_shared<ItemData>(type, subID, quantity, 1);
}

class ShopTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, so nothing it installs can replace the record set below. The
    // fixture keeps its own pointer to that record, through which tests change the counts after it
    // is installed.
    WorldTest::SetUp();
    purchases_ = std::make_shared<Purchases>();
    Data::PurchaseRecordSource::Set(purchases_);
  }
  std::shared_ptr<Purchases> purchases_;
};

// Each kind of offer counts its purchases in its own record.
TEST_F(ShopTest, PurchaseLimits) {
  purchases_->bundles["B1"] = 5;
  purchases_->exchanges["E1"] = 2;
  purchases_->products["P1"] = 1;
  BundleData bundle;
  ExchangeData exchange;
  IAPProductData product;
  bundle.id = exchange.id = product.id = "none";
  // The offers are reached through their base class, so one table covers three kinds. What remains
  // is limit minus count, floored at 0: 8 - 5 gives 3, while 3 - 5 gives 0 and not -2. A limit of
  // 0 or below means unlimited, which also reports 0 remaining but is never reached. Callers
  // therefore can't read 0 remaining as sold out and have to ask PurchaseLimitReached.
  struct Case {
    const char* name;
    ProductDataBase* offer;
    const char* id;
    int limitedCount, count, remain;
    bool reached;
  } cases[] = {
      {"unlimited bundle", &bundle, "B1", 0, 5, 0, false},
      {"bundle over its limit", &bundle, "B1", 3, 5, 0, true},
      {"bundle below its limit", &bundle, "B1", 8, 5, 3, false},
      {"bundle never bought", &bundle, "B2", 2, 0, 2, false},
      {"exchange at its limit", &exchange, "E1", 2, 2, 0, true},
      {"exchange under another kind's id", &exchange, "B1", 2, 0, 2, false},
      {"product", &product, "P1", 1, 1, 0, true},
      {"product with a negative limit", &product, "P1", -1, 1, 0, false},
  };
  for (const Case& c : cases) {
    // The same three objects serve several cases, so id and limit are both overwritten before the
    // checks. The count has to follow the new id: the bundle goes from 5 for B1 to 0 for B2.
    c.offer->id = c.id;
    c.offer->limitedCount = c.limitedCount;
    EXPECT_EQ(c.offer->PurchaseCount(), c.count) << c.name;
    EXPECT_EQ(c.offer->RemainPurchaseCount(), c.remain) << c.name;
    EXPECT_EQ(c.offer->PurchaseLimitReached(), c.reached) << c.name;
  }
}

TEST_F(ShopTest, BundleAndExchangeRoundTrip) {
  auto bundle = BundleData::DecodeFromJson(
      R"({"id": "B1", "cost": {"id": "1_1", "itemType": 1, "subID": 1, "quantity": 100},
          "item": [{"id": "2_0", "itemType": 2, "subID": 0, "quantity": 5000}], "typeStr": "Daily", "type": "1",
          "rankRequire": 3, "limitedCount": 1, "startTime": 10, "endTime": 20, "resourcePath": "Shop/B1",
          "overridePrefabPath": "Shop/BigCell"})");
  EXPECT_EQ(bundle->BundleType(), Game::GameEnum::BundleType::Daily);
  EXPECT_EQ(bundle->cost->quantity, 100);
  ASSERT_EQ(bundle->itemList.size(), 1u);
  // The row has no weight, so this is the value the reader leaves for a missing key.
  EXPECT_EQ(bundle->weight, 0);
  EXPECT_EQ(bundle->overridePrefabPath, "Shop/BigCell");
  // The reference is the writer's own text and not the row above, whose spacing and value forms
  // the writer need not keep. A field that the writer dropped would be absent from both texts and
  // go unnoticed, which is why overridePrefabPath is also checked by itself after the second read.
  const std::string bundleText = BundleData::EncodeToJson(*bundle).ToString();
  auto bundleAgain = BundleData::DecodeFromJson(bundleText);
  EXPECT_EQ(BundleData::EncodeToJson(*bundleAgain).ToString(), bundleText);
  EXPECT_EQ(bundleAgain->overridePrefabPath, "Shop/BigCell");

  auto exchange = ExchangeData::DecodeFromJson(
      R"({"id": "E1", "groupNameKey": "Shop/Event", "cost": {"id": "14_1", "itemType": 14, "subID": 1, "quantity": 30},
          "item": [{"id": "9_2", "itemType": 9, "subID": 2, "quantity": 1}], "typeStr": "Weekly", "type": 3,
          "limitedCount": 5, "startTime": 1, "endTime": 2, "weight": 9})");
  EXPECT_EQ(exchange->ExchangeType(), Game::GameEnum::ExchangeType::Weekly);
  // GetItem gives the single entry of the item array here, and an empty pointer for the bare offer
  // below, so callers have to test it before use.
  EXPECT_EQ(exchange->GetItem()->subID, 2);
  const std::string exchangeText = ExchangeData::EncodeToJson(*exchange).ToString();
  EXPECT_EQ(ExchangeData::EncodeToJson(*ExchangeData::DecodeFromJson(exchangeText)).ToString(), exchangeText);

  // An offer without an item array has no items.
  auto bare = ExchangeData::DecodeFromJson(R"({"id": "E2"})");
  EXPECT_TRUE(bare->itemList.empty());
  EXPECT_FALSE(bare->GetItem());
  // This row has no groupNameKey either, and the name comes out empty.
  EXPECT_EQ(bare->GetExchangeName(), "");
}

TEST_F(ShopTest, NamesFromTerms) {
  // The terms are keyed by a prefix for the kind of offer plus its id, so setting the id is enough
  // for the name lookup.
  Engine::Localization::LoadLanguageJson(
      "en", R"({"terms": {"BundleName/B1": "Starter pack", "IAPProductName/P1": "Gem chest"}})");
  BundleData bundle;
  bundle.id = "B1";
  IAPProductData product;
  product.id = "P1";
  EXPECT_EQ(bundle.GetBundleName(), "Starter pack");
  EXPECT_EQ(product.GetProductName(), "Gem chest");
}

TEST_F(ShopTest, StoreProductFields) {
  // Each row pairs a JSON text with the checks for it. The price is read from "Price" and the hide
  // id from "HideID", with those capitals, and rankRequire may be a number written as text.
  struct Case {
    const char* json;
    std::function<void(const IAPProductData&)> check;
  } cases[] = {
      {R"({"id": "P1", "item": [], "extraInfo": "{}"})",
       [](auto& p) {
         EXPECT_EQ(p.placeholderPrice, "");
         EXPECT_EQ(p.rankRequire, 0);
         EXPECT_FALSE(p.IsMonthPass() || p.IsForeverPass());
       }},
      {R"({"id": "P1", "item": [], "Price": "$4.99", "rankRequire": "7", "HideID": "Starter", "extraInfo": "{}"})",
       [](auto& p) {
         EXPECT_EQ(p.placeholderPrice, "$4.99");
         EXPECT_EQ(p.rankRequire, 7);
         EXPECT_EQ(p.hideID, "Starter");
       }},
      {R"({"id": "P2", "item": [], "extraInfo": "{\"monthPass\": \"MP_1\", \"clearStage\": \"Normal_1_5\"}"})",
       [](auto& p) {
         // Here extraInfo is JSON text inside a JSON string, so it is parsed a second time to get
         // at monthPass and clearStage. The P3 row shows that a plain object is accepted too. In
         // the last row the text is an array, which is kept as it stands.
         EXPECT_TRUE(p.IsMonthPass());
         EXPECT_EQ(p.monthPassID, "MP_1");
         EXPECT_EQ(p.clearStageID, "Normal_1_5");
         EXPECT_FALSE(p.IsForeverPass());
       }},
      {R"({"id": "P3", "item": [], "extraInfo": {"foreverPass": "FP_1"}})",
       [](auto& p) { EXPECT_EQ(p.foreverPassID, "FP_1"); }},
      {R"({"id": "P4", "item": []})", [](auto& p) { EXPECT_FALSE(p.IsMonthPass()); }},
      {R"({"id": "P5", "item": [], "extraInfo": "[1]"})", [](auto& p) { EXPECT_EQ(p.extraInfo, "[1]"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The decoded product is a temporary that lives until the check returns, so a check must not
    // keep the reference.
    c.check(*IAPProductData::DecodeFromJson(c.json));
  }

  // The id may have a prefix before "CharacterBundle_2001", but the match is case-sensitive, and
  // the bare word "CharacterBundle" is not enough.
  struct TabCase {
    const char* id;
    bool inTab;
  } tabs[] = {{"CharacterBundle_2001", true},
              {"Limited_CharacterBundle_2001", true},
              {"characterbundle_2001", false},
              {"CharacterBundle", false}};
  for (const TabCase& c : tabs) {
    IAPProductData product;
    product.id = c.id;
    EXPECT_EQ(product.IsInCharacterTab(), c.inTab) << c.id;
  }
}

TEST_F(ShopTest, StoreProductRoundTrips) {
  auto product = IAPProductData::DecodeFromJson(
      R"({"id": "P2", "item": [{"id": "1_1", "itemType": 1, "subID": 1, "quantity": 60}], "storeProductKey": "com.korvane.p2",
          "limitedCount": 1, "startTime": 5, "endTime": 6, "limitedTime": 3600, "resourcePath": "Shop/P2",
          "extraInfo": "{\"monthPass\": \"MP_1\"}", "Price": "$9.99", "weight": 4, "HideID": "Pass"})");
  const std::string written = IAPProductData::EncodeToJson(*product).ToString();
  auto again = IAPProductData::DecodeFromJson(written);
  EXPECT_EQ(IAPProductData::EncodeToJson(*again).ToString(), written);
  // The pass id comes from extraInfo, so finding it after the second read shows that the written
  // form can still be parsed.
  EXPECT_EQ(again->monthPassID, "MP_1");
  EXPECT_EQ(again->placeholderPrice, "$9.99");
  EXPECT_EQ(again->limitedTime, 3600);
  // The first nine keys are fixed in name and order. rankRequire is among them although the row
  // has none, so the writer also emits a value that was not given.
  const auto keys = IAPProductData::EncodeToJson(*product).Keys();
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 9),
            (std::vector<std::string>{"id", "item", "storeProductKey", "limitedCount", "rankRequire", "startTime",
                                      "endTime", "weight", "HideID"}));
}

TEST_F(ShopTest, PassItemListsAreCopies) {
  auto settings = std::make_shared<Settings>();
  // The gems add up to 300 + 50 = 350. The gold between them must not count, and neither must the
  // 5 gems the product starts with.
  settings->setting->monthPassItemDict["MP_1"] = {Item(ItemType::Gem, 2, 300), Item(ItemType::Gold, 0, 1000),
                                                  Item(ItemType::Gem, 1, 50)};
  settings->setting->foreverPassItemDict["FP_1"] = {Item(ItemType::Gem, 2, 10)};
  Data::AccountSource::Set(settings);

  IAPProductData product;
  product.itemList = {Item(ItemType::Gem, 1, 5)};
  EXPECT_EQ(product.TotalGem(), 5);
  EXPECT_FALSE(product.MonthPassItemList());  // no pass id
  product.monthPassID = "MP_2";
  EXPECT_FALSE(product.MonthPassItemList());  // no list for it: the items stay
  EXPECT_EQ(product.TotalGem(), 5);

  product.monthPassID = "MP_1";
  // A successful call does two things: it returns a list and it replaces the product's itemList,
  // which moves the gem total from 5 to 350.
  auto items = product.MonthPassItemList();
  ASSERT_TRUE(items);
  EXPECT_EQ(items->size(), 3u);
  EXPECT_EQ(product.TotalGem(), 350);
  (*items)[0]->quantity = 1;
  items->clear();
  // The product's list can still be indexed after the returned one was cleared, so the two are
  // separate vectors. Neither may share items with the settings, where one product's edits would
  // change the pass for everybody.
  product.itemList[1]->quantity = 7;
  EXPECT_EQ(settings->setting->monthPassItemDict["MP_1"].size(), 3u);
  EXPECT_EQ(settings->setting->monthPassItemDict["MP_1"][0]->quantity, 300);
  EXPECT_EQ(settings->setting->monthPassItemDict["MP_1"][1]->quantity, 1000);

  product.foreverPassID = "FP_1";
  ASSERT_TRUE(product.ForeverPassItemList());
  // The forever pass replaces the month pass items and does not add to them: the total is 10, not
  // 360.
  EXPECT_EQ(product.TotalGem(), 10);
}

}  // namespace
