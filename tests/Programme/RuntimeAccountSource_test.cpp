#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Data/ABTestFlags.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Singletons.h"
#include "engine/json/JSONNode.h"
#include "tests/support/TestWorld.h"

namespace {

using Data::AccountSource;
using Game::GameController;
using Game::RuntimeData;
using IT = Game::GameEnum::ItemType;

std::string ReadFixture(const std::string& name) {
  const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / name;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Presenter : public Game::IPopUpPresenter {
 public:
  struct Shown {
    int viewId;
    std::any param;
    std::function<void()> onClosed;
  };
  std::vector<Shown> shown;
  void Show(int viewId, std::any param, std::function<void()> onClosed, bool) override {
    shown.push_back({viewId, std::move(param), std::move(onClosed)});
  }
};

class RuntimeAccountSourceTest : public Korvane::Testing::WorldTest {
 protected:
  Engine::WorldOptions Options() const override {
    Engine::WorldOptions options;
    options.startUnixTime = 1773446400.0;  // inside the month pass of the fixture
    return options;
  }

  void SetUp() override {
    WorldTest::SetUp();
    Game::InstallRuntimeAccountSource();
    presenter = std::make_shared<Presenter>();
    Game::IPopUpPresenter::Set(presenter);
  }

  // What the sign-in does: the user record, then the rest of the payload.
  void SignIn() {
    RuntimeData& data = RuntimeData::GetInstance();
    data._userData = Data::UserData::FromJson(ReadFixture("user.json"));
    ASSERT_TRUE(data._userData);
    data.LoadLoginJson(Engine::JSONNode::Parse(ReadFixture("login_payload.json")));
  }

  const AccountSource& source() { return AccountSource::Get(); }

  std::shared_ptr<Presenter> presenter;
};

TEST_F(RuntimeAccountSourceTest, SignedOutAnswersNothingAndMakesNoRecords) {
  EXPECT_EQ(source().Setting(), nullptr);
  EXPECT_EQ(source().Inventory(), nullptr);
  EXPECT_EQ(source().GetEquipmentSetting(3001), nullptr);
  EXPECT_EQ(source().GetCharacterSetting(1002), nullptr);
  EXPECT_EQ(source().Rank(), 0);
  EXPECT_EQ(source().Gold(), 0);
  EXPECT_TRUE(source().CurrEquippings().empty());
  EXPECT_EQ(source().GetTeamSet("0"), nullptr);
  EXPECT_FALSE(RuntimeData::InstanceExist());
}

TEST_F(RuntimeAccountSourceTest, AnswersFromTheSignedInRecords) {
  SignIn();
  RuntimeData& data = RuntimeData::GetInstance();
  ASSERT_TRUE(source().Setting());
  EXPECT_EQ(source().Setting(), data.setting);
  EXPECT_EQ(source().Setting()->characterLimitBreakItemConvertRate, 10);
  ASSERT_TRUE(source().GetEquipmentSetting(3001));
  EXPECT_EQ(source().GetEquipmentSetting(3001)->key, "EQ_Katana_Ember");
  EXPECT_EQ(source().GetEquipmentSetting(4242), nullptr);
  EXPECT_TRUE(source().GetCharacterSetting(1002));
  EXPECT_EQ(source().Inventory(), data.inventory.get());
  EXPECT_EQ(source().Rank(), 14);
  EXPECT_EQ(source().Gold(), 98000);
  EXPECT_EQ(source().CurrEquippings(), (std::vector<std::string>{"10_a91f", "10_b002"}));
  EXPECT_TRUE(source().GetTeamSet("0"));
  EXPECT_EQ(source().GetTeamSet("7"), nullptr);

  // The records reach their settings through it.
  auto piece = std::dynamic_pointer_cast<Data::EquipmentServerData>(data.inventory->GetInventoryItem("10_a91f"));
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->GetSettingData(), data.equipmentSetting.GetValueOrDefault(3001));
  // A character already owned comes as the settings' number of limit-break items.
  data.inventory->AddItem(std::make_shared<Data::ItemData>(IT::Character, 1002, 1, 1));
  ASSERT_TRUE(data.inventory->GetInventoryItem(IT::CharacterLimitBreak, 1002));
  EXPECT_EQ(data.inventory->GetInventoryItem(IT::CharacterLimitBreak, 1002)->quantity, 10);
}

TEST_F(RuntimeAccountSourceTest, DesignRowsComeFromTheGamesRegistry) {
  SignIn();
  RuntimeData::GetInstance().SetupOverrideDatabase("Game.RuntimeDB_Project");
  auto row = source().GetCharacterData(1002);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->id, 1002);
  EXPECT_EQ(source().GetCharacterData(4242), nullptr);
  EXPECT_TRUE(source().GetCharacterResourceData(1002));
  auto character =
      std::dynamic_pointer_cast<Data::CharacterServerData>(RuntimeData::GetInstance().inventory->GetInventoryItem("11_1002"));
  ASSERT_TRUE(character);
  EXPECT_EQ(character->BaseHP(), row->baseHP);
}

TEST_F(RuntimeAccountSourceTest, RecordsReachTheControllersEventAndQueue) {
  SignIn();
  int equipEvents = 0;
  GameController::OnEquipInventoryChanged().Subscribe([&] { ++equipEvents; });
  auto& inventory = *RuntimeData::GetInstance().inventory;
  inventory.RefreshEquipmentDict();
  EXPECT_GE(equipEvents, 1);

  int completed = 0;
  inventory.AddItem(std::make_shared<Data::ItemData>(IT::Ticket, 1, 2, 1));
  inventory.ShowLastAddedItem(true, [&] { ++completed; });
  ASSERT_EQ(presenter->shown.size(), 1u);
  EXPECT_EQ(presenter->shown[0].viewId, Game::kGetItemResultViewId);
  auto& param = std::any_cast<Game::GetItemResultPopUpParam&>(presenter->shown[0].param);
  ASSERT_EQ(param.items.size(), 1u);
  EXPECT_EQ(param.items[0]->id, "5_1");
  param.OnComplete();
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(GameController::StackPopUpExists());
  presenter->shown[0].onClosed();
  EXPECT_FALSE(GameController::StackPopUpExists());
}

TEST_F(RuntimeAccountSourceTest, LoginRewardsOfTheSignedInPlayer) {
  SignIn();
  GameController::ShowLoginRewardPopUp(true, false);
  ASSERT_EQ(presenter->shown.size(), 1u);
  auto& first = std::any_cast<Game::PassRewardDailyPopUpParam&>(presenter->shown[0].param);
  EXPECT_EQ(first.productKey, "forever_gold");
  EXPECT_FALSE(first.isLast);
  ASSERT_EQ(first.itemDataList.size(), 1u);
  EXPECT_EQ(first.itemDataList[0]->quantity, 5000);
  presenter->shown[0].onClosed();
  ASSERT_EQ(presenter->shown.size(), 2u);
  auto& second = std::any_cast<Game::PassRewardDailyPopUpParam&>(presenter->shown[1].param);
  EXPECT_EQ(second.productKey, "month_noads");
  EXPECT_TRUE(second.isLast);
  EXPECT_EQ(second.remainDays, 26);
}

TEST_F(RuntimeAccountSourceTest, ABTestFallbackUsesTheSignedInPlayersID) {
  using Data::ABTestFlags;
  // "a" and "abc" fall in different groups, so the group shows which text was hashed.
  ASSERT_NE(ABTestFlags::StableHash("a") % 2 == 0, ABTestFlags::StableHash("abc") % 2 == 0);
  struct Case {
    const char* name;
    const char* playerID;  // null: nobody signed in
    const char* expectedSeed;
  };
  const std::vector<Case> cases = {
      {"no records: the device", nullptr, "a"},
      {"signed in", "abc", "abc"},
      {"signed in without an id: the device", "", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Singletons::ResetAll();
    ABTestFlags::SetDeviceIDSource([] { return std::string("a"); });
    if (c.playerID) {
      RuntimeData::GetInstance()._userData = std::make_shared<Data::UserData>();
      RuntimeData::GetInstance()._userData->id = c.playerID;
    }
    ABTestFlags::Initialize();
    EXPECT_EQ(ABTestFlags::GroupLabel(), ABTestFlags::StableHash(c.expectedSeed) % 2 == 0 ? "B" : "A");
    EXPECT_EQ(RuntimeData::InstanceExist(), c.playerID != nullptr);
  }
}

}  // namespace
