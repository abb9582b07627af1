/*
 * Drives GameController's static calls against player data held by the RuntimeData singleton, and
 * checks the balances, the inventory, the raised events and the pop-ups that come out. A recording
 * presenter stands in for real screens: the controller hands it a view with a close callback, and
 * the test calls that callback to let the stacking queue move on. Credits gather in the
 * inventory's addedItemInFrame list until a request to show or drop them has run at the end of a
 * frame, so tests step frames before checking that it is empty.
 */
#include <gtest/gtest.h>

#include <any>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/ExchangeData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Log.h"
#include "tests/support/TestWorld.h"

namespace {

using Data::ItemData;
using Data::ItemDataPtr;
using Game::GameController;
using Game::RuntimeData;
using IT = Game::GameEnum::ItemType;

constexpr double kNow = 1773446400.0;  // the world's clock at start

// Records each view and keeps its close callback for the test to call.
class RecordingPresenter : public Game::IPopUpPresenter {
 public:
  struct Shown {
    int viewId;
    std::any param;
    std::function<void()> onClosed;
    bool waitAFrame;
  };
  std::vector<Shown> shown;

  // Only stores the callback and does not run it, so the queue stands still until the test closes
  // the view. The parameter stays type-erased, and a test must cast it to the exact type that was
  // queued.
  void Show(int viewId, std::any param, std::function<void()> onClosed, bool waitAFrame) override {
    shown.push_back({viewId, std::move(param), std::move(onClosed), waitAFrame});
  }
  void Close(size_t i) { shown.at(i).onClosed(); }
};

// Without an id argument the record keeps the id its constructor gave it. Equipment made that way
// is refused by the inventory, which one test relies on.
ItemDataPtr Item(IT type, int sub, int qty, std::string id = {}) {
  auto item = std::make_shared<ItemData>(type, sub, qty, 1);
  if (!id.empty()) item->id = std::move(id);
  return item;
}

class GameControllerTest : public Korvane::Testing::WorldTest {
 protected:
  Engine::WorldOptions Options() const override {
    Engine::WorldOptions options;
    options.startUnixTime = kNow;
    return options;
  }

  void SetUp() override {
    WorldTest::SetUp();
    Game::InstallRuntimeAccountSource();
    presenter = std::make_shared<RecordingPresenter>();
    // The fixture keeps its own pointer to the same presenter, so it can read what the controller
    // showed.
    Game::IPopUpPresenter::Set(presenter);
    SignIn();
  }

  // A fresh signed-in player with one equipment kind (3001, a katana).
  void SignIn() {
    RuntimeData& data = RuntimeData::GetInstance();
    data._userData = std::make_shared<Data::UserData>();
    data.inventory = std::make_shared<Data::InventoryData>();
    data.setting = std::make_shared<Data::GameSettingData>();
    auto kind = std::make_shared<Data::EquipmentSettingData>();
    kind->id = 3001;
    kind->equipmentType = Game::GameEnum::EquipmentType::Katana;
    // The table belongs to the singleton and is not replaced here as the three records above are,
    // so it is emptied before 3001 goes in again.
    data.equipmentSetting.Clear();
    data.equipmentSetting.TryAdd(3001, kind);
  }

  // The record is looked up on each call, so the accessor follows a new SignIn. It must not be
  // used after a test has reset _userData, because it dereferences the pointer unchecked.
  Data::UserData& user() { return *RuntimeData::GetInstance()._userData; }
  Data::InventoryData& inventory() { return *RuntimeData::GetInstance().inventory; }
  Data::GameSettingData& setting() { return *RuntimeData::GetInstance().setting; }

  std::shared_ptr<RecordingPresenter> presenter;
};

TEST_F(GameControllerTest, AddItemRoutesEveryItemType) {
  // The one place where a row's credit must end up. Nothing means no balance changes, the
  // inventory holds nothing of that type and the frame's list stays empty.
  enum Route { Nothing, Paid, Free, Gold, Stone, Inventory };
  struct Case {
    int type;
    int sub;
    std::string id;
    Route route;
  };
  // For type 1 the sub id picks the balance: 2 goes to the free gems, while 0 and 1 go to the paid
  // ones.
  const std::vector<Case> cases = {
      {0, 0, "", Nothing},          {1, 2, "", Free},          {1, 1, "", Paid},  {1, 0, "", Paid},
      {2, 0, "", Gold},             {3, 0, "", Stone},         {4, 0, "", Nothing},
      {5, 1, "", Inventory},        {6, 1, "", Inventory},     {7, 1002, "", Inventory},
      {8, 2, "", Inventory},        {9, 4, "", Inventory},     {10, 3001, "10_a1", Inventory},
      {11, 1002, "", Inventory},    {12, 1002, "", Inventory}, {13, 0, "", Inventory},
      {14, 9, "", Inventory},       {15, 0, "", Inventory},    {16, 3, "", Inventory},
      {17, 5, "17_box", Inventory}, {18, 0, "18_0", Nothing},  {-2, 0, "", Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("item type " + std::to_string(c.type));
    // A fresh player for each row, so balances start at 0 and anything found afterwards came from
    // this one credit.
    SignIn();
    int equipEvents = 0;
    auto token = GameController::OnEquipInventoryChanged().Subscribe([&] { ++equipEvents; });
    std::vector<int> goldEvents;
    auto goldToken = GameController::OnGoldUpdate().Subscribe([&](int delta, int total) {
      goldEvents = {delta, total};
    });

    auto item = std::make_shared<ItemData>();
    // The type is set as a plain int, so a row can carry a number such as -2 that has no route.
    item->itemType = c.type;
    item->subID = c.sub;
    item->quantity = c.type == 10 || c.type == 11 || c.type == 17 ? 1 : 30;
    item->id = c.id;
    GameController::AddItem(item, false);

    EXPECT_EQ(user().gem_Paid, c.route == Paid ? 30 : 0);
    EXPECT_EQ(user().gem_Free, c.route == Free ? 30 : 0);
    EXPECT_EQ(user().gold, c.route == Gold ? 30 : 0);
    EXPECT_EQ(user().stone, c.route == Stone ? 30 : 0);
    EXPECT_EQ(goldEvents, c.route == Gold ? std::vector<int>({30, 30}) : std::vector<int>());
    // The dictionary is asked with count first, because operator[] alone would create an empty
    // entry for a type that was never stored.
    const bool held = c.type >= 0 && inventory().inventoryDict.count(static_cast<IT>(c.type)) &&
                      !inventory().inventoryDict[static_cast<IT>(c.type)].empty();
    EXPECT_EQ(held, c.route == Inventory);
    // Currencies are listed here as well as inventory items. The check is an ASSERT because the
    // next one reads element 0.
    ASSERT_EQ(inventory().addedItemInFrame.size(), c.route == Nothing ? 0u : 1u);
    if (c.route != Nothing) {
      EXPECT_EQ(inventory().addedItemInFrame[0]->itemType, c.type);
    }
    // The index raises the event once and the controller once more.
    EXPECT_EQ(equipEvents, c.type == 10 ? 2 : 0);
    if (c.type == 10) {
      auto stored = inventory().GetInventoryItem("10_a1");
      const auto& pieces = inventory().equipmentDictOnRarityTypesSubId[1][Game::GameEnum::EquipmentType::Katana][3001];
      ASSERT_EQ(pieces.count("10_a1"), 1u);
      EXPECT_EQ(pieces.at("10_a1"), stored);  // the index holds the inventory's own record
    }
    // Both handlers capture locals of this loop turn by reference, so they have to be gone before
    // the turn ends.
    GameController::OnEquipInventoryChanged().Unsubscribe(token);
    GameController::OnGoldUpdate().Unsubscribe(goldToken);
  }
}

TEST_F(GameControllerTest, AddItemIgnoresNullAndRefusedRecords) {
  int equipEvents = 0;
  GameController::OnEquipInventoryChanged().Subscribe([&] { ++equipEvents; });
  GameController::AddItem(nullptr);
  GameController::ConsumeItem(nullptr);
  // Capturing starts after the two null calls, so the message found below comes from the refused
  // equipment.
  Engine::LogCapture log;
  GameController::AddItem(Item(IT::Equipment, 3001, 1));  // no id: the inventory refuses it
  EXPECT_TRUE(log.Contains("Invalid UnStackableItem is adding to Inventory!: "));
  EXPECT_TRUE(inventory().equipmentDictOnRarityTypesSubId.empty());
  EXPECT_EQ(equipEvents, 0);
  EXPECT_TRUE(inventory().addedItemInFrame.empty());

  // Signed out: the currencies stay untouched and nothing is listed.
  RuntimeData::GetInstance()._userData.reset();
  GameController::AddItem(Item(IT::Gold, 0, 10));
  GameController::UpdateUserStone(5);
  EXPECT_TRUE(log.Contains("no user record"));
  EXPECT_TRUE(inventory().addedItemInFrame.empty());
}

TEST_F(GameControllerTest, CurrencyUpdatesClampAndRaise) {
  struct Case {
    const char* name;
    std::function<void(int)> update;
    Engine::Event<int, int>& event;
    // A pointer to member lets one loop set and read whichever balance the row names, next to the
    // matching update function and event.
    int Data::UserData::*field;
    int start;
    int delta;
    int expected;
    bool raised;
  };
  const std::vector<Case> cases = {
      {"gold +0 still raises", GameController::UpdateUserGold, GameController::OnGoldUpdate(), &Data::UserData::gold, 40, 0, 40, true},
      {"gold below 0", GameController::UpdateUserGold, GameController::OnGoldUpdate(), &Data::UserData::gold, 80, -100, 0, true},
      {"gold past int range", GameController::UpdateUserGold, GameController::OnGoldUpdate(), &Data::UserData::gold, INT_MAX - 1, 5, INT_MAX, true},
      {"stone -50 of 30", GameController::UpdateUserStone, GameController::OnStoneUpdate(), &Data::UserData::stone, 30, -50, 0, true},
      {"paid +0 raises nothing", GameController::UpdateUserGem_Paid, GameController::OnGemUpdate_Paid(), &Data::UserData::gem_Paid, 7, 0, 7, false},
      {"paid below 0", GameController::UpdateUserGem_Paid, GameController::OnGemUpdate_Paid(), &Data::UserData::gem_Paid, 7, -9, 0, true},
      {"free +12", GameController::UpdateUserGem_Free, GameController::OnGemUpdate_Free(), &Data::UserData::gem_Free, 3, 12, 15, true},
      {"free +0 raises nothing", GameController::UpdateUserGem_Free, GameController::OnGemUpdate_Free(), &Data::UserData::gem_Free, 3, 0, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written straight to the field, so that preparing the row raises no event.
    user().*c.field = c.start;
    std::vector<int> got;
    auto token = c.event.Subscribe([&](int delta, int total) { got = {delta, total}; });
    c.update(c.delta);
    EXPECT_EQ(user().*c.field, c.expected);
    // The event carries the change as it was asked for, not as it was applied: gold at 80 with
    // -100 ends at 0 and raises (-100, 0), and INT_MAX - 1 with 5 raises (5, INT_MAX).
    EXPECT_EQ(got, c.raised ? std::vector<int>({c.delta, c.expected}) : std::vector<int>());
    c.event.Unsubscribe(token);
  }
}

TEST_F(GameControllerTest, ConsumeItemDebitsByType) {
  inventory().AddItem(Item(IT::Ticket, 1, 10));
  inventory().AddItem(Item(IT::ItemContainer_Unique, 5, 1, "17_box"));
  inventory().AddItem(Item(IT::Equipment, 3001, 1, "10_e1"));
  inventory().addedItemInFrame.clear();
  user().gold = 80;
  user().stone = 30;
  user().gem_Paid = 60;
  user().gem_Free = 500;

  // Both start at -1, a value the calculation does not give here, to show that the outputs are
  // written even when the answer is false.
  int paid = -1;
  int free = -1;
  EXPECT_FALSE(GameController::CalculateGemCost(*Item(IT::Gem, 1, 100), paid, free));  // free gems do not count
  EXPECT_EQ(paid, 100);
  EXPECT_EQ(free, 0);
  // The sign of the price is dropped: -60 is treated as a cost of 60, which the 60 paid gems held
  // cover exactly.
  EXPECT_TRUE(GameController::CalculateGemCost(*Item(IT::Gem, 1, -60), paid, free));
  EXPECT_EQ(paid, 60);

  // Asks for 100 with 60 paid gems held: the paid balance stops at 0, and the missing 40 are not
  // taken from the 500 free ones.
  GameController::ConsumeItem(Item(IT::Gem, 1, 100));
  GameController::ConsumeItem(Item(IT::Gold, 0, 100));
  GameController::ConsumeItem(Item(IT::Stone, 0, 12));
  GameController::ConsumeItem(Item(IT::Ticket, 1, 3));
  // Unlike the currencies, a stack is not clamped: 10 - 3 - 9 leaves -2, and the record stays in
  // the inventory.
  GameController::ConsumeItem(Item(IT::Ticket, 1, 9));
  // Records with their own id are found by that id and removed, so looking them up afterwards
  // gives null.
  GameController::ConsumeItem(Item(IT::ItemContainer_Unique, 5, 1, "17_box"));
  GameController::ConsumeItem(Item(IT::Equipment, 3001, 1, "10_e1"));
  GameController::ConsumeItem(Item(IT::Stamina, 0, 5));
  EXPECT_EQ(user().gem_Paid, 0);
  EXPECT_EQ(user().gem_Free, 500);
  EXPECT_EQ(user().gold, 0);
  EXPECT_EQ(user().stone, 18);
  EXPECT_EQ(inventory().GetInventoryItem(IT::Ticket, 1)->quantity, -2);  // the server already accepted it
  EXPECT_EQ(inventory().GetInventoryItem("17_box"), nullptr);
  EXPECT_EQ(inventory().GetInventoryItem("10_e1"), nullptr);

  Engine::LogCapture log;
  // Subtracting a negative cost adds it: gold stands at 0 after the debit above and goes to 25,
  // with a message in the log.
  GameController::ConsumeItem(Item(IT::Gold, 0, -25));
  EXPECT_EQ(user().gold, 25);
  EXPECT_TRUE(log.Contains("negative cost"));
}

TEST_F(GameControllerTest, CurrencyGainsLeaveTheListOneFrameAfterACleanUpCredit) {
  // With false the credit asks for no clean-up, so the entry is still listed two frames later.
  GameController::AddItem(Item(IT::Gold, 0, 10), false);
  Frames(2);
  EXPECT_EQ(inventory().addedItemInFrame.size(), 1u);
  // The clean-up asked for here empties the whole list, including the gold that was credited
  // earlier without one.
  GameController::AddItem(Item(IT::Stone, 0, 10), true);
  EXPECT_EQ(inventory().addedItemInFrame.size(), 2u);
  Frames(2);
  EXPECT_TRUE(inventory().addedItemInFrame.empty());
}

TEST_F(GameControllerTest, StackingQueueShowsOneAtATimeLastInFirstOut) {
  auto shownIds = [&] {
    std::vector<int> ids;
    for (const auto& s : presenter->shown) ids.push_back(s.viewId);
    return ids;
  };
  EXPECT_FALSE(GameController::StackPopUpExists());
  GameController::AddStackingPopUp(1, std::string("x"), false);  // idle: opens at once
  ASSERT_EQ(shownIds(), std::vector<int>({1}));
  EXPECT_FALSE(presenter->shown[0].waitAFrame);
  EXPECT_EQ(std::any_cast<std::string>(presenter->shown[0].param), "x");
  // View 1 is still open, so views 2 and 3 only wait. The newest is taken first, which gives the
  // order 1, 3, 2.
  GameController::AddStackingPopUp(2);
  GameController::AddStackingPopUp(3);
  EXPECT_EQ(shownIds(), std::vector<int>({1}));
  EXPECT_TRUE(GameController::StackPopUpExists());

  presenter->Close(0);
  EXPECT_EQ(shownIds(), std::vector<int>({1, 3}));
  presenter->Close(0);  // a second close of the same view does not advance the queue
  EXPECT_EQ(shownIds(), std::vector<int>({1, 3}));
  presenter->Close(1);
  EXPECT_EQ(shownIds(), std::vector<int>({1, 3, 2}));
  // View 2 was queued without a wait argument, so this shows that the default is to wait a frame.
  EXPECT_TRUE(presenter->shown[2].waitAFrame);
  // Nothing is waiting any more, but the open view still counts until it is closed.
  EXPECT_TRUE(GameController::StackPopUpExists());
  presenter->Close(2);
  EXPECT_FALSE(GameController::StackPopUpExists());

  // A placeholder holds the turn until someone ends it.
  GameController::AddEmptyStackingPopUp();
  GameController::AddStackingPopUp(4);
  EXPECT_EQ(presenter->shown.size(), 3u);
  // The placeholder has no view and so no close callback in the presenter; its turn is ended by
  // calling the queue directly, which lets view 4 open.
  GameController::StackingPopUpOnClose();
  EXPECT_EQ(shownIds().back(), 4);
  presenter->Close(3);
  EXPECT_FALSE(GameController::StackPopUpExists());
}

TEST_F(GameControllerTest, DefaultPresenterLogsAndClosesAtOnce) {
  // Setting null brings back the default presenter, which shows nothing and writes the view id to
  // the log.
  Game::IPopUpPresenter::Set(nullptr);
  Engine::LogCapture log;
  int completed = 0;
  Game::GetItemResultPopUpParam param;
  param.OnComplete = [&] { ++completed; };
  GameController::AddStackingPopUp(Game::kGetItemResultViewId, param);
  // View 7 reaches the log only if the first pop-up has already closed and left the queue idle.
  GameController::AddStackingPopUp(7);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(GameController::StackPopUpExists());
  EXPECT_TRUE(log.Contains("view 40"));
  EXPECT_TRUE(log.Contains("view 7"));
}

TEST_F(GameControllerTest, ShowLastAddedItemQueuesTheResultAtTheEndOfTheFrame) {
  struct Case {
    const char* name;
    std::vector<ItemDataPtr> credits;
    bool popUp;
    int shownItems;  // -1: no pop-up
  };
  // Stone is credited but left out of the result: the first row credits two items and shows one,
  // and the second has nothing left to show.
  const std::vector<Case> cases = {
      {"ticket and stone", {Item(IT::Ticket, 1, 2), Item(IT::Stone, 0, 5)}, true, 1},
      {"only stone: nothing to show", {Item(IT::Stone, 0, 5)}, true, -1},
      {"nothing credited", {}, true, -1},
      {"no pop-up asked", {Item(IT::Gold, 0, 5)}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SignIn();
    presenter->shown.clear();
    int closed = 0;
    // As a server answer does: credits and the request to show them inside one frame.
    world().PostToMainThread([&] {
      // Every credit here asks for a clean-up, yet the list must last until the end of this frame,
      // when the result is built from it.
      for (const auto& item : c.credits) GameController::AddItem(item, true);
      GameController::ShowLastAddedItem(c.popUp, [&] { ++closed; });
      EXPECT_TRUE(presenter->shown.empty());  // not before the frame ends
    });
    Frames(1);
    // Holds for all rows: the list is emptied whether or not a pop-up came up.
    EXPECT_TRUE(inventory().addedItemInFrame.empty());
    if (c.shownItems < 0) {
      EXPECT_TRUE(presenter->shown.empty());
      continue;
    }
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_EQ(presenter->shown[0].viewId, Game::kGetItemResultViewId);
    // Casting to a reference reaches the stored parameter without a copy, and throws if the queued
    // type was another one.
    auto& param = std::any_cast<Game::GetItemResultPopUpParam&>(presenter->shown[0].param);
    EXPECT_EQ(static_cast<int>(param.items.size()), c.shownItems);
    // A view reports completion and then closes. Between them the two calls must run the caller's
    // callback exactly once.
    param.OnComplete();
    presenter->Close(0);
    EXPECT_EQ(closed, 1);
  }
}

TEST_F(GameControllerTest, LoginRewardsQueueForeverPassesThenAvailableMonthPasses) {
  auto rewards = [](int qty) { return std::vector<ItemDataPtr>{Item(IT::Gold, 0, qty)}; };
  setting().foreverPassItemDict = {{"f1", rewards(100)}, {"f2", rewards(200)}};
  setting().monthPassItemDict = {{"m1", rewards(300)}, {"m_done", rewards(1)}, {"m_old", rewards(1)}};
  auto forever = [&](const std::string& id) {
    auto r = std::make_shared<Data::ForeverPassRecordData>();
    r->SetID(id);
    user().foreverPassRecordDict[id] = r;
  };
  auto month = [&](const std::string& id, int claimedDay, double endTime) {
    auto r = std::make_shared<Data::MonthPassRecordData>();
    r->SetID(id);
    r->claimedDay = claimedDay;
    // The record keeps its end time as an int. The largest value used here, 1773446400 + 86400 =
    // 1773532800, still fits in 32 bits.
    r->endTime = static_cast<int>(endTime);
    user().monthPassRecordDict[id] = r;
  };
  forever("f1");
  forever("f2");
  forever("f_none");  // no daily items: shows nothing
  month("m1", 10, kNow + 86400);
  month("m_done", 31, kNow + 86400);  // past its paid days
  month("m_old", 3, kNow - 1);        // ended
  GameController::AddItem(Item(IT::Gold, 0, 100), true);  // what the server credited for the passes

  GameController::ShowLoginRewardPopUp(true, false);
  struct Seen {
    std::string key;
    bool isLast;
    int remainDays;
  };
  std::vector<Seen> seen;
  // The size is read again on each turn, because closing one pop-up is what makes the next appear.
  // The limit of 3 leaves a surplus pop-up to the size check below.
  for (size_t i = 0; i < 3 && i < presenter->shown.size(); ++i) {
    auto& p = std::any_cast<Game::PassRewardDailyPopUpParam&>(presenter->shown[i].param);
    EXPECT_EQ(presenter->shown[i].viewId, Game::kPassRewardDailyPopUpViewId);
    EXPECT_FALSE(p.itemDataList.empty());
    // The values are copied out before the close: the next Show appends to the vector and may move
    // its elements, which would leave p dangling.
    seen.push_back({p.productKey, p.isLast, p.remainDays});
    presenter->Close(i);
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(presenter->shown.size(), 3u);
  // Shown in the order handled, the last one marked.
  EXPECT_EQ(seen[0].key, "f1");
  EXPECT_EQ(seen[1].key, "f2");
  EXPECT_EQ(seen[2].key, "m1");
  EXPECT_TRUE(seen[2].isLast);
  EXPECT_FALSE(seen[0].isLast || seen[1].isLast);
  // 10 days claimed and 20 remaining make 30 in all, which is why the pass with 31 claimed is not
  // shown.
  EXPECT_EQ(seen[2].remainDays, 20);
  // A forever pass has no days to count down and carries -1.
  EXPECT_EQ(seen[0].remainDays, -1);
  Frames(1);
  EXPECT_TRUE(inventory().addedItemInFrame.empty());  // dropped without a result pop-up
  // The count is checked again after the frame, since a result pop-up for the gold would have
  // appeared at its end.
  EXPECT_EQ(presenter->shown.size(), 3u);
}

// Whatever the count, and whether or not a pop-up is already up, the passes come out in order
// with only the last one marked; a pop-up requested meanwhile goes first, as the queue is last in,
// first out, and leaves the series' order alone.
TEST_F(GameControllerTest, PassPopUpsShowInOrderWithTheLastMarkedLast) {
  auto rewards = std::vector<ItemDataPtr>{Item(IT::Gold, 0, 1)};
  struct Case {
    int forever, month;
    bool busy;  // another queued pop-up is up first
  };
  // Each row has at least one pass, which the marking of the last expected entry further down
  // relies on.
  for (const Case& c : {Case{3, 0, false}, Case{2, 3, false}, Case{0, 5, true}, Case{1, 0, true}}) {
    SCOPED_TRACE(std::to_string(c.forever) + " forever, " + std::to_string(c.month) + " month" + (c.busy ? ", busy" : ""));
    SignIn();
    presenter->shown.clear();
    std::vector<std::string> expected;
    for (int i = 0; i < c.forever; ++i) {
      const std::string id = "f" + std::to_string(i);
      setting().foreverPassItemDict[id] = rewards;
      auto r = std::make_shared<Data::ForeverPassRecordData>();
      r->SetID(id);
      user().foreverPassRecordDict[id] = r;
      expected.push_back(id);
    }
    for (int i = 0; i < c.month; ++i) {
      const std::string id = "m" + std::to_string(i);
      setting().monthPassItemDict[id] = rewards;
      auto r = std::make_shared<Data::MonthPassRecordData>();
      r->SetID(id);
      r->claimedDay = 1;
      r->endTime = static_cast<int>(kNow + 86400);
      user().monthPassRecordDict[id] = r;
      expected.push_back(id);
    }
    // View 1 takes the turn first, so the whole pass series has to wait behind it.
    if (c.busy) GameController::AddStackingPopUp(1);
    GameController::ShowLoginRewardPopUp(true);
    GameController::AddStackingPopUp(2);  // asked for after the passes
    std::vector<std::string> keys;
    std::vector<bool> last;
    for (size_t i = 0; i < presenter->shown.size(); ++i) {
      // The pointer form of any_cast gives null for another type instead of throwing, so views 1
      // and 2 are closed without being recorded.
      if (auto* p = std::any_cast<Game::PassRewardDailyPopUpParam>(&presenter->shown[i].param)) {
        keys.push_back(p->productKey);
        last.push_back(p->isLast);
      }
      presenter->Close(i);
    }
    EXPECT_EQ(keys, expected);
    std::vector<bool> expectedLast(expected.size(), false);
    expectedLast.back() = true;
    EXPECT_EQ(last, expectedLast);
    ASSERT_GE(presenter->shown.size(), 2u);
    EXPECT_EQ(presenter->shown[0].viewId, c.busy ? 1 : Game::kPassRewardDailyPopUpViewId);
    // View 2 is asked for while the first pop-up is still open and so goes ahead of the waiting
    // passes: with three forever passes the order is f0, 2, f1, f2, and with one pass in the busy
    // case it is 1, 2, f0.
    EXPECT_EQ(presenter->shown[1].viewId, 2);
    EXPECT_FALSE(GameController::StackPopUpExists());
  }
}

// The scene root's per-second listener moves stamina on and tells the screens, once per change.
TEST_F(GameControllerTest, PerSecondTickRefreshesStamina) {
  setting().staminaRecoverSecond = 60;
  // The cap is 10 points at 60 s each, so 600 in stored units. Starting at 598 leaves room for two
  // seconds of recovery.
  setting().userRankStaminaTable = {10};
  user().rank = 1;
  user().stamina = 598;
  user().lastStaminaTime = static_cast<std::int64_t>(kNow) - 1;
  std::vector<int> seen;
  GameController::OnStaminaUpdate() += [&](int s) { seen.push_back(s); };
  GameController::OnPerSecondTick();  // 598 + 1
  GameController::OnPerSecondTick();  // same second: unchanged, no event
  world().Tick(1.0f);
  GameController::OnPerSecondTick();  // at the cap of 600
  world().Tick(1.0f);
  GameController::OnPerSecondTick();  // stays at the cap
  // Five ticks ran while signed in up to this point or fewer, but only two of them changed the
  // value, and only those raised the event.
  EXPECT_EQ(seen, (std::vector<int>{599, 600}));
  RuntimeData::GetInstance()._userData.reset();
  GameController::OnPerSecondTick();  // signed out: nothing
}

// The amount sliders' maximum: what the player holds, bounded by the overflow room or the limit.
TEST_F(GameControllerTest, SliderMaximaOfPotionsAndExchanges) {
  // In seconds the limit is 100 * 60 = 6000 and one potion is worth 20 * 60 = 1200; the rows below
  // are worked out with these two numbers.
  setting().staminaOverflowLimit = 100;  // points
  setting().staminaRecoverSecond = 60;
  setting().staminaRecoverItemValue = 20;
  struct Potions {
    int held, staminaSeconds, max;
    const char* why;
  };
  for (const Potions& c : std::vector<Potions>{
           {9, 1800, 3, "(6000 - 1800) / 1200 = 3.5, truncated"},
           {2, 1800, 2, "fewer held than fit"},
           {9, 4800, 1, "room for exactly one"},
           {9, 4801, 0, "one second short of a whole potion's room"},
           {9, 7000, 0, "already past the limit"},
       }) {
    EXPECT_EQ(GameController::StaminaRecoverItemMaxCount(c.held, c.staminaSeconds), c.max) << c.why;
  }
  // With a value of 0 a potion's worth in seconds is 0 too, and dividing the room by it must be
  // avoided.
  setting().staminaRecoverItemValue = 0;
  EXPECT_EQ(GameController::StaminaRecoverItemMaxCount(9, 0), 0) << "a potion worth nothing";

  struct Exchange {
    int owned, cost, limit, bought, max;
    const char* why;
  };
  // A limit of 0 means none. Otherwise the smaller number wins: 7 owned at 3 each affords 2, but 5
  // allowed less 4 bought leaves 1. A cost of 0 gives 0 rather than a division by zero.
  for (const Exchange& c : std::vector<Exchange>{
           {7, 3, 0, 0, 2, "7 / 3, no limit"},
           {7, 3, 5, 4, 1, "one purchase left"},
           {9, 3, 5, 0, 3, "the limit is above what is affordable"},
           {2, 3, 0, 0, 0, "not even one"},
           {7, 0, 0, 0, 0, "a free exchange is refused"},
       }) {
    Data::ExchangeData exchange;
    exchange.id = "ex1";
    exchange.cost = Item(IT::EventItem, 1, c.cost);
    exchange.limitedCount = c.limit;
    // Purchases are looked up by the exchange's id, so this key must match the one set above. Each
    // row overwrites the count of the row before.
    user().exchangePurchaseRecordDict["ex1"] = c.bought;
    EXPECT_EQ(GameController::ExchangeMaxCount(exchange, *Item(IT::EventItem, 1, c.owned)), c.max) << c.why;
  }
}

TEST_F(GameControllerTest, NoPassesOrEmptyListsShowNothing) {
  GameController::ShowLoginRewardPopUp(false);
  auto r = std::make_shared<Data::ForeverPassRecordData>();
  r->SetID("f_none");
  user().foreverPassRecordDict["f_none"] = r;
  GameController::ShowLoginRewardPopUp(false);
  // A null record is accepted and shows nothing, just like a pass without daily items.
  GameController::ShowPassDailyReward(Data::MonthPassRecordDataPtr());
  EXPECT_TRUE(presenter->shown.empty());
  // The turn must not stay taken either, or later pop-ups would wait with nothing on screen to
  // close.
  EXPECT_FALSE(GameController::StackPopUpExists());
}

TEST_F(GameControllerTest, HomeViewLoadedOnceRunsItsHandlersOnce) {
  int runs = 0;
  GameController::OnHomeViewLoadedOnce().Subscribe([&] { ++runs; });
  GameController::OnEnterHomeView();
  // The first entry ran the handler and dropped it, so the second finds nothing to run.
  GameController::OnEnterHomeView();
  EXPECT_EQ(runs, 1);
}

TEST_F(GameControllerTest, DumpClearsFourHandlerLists) {
  int calls = 0;
  GameController::OnGoldUpdate().Subscribe([&](int, int) { ++calls; });
  GameController::OnGemUpdate_Paid().Subscribe([&](int, int) { ++calls; });
  GameController::OnEquipInventoryChanged().Subscribe([&] { ++calls; });
  GameController::OnStoneUpdate().Subscribe([&](int, int) { ++calls; });
  GameController::Dump();
  GameController::UpdateUserGold(1);
  // The amount must not be 0: a zero gem change raises no event, so a handler that was still
  // attached would go unnoticed.
  GameController::UpdateUserGem_Paid(1);
  GameController::EquipInventoryChanged();
  GameController::UpdateUserStone(1);
  EXPECT_EQ(calls, 1);  // the stone handler stays
}

}  // namespace
