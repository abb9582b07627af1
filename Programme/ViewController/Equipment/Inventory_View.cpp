/*
 * Fills a tabbed inventory screen with pooled item cards and runs a multi-select sell mode on top
 * of it. Setup takes a copy of the inventory, hooks up buttons and events, then draws the first
 * page; each page change rebuilds the cards from that copy through RefreshInventoryItem.
 * itemIconDict maps item ids to cards in use and itemIconPool keeps idle ones, so selling or
 * consuming an item moves its card from one to the other. Sell mode swaps the cards' tap handlers
 * and tracks chosen ids with a running ash total until HideSellPanel restores normal taps.
 * PreDismiss or OnDestroy must release the event subscriptions made in Setup.
 */
#include "Programme/ViewController/Equipment/Inventory_View.h"

#include <algorithm>

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Character/GrowthRequests.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/ViewController/Equipment/EquipmentEvents.h"
#include "Programme/ViewController/Equipment/EquipmentViews.h"
#include "Programme/ViewController/Popup/ItemInfo_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using EquipPtr = Data::EquipmentServerDataPtr;

namespace {
void ShowGo(Engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
}  // namespace

// Decides which equipment page a record lands on: types listed here go to the Weapon page, the
// rest to the other equipment page. The list is built once on first call and shared by reference.
const std::vector<GameEnum::EquipmentType>& Inventory_View::WEAPON_INVENTORY_TYPES() {
  static const std::vector<EquipmentType> types{EquipmentType::Weapon, EquipmentType::Katana,   EquipmentType::Armor,
                                                EquipmentType::Necklace, EquipmentType::Belt, EquipmentType::Ring,
                                                EquipmentType::Skill};
  return types;
}

// The order matters, because PageItems gathers items type by type in this sequence before sorting.
// An item type missing from this list does not appear on the Other page.
const std::vector<GameEnum::ItemType>& Inventory_View::OTHER_INVENTORY_TYPES() {
  static const std::vector<ItemType> types{ItemType::Stamina,         ItemType::Ticket,         ItemType::CharacterExp,
                                           ItemType::CharacterGrade,  ItemType::CharacterLimitBreak, ItemType::ReinforceStone,
                                           ItemType::ForgeMaterial,   ItemType::StaminaRecover, ItemType::EventItem,
                                           ItemType::EquipmentAsh,    ItemType::Trophy,         ItemType::ItemContainer_Unique};
  return types;
}

// Walks the children of inventoryRoot rather than the dictionary, so ids come back in sibling
// order, which is the order the cards were laid out in. Inactive cards, such as pooled ones, are
// skipped.
std::vector<std::string> Inventory_View::ShownIds() const {
  std::vector<std::string> out;
  if (!inventoryRoot) return out;
  for (int i = 0; i < inventoryRoot->childCount(); ++i) {
    Engine::GameObject* go = inventoryRoot->GetChild(i)->gameObject();
    auto* card = go->GetComponent<SelectableItemIcon>();
    if (!card || !go->activeSelf()) continue;
    for (const auto& [id, shown] : itemIconDict)
      if (shown.get() == card) out.push_back(id);
  }
  return out;
}

void Inventory_View::PreSetup(std::function<void()> onComplete) {
  // Starts fully transparent so that the fade in Show has something to fade from.
  if (selfCanvasGroup) selfCanvasGroup->alpha = 0;
  View::PreSetup(std::move(onComplete));
}

void Inventory_View::Setup(const std::any& obj) {
  // The pointer form of any_cast yields null for an empty or differently typed value instead of
  // throwing, and the runtime inventory is then used as the source.
  const Param* given = std::any_cast<Param>(&obj);
  if (given) inventoryDict = given->inventoryDict;
  else if (auto inventory = RuntimeData::Inventory())
    inventoryDict = inventory->inventoryDict;
  if (titleLabel) titleLabel->SetText(Translate::T("UI/Inventory"));
  const char* tabTerms[] = {"UI/Inventory_Equipment", "UI/Inventory_OldEquipment", "UI/Inventory_Other"};
  for (size_t i = 0; i < tabLabels.size() && i < 3; ++i)
    if (tabLabels[i]) tabLabels[i]->SetText(Translate::T(tabTerms[i]));
  SetButtonLabel(sellPanelSellButton.get(), "UI/Sell");
  SetButtonLabel(sellPanelClearButton.get(), "UI/Clear");
  SetButtonLabel(sellPanelBackButton.get(), "UI/Back");
  // Callbacks capture this Ref and test it before use, so a late call does nothing once the view
  // is gone.
  Engine::Ref<Inventory_View> self(this);
  if (toggleGroup) {
    toggleGroup->Setup(0, [self](int index, bool on) {
      if (self) self->OnPage(index, on);
    });
  }
  // Draws the first page directly instead of relying on the toggle group to call back.
  // inventoryDict has to be filled before this point.
  OnPage(0, true);
  if (closeButton) closeButton->Setup([] { ViewController::Show(0); });
  SetButtonLabel(dismantleButton.get(), "UI/SellMultiple");
  if (dismantleButton) dismantleButton->Setup([self] {
      if (self) self->SellMultipleButtonOnClick();
    });
  if (sellPanelSellButton) sellPanelSellButton->Setup([self] {
      if (self) self->SellPanelSellSelected();
    });
  if (sellPanelClearButton) sellPanelClearButton->Setup([self] {
      if (self) self->SellPanelClearSelected();
    });
  if (sellPanelBackButton) sellPanelBackButton->Setup([self] {
      if (self) self->HideSellPanel();
    });
  if (sellPanelCanvasGroup) {
    sellPanelCanvasGroup->alpha = 0;
    sellPanelCanvasGroup->gameObject()->SetActive(false);
  }
  removeToken_ = EquipmentDetailEvents::OnEquipmentRemove().Subscribe([self](std::string id) {
    if (self) self->RemoveItem(id);
  });
  consumeToken_ = ItemInfo_View::OnItemConsume().Subscribe([self](std::string id) {
    if (self) self->RemoveItem(id);
  });
  if (given && given->callbackAfterSetup) given->callbackAfterSetup();
}

void Inventory_View::Show(std::function<void()> onComplete) {
  // onComplete goes to the 0.2 second slide, not to the fade, which runs for 0.25 seconds.
  WalkInFromBottomLocal(this, 0.2f, std::move(onComplete));
  if (selfCanvasGroup) Engine::UITween::Fade(selfCanvasGroup.get(), 1.0f, 0.25f).SetUpdate(true);
}

void Inventory_View::PreDismiss(std::function<void()> onComplete) {
  EquipmentDetailEvents::OnEquipmentRemove().Unsubscribe(removeToken_);
  ItemInfo_View::OnItemConsume().Unsubscribe(consumeToken_);
  // Zero marks the tokens as released, so OnDestroy does not unsubscribe them a second time.
  removeToken_ = consumeToken_ = 0;
  View::PreDismiss(std::move(onComplete));
}

// Covers a view destroyed without PreDismiss: tokens that are still non-zero are released here,
// and the panel tween is stopped before the view goes away.
void Inventory_View::OnDestroy() {
  if (removeToken_) EquipmentDetailEvents::OnEquipmentRemove().Unsubscribe(removeToken_);
  if (consumeToken_) ItemInfo_View::OnItemConsume().Unsubscribe(consumeToken_);
  sellPanelTween_.Kill();
  View::OnDestroy();
}

void Inventory_View::OnPage(int index, bool on) {
  if (!on) return;
  // Sell mode has to end before the page changes, since clearing the selection finds cards through
  // itemIconDict, which the refresh empties, and restoring taps depends on currPage.
  if (isDismantleMode) HideSellPanel();
  // Out-of-range indexes land on the nearest page: -1 becomes 0 and 5 becomes 2.
  currPage = static_cast<SubPage>(std::clamp(index, 0, 2));
  RefreshInventoryItem();
}

// Any page other than Weapon gets the complement, so a record belongs to exactly one of the two
// equipment pages. Callers handle the Other page before asking.
bool Inventory_View::OnEquipmentPage(const Data::EquipmentServerData& record) const {
  const auto& weapon = WEAPON_INVENTORY_TYPES();
  const bool isWeapon = std::find(weapon.begin(), weapon.end(), record.EquipmentType()) != weapon.end();
  return currPage == SubPage::Weapon ? isWeapon : !isWeapon;
}

// Collects the current page's items from inventoryDict without changing it. Missing types and null
// entries are skipped, so an empty inventory gives an empty list.
std::vector<Data::ItemDataPtr> Inventory_View::PageItems() const {
  std::vector<Data::ItemDataPtr> items;
  if (currPage == SubPage::Other) {
    for (ItemType type : OTHER_INVENTORY_TYPES()) {
      auto it = inventoryDict.find(type);
      if (it == inventoryDict.end()) continue;
      for (const auto& [id, item] : it->second)
        if (item) items.push_back(item);
    }
    return items;
  }
  auto it = inventoryDict.find(ItemType::Equipment);
  if (it == inventoryDict.end()) return items;
  for (const auto& [id, item] : it->second) {
    auto record = Data::EquipmentServerData::CastFromItemData(item);
    if (record && OnEquipmentPage(*record)) items.push_back(record);
  }
  return items;
}

void Inventory_View::Pool(const std::string& id) {
  auto it = itemIconDict.find(id);
  if (it == itemIconDict.end()) return;
  if (it->second) {
    it->second->gameObject()->SetActive(false);
    itemIconPool.push_back(it->second);
  }
  // Erasing comes last because id may refer to the key inside this very entry, as it does when
  // RefreshInventoryItem empties the dictionary.
  itemIconDict.erase(it);
}

// Returns the cards in use to the pool, creates just enough new ones to cover the list, then hands
// them out in sorted order. With 10 pooled cards and 12 items, 2 are created; with 8 items, none
// are and 2 stay idle.
void Inventory_View::RefreshInventoryItem() {
  const std::vector<Data::ItemDataPtr> items = GameCommon::SortEquipmentList(PageItems());
  // Selling is offered on the equipment pages only, which matches the ash total being computed
  // from equipment records.
  ShowGo(dismantleButton.get(), currPage != SubPage::Other);
  while (!itemIconDict.empty()) Pool(itemIconDict.begin()->first);
  while (itemIconPool.size() < items.size() && inventoryRoot) {
    SelectableItemIcon* card = SelectableItemIcon::CreateInstace(inventoryRoot.get());
    if (!card) break;
    ++createdCards_;
    card->gameObject()->SetActive(false);
    itemIconPool.push_back(card);
  }
  for (const Data::ItemDataPtr& item : items) {
    if (itemIconPool.empty()) break;
    Engine::Ref<SelectableItemIcon> card = itemIconPool.back();
    itemIconPool.pop_back();
    if (!card) continue;
    // Pooled cards come back in no useful order, so moving each to the end in turn makes sibling
    // order follow the sorted list.
    card->transform()->SetAsLastSibling();
    card->gameObject()->SetActive(true);
    card->Setup(item);
    // Non-equipment items with nothing left stay visible, shown as 0 and faded. Equipment is
    // exempt from this check.
    if (!Data::EquipmentServerData::CastFromItemData(item) && item->quantity <= 0) {
      card->SetupQuantity(0);
      card->SetIconFade();
    }
    if (card->upgradableRedDot) card->upgradableRedDot->SetActive(false);
    // A reused card can still carry selection state from sell mode, so it is reset before being
    // shown as a normal card.
    card->SetSelectable(false);
    if (card->selectedCover) card->selectedCover->gameObject()->SetActive(false);
    SetNormalTap(card.get(), item);
    itemIconDict[item->id] = card;
  }
  WriteCount();
}

// Gives tap and hold the same action. Equipment handlers keep just the id and look the record up
// when tapped, so the popup gets the current record and nothing opens if it is no longer owned.
// Other items are captured directly.
void Inventory_View::SetNormalTap(SelectableItemIcon* card, const Data::ItemDataPtr& item) {
  if (!card || !item) return;
  Engine::Ref<Inventory_View> self(this);
  std::function<void()> open;
  if (currPage != SubPage::Other) {
    const std::string id = item->id;
    open = [self, id] {
      if (!self) return;
      auto inventory = RuntimeData::Inventory();
      if (!inventory) return;
      const auto owned = inventory->EquipmentDict();
      auto it = owned.find(id);
      if (it != owned.end()) self->ShowLevelUpView(it->second);
    };
  } else {
    open = [self, item] {
      if (self) self->ShowItemInfoView(item);
    };
  }
  card->SetupOnTapEvent(open);
  card->SetupOnHoldEvent(open);
}

// Passed to the detail popup as its update callback, so an upgraded item redraws its card in
// place. Items without a card on the current page are ignored.
void Inventory_View::RefreshItem(const EquipPtr& data) {
  if (!data) return;
  auto it = itemIconDict.find(data->id);
  if (it != itemIconDict.end() && it->second) it->second->Setup(data);
}

void Inventory_View::ShowLevelUpView(const EquipPtr& equipmentData) {
  EquipmentDetail_View_Korvane::Param p;
  p.equipmentServerData = equipmentData;
  Engine::Ref<Inventory_View> self(this);
  p.OnEquipmentDataUpdate = [self](EquipPtr r) {
    if (self) self->RefreshItem(r);
  };
  ViewController::ShowPopupView(ViewIdentifier::EquipmentDetail_View_Korvane, p);
}

void Inventory_View::ShowItemInfoView(const Data::ItemDataPtr& item) {
  if (item) ViewController::ShowPopupView(ViewIdentifier::ItemInfo_View, item);
}

void Inventory_View::SetSellButtons(bool on) {
  if (sellPanelSellButton) sellPanelSellButton->interactable = on;
  if (sellPanelClearButton) sellPanelClearButton->interactable = on;
}

void Inventory_View::WriteAsh() {
  if (sellPanelAshLabel) sellPanelAshLabel->SetText(std::to_string(sellingItemAsh));
}

// Counts cards, not quantities: a stack of 5 adds 1.
void Inventory_View::WriteCount() {
  if (inventoryCountLabel) inventoryCountLabel->SetText(std::to_string(itemIconDict.size()));
}

// Enters sell mode: resets the total, opens the panel and turns card taps into selection. Touches
// stay blocked until the opening animation reaches its last callback, or are released at once when
// there is no panel.
void Inventory_View::SellMultipleButtonOnClick() {
  isDismantleMode = true;
  GameBase::EnableTouchBlock();
  sellingItemAsh = 0;
  if (sellPanelCanvasGroup) {
    sellPanelCanvasGroup->gameObject()->SetActive(true);
    WriteAsh();
    sellPanelTween_.Kill();
    sellPanelTween_ = Engine::Sequence::Create();
    sellPanelTween_.Append(Engine::UITween::Fade(sellPanelCanvasGroup.get(), 1.0f, sellPanelAnimTime));
    // Slides the panel to y = 0 while keeping its x; HideSellPanel moves it back to y = -100.
    if (auto* rt = dynamic_cast<Engine::RectTransform*>(sellPanelCanvasGroup->transform()))
      sellPanelTween_.Join(Engine::Tween::AnchorPos(rt, {rt->anchoredPosition().x, 0}, sellPanelAnimTime));
    sellPanelTween_.AppendCallback([] { GameBase::DisableTouchBlock(); });
  } else {
    GameBase::DisableTouchBlock();
  }
  Engine::Ref<Inventory_View> self(this);
  for (auto& [id, card] : itemIconDict) {
    if (!card) continue;
    card->SetSelectable(true);
    // Structured bindings cannot be captured by a lambda before C++20, so the id is copied into a
    // named local that the handlers then own.
    const std::string key = id;
    card->SetupOnTapEvent([self, key] {
      if (self) self->SellPanelSelectItem(key);
    });
    card->SetupCancelSelectEvent([self, key] {
      if (self) self->SellPanelCancelItem(key);
    });
  }
  // Nothing is selected yet, so sell and clear stay disabled until SellPanelSelectItem enables
  // them.
  SetSellButtons(false);
}

void Inventory_View::SellPanelSelectItem(const std::string& key) {
  // A repeated select is ignored, which keeps each id in the list once and its ash counted once.
  if (std::find(selectedDismantleItemKeys.begin(), selectedDismantleItemKeys.end(), key) != selectedDismantleItemKeys.end()) return;
  selectedDismantleItemKeys.push_back(key);
  SetSellButtons(true);
  auto it = itemIconDict.find(key);
  if (it != itemIconDict.end() && it->second)
    if (auto record = Data::EquipmentServerData::CastFromItemData(it->second->ItemData())) {
      // Adds in 64 bits and caps at INT32_MAX: 2147483000 plus 1000 gives 2147484000, which is
      // stored as 2147483647 instead of overflowing.
      sellingItemAsh = static_cast<int>(std::min<long long>(static_cast<long long>(sellingItemAsh) + record->SellEquipmentAsh(), INT32_MAX));
      WriteAsh();
    }
}

void Inventory_View::SellPanelCancelItem(const std::string& key) {
  auto at = std::find(selectedDismantleItemKeys.begin(), selectedDismantleItemKeys.end(), key);
  if (at == selectedDismantleItemKeys.end()) return;
  selectedDismantleItemKeys.erase(at);
  auto it = itemIconDict.find(key);
  if (it != itemIconDict.end() && it->second)
    if (auto record = Data::EquipmentServerData::CastFromItemData(it->second->ItemData())) {
      // The total stops at zero: 30 less 50 gives 0, not -20.
      sellingItemAsh = std::max(0, sellingItemAsh - record->SellEquipmentAsh());
      WriteAsh();
    }
  SetSellButtons(!selectedDismantleItemKeys.empty());
}

// Covers are found through itemIconDict, so this has to run while the selected cards are still in
// use. An id without a card is simply dropped from the selection.
void Inventory_View::SellPanelClearSelected() {
  for (const std::string& key : selectedDismantleItemKeys) {
    auto it = itemIconDict.find(key);
    if (it != itemIconDict.end() && it->second && it->second->selectedCover) it->second->selectedCover->gameObject()->SetActive(false);
  }
  selectedDismantleItemKeys.clear();
  SetSellButtons(false);
  sellingItemAsh = 0;
  WriteAsh();
}

void Inventory_View::SellPanelSellSelected() {
  if (selectedDismantleItemKeys.empty()) return;
  Engine::Ref<Inventory_View> self(this);
  // The request and its callback work from this copy, so the cards removed on completion are those
  // sent, even if the selection changes meanwhile.
  const std::vector<std::string> sold = selectedDismantleItemKeys;
  std::make_shared<API::API_SellEquipment>(sold, [self, sold] {
    if (!self) return;
    for (const std::string& id : sold) self->Pool(id);
    if (auto inventory = RuntimeData::Inventory()) self->inventoryDict = inventory->inventoryDict;
    self->selectedDismantleItemKeys.clear();
    // The selection is already empty and the sold cards are pooled, so this call just zeroes the
    // ash total and disables the buttons. The panel stays open for another sale.
    self->SellPanelClearSelected();
    self->WriteCount();
  })->Request(true);
}

// Leaves sell mode: drops any selection, animates the panel away and gives the cards their normal
// taps back. As on opening, touches are blocked until the animation's final callback.
void Inventory_View::HideSellPanel() {
  isDismantleMode = false;
  GameBase::EnableTouchBlock();
  if (!selectedDismantleItemKeys.empty()) SellPanelClearSelected();
  if (sellPanelCanvasGroup) {
    sellPanelTween_.Kill();
    sellPanelTween_ = Engine::Sequence::Create();
    sellPanelTween_.Append(Engine::UITween::Fade(sellPanelCanvasGroup.get(), 0.0f, sellPanelAnimTime));
    if (auto* rt = dynamic_cast<Engine::RectTransform*>(sellPanelCanvasGroup->transform()))
      sellPanelTween_.Join(Engine::Tween::AnchorPos(rt, {rt->anchoredPosition().x, -100}, sellPanelAnimTime));
    // The callback holds the panel rather than the view, and deactivates it after the fade so it
    // stays visible while moving out.
    Engine::Ref<Engine::CanvasGroup> panel = sellPanelCanvasGroup;
    sellPanelTween_.AppendCallback([panel] {
      if (panel) panel->gameObject()->SetActive(false);
      GameBase::DisableTouchBlock();
    });
  } else {
    GameBase::DisableTouchBlock();
  }
  for (auto& [id, card] : itemIconDict) {
    if (!card) continue;
    card->SetSelectable(false);
    SetNormalTap(card.get(), card->ItemData());
  }
}

// Handles one unit being removed or consumed. A card showing 3 drops to 2 and stays; at 1 or less
// it goes back to the pool. The inventory copy and count are renewed even when the id has no card
// here.
void Inventory_View::RemoveItem(const std::string& id) {
  auto it = itemIconDict.find(id);
  if (it != itemIconDict.end() && it->second) {
    Data::ItemDataPtr item = it->second->ItemData();
    if (item && item->quantity > 1) {
      --item->quantity;
      it->second->SetupQuantity(item->quantity);
    } else {
      Pool(id);
    }
  }
  if (auto inventory = RuntimeData::Inventory()) inventoryDict = inventory->inventoryDict;
  WriteCount();
}

// Redraws once if at least one changed item belongs on the current page, stopping at the first
// match. The redraw reads inventoryDict as it stands, so new entries must already be in it.
void Inventory_View::CheckNeedRefresh(const std::vector<Data::ItemDataPtr>& items) {
  bool needed = false;
  for (const Data::ItemDataPtr& item : items) {
    if (!item) continue;
    if (currPage == SubPage::Other) {
      const auto& other = OTHER_INVENTORY_TYPES();
      needed = std::find(other.begin(), other.end(), item->ItemType()) != other.end();
    } else if (auto record = Data::EquipmentServerData::CastFromItemData(item)) {
      needed = inventoryDict.count(ItemType::Equipment) && OnEquipmentPage(*record);
    }
    if (needed) break;
  }
  if (needed) RefreshInventoryItem();
}

}  // namespace Game
