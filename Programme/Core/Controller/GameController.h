#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <string>

#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/ForeverPassRecordData.h"
#include "Programme/Data/MonthPassRecordData.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace Data {
class ExchangeData;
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
  static void UpdateUserStamina(int newStamina, std::int64_t lastStaminaTime);
  // Brings the stored stamina (seconds) up to now, capped at the rank's maximum; stamina already
  // above the cap stays. Returns the seconds.
  static int CalculateUserStamina();
  // Stamina (seconds) the clock has given through CalculateUserStamina since start-up.
  static std::int64_t StaminaRecoveredByClock();
  // The scene root's per-second listener: refreshes the stored stamina and raises
  // OnStaminaUpdate when the refresh changed it.
  static void OnPerSecondTick();

  // ---- Items

  static void UpdateInventory(const Data::ItemDataPtr& itemData, bool cleanUp = true);
  // Credits one item by its type; null and unknown types are ignored. A gem goes to the balance
  // its sub id names (2 free, any other paid).
  static void AddItem(const Data::ItemDataPtr& itemData, bool cleanUp = true);
  // Debits one cost record (its quantity is the positive amount to pay).
  static void ConsumeItem(const Data::ItemDataPtr& itemData);
  // The whole gem cost is charged to paid gems; true when the balances cover it.
  static bool CalculateGemCost(const Data::ItemData& itemData, int& paidGemCost, int& freeGemCost);
  // At the end of the frame: the inventory's obtained-items pop-up (when asked and something
  // other than stone was credited) and an empty list.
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

  // Every forever pass, then every available month pass, shown in that order; the last one shown
  // is marked last. The flags have no effect.
  static void ShowLoginRewardPopUp(bool showClaimAnim, bool showNothingMessage = true);
  // Nothing for a pass without daily items.
  static void ShowPassDailyReward(const Data::ForeverPassRecordDataPtr& passRecord, bool isLast = false);
  static void ShowPassDailyReward(const Data::MonthPassRecordDataPtr& passRecord, bool isLast = false);

  // ---- Spending gate. Gems are checked against paid gems only and confirmed in a dialog (the
  // shop is offered when short); gold and stone are spent at once; a ticket is confirmed.
  // Short balances show the shortage message and onPurchase does not run.

  static void PurchaseItem(GameEnum::ItemType itemType, int quantity, std::function<void()> onPurchase, int subID = 0,
                           const std::string& extraText = "", bool skipConfirmWhenNoQuantity = false,
                           std::function<void()> cancelAction = {});
  static void PurchaseItem(const Data::ItemData& itemData, std::function<void()> onPurchase,
                           const std::string& extraText = "", bool skipConfirmWhenNoQuantity = false);
  static void ShowCommonPurchaseConfimationDialog(const std::string& extraText, const std::string& iconText,
                                                  const std::string& itemText, int oldValue, int newValue,
                                                  std::function<void()> onPurchase,
                                                  std::function<void()> cancelAction = {});
  static std::string GetFromToQuantityString(int fromQuantity, int toQuantity, const std::string& iconText = "");
  static std::string GetEventItemFromToString(const Data::ItemData& ownedCostItemData, int exchangeCount,
                                              int costQuantity);
  // The exchange slider's maximum: what the owned cost items pay for, within the purchase limit.
  static int ExchangeMaxCount(const Data::ExchangeData& exchangeData, const Data::ItemData& ownedCostItem);
  static void EventItemExchange(const std::shared_ptr<Data::ExchangeData>& exchangeData,
                                const Data::ItemDataPtr& ownedCostItem, std::function<void()> onComplete = {});

  // ---- Pop-ups

  static void ShowQuickMessage(const std::string& str);
  static void ShowItemDetailPopUp(GameEnum::ItemType itemType, int subID, int quantity);

  // ---- Stamina recovery (each way but the potion one refuses over the overflow limit)

  static void AskRecoverStamina();
  static void RecoverStamina_Item();
  static void RecoverStamina_Gem();
  static void RecoverStamina_Ad();
  static void RecoverStamina_Stone();
  // How many potions may be used now: the potions held, at most what fits under the overflow limit.
  static int StaminaRecoverItemMaxCount(int potionsHeld, int staminaSeconds);
  static std::string GetStaminaRecoverStr_Item(int useCount, int currentStamina);
  static std::string GetStaminaRecoverStr_Gem(int userRank, int currentStamina);
  static std::string GetStaminaRecoverStr_Stone(int userRank, int currentStamina);

  // ---- Revive

  static void AskReviveInGame(std::function<void()> reviveAction, std::function<void()> cancelAction = {});
  static void AskRevive(std::function<void()> reviveAction);
  // Offered only when paid gems (what the spending gate takes) cover the price.
  static bool CanReviveByGem();
  static void Revive_Gem(std::function<void()> reviveAction, std::function<void()> cancelAction = {});
  static void Revive_Stone(std::function<void()> reviveAction);
  // The video plays first; the revive is claimed from the server only when it was watched to its
  // reward. A video that fails or is skipped leaves the allowance.
  static void Revive_Ad(std::function<void()> reviveAction);

  // ---- Music on the main channel (0), through the audio service; nothing without an audio
  // controller.

  static constexpr const char* LandingBGMEvent = "event:/BGM/Landing";
  static constexpr const char* MenuBGMEvent = "event:/BGM/Menu";
  static constexpr const char* BattleBGMEvent = "event:/BGM/Battle";
  static constexpr const char* BossBGMEvent = "event:/BGM/Boss";
  static void PlayLandingBGM();
  static void PlayMenuBGM();
  static void PlayBattleBGM();
  static void PlayBossBGM();
  // Fades the main channel out and keeps its instance.
  static void StopBGM();

  // ---- Live translation: installs the downloaded language source as the only one, once.
  static constexpr const char* LiveTranslationAddress = "i2/LiveTranslation";
  static void ReloadTranslation();

 private:
  static void QueueInOrder(std::vector<std::pair<int, std::any>> popUps);
  static Engine::Routine _RunAtEndOfFrame(std::function<void()> action);
  static void ShowStackedView(int viewId, std::any obj, bool waitAFrame);
  static bool PassRewardParam(const Data::ForeverPassRecordDataPtr& record, PassRewardDailyPopUpParam& param);
  static bool PassRewardParam(const Data::MonthPassRecordDataPtr& record, PassRewardDailyPopUpParam& param);
};

}  // namespace Game
