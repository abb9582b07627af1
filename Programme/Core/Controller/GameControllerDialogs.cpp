// The game controller's part in front of the player: the spending gate and its confirmation,
// the exchange dialog, detail pop-ups and quick messages, the stamina recovery and revive menus
// with their requests, and the live translation source.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Battle/BattleRequests.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/API/Shop/ShopRequests.h"
#include "Programme/Advertisement/AdvertisementManager.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/UI/GameConfigAssets.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/ExchangeData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/UI/CommonWidgets.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/AssetTypes.h"
#include "engine/localization/Localization.h"
#include "engine/ui/RectTransform.h"

namespace Game {

using Data::ItemData;
using Data::ItemDataPtr;
using Data::UserData;
using DialogSystem::Dialog;
using DialogSystem::DialogController;
using DialogSystem::DialogSetting;
using RavikCommon::EditorDebug;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using ItemType = GameEnum::ItemType;

namespace {

// Rich text tag that draws the gem sprite inside a line of text; the gem confirmation and the gem
// shortage dialog both use it.
constexpr const char* kGemIconText = "<sprite name=\"gem\">";
// Sprites of the menus' icon buttons.
constexpr float kIconButtonWidth = 700.0f;
constexpr float kAdOrStoneButtonWidth = 800.0f;
// Shop tab the gem shortage dialog opens.
constexpr int kGemShopTab = 4;

// Button themes handed to AddButton: the first goes to the Cancel buttons of the dialogs below,
// the second to their OK and Confirm buttons.
constexpr int kCancelTheme = -1;
constexpr int kConfirmTheme = 2;

template <Engine::FormatArgument... Args>
std::string T(std::string_view term, const Args&... args) {
  return Translate::T(term, args...);
}

// Borrowed pointer, null while the runtime data does not exist or holds no user, so callers test
// it. InstanceExist is asked first so that GetInstance is not called without an instance. Code
// that runs later, such as a button callback, fetches the user again instead of keeping this
// pointer.
UserData* User() { return RuntimeData::InstanceExist() ? RuntimeData::GetInstance()._userData.get() : nullptr; }
Data::InventoryData* Inventory() { return RuntimeData::InstanceExist() ? RuntimeData::GetInstance().inventory.get() : nullptr; }
// A shared pointer, unlike the two above, so the settings stay alive for as long as a caller holds
// the result.
std::shared_ptr<Data::GameSettingData> Setting() { return RuntimeData::InstanceExist() ? RuntimeData::Setting() : nullptr; }

// A missing inventory and an item the player does not hold both count as 0.
int OwnedQuantity(ItemType type, int subID) {
  Data::InventoryData* inventory = Inventory();
  ItemDataPtr owned = inventory ? inventory->GetInventoryItem(type, subID) : nullptr;
  return owned ? owned->quantity : 0;
}

// a - b without leaving the int range.
int Minus(int a, int b) {
  // The subtraction is done in 64 bits because INT_MIN - 1 would overflow an int; here it gives
  // -2147483649 and is clamped back to -2147483648.
  const std::int64_t v = static_cast<std::int64_t>(a) - b;
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// Gives null for a null widget or one whose transform is not a RectTransform, and callers then
// leave it out of the dialog. A width of 0 keeps the widget's own width; the height is kept in
// either case.
Engine::RectTransform* RectOf(Engine::Component* widget, float width) {
  if (!widget) return nullptr;
  auto* rect = dynamic_cast<Engine::RectTransform*>(widget->transform());
  if (rect && width > 0) rect->SetSizeDelta({width, rect->sizeDelta().y});
  return rect;
}

// A button of a menu dialog dismisses the menu first, then runs its way.
std::function<void()> DismissThen(std::shared_ptr<Engine::Ref<Dialog>> menu, std::function<void()> then) {
  // The callbacks are built before their dialog exists, so they capture a shared holder that the
  // menu fills after showing. It is read at the press, and a holder that is empty or whose dialog
  // is gone skips the dismissal but still runs the action.
  return [menu, then = std::move(then)] {
    if (menu && *menu) DialogController::Dismiss(menu->get());
    if (then) then();
  };
}

void ShowShortage(ItemType itemType, int subID) {
  GameController::ShowQuickMessage(Translate::T("Dialog/InsufficientItem", GameCommon::GetItemIconText(itemType, subID)));
}

// True means the caller has to stop. At the limit the player is told here, so callers simply
// return; without a user record the stop is silent.
bool OverStaminaLimit() {
  const UserData* user = User();
  if (!user) return true;
  if (!GameCommon::IsStaminaOverflowExcessLimit(GameCommon::GetRankMaxStamina(user->rank))) return false;
  GameController::ShowQuickMessage(T("Dialog/ReachStaminaOverflowLimit"));
  return true;
}

// Runs the stamina calculation and converts its result to points, the unit shown in the recovery
// texts.
int StaminaPoints() { return GameCommon::GetCurrentStamina(GameController::CalculateUserStamina()); }

void ShowReviveLimitDialog() { DialogController::Show(T("Dialog/ReachReviveLimit")); }

// The revive menus share everything but the cancel action and whether the gem way is offered.
void ShowReviveMenu(std::function<void()> reviveAction, std::function<void()> cancelAction, bool gemOnlyWhenAffordable) {
  const UserData* user = User();
  auto setting = Setting();
  // The user supplies the remaining revive counts and the settings supply the gem price, so the
  // menu cannot be built with either missing. Neither action is run in that case.
  if (!user || !setting) {
    EditorDebug::LogWarning("GameController: no user record or settings; no revive menu");
    return;
  }
  DialogSetting dialog;
  dialog.canTapSpaceToClose = true;
  dialog.title = T("Dialog/BattleRevive");
  // Starts empty and is assigned from the result of Show at the end. The button callbacks share
  // this same holder, so the assignment reaches them although they were created earlier.
  auto menu = std::make_shared<Engine::Ref<Dialog>>();
  if (auto* button = AdOrStoneButton::CreateInstance(nullptr)) {
    // A user who skips ads gets the stone button in place of the video button; the two are not
    // offered together.
    if (user->IsSkipAds())
      button->SetupStoneOnly(DismissThen(menu, [reviveAction] { GameController::Revive_Stone(reviveAction); }),
                             Translate::T("Dialog/ReviveByStone", 1), true);
    else
      button->SetupAdOnly(DismissThen(menu, [reviveAction] { GameController::Revive_Ad(reviveAction); }),
                          T("Dialog/ReviveByAd"), true);
    // The ad count is right for the stone button too, because Revive_Stone and Revive_Ad both test
    // ReviveCount_Ad.
    button->SetupRemain(user->ReviveCount_Ad());
    if (auto* rect = RectOf(button, kAdOrStoneButtonWidth)) dialog.addOnList.emplace_back(rect);
  }
  // With gemOnlyWhenAffordable set, the gem button is left out when paid gems do not cover the
  // price. Without it the button stays, and a short balance is answered by the shortage dialog in
  // PurchaseItem.
  if (!gemOnlyWhenAffordable || GameController::CanReviveByGem()) {
    if (auto* button = IconButton::CreateInstance(nullptr)) {
      // The cancel action travels with the gem way because this menu is already dismissed when the
      // confirmation opens, so a cancel there has to run it as well.
      button->Setup(GameConfig::SpriteConfig().gem, Translate::T("Dialog/ReviveByGem", setting->reviveGemCost),
                    DismissThen(menu, [reviveAction, cancelAction] { GameController::Revive_Gem(reviveAction, cancelAction); }));
      button->SetupRemain(user->ReviveCount_Gem());
      if (auto* rect = RectOf(button, kIconButtonWidth)) dialog.addOnList.emplace_back(rect);
    }
  }
  // Moving is fine here since the gem button's callback above holds its own copy.
  dialog.AddButton(T("UI/Cancel"), std::move(cancelAction), true, kCancelTheme);
  *menu = Engine::Ref<Dialog>(DialogController::Show(dialog));
}

}  // namespace

// ---- Spending gate

void GameController::PurchaseItem(ItemType itemType, int quantity, std::function<void()> onPurchase, int subID,
                                  const std::string& extraText, bool skipConfirmWhenNoQuantity,
                                  std::function<void()> cancelAction) {
  // With the flag set, a price of zero or less runs the action at once, before a user record is
  // even needed. With the flag off it takes the normal branch, so a gem price of 0 with 500 paid
  // gems asks for confirmation and shows 500 on both sides of the arrow.
  if (quantity <= 0 && skipConfirmWhenNoQuantity) {
    if (onPurchase) onPurchase();
    return;
  }
  const UserData* user = User();
  if (!user) {
    EditorDebug::LogWarning("GameController.PurchaseItem: no user record; nothing bought");
    return;
  }
  // The branches compare and pass on; no balance changes here, as the spending belongs to
  // onPurchase. Gems and tickets ask for confirmation first, while gold and stone run the action
  // directly. Other item types do nothing and show no message.
  switch (itemType) {
    case ItemType::Gem:
      // Only paid gems are spent, here and on the server.
      if (user->gem_Paid >= quantity) {
        // With 300 paid gems and a price of 120 the dialog shows 300 and 180. The caller's action
        // waits for the Confirm button.
        ShowCommonPurchaseConfimationDialog(extraText, kGemIconText, T("Keyword/Gem"), user->gem_Paid,
                                            Minus(user->gem_Paid, quantity), std::move(onPurchase), std::move(cancelAction));
      } else {
        DialogController::Show(Translate::T("Dialog/InsufficientItem", kGemIconText),
                               T("Item/ItemSource_Shop"), [] {
                                 // Pop-ups are closed before the shop is opened so that none is
                                 // left lying over the shop page.
                                 ViewController::CloseAllPopUpView();
                                 GameFlow::GoShop(kGemShopTab);
                               });
      }
      return;
    case ItemType::Gold:
      if (user->gold >= quantity) {
        if (onPurchase) onPurchase();
      } else {
        ShowShortage(itemType, subID);
      }
      return;
    case ItemType::Stone:
      if (user->stone >= quantity) {
        if (onPurchase) onPurchase();
      } else {
        ShowShortage(itemType, subID);
      }
      return;
    case ItemType::Ticket: {
      Data::InventoryData* inventory = Inventory();
      // subID selects the kind of ticket. Holding none of that kind gives a null item and counts
      // as a shortage, even for a quantity of 0.
      ItemDataPtr owned = inventory ? inventory->GetInventoryItem(ItemType::Ticket, subID) : nullptr;
      if (owned && owned->quantity >= quantity) {
        ShowCommonPurchaseConfimationDialog(extraText, GameCommon::GetItemIconText(ItemType::Ticket, subID),
                                            GameCommon::GetItemText(ItemType::Ticket, subID), owned->quantity,
                                            Minus(owned->quantity, quantity), std::move(onPurchase));
      } else {
        ShowShortage(itemType, subID);
      }
      return;
    }
    default:
      return;
  }
}

// Here itemData describes the price: its quantity is the amount to spend, not the amount owned.
// This form has no parameter for a cancel action.
void GameController::PurchaseItem(const ItemData& itemData, std::function<void()> onPurchase, const std::string& extraText,
                                  bool skipConfirmWhenNoQuantity) {
  PurchaseItem(itemData.ItemType(), itemData.quantity, std::move(onPurchase), itemData.subID, extraText,
               skipConfirmWhenNoQuantity);
}

void GameController::ShowCommonPurchaseConfimationDialog(const std::string& extraText, const std::string& iconText,
                                                         const std::string& itemText, int oldValue, int newValue,
                                                         std::function<void()> onPurchase,
                                                         std::function<void()> cancelAction) {
  DialogSetting dialog;
  dialog.title = T("Dialog/PurchaseConfirmation");
  // The extra text gets a line of its own above the balance line. For 300 gems and a price of 120
  // the balance line reads icon, name, colon, 300, arrow, 180.
  std::string content = extraText.empty() ? std::string() : extraText + "\n";
  content += iconText + itemText + ": " + std::to_string(oldValue) + " " + T("UI/LeftToRightArrow") + " " +
             std::to_string(newValue);
  dialog.content = std::move(content);
  dialog.AddButton(T("UI/Cancel"), std::move(cancelAction), true, kCancelTheme);
  dialog.AddButton(T("UI/Confirm"), std::move(onPurchase), true, kConfirmTheme);
  DialogController::Show(dialog);
}

// The result ends with a line break, and the space after the icon is written even if the icon text
// is empty.
std::string GameController::GetFromToQuantityString(int fromQuantity, int toQuantity, const std::string& iconText) {
  return iconText + " " + std::to_string(fromQuantity) + " " + T("UI/LeftToRightArrow") + " " + std::to_string(toQuantity) + "\n";
}

std::string GameController::GetEventItemFromToString(const ItemData& ownedCostItemData, int exchangeCount, int costQuantity) {
  // The product is formed in 64 bits because count times price can exceed an int. With 50 owned, 3
  // exchanges at 12 leave 50 - 36 = 14.
  const std::int64_t left = static_cast<std::int64_t>(ownedCostItemData.quantity) -
                            static_cast<std::int64_t>(exchangeCount) * costQuantity;
  return GetFromToQuantityString(ownedCostItemData.quantity, static_cast<int>(std::clamp<std::int64_t>(left, INT_MIN, INT_MAX)));
}

// Highest count the slider may offer: what the owned items pay for, capped by the remaining
// purchases if the exchange is limited. With 50 owned and a price of 12 the player can afford 4;
// if 3 purchases remain, the result is 3.
int GameController::ExchangeMaxCount(const Data::ExchangeData& exchangeData, const ItemData& ownedCostItem) {
  const int cost = exchangeData.cost ? exchangeData.cost->quantity : 0;
  int affordable = 0;
  if (cost > 0 && ownedCostItem.quantity > 0) affordable = static_cast<int>(std::floor(static_cast<double>(ownedCostItem.quantity) / cost));
  // A missing or non-positive price leaves affordable at 0, which also keeps the division above
  // from running with a zero divisor.
  if (cost <= 0) EditorDebug::LogWarning("GameController.EventItemExchange: exchange " + exchangeData.id + " has no cost");
  // A limitedCount of 0 or less means no limit, and the remaining count is then not consulted.
  if (exchangeData.limitedCount > 0) return std::min(exchangeData.RemainPurchaseCount(), affordable);
  return affordable;
}

void GameController::EventItemExchange(const std::shared_ptr<Data::ExchangeData>& exchangeData, const ItemDataPtr& ownedCostItem,
                                       std::function<void()> onComplete) {
  if (!exchangeData || !ownedCostItem) {
    EditorDebug::LogWarning("GameController.EventItemExchange: no exchange or no cost item");
    return;
  }
  // A used-up limit opens nothing.
  if (exchangeData->limitedCount > 0 && exchangeData->RemainPurchaseCount() == 0) return;
  const int maxCount = ExchangeMaxCount(*exchangeData, *ownedCostItem);
  const int costQuantity = exchangeData->cost ? exchangeData->cost->quantity : 0;
  // Shared by the slider callback and the OK callback, which both run after this function has
  // returned. It starts at 1 to agree with the first cost line.
  auto useCount = std::make_shared<int>(1);
  DialogSetting dialog;
  dialog.canTapSpaceToClose = true;
  dialog.title = T("ShopRelated/Exchange");
  if (auto* slider = ItemAmountSlider::CreateInstance(nullptr)) {
    // A limited exchange labels the slider with the chosen count over the remaining purchases,
    // such as 2/5. The remainder is copied when the dialog is built and does not change while it
    // is open.
    if (exchangeData->limitedCount > 0) {
      const int remain = exchangeData->RemainPurchaseCount();
      slider->GetAmountLabelText = [remain](int value) { return std::to_string(value) + "/" + std::to_string(remain); };
    }
    if (auto* rect = RectOf(slider, 0)) dialog.addOnList.emplace_back(rect);
  }
  dialog.content = GetEventItemFromToString(*ownedCostItem, *useCount, costQuantity);
  dialog.AddButton(T("UI/Cancel"), {}, true, kCancelTheme);
  dialog.AddButton(T("UI/OK"),
                   [id = exchangeData->id, useCount, onComplete = std::move(onComplete)] {
                     // The count is read when OK is pressed, so the request carries the last value
                     // the slider wrote. The id was copied, which frees the callback from holding
                     // the exchange itself.
                     std::make_shared<API::API_PurchaseExchange>(id, *useCount, onComplete)->Request(true);
                   },
                   true, kConfirmTheme);
  Dialog* shown = DialogController::Show(dialog);
  if (!shown) return;
  // The cost line follows the slider.
  Engine::Ref<Dialog> ref(shown);
  // The slider is looked up again inside the shown dialog because the earlier pointer is out of
  // scope. It is set up this late because its callback writes to the dialog through ref, which
  // cannot exist before Show.
  if (auto* slider = shown->GetComponentInChildren<ItemAmountSlider>(true)) {
    // The callback holds the owned item by shared pointer, so the cost line can still be computed
    // however long the dialog stays open.
    slider->Setup(maxCount, [useCount, ref, owned = ownedCostItem, costQuantity](int value) {
      *useCount = value;
      // The reference is tested because the slider callback could outlast the dialog.
      if (ref) ref->UpdateContent(GetEventItemFromToString(*owned, value, costQuantity));
    });
  }
}

// ---- Pop-ups

void GameController::ShowQuickMessage(const std::string& str) {
  ViewController::ShowPopupView(ViewIdentifier::QuickMessage_View, str, true);
}

// For equipment and characters subID is looked up in the settings or the database, and an unknown
// one opens nothing. Other types get an ItemData built on the spot, the one case in which quantity
// is used.
void GameController::ShowItemDetailPopUp(ItemType itemType, int subID, int quantity) {
  switch (itemType) {
    case ItemType::Equipment: {
      auto setting = RuntimeData::InstanceExist() ? RuntimeData::GetInstance().equipmentSetting.GetValueOrDefault(subID) : nullptr;
      if (!setting) return;
      ViewController::ShowPopupView(ViewIdentifier::EquipmentDetail_View_Korvane, EquipmentDetailPopUpParam{setting}, true);
      return;
    }
    case ItemType::Character: {
      auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
      std::shared_ptr<Data::CharacterData> row;
      if (!db || !db->TryGetCharacterData(subID, row) || !row) return;
      ViewController::ShowPopupView(ViewIdentifier::CharacterLevelUp_View, CharacterLevelUpPopUpParam{row}, true);
      return;
    }
    default:
      ViewController::ShowPopupView(ViewIdentifier::ItemInfo_View, std::make_shared<ItemData>(itemType, subID, quantity, 0), true);
      return;
  }
}

// ---- Stamina recovery

void GameController::AskRecoverStamina() {
  // Stops before a menu is built when stamina is already over the limit. The gem, ad and stone
  // ways repeat this test when chosen, since stamina can change while the menu is open; the item
  // way limits its slider instead.
  if (OverStaminaLimit()) return;
  const UserData* user = User();
  if (!user) return;
  DialogSetting dialog;
  dialog.canTapSpaceToClose = true;
  dialog.title = T("Dialog/RecoverStamina");
  auto menu = std::make_shared<Engine::Ref<Dialog>>();
  // The potion button appears only if a StaminaRecover item with sub ID 0 is held, so an empty
  // stock does not lead to a dialog that RecoverStamina_Item would refuse to open.
  if (OwnedQuantity(ItemType::StaminaRecover, 0) > 0) {
    if (auto* button = IconButton::CreateInstance(nullptr)) {
      button->Setup(GameConfig::SpriteConfig().staminaRecover, T("Dialog/RecoverStamina_ByItem"), DismissThen(menu, RecoverStamina_Item));
      if (auto* rect = RectOf(button, kIconButtonWidth)) dialog.addOnList.emplace_back(rect);
    }
  }
  if (auto* button = AdOrStoneButton::CreateInstance(nullptr)) {
    if (user->IsSkipAds())
      button->SetupStoneOnly(DismissThen(menu, RecoverStamina_Stone), T("Dialog/RecoverStamina_ByStone"), true);
    else
      button->SetupAdOnly(DismissThen(menu, RecoverStamina_Ad), T("Dialog/RecoverStamina_ByAd"), true);
    // The same counter is displayed whether the button was set up for a stone or for a video.
    button->SetupRemain(user->staminaAdRecoverCount);
    if (auto* rect = RectOf(button, kAdOrStoneButtonWidth)) dialog.addOnList.emplace_back(rect);
  }
  if (auto* button = IconButton::CreateInstance(nullptr)) {
    // This price is for the label; RecoverStamina_Gem asks the user record again when the button
    // is pressed.
    button->Setup(GameConfig::SpriteConfig().gem, Translate::T("Dialog/RecoverStamina_ByGem", user->GetStaminaRecoverGemCost()),
                  DismissThen(menu, RecoverStamina_Gem));
    if (auto* rect = RectOf(button, kIconButtonWidth)) dialog.addOnList.emplace_back(rect);
  }
  dialog.AddButton(T("UI/Cancel"), {}, true, kCancelTheme);
  *menu = Engine::Ref<Dialog>(DialogController::Show(dialog));
}

// How many potions may be used at once without passing the overflow limit, and no more than are
// held. Stamina is counted in seconds here, so limit and potion value, both in points, are
// multiplied by the seconds one point takes to recover.
int GameController::StaminaRecoverItemMaxCount(int potionsHeld, int staminaSeconds) {
  auto setting = Setting();
  if (!setting) return 0;
  // With a limit of 200 points at 300 seconds each and 30000 seconds stored, the room is 60000 -
  // 30000 = 30000. A potion of 50 points is worth 15000 seconds, so 2 fit even if 10 are held.
  const std::int64_t room = static_cast<std::int64_t>(setting->staminaOverflowLimit) * setting->staminaRecoverSecond - staminaSeconds;
  const std::int64_t perPotion = static_cast<std::int64_t>(setting->staminaRecoverItemValue) * setting->staminaRecoverSecond;
  // Guards the division below against a zero divisor and keeps a negative potion value from giving
  // a meaningless count.
  if (perPotion <= 0) {
    EditorDebug::LogWarning("GameController.RecoverStamina_Item: a potion recovers nothing");
    return 0;
  }
  // Stamina already above the limit makes the room negative; the count then stops at 0.
  const std::int64_t fits = std::max<std::int64_t>(room / perPotion, 0);
  return static_cast<int>(std::min<std::int64_t>(potionsHeld, fits));
}

void GameController::RecoverStamina_Item() {
  // The calculation runs before user->stamina is read for the maximum below, so the points in the
  // text and the slider's range are taken after the same calculation.
  const int points = StaminaPoints();
  Data::InventoryData* inventory = Inventory();
  ItemDataPtr potion = inventory ? inventory->GetStaminaRecoverItem() : nullptr;
  if (!potion || potion->quantity <= 0) return;
  const UserData* user = User();
  const int maxCount = StaminaRecoverItemMaxCount(potion->quantity, user ? user->stamina : 0);
  auto useCount = std::make_shared<int>(1);
  DialogSetting dialog;
  dialog.canTapSpaceToClose = true;
  dialog.title = T("Dialog/RecoverStamina_ByItem");
  // Text for one potion, matching the initial useCount; the slider callback replaces it when the
  // value changes.
  dialog.content = GetStaminaRecoverStr_Item(1, points);
  if (auto* slider = ItemAmountSlider::CreateInstance(nullptr))
    if (auto* rect = RectOf(slider, 0)) dialog.addOnList.emplace_back(rect);
  dialog.AddButton(T("UI/Cancel"), {}, true, kCancelTheme);
  dialog.AddButton(T("UI/OK"),
                   [id = potion->id, useCount] {
                     std::make_shared<API::API_RecoverStaminaItem>(id, *useCount, nullptr)->Request(true);
                   },
                   true, kConfirmTheme);
  Dialog* shown = DialogController::Show(dialog);
  if (!shown) return;
  Engine::Ref<Dialog> ref(shown);
  if (auto* slider = shown->GetComponentInChildren<ItemAmountSlider>(true)) {
    // points is captured by value, so the text keeps counting from the stamina at the time the
    // dialog was opened.
    slider->Setup(maxCount, [useCount, ref, points](int value) {
      *useCount = value;
      if (ref) ref->UpdateContent(GetStaminaRecoverStr_Item(value, points));
    });
  }
}

void GameController::RecoverStamina_Gem() {
  if (OverStaminaLimit()) return;
  const int points = StaminaPoints();
  const UserData* user = User();
  if (!user) return;
  // The gem branch of PurchaseItem puts the stamina text above the gem balance, so one
  // confirmation shows both changes. The recovery request is sent from the purchase action, not
  // from here.
  PurchaseItem(ItemType::Gem, user->GetStaminaRecoverGemCost(),
               [] { std::make_shared<API::API_RecoverStaminaGem>(nullptr)->Request(true); },
               static_cast<int>(GameEnum::GemType::Gem_Paid), GetStaminaRecoverStr_Gem(user->rank, points));
}

void GameController::RecoverStamina_Ad() {
  if (OverStaminaLimit()) return;
  CalculateUserStamina();
  // Request and tracking event both sit in the reward callback, so a video that does not reach its
  // reward recovers nothing and is not counted.
  AdvertisementManager::ShowRewardVideo(
      [] {
        std::make_shared<API::API_RecoverStaminaAd>(nullptr)->Request(true);
        AdvertisementManager::TrackingAdsEvent("RecoverStamina");
      },
      "RecoverStamina");
}

void GameController::RecoverStamina_Stone() {
  if (OverStaminaLimit()) return;
  CalculateUserStamina();
  std::make_shared<API::API_RecoverStaminaStone>(nullptr)->Request(true);
  // Reported under the same event name as the video way, so the two are counted together. It
  // follows the sending of the request and does not wait for its answer.
  AdvertisementManager::TrackingAdsEvent("RecoverStamina");
}

// Two potions of 50 points at 30 stamina show 30 and 130. The sum is clamped to the int range, not
// to the overflow limit; staying below that is the slider's part. Without settings a potion adds
// 0.
std::string GameController::GetStaminaRecoverStr_Item(int useCount, int currentStamina) {
  auto setting = Setting();
  const std::int64_t perPotion = setting ? setting->staminaRecoverItemValue : 0;
  const std::int64_t after = currentStamina + static_cast<std::int64_t>(useCount) * perPotion;
  return Translate::T("Dialog/ItemRecoverStamina", useCount, currentStamina,
                                         static_cast<int>(std::clamp<std::int64_t>(after, INT_MIN, INT_MAX)));
}

std::string GameController::GetStaminaRecoverStr_Gem(int userRank, int currentStamina) {
  const UserData* user = User();
  // Gems add a full rank maximum on top of the current stamina instead of filling up to it: 30
  // points with a maximum of 120 become 150.
  const std::int64_t after = static_cast<std::int64_t>(currentStamina) + GameCommon::GetRankMaxStamina(userRank);
  return Translate::T("Dialog/GemRecoverStamina", user ? user->GetStaminaRecoverGemCost() : 0,
                                         currentStamina, static_cast<int>(std::min<std::int64_t>(after, INT_MAX)));
}

// Same sum as the gem text, with a fixed price of one stone.
std::string GameController::GetStaminaRecoverStr_Stone(int userRank, int currentStamina) {
  const std::int64_t after = static_cast<std::int64_t>(currentStamina) + GameCommon::GetRankMaxStamina(userRank);
  return Translate::T("Dialog/StoneRecoverStamina", 1, currentStamina,
                                         static_cast<int>(std::min<std::int64_t>(after, INT_MAX)));
}

// ---- Revive

void GameController::AskReviveInGame(std::function<void()> reviveAction, std::function<void()> cancelAction) {
  // Hides the gem way when it cannot be paid; AskRevive below keeps it and has no cancel action to
  // run.
  ShowReviveMenu(std::move(reviveAction), std::move(cancelAction), true);
}

void GameController::AskRevive(std::function<void()> reviveAction) { ShowReviveMenu(std::move(reviveAction), {}, false); }

// Uses the same comparison as the gem branch of PurchaseItem, so an offered gem revive passes that
// gate unless the balance or price changes in between. Missing data counts as not affordable.
bool GameController::CanReviveByGem() {
  const UserData* user = User();
  auto setting = Setting();
  return user && setting && user->gem_Paid >= setting->reviveGemCost;
}

void GameController::Revive_Gem(std::function<void()> reviveAction, std::function<void()> cancelAction) {
  const UserData* user = User();
  auto setting = Setting();
  if (!user || !setting) return;
  // The allowance is tested before the price, so a player with no revives left is not asked to
  // confirm a purchase.
  if (user->ReviveCount_Gem() <= 0) {
    ShowReviveLimitDialog();
    return;
  }
  // The false keeps the confirmation even if the settings price a revive at 0. The revive action
  // is handed to the request and is not run directly here.
  PurchaseItem(ItemType::Gem, setting->reviveGemCost,
               [reviveAction = std::move(reviveAction)] { std::make_shared<API::API_ReviveGem>(reviveAction)->Request(true); },
               static_cast<int>(GameEnum::GemType::Gem_Paid),
               Translate::T("Dialog/ReviveByGem", setting->reviveGemCost), false, std::move(cancelAction));
}

void GameController::Revive_Stone(std::function<void()> reviveAction) {
  const UserData* user = User();
  if (!user) return;
  // A stone revive stands in for a video and therefore needs the ad allowance, not the gem one.
  if (user->ReviveCount_Ad() <= 0) {
    ShowQuickMessage(T("Dialog/ReachReviveLimit"));
    return;
  }
  std::make_shared<API::API_ReviveStone>(std::move(reviveAction))->Request(true);
}

void GameController::Revive_Ad(std::function<void()> reviveAction) {
  const UserData* user = User();
  if (!user) return;
  // Tested before the video starts, so nobody watches one for a revive that is already used up.
  if (user->ReviveCount_Ad() <= 0) {
    ShowReviveLimitDialog();
    return;
  }
  // The allowance is claimed only for a video watched to its reward.
  AdvertisementManager::ShowRewardVideo(
      [reviveAction = std::move(reviveAction)] {
        AdvertisementManager::TrackingAdsEvent("Revive");
        std::make_shared<API::API_ReviveAd>(reviveAction)->Request(true);
      },
      "Revive");
}

// ---- Live translation

void GameController::ReloadTranslation() {
  // Remembers the last installed source without keeping it loaded. If the asset has been released,
  // lock gives null, which differs from the source just loaded, and the terms are installed again.
  static std::weak_ptr<Engine::TextAsset> installed;
  auto source = RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::TextAsset>(LiveTranslationAddress, "default");
  // A missing source is an ordinary case: it is logged and the current terms stay as they are.
  if (!source) {
    EditorDebug::Log(std::string("GameController.ReloadTranslation: no source at ") + LiveTranslationAddress);
    return;
  }
  // The same asset object brings nothing new, so the terms are not replaced. The memory is updated
  // only after a successful load, which means a source that fails to load is tried again on the
  // next call.
  if (installed.lock() == source) return;
  // Replaces the current language's terms; the texts on screen refresh on the change event.
  if (Engine::Localization::LoadLanguageJson(Engine::Localization::CurrentLanguageCode(), source->text)) installed = source;
}

}  // namespace Game
