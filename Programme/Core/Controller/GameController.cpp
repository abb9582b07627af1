/*
 * Credits and debits are routed by item type: currencies go through the balance methods, which
 * limit the value, store it and then raise an event, while inventory kinds go to the inventory.
 * Events, the waiting pop-ups and the total of recovered stamina share one state object that is
 * built on first use. A queued pop-up holds its turn until its close callback reaches
 * StackingPopUpOnClose, which starts the next one; a turn that is never closed keeps the queue
 * busy. Obtained items collect during a frame and are shown or emptied at its end, so credits
 * should come before the call that shows them.
 */
#include "Programme/Core/Controller/GameController.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "GeneralModule/Scripts/Core/AudioService.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Singletons.h"
#include "engine/core/World.h"

namespace Game {

using Data::InventoryData;
using Data::ItemData;
using Data::ItemDataPtr;
using Data::UserData;
using RavikCommon::EditorDebug;
using ItemType = GameEnum::ItemType;

namespace {

// Handlers, the queue and the counter sit in one struct so that a single assignment can reset them
// together.
struct ControllerState {
  Engine::Event<int, int> onGemUpdate_Paid;
  Engine::Event<int, int> onGemUpdate_Free;
  Engine::Event<int, int> onGoldUpdate;
  Engine::Event<int, int> onStoneUpdate;
  Engine::Event<int, int> onPlayerRankUpdate;
  Engine::Event<int, int> onPlayerRankUp;
  Engine::Event<int> onStaminaUpdate;
  Engine::Event<> onEquipInventoryChanged;
  Engine::Event<> onHomeViewLoadedOnce;
  // Waiting pop-up requests; the back is the most recent.
  std::vector<std::function<void()>> popUpActionStack;
  // Stays true from the first request until a close finds nothing waiting, including the moment
  // between two pop-ups.
  bool isStackingPopUpDisplaying = false;
  // Stamina (seconds) the clock has given since start-up.
  std::int64_t staminaRecovered = 0;
};

ControllerState& State() {
  static ControllerState state = [] {
    // Registers a reset that swaps in a fresh state, dropping handlers, waiting pop-ups and the
    // stamina total. The action calls State() itself, so it must not run while this initialiser is
    // still running; it is only registered here.
    Engine::Singletons::Register([] { State() = ControllerState(); });
    return ControllerState();
  }();
  return state;
}

// The operation name is used just for the log line. Callers stop on null, which is how an update
// without a user record changes nothing and raises no event.
UserData* User(const char* operation) {
  UserData* user = RuntimeData::GetInstance()._userData.get();
  if (!user) EditorDebug::LogWarning(std::string("GameController.") + operation + ": no user record; nothing changed");
  return user;
}

InventoryData* Inventory(const char* operation) {
  InventoryData* inventory = RuntimeData::GetInstance().inventory.get();
  if (!inventory) EditorDebug::LogWarning(std::string("GameController.") + operation + ": no inventory; nothing changed");
  return inventory;
}

// balance + delta, kept within 0 .. INT_MAX.
int Settled(int balance, int delta, const char* currency) {
  // Added in 64 bits so the sum cannot wrap: 2000000000 + 500000000 is capped at 2147483647 with a
  // warning. A balance of 30 with a delta of -50 becomes 0 without a log line.
  std::int64_t value = static_cast<std::int64_t>(balance) + delta;
  if (value < 0) value = 0;
  if (value > INT_MAX) {
    EditorDebug::LogWarning(std::string("GameController: ") + currency + " balance capped at " + std::to_string(INT_MAX));
    value = INT_MAX;
  }
  return static_cast<int>(value);
}

// The lowest int has no positive counterpart, so it maps to INT_MAX; a plain minus would overflow.
// Magnitude does the same.
int Negated(int value) { return value == INT_MIN ? INT_MAX : -value; }
int Magnitude(int value) { return value == INT_MIN ? INT_MAX : (value < 0 ? -value : value); }

// Relies on the order of the enumeration: a new inventory type has to be placed between these two
// values for AddItem to store it and ConsumeItem to take it.
bool IsInventoryType(int type) {
  return (type >= static_cast<int>(ItemType::Ticket) && type <= static_cast<int>(ItemType::ItemContainer_Unique));
}

// A currency gain joins the obtained-items list as the inventory's own gains do, with the same
// clean-up one frame later when asked.
void ListCurrencyGain(const ItemDataPtr& itemData, bool cleanUp) {
  InventoryData* inventory = RuntimeData::GetInstance().inventory.get();
  if (!inventory) return;
  // The list gets a clone, so it does not share the caller's record.
  inventory->addedItemInFrame.push_back(ItemData::Clone(itemData));
  // The flag marks a clean-up as already pending, so several gains in one frame start one routine.
  // Without a world the flag stays unset, and a later gain can still start the clean-up.
  if (!cleanUp || inventory->cleanupAddedItemInFrameFlag) return;
  if (Engine::World* world = Engine::World::Current()) {
    inventory->cleanupAddedItemInFrameFlag = true;
    world->StartRoutine(inventory->CleanupAddedItem());
  }
}

void WarnNegativeCost(const ItemData& cost) {
  EditorDebug::LogWarning("GameController.ConsumeItem: negative cost " + std::to_string(cost.quantity) + " of item type " +
                          std::to_string(cost.itemType) + " credits the balance");
}

}  // namespace

// ---- Events

Engine::Event<int, int>& GameController::OnGemUpdate_Paid() { return State().onGemUpdate_Paid; }
Engine::Event<int, int>& GameController::OnGemUpdate_Free() { return State().onGemUpdate_Free; }
Engine::Event<int, int>& GameController::OnGoldUpdate() { return State().onGoldUpdate; }
Engine::Event<int, int>& GameController::OnStoneUpdate() { return State().onStoneUpdate; }
Engine::Event<int, int>& GameController::OnPlayerRankUpdate() { return State().onPlayerRankUpdate; }
Engine::Event<int, int>& GameController::OnPlayerRankUp() { return State().onPlayerRankUp; }
Engine::Event<int>& GameController::OnStaminaUpdate() { return State().onStaminaUpdate; }
Engine::Event<>& GameController::OnEquipInventoryChanged() { return State().onEquipInventoryChanged; }
Engine::Event<>& GameController::OnHomeViewLoadedOnce() { return State().onHomeViewLoadedOnce; }

// ---- Currencies

void GameController::UpdateUserGem_Paid(int delta) {
  // Returns before the user lookup, so a zero delta neither logs nor raises the event. Gold and
  // stone have no such test.
  if (delta == 0) return;
  UserData* user = User("UpdateUserGem_Paid");
  if (!user) return;
  // Stored before the event, so handlers that read the user record see the new balance. With 30
  // gems and a delta of -50 they receive -50 and 0, so the old balance cannot be worked out from
  // the two numbers.
  user->gem_Paid = Settled(user->gem_Paid, delta, "paid gem");
  State().onGemUpdate_Paid.Invoke(delta, user->gem_Paid);
}

void GameController::UpdateUserGem_Free(int delta) {
  if (delta == 0) return;
  UserData* user = User("UpdateUserGem_Free");
  if (!user) return;
  user->gem_Free = Settled(user->gem_Free, delta, "free gem");
  State().onGemUpdate_Free.Invoke(delta, user->gem_Free);
}

void GameController::UpdateUserGold(int delta) {
  UserData* user = User("UpdateUserGold");
  if (!user) return;
  user->gold = Settled(user->gold, delta, "gold");
  State().onGoldUpdate.Invoke(delta, user->gold);
}

void GameController::UpdateUserStone(int delta) {
  UserData* user = User("UpdateUserStone");
  if (!user) return;
  user->stone = Settled(user->stone, delta, "stone");
  State().onStoneUpdate.Invoke(delta, user->stone);
}

// ---- Rank and stamina

void GameController::UpdateUserRank(int rankEXP, bool skipRankUpPopUp) {
  UserData* user = User("UpdateUserRank");
  if (!user) return;
  // Read before the record is overwritten; the comparison further down needs the old rank.
  const int fromRank = user->rank;
  user->rankEXP = rankEXP;
  int rank = 1;
  int remainExp = 0;
  GameCommon::CalculateUserRankByExp(rankEXP, rank, remainExp);
  user->rank = rank;
  State().onPlayerRankUpdate.Invoke(rank, remainExp);
  // An equal or lower rank ends here, after the update event but without a rank-up. Going from 4
  // to 7 raises one rank-up event with 4 and 7 and opens at most one pop-up.
  if (rank <= fromRank) return;
  State().onPlayerRankUp.Invoke(fromRank, rank);
  if (!skipRankUpPopUp)
    RavikCommon::ViewController::ShowPopupViewInDialogLayer(RavikCommon::ViewIdentifier::PlayerRankUp_View, RankUpParam{fromRank, rank}, true);
}

// The two values belong together: CalculateUserStamina counts elapsed time from lastStaminaTime,
// so storing one without the other would credit the wrong number of seconds.
void GameController::UpdateUserStamina(int newStamina, std::int64_t lastStaminaTime) {
  UserData* user = User("UpdateUserStamina");
  if (!user) return;
  user->stamina = newStamina;
  user->lastStaminaTime = lastStaminaTime;
  State().onStaminaUpdate.Invoke(newStamina);
}

// Each second of clock time gives one second of stamina, up to the cap. With 300 seconds per point
// and a maximum of 100 points the cap is 30000; a stored 29950 after 120 seconds becomes 30000,
// and the recovered total grows by 50, not 120.
int GameController::CalculateUserStamina() {
  UserData* user = User("CalculateUserStamina");
  if (!user) return 0;
  auto setting = RuntimeData::Setting();
  // Without settings this is 0, which makes the cap 0, so a stored stamina of 0 or more gains
  // nothing.
  const std::int64_t perPoint = setting ? setting->staminaRecoverSecond : 0;
  const std::int64_t cap = static_cast<std::int64_t>(GameCommon::GetRankMaxStamina(user->rank)) * perPoint;
  const std::int64_t now = Common::timestamp();
  if (user->stamina < cap) {
    // A clock behind the stored time adds nothing.
    const std::int64_t elapsed = std::max<std::int64_t>(now - user->lastStaminaTime, 0);
    const int before = user->stamina;
    user->stamina = static_cast<int>(std::min<std::int64_t>(user->stamina + elapsed, cap));
    State().staminaRecovered += user->stamina - before;
  }
  // Moved on even when the stamina is at or above the cap. Otherwise the time spent full would be
  // credited in one go as soon as some stamina is used.
  user->lastStaminaTime = std::max<std::int64_t>(now, 0);
  return user->stamina;
}

std::int64_t GameController::StaminaRecoveredByClock() { return State().staminaRecovered; }

void GameController::OnPerSecondTick() {
  // Reads the record directly instead of through User(), which would log a warning every second
  // while nobody is signed in.
  UserData* user = RuntimeData::GetInstance()._userData.get();
  if (!user) return;  // not signed in: nothing to count
  // Taken first because CalculateUserStamina writes the new value into this same record.
  const int before = user->stamina;
  if (CalculateUserStamina() != before) State().onStaminaUpdate.Invoke(user->stamina);
}

// ---- Items

void GameController::UpdateInventory(const ItemDataPtr& itemData, bool cleanUp) {
  // Goes straight to the inventory, without the index entry and change event that AddItem adds for
  // equipment.
  if (InventoryData* inventory = Inventory("UpdateInventory")) inventory->AddItem(itemData, cleanUp);
}

void GameController::AddItem(const ItemDataPtr& itemData, bool cleanUp) {
  if (!itemData) return;
  const int type = itemData->itemType;
  switch (static_cast<ItemType>(type)) {
    case ItemType::Gem:
    case ItemType::Gold:
    case ItemType::Stone: {
      // Checked up front so that a gain which cannot be booked is not put on the obtained-items
      // list either.
      if (!User("AddItem")) return;
      // A gem credit goes to the balance of its sub id, as the server books it.
      if (type == static_cast<int>(ItemType::Gem)) {
        if (itemData->subID == static_cast<int>(GameEnum::GemType::Gem_Free))
          UpdateUserGem_Free(itemData->quantity);
        else
          UpdateUserGem_Paid(itemData->quantity);
      }
      if (type == static_cast<int>(ItemType::Gold)) UpdateUserGold(itemData->quantity);
      if (type == static_cast<int>(ItemType::Stone)) UpdateUserStone(itemData->quantity);
      ListCurrencyGain(itemData, cleanUp);
      return;
    }
    case ItemType::Equipment: {
      InventoryData* inventory = Inventory("AddItem");
      if (!inventory) return;
      // The inventory returns the record it stored, which need not be the object passed in, so the
      // steps below work with the returned one.
      ItemDataPtr stored = inventory->AddItem(itemData, cleanUp);
      if (!stored) return;  // refused (logged by the inventory)
      // Index the record the inventory holds, so index and inventory share one object.
      auto piece = std::dynamic_pointer_cast<Data::EquipmentServerData>(stored);
      // A stored record that is not already of the equipment type goes through CastFromItemData to
      // give the piece that is indexed.
      if (!piece) piece = Data::EquipmentServerData::CastFromItemData(stored);
      inventory->AddEquipmentDict(piece);
      // Raised last, so handlers find the piece in both the inventory and the index.
      EquipInventoryChanged();
      return;
    }
    default:
      if (IsInventoryType(type)) UpdateInventory(itemData, cleanUp);
      // Stamina, NONE and values outside the enumeration: nothing.
      return;
  }
}

void GameController::ConsumeItem(const ItemDataPtr& itemData) {
  if (!itemData) return;
  const int type = itemData->itemType;
  if (IsInventoryType(type)) {
    if (InventoryData* inventory = Inventory("ConsumeItem")) inventory->ConsumeItem(itemData);
    return;
  }
  switch (static_cast<ItemType>(type)) {
    case ItemType::Stone:
      if (itemData->quantity < 0) WarnNegativeCost(*itemData);
      // Costs are positive amounts, so a quantity of 20 becomes a delta of -20. A negative
      // quantity turns into a credit, which is why it is logged first.
      UpdateUserStone(Negated(itemData->quantity));
      return;
    case ItemType::Gold:
      if (itemData->quantity < 0) WarnNegativeCost(*itemData);
      UpdateUserGold(Negated(itemData->quantity));
      return;
    case ItemType::Gem: {
      int paid = 0;
      int free = 0;
      // The returned answer is not used here: with 30 paid gems, a cost of 50 leaves 0. A caller
      // that must refuse a short balance checks before consuming.
      CalculateGemCost(*itemData, paid, free);
      if (paid > 0) UpdateUserGem_Paid(-paid);
      if (free > 0) UpdateUserGem_Free(-free);
      return;
    }
    default:
      return;
  }
}

bool GameController::CalculateGemCost(const ItemData& itemData, int& paidGemCost, int& freeGemCost) {
  // The sign is ignored, so quantities 50 and -50 both cost 50. The outputs are set before the
  // user lookup, so they hold the price even when the result is false for lack of a user record.
  paidGemCost = Magnitude(itemData.quantity);
  freeGemCost = 0;
  const UserData* user = RuntimeData::GetInstance()._userData.get();
  if (!user) return false;
  return user->gem_Free >= freeGemCost && user->gem_Paid >= paidGemCost;
}

// The action is taken by value so that it lives in the coroutine's own frame; a reference could
// dangle by the time the frame ends.
Engine::Routine GameController::_RunAtEndOfFrame(std::function<void()> action) {
  co_await Engine::EndOfFrame{};
  if (action) action();
}

void GameController::ShowLastAddedItem(bool popUp, std::function<void()> onClose) {
  // The inventory is looked up when the frame ends: a sign-in may replace it meanwhile.
  std::function<void()> show = [popUp, onClose = std::move(onClose)]() mutable {
    if (!RuntimeData::InstanceExist()) return;
    InventoryData* inventory = Inventory("ShowLastAddedItem");
    if (!inventory) return;
    // Stone is not shown in the result: a list of only stone would open an empty pop-up.
    const bool showable = std::any_of(inventory->addedItemInFrame.begin(), inventory->addedItemInFrame.end(),
                                      [](const ItemDataPtr& item) { return item && item->ItemType() != ItemType::Stone; });
    // Called even when no pop-up is wanted, since this call also empties the list. Moving onClose
    // out makes the action good for a single run.
    inventory->ShowLastAddedItem(popUp && showable, std::move(onClose));
  };
  RunAtEndOfFrame(std::move(show), "ShowLastAddedItem");
}

// Without a world the action runs inside this call, so callers should have finished their own
// changes before making it.
void GameController::RunAtEndOfFrame(std::function<void()> action, const char* caller) {
  if (Engine::World* world = Engine::World::Current()) {
    world->StartRoutine(_RunAtEndOfFrame(std::move(action)));
  } else {
    EditorDebug::LogWarning(std::string("GameController.") + caller + ": no world; running at once");
    action();
  }
}

void GameController::EquipInventoryChanged() { State().onEquipInventoryChanged.Invoke(); }

void GameController::OnEnterHomeView() {
  // Emptied before the call: a handler that subscribes again waits for the next home entry.
  Engine::Event<> once = std::move(State().onHomeViewLoadedOnce);
  // Assigned explicitly because a moved-from event is not guaranteed to be empty.
  State().onHomeViewLoadedOnce = Engine::Event<>();
  once.Invoke();
}

// Stone, rank, stamina and home-view handlers stay subscribed, and the pop-up queue and stamina
// total are untouched. The reset registered in State() is what replaces everything.
void GameController::Dump() {
  ControllerState& s = State();
  s.onGemUpdate_Paid.Clear();
  s.onGemUpdate_Free.Clear();
  s.onGoldUpdate.Clear();
  s.onEquipInventoryChanged.Clear();
}

// ---- Stacking pop-up queue

void GameController::ShowStackedView(int viewId, std::any obj, bool waitAFrame) {
  // A presenter that reports a close twice must not advance the queue twice.
  auto closed = std::make_shared<bool>(false);
  IPopUpPresenter::Get().Show(viewId, std::move(obj),
                              [closed] {
                                // The flag is held through a shared pointer, so copies of the
                                // callback that a presenter may make all see the same close.
                                if (*closed) return;
                                *closed = true;
                                StackingPopUpOnClose();
                              },
                              waitAFrame);
}

void GameController::AddStackingPopUp(int viewId, std::any obj, bool waitAFrame) {
  ControllerState& s = State();
  if (s.isStackingPopUpDisplaying) {
    s.popUpActionStack.push_back(
        [viewId, obj = std::move(obj), waitAFrame]() mutable { ShowStackedView(viewId, std::move(obj), waitAFrame); });
    return;
  }
  // Set before the view is shown, so a request made while it opens waits in the stack instead of
  // appearing beside it.
  s.isStackingPopUpDisplaying = true;
  ShowStackedView(viewId, std::move(obj), waitAFrame);
}

void GameController::AddEmptyStackingPopUp() {
  ControllerState& s = State();
  if (s.isStackingPopUpDisplaying) {
    // A placeholder that shows nothing when its turn comes. The queue then stays busy until
    // StackingPopUpOnClose is called for that turn.
    s.popUpActionStack.push_back([] {});
  } else {
    s.isStackingPopUpDisplaying = true;
  }
}

void GameController::StackingPopUpOnClose() {
  ControllerState& s = State();
  if (s.popUpActionStack.empty()) {
    s.isStackingPopUpDisplaying = false;
    return;
  }
  // Taken out and popped before it runs, because the action may queue more pop-ups and so change
  // the vector. With A on screen and B then C waiting, closing A shows C, and closing C shows B.
  std::function<void()> next = std::move(s.popUpActionStack.back());
  s.popUpActionStack.pop_back();
  if (next) next();
}

bool GameController::StackPopUpExists() {
  const ControllerState& s = State();
  return s.isStackingPopUpDisplaying || !s.popUpActionStack.empty();
}

// ---- Daily pass rewards

void GameController::ShowLoginRewardPopUp(bool showClaimAnim, bool showNothingMessage) {
  const UserData* user = User("ShowLoginRewardPopUp");
  if (!user) return;
  std::vector<PassRewardDailyPopUpParam> params;
  for (const auto& [id, record] : user->foreverPassRecordDict) {
    PassRewardDailyPopUpParam param;
    if (record && PassRewardParam(record, param)) params.push_back(std::move(param));
  }
  for (const auto& [id, record] : user->monthPassRecordDict) {
    PassRewardDailyPopUpParam param;
    // Availability is tested for month passes alone; null records and passes without daily items
    // are left out of the series, so they cannot end up marked as last.
    if (record && record->IsMonthPassAvailable() && PassRewardParam(record, param)) params.push_back(std::move(param));
  }
  if (params.empty()) return;
  // The one shown last is marked, so the view that ends the series is the one the player sees last.
  params.back().isLast = true;
  std::vector<std::pair<int, std::any>> popUps;
  // The parameters are moved out here, so the last one has to be marked before this loop.
  for (auto& param : params) popUps.emplace_back(kPassRewardDailyPopUpViewId, std::move(param));
  QueueInOrder(std::move(popUps));
  // The passes' own pop-ups show what they credited.
  ShowLastAddedItem(false);
}

void GameController::QueueInOrder(std::vector<std::pair<int, std::any>> popUps) {
  if (popUps.empty()) return;
  ControllerState& s = State();
  // Pushed newest-last in reverse, the waiting stack gives them back in the given order.
  const bool idle = !s.isStackingPopUpDisplaying;
  // Marked busy only after the old value was saved, since that value decides whether the series
  // starts now or waits for the current pop-up to close.
  s.isStackingPopUpDisplaying = true;
  // For A, B, C the stack receives C, B, A. On an idle queue the call at the end pops A at once,
  // and each close then brings B and C; older waiting requests follow after them.
  for (auto it = popUps.rbegin(); it != popUps.rend(); ++it) {
    s.popUpActionStack.push_back([viewId = it->first, obj = std::move(it->second)]() mutable {
      ShowStackedView(viewId, std::move(obj), true);
    });
  }
  if (idle) StackingPopUpOnClose();
}

bool GameController::PassRewardParam(const Data::ForeverPassRecordDataPtr& record, PassRewardDailyPopUpParam& param) {
  param.itemDataList = record->DailyRewardItemList();
  if (param.itemDataList.empty()) return false;
  param.productKey = record->ID();
  // A forever pass has no day count, and -1 stands for that.
  param.remainDays = -1;
  return true;
}

bool GameController::PassRewardParam(const Data::MonthPassRecordDataPtr& record, PassRewardDailyPopUpParam& param) {
  param.itemDataList = record->DailyRewardItemList();
  if (param.itemDataList.empty()) return false;
  param.productKey = record->ID();
  // Days still to claim; it reaches 0 when claimedDay equals the maximum.
  param.remainDays = Data::MonthPassRecordData::kMaxClaimDays - record->claimedDay;
  return true;
}

void GameController::ShowPassDailyReward(const Data::ForeverPassRecordDataPtr& passRecord, bool isLast) {
  if (!passRecord) {
    EditorDebug::LogWarning("GameController.ShowPassDailyReward: no pass record");
    return;
  }
  PassRewardDailyPopUpParam param;
  if (!PassRewardParam(passRecord, param)) return;
  param.isLast = isLast;
  // Separate calls follow the last-in, first-out rule: passes P, Q and R requested in a row on an
  // idle queue appear as P, R, Q. ShowLoginRewardPopUp uses QueueInOrder to keep the given order.
  AddStackingPopUp(kPassRewardDailyPopUpViewId, std::move(param), true);
  ShowLastAddedItem(false);
}

// Does not test IsMonthPassAvailable, unlike the login series, so the caller decides whether the
// pass still counts.
void GameController::ShowPassDailyReward(const Data::MonthPassRecordDataPtr& passRecord, bool isLast) {
  if (!passRecord) {
    EditorDebug::LogWarning("GameController.ShowPassDailyReward: no pass record");
    return;
  }
  PassRewardDailyPopUpParam param;
  // Returning here also skips the clean-up of the obtained-items list at the end.
  if (!PassRewardParam(passRecord, param)) return;
  param.isLast = isLast;
  AddStackingPopUp(kPassRewardDailyPopUpViewId, std::move(param), true);
  ShowLastAddedItem(false);
}

// ---- Music

namespace {
// The event path travels in the std::any as a const char*, so the audio controller has to read it
// back as that type, not as std::string. The any holds just the pointer, so the text must outlive
// the call, as the string constants used here do.
void PlayOnMainChannel(const char* event) {
  if (auto* audio = RavikCommon::AudioService::GetInstance<RavikCommon::IAudioController>())
    audio->PlayBGM(0, std::any(event));
}
}  // namespace

void GameController::PlayLandingBGM() { PlayOnMainChannel(LandingBGMEvent); }
void GameController::PlayMenuBGM() { PlayOnMainChannel(MenuBGMEvent); }
void GameController::PlayBattleBGM() { PlayOnMainChannel(BattleBGMEvent); }
void GameController::PlayBossBGM() { PlayOnMainChannel(BossBGMEvent); }

void GameController::StopBGM() {
  if (auto* audio = RavikCommon::AudioService::GetInstance<RavikCommon::IAudioController>()) audio->StopBGM(0, false);
}

}  // namespace Game
