#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/json/JSONNode.h"
#include "tests/Programme/ScreenFixture.h"

namespace Korvane::Testing {

inline std::string ReadContentText(const std::string& relative) {
  std::ifstream in(Engine::Assets::ContentRoot() / relative);
  EXPECT_TRUE(in) << relative;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The screen root with the shipped sample account signed in: its payload with the shipped
// server's settings and setting records, as the local server sends them.
class SampleAccountTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Game::InstallRuntimeAccountSource();
    Engine::JSONNode payload = Engine::JSONNode::Parse(ReadContentText("payload/SignInPayload.json"));
    payload["setting"] = Engine::JSONNode::Parse(ReadContentText("server/settings.json"))["setting"];
    payload["equipmentSetting"] = Engine::JSONNode::Parse(ReadContentText("server/equipment.json"));
    payload["characterSetting"] = Engine::JSONNode::Parse(ReadContentText("server/characters.json"));
    Game::RuntimeData& data = Game::RuntimeData::GetInstance();
    data.SetupOverrideDatabase("Game.RuntimeDB_Project");
    data._userData = Data::UserData::FromJson(payload["user"]);
    ASSERT_TRUE(data._userData);
    data.LoadLoginJson(payload);
    ASSERT_TRUE(data.setting);
  }
  // An owned item of the sample account by its id.
  Data::ItemDataPtr Owned(const std::string& id) {
    auto inventory = Game::RuntimeData::Inventory();
    Data::ItemDataPtr item = inventory ? inventory->GetInventoryItem(id) : nullptr;
    EXPECT_TRUE(item) << id;
    return item;
  }
  Engine::Transform* PopUpLayer() { return Layer("PopUpLayer"); }
};

}  // namespace Korvane::Testing
