/*
 * Checks that the game's data records, offers and controllers read the player's account through
 * one installed source backed by the RuntimeData singleton. The fixture installs that source and a
 * recording presenter; a test then fills RuntimeData from fixture files and compares what the
 * source, the records and the pop-up queue answer. Signed-out cases depend on the singleton not
 * having been created, so they must avoid GetInstance. Pop-ups are never drawn: the tests play the
 * view's part by calling the stored callbacks themselves.
 */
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
#include "Programme/Data/BundleData.h"
#include "Programme/Data/ExchangeData.h"
#include "Programme/Data/GachaData.h"
#include "Programme/Data/IAPProductData.h"
#include "Programme/Data/TheaterData.h"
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

using Korvane::Testing::ReadFixture;

// Stands in for the screen: it keeps each request instead of opening a view, so a pop-up stays
// open until a test calls its onClosed.
class Presenter : public Game::IPopUpPresenter {
 public:
  // The parameter stays type-erased, so a test must cast it to the exact type that belongs to the
  // view id. onClosed is the caller's hook for the view being gone, separate from the OnComplete
  // inside some parameters.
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
    // The month pass reward test depends on this clock: its 26 remaining days are counted from
    // here.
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
    // Sets the user record directly on the instance, where other tests go through UpdateUserData.
    // A failed assertion in this helper leaves only the helper, so the calling test would still
    // run on.
    RuntimeData& data = RuntimeData::GetInstance();
    data._userData = Data::UserData::FromJson(ReadFixture("user.json"));
    ASSERT_TRUE(data._userData);
    data.LoadLoginJson(Engine::JSONNode::Parse(ReadFixture("login_payload.json")));
  }

  // Asks for the source on each call instead of keeping a reference, so a test reads whichever one
  // is installed at that moment.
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
  // Must come last and without an earlier GetInstance, which would create the instance. It shows
  // that none of the questions above created records as a side effect.
  EXPECT_FALSE(RuntimeData::InstanceExist());
}

TEST_F(RuntimeAccountSourceTest, BeforeSignInTheSessionIsTheLocalRecord) {
  RuntimeData::GetInstance().SetupOverrideDatabase("Game.RuntimeDB_Project");  // as start-up does
  Data::UserDataPtr local = RuntimeData::UserData();
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->rank, 1);
  EXPECT_FALSE(local->deviceToken.empty());
  // Repeated reads give the same object, so the local record is made once and then kept, not
  // rebuilt on each call.
  EXPECT_EQ(RuntimeData::UserData(), local);
  EXPECT_EQ(RuntimeData::GetInstance().userData(), local);
  EXPECT_EQ(source().Rank(), 1);
  EXPECT_EQ(RuntimeData::Inventory(), RuntimeData::GetInstance().inventory);
  // The local record covers the user only; settings stay null until the login payload is loaded
  // below.
  EXPECT_EQ(RuntimeData::Setting(), nullptr);

  auto signedIn = Data::UserData::FromJson(ReadFixture("user.json"));
  RuntimeData::UpdateUserData(signedIn);
  EXPECT_EQ(RuntimeData::UserData(), signedIn);
  // The rank changes with the user record alone, before the payload is loaded.
  EXPECT_EQ(source().Rank(), 14);
  RuntimeData::LoadLoginJson(Engine::JSONNode::Parse(ReadFixture("login_payload.json")));
  EXPECT_EQ(RuntimeData::Setting(), RuntimeData::GetInstance().setting);
  EXPECT_NE(RuntimeData::Setting(), nullptr);

  // A restart drops the record; the next one is rebuilt from the same device.
  RuntimeData::Dump();
  // signedIn still holds the old record, so a new one cannot reuse its address and the pointer
  // comparison is reliable. The equal device token below shows that the rebuilt record belongs to
  // the same device.
  EXPECT_NE(RuntimeData::UserData(), signedIn);
  EXPECT_EQ(RuntimeData::UserData()->deviceToken, local->deviceToken);
}

// Theaters, banners and offers read the signed-in records through the sources start-up installs.
TEST_F(RuntimeAccountSourceTest, TheatersBannersAndOffersReadTheSignedInRecords) {
  // The theaters' stages need the design database, so it is set up before any theater is asked for
  // them.
  RuntimeData::GetInstance().SetupOverrideDatabase("Game.RuntimeDB_Project");
  RuntimeData::UpdateUserData(Data::UserData::FromJson(ReadFixture("user.json")));
  RuntimeData::LoadLoginJson(Engine::JSONNode::Parse(ReadFixture("login_payload.json")));
  RuntimeData& data = RuntimeData::GetInstance();
  for (const Engine::JSONNode& theater : Engine::JSONNode::Parse(ReadFixture("theater_list.json"))["theaterList"].Children()) {
    auto record = Data::TheaterData::DecodeFromJson(theater.ToString());
    ASSERT_NE(record, nullptr);
    data.theaterDict.TryAdd(record->id, record);
  }
  ASSERT_EQ(data.theaterDict.Count(), 5u);
  for (const auto& [id, theater] : data.theaterDict) {
    EXPECT_FALSE(theater->GetStageDataList().empty()) << id;
    // Equal sizes mean that each stage id listed by the theater has its stage data.
    EXPECT_EQ(theater->StageDataList().size(), theater->StageIDList().size()) << id;
  }
  // Dereferences the result of Find unchecked, so an id passed here must be one of the five loaded
  // above.
  auto theater = [&](const char* id) { return *data.theaterDict.Find(id); };
  EXPECT_EQ(theater("Theater_1_1")->StageIDList(), (std::vector<int>{101, 102, 103}));
  // The two answers are independent: Theater_1_3 counts as new although its prerequisite is not
  // passed, so one cannot be derived from the other.
  struct Case {
    const char* id;
    bool prerequisitePassed;
    bool newMainStage;
  } cases[] = {
      {"Theater_1_1", true, false},       // no prerequisite; cleared
      {"Theater_1_2", true, false},       // after a cleared theater; cleared (no completed count: once)
      {"Theater_1_3", false, true},       // after a theater played but never cleared
      {"Theater_1_3_Long", true, false},  // long versions are never new
      {"Daily_Theater_1", true, false},   // not a main-story path
  };
  for (const Case& c : cases) {
    EXPECT_EQ(theater(c.id)->IsPrerequisitePassed(), c.prerequisitePassed) << c.id;
    EXPECT_EQ(theater(c.id)->IsNewMainStage(), c.newMainStage) << c.id;
  }

  auto banner = Data::GachaData::DecodeFromJson(
      R"({"id": "gacha_spring", "typeStr": "Normal", "limitedCount": 10, "pool": []})");
  EXPECT_EQ(banner->GachaedCount(), 10);
  // Reaching the limit is enough: 10 draws against a limit of 10.
  EXPECT_TRUE(banner->GachaCountLimitReached());
  banner->limitedCount = 0;
  // A limit of 0 means unlimited, since the 10 recorded draws no longer count as reaching it.
  EXPECT_FALSE(banner->GachaCountLimitReached());
  banner->typeStr = "Event";
  // Draws are counted by typeStr: the same banner id has 10 under Normal and none under Event.
  EXPECT_EQ(banner->GachaedCount(), 0);

  // The first group's count of a bundle wins (bundle_a: 1, not 9).
  auto bundle = Data::BundleData::DecodeFromJson(R"({"id": "bundle_a", "item": [], "limitedCount": 3})");
  EXPECT_EQ(bundle->PurchaseCount(), 1);
  // The limit less the purchases: 3 - 1 = 2.
  EXPECT_EQ(bundle->RemainPurchaseCount(), 2);
  EXPECT_FALSE(bundle->PurchaseLimitReached());
  auto twice = Data::BundleData::DecodeFromJson(R"({"id": "bundle_b", "item": [], "limitedCount": 2})");
  EXPECT_TRUE(twice->PurchaseLimitReached());
  auto exchange = Data::ExchangeData::DecodeFromJson(R"({"id": "ex_1", "item": [], "limitedCount": 3})");
  EXPECT_EQ(exchange->PurchaseCount(), 3);
  EXPECT_TRUE(exchange->PurchaseLimitReached());
  auto product = Data::IAPProductData::DecodeFromJson(
      R"({"id": "iap_month", "item": [], "limitedCount": 1, "extraInfo": "{}"})");
  EXPECT_EQ(product->PurchaseCount(), 1);
  // With the single allowed purchase made, 1 - 1 = 0 remain and the limit counts as reached.
  EXPECT_EQ(product->RemainPurchaseCount(), 0);
  EXPECT_TRUE(product->PurchaseLimitReached());
}

TEST_F(RuntimeAccountSourceTest, NarrativeHostOpensThePopUpWhileABattleRuns) {
  const Data::DialogueHost& host = Data::DialogueHost::Get();
  EXPECT_FALSE(host.HasBattle());  // no battle system
  int finished = 0;
  // The third value of the line is the speaker, checked below as speakerID.
  host.ShowNarrative({{"Hello", 0, 1002}}, true, [&] { ++finished; });
  ASSERT_EQ(presenter->shown.size(), 1u);
  EXPECT_EQ(presenter->shown[0].viewId, Game::kNarrativeViewId);
  // The pointer form of any_cast gives null for another type, so a wrong parameter fails the next
  // assertion instead of throwing.
  auto* param = std::any_cast<Game::NarrativePopUpParam>(&presenter->shown[0].param);
  ASSERT_NE(param, nullptr);
  ASSERT_EQ(param->lines.size(), 1u);
  EXPECT_EQ(param->lines[0].speakerID, 1002);
  EXPECT_TRUE(param->pauseGame);
  // Showing the pop-up must not finish the narrative; the callback waits for the view's
  // OnComplete.
  EXPECT_EQ(finished, 0);
  param->OnComplete();  // the view closes
  EXPECT_EQ(finished, 1);
}

TEST_F(RuntimeAccountSourceTest, AnswersFromTheSignedInRecords) {
  SignIn();
  RuntimeData& data = RuntimeData::GetInstance();
  ASSERT_TRUE(source().Setting());
  EXPECT_EQ(source().Setting(), data.setting);
  EXPECT_EQ(source().Setting()->characterLimitBreakItemConvertRate, 10);
  ASSERT_TRUE(source().GetEquipmentSetting(3001));
  EXPECT_EQ(source().GetEquipmentSetting(3001)->key, "EQ_Katana_Ember");
  // An unknown id gives null, not a default record.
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
  // Compares with the entry in the settings dictionary, so the piece must have found the very
  // record that signing in loaded.
  EXPECT_EQ(piece->GetSettingData(), data.equipmentSetting.GetValueOrDefault(3001));
  // A character already owned comes as the settings' number of limit-break items.
  data.inventory->AddItem(std::make_shared<Data::ItemData>(IT::Character, 1002, 1, 1));
  ASSERT_TRUE(data.inventory->GetInventoryItem(IT::CharacterLimitBreak, 1002));
  // One duplicate gives 10 items, the characterLimitBreakItemConvertRate checked above.
  EXPECT_EQ(data.inventory->GetInventoryItem(IT::CharacterLimitBreak, 1002)->quantity, 10);
}

TEST_F(RuntimeAccountSourceTest, DesignRowsComeFromTheGamesRegistry) {
  SignIn();
  // Signing in loads no design rows; they come from this database, which start-up normally sets
  // up.
  RuntimeData::GetInstance().SetupOverrideDatabase("Game.RuntimeDB_Project");
  auto row = source().GetCharacterData(1002);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->id, 1002);
  EXPECT_EQ(source().GetCharacterData(4242), nullptr);
  EXPECT_TRUE(source().GetCharacterResourceData(1002));
  auto character =
      std::dynamic_pointer_cast<Data::CharacterServerData>(RuntimeData::GetInstance().inventory->GetInventoryItem("11_1002"));
  ASSERT_TRUE(character);
  // The owned character must take its base value from the same design row the source returned.
  EXPECT_EQ(character->BaseHP(), row->baseHP);
}

TEST_F(RuntimeAccountSourceTest, RecordsReachTheControllersEventAndQueue) {
  SignIn();
  int equipEvents = 0;
  GameController::OnEquipInventoryChanged().Subscribe([&] { ++equipEvents; });
  auto& inventory = *RuntimeData::GetInstance().inventory;
  inventory.RefreshEquipmentDict();
  // Only a lower bound, so the refresh may raise the event more than once.
  EXPECT_GE(equipEvents, 1);

  int completed = 0;
  inventory.AddItem(std::make_shared<Data::ItemData>(IT::Ticket, 1, 2, 1));
  inventory.ShowLastAddedItem(true, [&] { ++completed; });
  ASSERT_EQ(presenter->shown.size(), 1u);
  EXPECT_EQ(presenter->shown[0].viewId, Game::kGetItemResultViewId);
  auto& param = std::any_cast<Game::GetItemResultPopUpParam&>(presenter->shown[0].param);
  ASSERT_EQ(param.items.size(), 1u);
  // The ticket with id 1 is stored under the inventory key 5_1.
  EXPECT_EQ(param.items[0]->id, "5_1");
  param.OnComplete();
  EXPECT_EQ(completed, 1);
  // Completing and closing are separate steps: OnComplete has run the caller's callback, but the
  // pop-up stays on the stack until the presenter reports it closed.
  EXPECT_TRUE(GameController::StackPopUpExists());
  presenter->shown[0].onClosed();
  EXPECT_FALSE(GameController::StackPopUpExists());
}

TEST_F(RuntimeAccountSourceTest, LoginRewardsOfTheSignedInPlayer) {
  SignIn();
  GameController::ShowLoginRewardPopUp(true, false);
  ASSERT_EQ(presenter->shown.size(), 1u);
  // This refers into the presenter's list, which grows when the next pop-up is shown, so the
  // checks on the first one come before it is closed.
  auto& first = std::any_cast<Game::PassRewardDailyPopUpParam&>(presenter->shown[0].param);
  EXPECT_EQ(first.productKey, "forever_gold");
  EXPECT_FALSE(first.isLast);
  ASSERT_EQ(first.itemDataList.size(), 1u);
  EXPECT_EQ(first.itemDataList[0]->quantity, 5000);
  presenter->shown[0].onClosed();
  // The rewards are queued: the second pop-up appears only once the first has closed, and it alone
  // carries isLast.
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
    // Drops the records of the preceding case, so that each one starts with no RuntimeData
    // instance.
    Engine::Singletons::ResetAll();
    ABTestFlags::SetDeviceIDSource([] { return std::string("a"); });
    // Without a player GetInstance must not be called at all, because creating the instance would
    // spoil the check at the end of the loop.
    if (c.playerID) {
      RuntimeData::GetInstance()._userData = std::make_shared<Data::UserData>();
      RuntimeData::GetInstance()._userData->id = c.playerID;
    }
    ABTestFlags::Initialize();
    // An even hash gives group B and an odd one group A.
    EXPECT_EQ(ABTestFlags::GroupLabel(), ABTestFlags::StableHash(c.expectedSeed) % 2 == 0 ? "B" : "A");
    // Choosing the group must not create the account records either: they exist only in the cases
    // that made them above.
    EXPECT_EQ(RuntimeData::InstanceExist(), c.playerID != nullptr);
  }
}

}  // namespace
