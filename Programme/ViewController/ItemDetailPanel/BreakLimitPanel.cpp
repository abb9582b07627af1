/*
 * Builds the panel that raises an item's break level, its level rows and the two pop-ups that go
 * with it. Setup takes the level entries of a character or an equipment, creates the rows from
 * level 1 up and, for an owned item, refreshes rows, materials and price. A character is upgraded
 * through a row's confirm pop-up, an equipment after a material is chosen in the picker.
 * UpgradeButtonOnClick pays and sends the request, and UpgradeFinishCallback takes the reply and
 * refreshes again. The pop-ups reach the panel through the callbacks in their Param.
 */
#include "Programme/ViewController/ItemDetailPanel/BreakLimitPanel.h"

#include <algorithm>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Character/GrowthRequests.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/InventoryData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "Programme/Core/Scripts/Translate.h"
#include <limits>

namespace Game {

namespace {
using IT = GameEnum::ItemType;

void SetShown(Engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

void DestroyChildren(Engine::Transform* root) {
  if (!root) return;
  Engine::World* world = Engine::World::Current();
  // The loop relies on DestroyImmediate lowering childCount at once. With no current world nothing
  // can be destroyed, and the break keeps the loop from running forever.
  while (root->childCount() > 0) {
    Engine::GameObject* child = root->GetChild(root->childCount() - 1)->gameObject();
    if (world)
      world->DestroyImmediate(child);
    else
      break;
  }
}

int OwnedQuantity(const std::map<std::string, Data::ItemDataPtr>& owned, const std::string& id) {
  auto it = owned.find(id);
  return it != owned.end() && it->second ? it->second->quantity : 0;
}

void SetBottomOffset(Engine::RectTransform* rt, float bottom) {
  if (!rt) return;
  Engine::Vector2 min = rt->offsetMin();
  rt->SetOffsetMin({min.x, bottom});
}
}  // namespace

// ---------------------------------------------------------------- info row

BreakLimitInfoUnit* BreakLimitInfoUnit::CreateInstance(Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<BreakLimitInfoUnit>(RavikCommon::ResourceIdentifier(11043), parent, true);
}

void BreakLimitInfoUnit::Setup(const Data::BreakInfoData& data, int index, int maxLevel, int breakLevel, bool cannotUpgrade,
                               const std::vector<Data::ItemDataPtr>* requirement, std::function<void()> popupUpgradeCallback,
                               const Data::CharacterSettingData::CharacterBreakLevelInfo* characterEntry) {
  if (starPanel) starPanel->Setup(maxLevel, index);
  currBreakLevel = breakLevel;
  // index is the level this row stands for, breakLevel the one reached. At breakLevel 2, rows 1
  // and 2 are unlocked and only row 3 can get the red dot, provided its materials are at hand and
  // upgrading is allowed.
  const bool unlocked = breakLevel >= index;
  if (infoLabel) infoLabel->SetText(data.GetTranslatedString(index, maxLevel, unlocked, 0, "FF7200", 30));
  SetShown(redDotObject.get(), false);
  if (unlockImage) unlockImage->SetColor(unlocked ? kUnlockedTint : kLockedTint);
  if (!unlocked && index == breakLevel + 1 && characterEntry && !cannotUpgrade && characterEntry->HasBreakLevelMaterial())
    SetShown(redDotObject.get(), true);
  // Refreshes call this with an empty callback, which skips this block and leaves the handler from
  // the row's creation in place.
  if (popupUpgradeCallback && selfButton && requirement && characterEntry) {
    Engine::Ref<BreakLimitInfoUnit> self(this);
    BreakLimitCharacterConfirm_View::Param p{*characterEntry, index, 0, maxLevel, *requirement, popupUpgradeCallback, cannotUpgrade};
    selfButton->Setup([self, p]() mutable {
      if (!self) return;
      // p was filled when the row was created; the level is read again at the tap so that the
      // pop-up judges the row by the present state.
      p.characterBreakLimitLevel = self->currBreakLevel;
      RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier::BreakLimitCharacterConfirm_View, p, true);
    });
  }
}

void BreakLimitInfoUnit::PlayUpgradeAnimation() {
  if (!upgradeAnim) return;
  // Switching off first makes the effect start over even if it is still active from the last
  // upgrade.
  upgradeAnim->SetActive(false);
  upgradeAnim->SetActive(true);
}

// ---------------------------------------------------------------- panel

const Data::BreakInfoData* ItemUpgradeSubPanel_BreakLimit::Entry(int level) const {
  // The character list wins whenever it has entries; otherwise the equipment list is asked. A
  // level outside the chosen list gives null: with 5 entries, levels 0 to 4 are valid. EntryCount
  // has to pick its list by the same rule.
  if (level < 0) return nullptr;
  if (!characterBreakLevelInfo.empty())
    return level < static_cast<int>(characterBreakLevelInfo.size()) ? &characterBreakLevelInfo[static_cast<size_t>(level)] : nullptr;
  if (!equipmentBreakLevelInfo.empty())
    return level < static_cast<int>(equipmentBreakLevelInfo.size()) ? &equipmentBreakLevelInfo[static_cast<size_t>(level)] : nullptr;
  return nullptr;
}

int ItemUpgradeSubPanel_BreakLimit::EntryCount() const {
  return static_cast<int>(!characterBreakLevelInfo.empty() ? characterBreakLevelInfo.size() : equipmentBreakLevelInfo.size());
}

void ItemUpgradeSubPanel_BreakLimit::Setup(Data::ItemDataPtr item, bool cannotUpgrade) {
  ItemUpgradeSubPanel::Setup(item);
  lockUpgrade = cannotUpgrade;
  // Only one of the two lists may hold entries, since Entry and SetupRow tell a character from an
  // equipment by which list is filled.
  characterBreakLevelInfo.clear();
  equipmentBreakLevelInfo.clear();
  if (auto character = ItemUpgradeSubPanel::AsCharacter(item)) {
    maxBreakLevel = character->MaxBreakLevel();
    if (auto s = character->GetSettingData()) characterBreakLevelInfo = s->breakLevelInfo;
  } else if (auto equipment = ItemUpgradeSubPanel::AsEquipment(item)) {
    maxBreakLevel = equipment->MaxBreakLevel();
    if (auto s = equipment->GetSettingData()) equipmentBreakLevelInfo = s->breakLevelInfo;
    if (cannotUpgrade) EquipmentHideUpgradePanel();
  }
  if (selectMaterialButton) {
    Engine::Ref<ItemUpgradeSubPanel_BreakLimit> self(this);
    selectMaterialButton->Setup([self] {
      if (self) self->ShowSelectEquipmentPopUp();
    });
  }
  // Rows are created first, with their tap handlers; RefreshItemData then reads the item's own
  // break level and fills the same rows again with it.
  SetupBreakLimitInfo(cannotUpgrade);
  RefreshItemData(item);
}

// Shows the levels from setting data alone, with no owned item behind them: the level is taken as
// 0 and the upgrade controls are hidden and locked.
void ItemUpgradeSubPanel_BreakLimit::Setup(const Data::EquipmentSettingData& equipment) {
  SetShown(tabRedDotObject.get(), false);
  characterBreakLevelInfo.clear();
  equipmentBreakLevelInfo = equipment.breakLevelInfo;
  currBreakLevel = 0;
  // Rows start at level 1, so entry 0 gets none: 5 entries give a maximum of 4 and rows 1 to 4. An
  // empty list is held at 0 and gives no rows.
  maxBreakLevel = std::max(0, static_cast<int>(equipmentBreakLevelInfo.size()) - 1);
  EquipmentHideUpgradePanel();
  SetupBreakLimitInfo(true);
  lockUpgrade = true;
}

void ItemUpgradeSubPanel_BreakLimit::Setup(const Data::CharacterSettingData& character) {
  SetShown(tabRedDotObject.get(), false);
  equipmentBreakLevelInfo.clear();
  characterBreakLevelInfo = character.breakLevelInfo;
  currBreakLevel = 0;
  maxBreakLevel = std::max(0, static_cast<int>(characterBreakLevelInfo.size()) - 1);
  if (upgradeButton) upgradeButton->gameObject()->SetActive(false);
  if (materialItemRoot) materialItemRoot->gameObject()->SetActive(false);
  SetupBreakLimitInfo(true);
  lockUpgrade = true;
}

// With both buttons gone the list takes over their room, so its bottom offset drops to 0 from the
// 200 used beside visible buttons.
void ItemUpgradeSubPanel_BreakLimit::EquipmentHideUpgradePanel() {
  if (selectMaterialButton) selectMaterialButton->gameObject()->SetActive(false);
  if (upgradeButton) upgradeButton->gameObject()->SetActive(false);
  SetBottomOffset(breakLimitInfoSizeContainer.get(), 0);
}

void ItemUpgradeSubPanel_BreakLimit::SetupRow(BreakLimitInfoUnit* row, int level, bool cannotUpgrade, bool withCallback) {
  const Data::BreakInfoData* entry = Entry(level);
  if (!row) return;
  if (!entry) {
    row->gameObject()->SetActive(false);
    return;
  }
  row->gameObject()->SetActive(true);
  if (!characterBreakLevelInfo.empty()) {
    // What it takes to reach a level is stored one entry below it: row 3 shows the text of entry 3
    // but asks for the items of entry 2. level must therefore be at least 1, or the index would
    // wrap around.
    const auto& previous = characterBreakLevelInfo[static_cast<size_t>(level - 1)];
    Engine::Ref<ItemUpgradeSubPanel_BreakLimit> self(this);
    std::function<void()> cb;
    if (withCallback)
      cb = [self] {
        if (self) self->UpgradeButtonOnClick();
      };
    row->Setup(*entry, level, maxBreakLevel, currBreakLevel, cannotUpgrade, &previous.requireItemList, std::move(cb), &previous);
  } else {
    // Equipment rows get no requirement, callback or character entry, so they show no red dot and
    // set up no pop-up.
    row->Setup(*entry, level, maxBreakLevel, currBreakLevel, cannotUpgrade, nullptr, {}, nullptr);
  }
}

void ItemUpgradeSubPanel_BreakLimit::SetupBreakLimitInfo(bool cannotUpgrade) {
  if (!breakLimitInfoRoot) return;
  // The refresh and the upgrade animation look up level n at index n - 1, which is why rows are
  // appended in rising order from 1.
  for (int l = 1; l <= maxBreakLevel; ++l) {
    BreakLimitInfoUnit* row = BreakLimitInfoUnit::CreateInstance(breakLimitInfoRoot.get());
    if (!row) continue;
    breakLimitInfoUnits.emplace_back(row);
    SetupRow(row, l, cannotUpgrade, true);
  }
}

void ItemUpgradeSubPanel_BreakLimit::RefreshOwnedResources() {
  ItemUpgradeSubPanel::RefreshOwnedResources();
  // Only the limit-break materials of characters are kept here, since equipment uses up another
  // item chosen in the picker. If the inventory or the category is missing, ownedMaterialDict is
  // left as it was.
  auto inventory = RuntimeData::Inventory();
  if (!inventory) return;
  auto it = inventory->inventoryDict.find(IT::CharacterLimitBreak);
  if (it != inventory->inventoryDict.end()) ownedMaterialDict = it->second;
}

void ItemUpgradeSubPanel_BreakLimit::RefreshItemData(const Data::ItemDataPtr& item) {
  if (auto character = ItemUpgradeSubPanel::AsCharacter(item)) {
    currBreakLevel = character->breakLevel;
    UpdateItemIconList(IT::Character);
    UpdatePriceLabel(GetUpgradeCost());
  } else if (auto equipment = ItemUpgradeSubPanel::AsEquipment(item)) {
    currBreakLevel = equipment->breakLevel;
    UpdateItemIconList(IT::Equipment);
    SetShown(noSelectedMaterialObject.get(), selectedItemIconKeys.empty());
    UpdatePriceLabel(0);
  } else {
    Engine::Log::Error("ItemUpgradeSubPanel_BreakLimit: set up input data is not handle");
    return;
  }
  for (size_t i = 0; i < breakLimitInfoUnits.size(); ++i) {
    const int level = static_cast<int>(i) + 1;
    if (level >= EntryCount()) break;
    // The lock holds on refresh too: a locked panel shows no row's red dot.
    SetupRow(breakLimitInfoUnits[i].get(), level, lockUpgrade, false);
  }
  // A lock is passed on as if the last level were reached, which hides the equipment controls in
  // the same way.
  SwitchUpgradeAvailableState(lockUpgrade || currBreakLevel >= maxBreakLevel);
}

void ItemUpgradeSubPanel_BreakLimit::ClearMaterialIcons() {
  DestroyChildren(materialItemRoot.get());
  itemIconDict.clear();
}

void ItemUpgradeSubPanel_BreakLimit::UpdateItemIconList(GameEnum::ItemType itemType) {
  ClearMaterialIcons();
  selectedItemIconKeys.clear();
  itemDict.clear();
  addingBreakLevel = 0;
  upgradeItemType = itemType;
  if (itemType == IT::Equipment) {
    SetShown(noSelectedMaterialObject.get(), true);
    return;
  }
  if (itemType != IT::Character) return;
  // Disabled up front so that the early returns below, for a level without an entry or without
  // requirements, leave upgrading off.
  SetUpgradeInteractable(false);
  if (currBreakLevel < 0 || currBreakLevel >= static_cast<int>(characterBreakLevelInfo.size())) return;
  const auto& required = characterBreakLevelInfo[static_cast<size_t>(currBreakLevel)].requireItemList;
  if (required.empty()) return;
  addingBreakLevel = 1;
  bool enough = true;
  for (const Data::ItemDataPtr& need : required) {
    if (!need) continue;
    itemDict[need->id] = need;
    const int owned = OwnedQuantity(ownedMaterialDict, need->id);
    // One shortage fails the whole set, yet the loop goes on so that the other items still get
    // their icons. Needing 10 and 5 while owning 12 and 3 gives false with both icons shown.
    enough = enough && owned >= need->quantity;
    if (!materialItemRoot) continue;
    if (auto* icon = ItemIcon_Korvane::CreateInstance(materialItemRoot.get())) {
      icon->Setup(need, owned);
      icon->FitToParentRect();
      itemIconDict[need->id] = icon;
    }
  }
  SetUpgradeInteractable(enough);
  SetShown(tabRedDotObject.get(), enough);
}

void ItemUpgradeSubPanel_BreakLimit::ShowSelectEquipmentPopUp() {
  auto equipment = ItemUpgradeSubPanel::AsEquipment(itemData);
  if (!equipment) return;
  Engine::Ref<ItemUpgradeSubPanel_BreakLimit> self(this);
  BreakLimitSelectItem_View::Param p;
  p.dataList = equipment->GetSelectableBreakLimitItemList();
  p.iconOnClick = [self](Data::ItemDataPtr item) {
    if (self) self->SelectedMaterialFromPopUp(item);
  };
  // The present choice goes along so that the picker can mark it; choosing it again comes back as
  // a removal.
  if (!selectedItemIconKeys.empty()) p.selectingID = selectedItemIconKeys.front();
  RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier::BreakLimitSelectItem_View, p, true);
}

// At most one material is held. With none chosen the item is added, the same id again takes it
// away, and another id replaces the old one.
void ItemUpgradeSubPanel_BreakLimit::SelectedMaterialFromPopUp(const Data::ItemDataPtr& item) {
  if (!item) return;
  if (selectedItemIconKeys.empty()) {
    UpdateNewBreakLevel(item, true);
    SetUpgradeInteractable(true);
  } else if (selectedItemIconKeys.front() == item->id) {
    UpdateNewBreakLevel(item, false);
    SetUpgradeInteractable(false);
  } else if (itemIconDict.size() == 1) {
    const std::string old = selectedItemIconKeys.front();
    Engine::Ref<ItemIcon_Korvane> icon = itemIconDict.begin()->second;
    if (icon) icon->Setup(item);
    // Both maps are keyed by item id, so the reused icon and the new item have to be entered under
    // the new id.
    itemIconDict.clear();
    itemIconDict[item->id] = icon;
    itemDict.erase(old);
    itemDict[item->id] = item;
    selectedItemIconKeys.front() = item->id;
  }
}

void ItemUpgradeSubPanel_BreakLimit::UpdateNewBreakLevel(const Data::ItemDataPtr& item, bool isAdd) {
  if (!item) return;
  auto equipment = ItemUpgradeSubPanel::AsEquipment(item);
  // A material equipment counts for itself plus the levels it already carries: at break level 2 it
  // gives 3. An item that is not equipment gives 1.
  const int gain = (equipment ? equipment->breakLevel : 0) + 1;
  if (isAdd) {
    itemDict[item->id] = item;
    selectedItemIconKeys.push_back(item->id);
    addingBreakLevel += gain;
    if (upgradeItemType == IT::Equipment) {
      SetShown(noSelectedMaterialObject.get(), false);
      if (materialItemRoot)
        if (auto* icon = ItemIcon_Korvane::CreateInstance(materialItemRoot.get())) {
          icon->Setup(item);
          icon->FitToParentRect();
          icon->SetRaycastsTarget(false);
          itemIconDict[item->id] = icon;
        }
    }
  } else {
    itemDict.erase(item->id);
    std::erase(selectedItemIconKeys, item->id);
    addingBreakLevel -= gain;
    if (upgradeItemType == IT::Equipment) {
      SetShown(noSelectedMaterialObject.get(), true);
      ClearMaterialIcons();
    }
  }
  UpdatePriceLabel(GetUpgradeCost());
}

int ItemUpgradeSubPanel_BreakLimit::GetUpgradeCost() {
  // The price grows with the level: level 0 costs kGoldPerLevel, level 2 three times as much. The
  // product is made in 64 bits and then clamped, so one beyond the int range ends at its maximum
  // instead of wrapping.
  const std::int64_t cost = (std::int64_t{currBreakLevel} + 1) * kGoldPerLevel;
  return static_cast<int>(std::clamp<std::int64_t>(cost, 0, std::numeric_limits<int>::max()));
}

void ItemUpgradeSubPanel_BreakLimit::UpgradeButtonOnClick() {
  Engine::Ref<ItemUpgradeSubPanel_BreakLimit> self(this);
  // The request goes out only from the purchase callback and uses the type, level and choice held
  // at that moment. self is tested again in each reply because the panel may be gone by then; a
  // null reply changes nothing.
  GameController::PurchaseItem(IT::Gold, currUpgradeCost, [self] {
    if (!self) return;
    if (self->upgradeItemType == IT::Character) {
      std::make_shared<API::API_LimitBreakCharacter>(self->itemID, self->currBreakLevel, [self](Data::CharacterServerDataPtr r) {
        if (self && r) self->UpgradeFinishCallback(r);
      })->Request(true);
    } else if (self->upgradeItemType == IT::Equipment && !self->selectedItemIconKeys.empty()) {
      std::make_shared<API::API_LimitBreakEquipment>(self->itemID, self->selectedItemIconKeys.front(),
                                                     [self](Data::EquipmentServerDataPtr r) {
                                                       if (self && r) self->UpgradeFinishCallback(r);
                                                     })
          ->Request(true);
    }
  });
}

void ItemUpgradeSubPanel_BreakLimit::UpgradeFinishCallback(Data::ItemDataPtr item) {
  ItemUpgradeSubPanel::UpgradeFinishCallback(item);
  // currBreakLevel must still hold the old level here for the success message, since
  // RefreshItemData overwrites it. Going from 1 to 3, the message gets both numbers and the row at
  // index 2 plays its animation.
  int after = currBreakLevel;
  if (auto c = ItemUpgradeSubPanel::AsCharacter(item)) after = c->breakLevel;
  else if (auto e = ItemUpgradeSubPanel::AsEquipment(item)) after = e->breakLevel;
  ShowUpgradeSuccess("UI/BreakLimitSuccess", std::to_string(currBreakLevel), std::to_string(after));
  if (after >= 1 && after <= static_cast<int>(breakLimitInfoUnits.size()) && breakLimitInfoUnits[static_cast<size_t>(after - 1)])
    breakLimitInfoUnits[static_cast<size_t>(after - 1)]->PlayUpgradeAnimation();
  // Has to come before the refresh, which empties selectedItemIconKeys and with it the id of the
  // used material.
  if (OnEquipmentRemove && !selectedItemIconKeys.empty()) OnEquipmentRemove(selectedItemIconKeys.front());
  itemData = item;
  RefreshItemData(item);
}

void ItemUpgradeSubPanel_BreakLimit::SwitchUpgradeAvailableState(bool isMaxLevelReached) {
  if (upgradeItemType == IT::Character) {
    // Characters upgrade through the row pop-up.
    if (upgradeButton) upgradeButton->gameObject()->SetActive(false);
    SetShown(reachMaxPanel.get(), false);
  } else if (upgradeItemType == IT::Equipment) {
    const bool e = !isMaxLevelReached;
    if (selectMaterialButton) {
      selectMaterialButton->interactable = e;
      selectMaterialButton->gameObject()->SetActive(e);
    }
    if (upgradeButton) upgradeButton->gameObject()->SetActive(e);
    SetShown(reachMaxPanel.get(), false);
    SetBottomOffset(breakLimitInfoSizeContainer.get(), e ? 200.0f : 0.0f);
  }
}

std::string ItemUpgradeSubPanel_BreakLimit::GetBreakLevelDetail() const {
  if (!ItemUpgradeSubPanel::AsCharacter(itemData) && !ItemUpgradeSubPanel::AsEquipment(itemData)) return {};
  std::string out;
  for (int l = 0; l < maxBreakLevel; ++l) {
    const Data::BreakInfoData* entry = Entry(l);
    if (!entry) continue;
    out += entry->GetTranslatedString(l, maxBreakLevel, currBreakLevel >= l, 20, "FF7200", 30) + "\n";
  }
  // A line break follows each entry, so the last one is cut off. The check matters because
  // pop_back must not run on an empty string.
  if (!out.empty()) out.pop_back();
  return out;
}

// ---------------------------------------------------------------- confirm pop-up

void BreakLimitCharacterConfirm_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  if (starPanel) starPanel->Setup(param.maxLevel, param.index);
  if (breakLimitDetailLabel)
    breakLimitDetailLabel->SetText(param.data.GetTranslatedString(param.index, param.maxLevel, false, 0, "FF7200", 32));
  Engine::Ref<BreakLimitCharacterConfirm_View> self(this);
  // Only the next level can be bought. At character level 2, index 3 offers the upgrade, index 5
  // is locked by the levels before it, and index 2 or lower gets the UI/BrokeLimit text.
  if (param.index == param.characterBreakLimitLevel + 1) {
    if (param.requirement.empty()) {
      if (materialItemRoot && materialItemRoot->parent()) materialItemRoot->parent()->gameObject()->SetActive(false);
      if (upgradeButton) upgradeButton->gameObject()->SetActive(false);
    } else {
      auto inventory = RuntimeData::Inventory();
      bool enough = true;
      for (const Data::ItemDataPtr& need : param.requirement) {
        if (!need) continue;
        // Ownership is read from the inventory by type and subID, not handed over by the panel; a
        // missing inventory or item counts as 0.
        Data::ItemDataPtr held = inventory ? inventory->GetInventoryItem(need->ItemType(), need->subID) : nullptr;
        const int owned = held ? held->quantity : 0;
        enough = enough && owned >= need->quantity;
        if (materialItemRoot)
          if (auto* icon = ItemIcon_Korvane::CreateInstance(materialItemRoot.get())) {
            icon->Setup(need, owned);
            icon->FitToParentRect();
          }
      }
      SetShown(upgradePanel.get(), true);
      SetShown(lockedPanel.get(), false);
      if (upgradeButton) {
        upgradeButton->interactable = enough && !param.cannotUpgrade;
        upgradeButton->Setup([self] {
          if (!self) return;
          // The callback is copied out first because closing the pop-up may destroy this view and
          // param with it.
          auto cb = self->param.upgradeCallback;
          RavikCommon::ViewController::ClosePopupView(self.get());
          if (cb) cb();
        });
      }
    }
  } else {
    SetShown(upgradePanel.get(), false);
    SetShown(lockedPanel.get(), true);
    if (lockedPanelLabel)
      lockedPanelLabel->SetText(Translate::T(param.characterBreakLimitLevel < param.index - 1 ? "UI/BreakLimitLockByPrevious"
                                                                                               : "UI/BrokeLimit"));
  }
  for (auto& b : closeButtons)
    if (b)
      b->Setup([self] {
        if (self) RavikCommon::ViewController::ClosePopupView(self.get());
      });
}

// ---------------------------------------------------------------- material picker

void BreakLimitSelectItem_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  Engine::Ref<BreakLimitSelectItem_View> self(this);
  SetShown(noMaterialObject.get(), param.dataList.empty());
  if (iconRoot)
    for (const Data::ItemDataPtr& item : param.dataList) {
      if (!item) continue;
      SelectableItemIcon* icon = SelectableItemIcon::CreateInstace(iconRoot.get());
      if (!icon) continue;
      icon->Setup(item);
      icon->SetSelectable(false);
      if (icon->selectedCover) {
        // The cover only marks the current choice. It takes neither input nor raycasts, so a tap
        // on the marked icon can still reach the icon itself.
        const bool chosen = item->id == param.selectingID;
        icon->selectedCover->gameObject()->SetActive(chosen);
        icon->selectedCover->interactable = false;
        if (auto* g = icon->selectedCover->gameObject()->GetComponent<Engine::Graphic>()) g->SetRaycastTarget(false);
      }
      icon->SetupOnTapEvent([self, item] {
        if (!self) return;
        // Copy, close, then call, as in the confirm pop-up, so the panel acts on the choice after
        // the picker has been told to close.
        auto cb = self->param.iconOnClick;
        RavikCommon::ViewController::ClosePopupView(self.get());
        if (cb) cb(item);
      });
    }
  if (closeButton)
    closeButton->Setup([self] {
      if (self) RavikCommon::ViewController::ClosePopupView(self.get());
    });
}

}  // namespace Game
