#pragma once
#include <any>
#include <functional>

#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/ForeverPassRecordData.h"
#include "Programme/Data/MonthPassRecordData.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace Data {
class InventoryData;
class UserData;
}  // namespace Data

namespace Game {

// The one place through which the client changes the signed-in player's currencies and
// inventory, and tells the screens about it; also the queue that shows stacking pop-ups one at
// a time. It holds no copy of the data: the values live in RuntimeData's user record and
// inventory. Main thread only.
class GameController {
 public:
  GameController() = delete;

  // ---- Events (delta and new balance for the currencies)

  static Engine::Event<int, int>& OnGemUpdate_Paid();
  static Engine::Event<int, int>& OnGemUpdate_Free();
  static Engine::Event<int, int>& OnGoldUpdate();
  static Engine::Event<int, int>& OnStoneUpdate();
  // The rank and the experience into it, at every rank update.
  static Engine::Event<int, int>& OnPlayerRankUpdate();
  // The old and the new rank, only when the rank rose.
  static Engine::Event<int, int>& OnPlayerRankUp();
  // The new stored stamina, in seconds.
  static Engine::Event<int>& OnStaminaUpdate();
  static Engine::Event<>& OnEquipInventoryChanged();
  // One-shot: invoked and emptied by OnEnterHomeView.
  static Engine::Event<>& OnHomeViewLoadedOnce();

  // ---- Currencies. Balances never go below 0 (nor past the int range); the event carries the
  // requested delta with the balance kept. Without a user record nothing changes (logged).

  // A delta of 0 does nothing.
  static void UpdateUserGem_Paid(int delta);
  static void UpdateUserGem_Free(int delta);
  // Raised also for a delta of 0.
  static void UpdateUserGold(int delta);
  static void UpdateUserStone(int delta);

  // ---- Rank and stamina

  // What the rank-up pop-up (view 202) is opened with.
  struct RankUpParam {
    int fromRank = 0;
    int toRank = 0;
  };
  // rankEXP is the server's total. A rise raises OnPlayerRankUp and, unless skipped, shows the
  // rank-up pop-up once, however many ranks were gained.
  static void UpdateUserRank(int rankEXP, bool skipRankUpPopUp = false);
  // Stores the server's stamina (seconds) and its Unix time as sent.
  static void UpdateUserStamina(int newStamina, int lastStaminaTime);
  // Brings the stored stamina (seconds) up to now, capped at the rank's maximum; stamina already
  // above the cap stays. Returns the seconds.
  static int CalculateUserStamina();

  // ---- Items

  static void UpdateInventory(const Data::ItemDataPtr& itemData, bool cleanUp = true);
  // Credits one item by its type; null and unknown types are ignored.
  static void AddItem(const Data::ItemDataPtr& itemData, bool cleanUp = true);
  // Debits one cost record (its quantity is the positive amount to pay).
  static void ConsumeItem(const Data::ItemDataPtr& itemData);
  // The whole gem cost is charged to paid gems; true when the balances cover it.
  static bool CalculateGemCost(const Data::ItemData& itemData, int& paidGemCost, int& freeGemCost);
  // At the end of the frame: the inventory's obtained-items pop-up (when asked) and an empty list.
  static void ShowLastAddedItem(bool popUp = true, std::function<void()> onClose = {});
  // Runs the action when the frame ends (at once, with a warning, without a world).
  static void RunAtEndOfFrame(std::function<void()> action, const char* caller);
  static void EquipInventoryChanged();
  static void OnEnterHomeView();
  // Clears the paid-gem, free-gem, gold and equipment-inventory handlers.
  static void Dump();

  // ---- Stacking pop-up queue: one queued pop-up on screen at a time; requests made meanwhile
  // wait last in, first out.

  static void AddStackingPopUp(int viewId, std::any obj = {}, bool waitAFrame = true);
  // Takes the queue's turn for a presentation that is not a view; end it with StackingPopUpOnClose.
  static void AddEmptyStackingPopUp();
  // Shows the most recent waiting request, or marks the queue idle.
  static void StackingPopUpOnClose();
  static bool StackPopUpExists();

  // ---- Daily pass rewards

  // Every forever pass, then every available month pass; the flags have no effect.
  static void ShowLoginRewardPopUp(bool showClaimAnim, bool showNothingMessage = true);
  // Nothing for a pass without daily items.
  static void ShowPassDailyReward(const Data::ForeverPassRecordDataPtr& passRecord, bool isLast = false);
  static void ShowPassDailyReward(const Data::MonthPassRecordDataPtr& passRecord, bool isLast = false);

  // ---- Music: the bank's battle and boss music on the main channel (0), through the audio
  // service; nothing without an audio controller.

  static constexpr const char* BattleBGMEvent = "event:/BGM/Battle";
  static constexpr const char* BossBGMEvent = "event:/BGM/Boss";
  static void PlayBattleBGM();
  static void PlayBossBGM();

 private:
  static Engine::Routine _RunAtEndOfFrame(std::function<void()> action);
  static void ShowStackedView(int viewId, std::any obj, bool waitAFrame);
  static void QueuePassReward(const std::string& id, std::vector<Data::ItemDataPtr> items, bool isLast,
                              int remainDays);
};

}  // namespace Game
