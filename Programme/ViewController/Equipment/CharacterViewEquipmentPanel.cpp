/*
 * Runs the equipment part of a character screen: cards for the worn pieces on top and, below, a
 * list of the owned pieces of one type. Setup takes the owned records, groups them by type and
 * fills the cards from the character's own map. Tapping a card unfolds the panel and lists that
 * type; tapping a listed piece opens its detail pop-up. Equipment events then lead back to the
 * handlers here, which change the character's map directly, note the change in newEquippingDict or
 * emptyTypeList, and redraw the cards. SetupCharacterViewListener must be called for those events
 * to arrive.
 */
#include "Programme/ViewController/Equipment/CharacterViewEquipmentPanel.h"

#include <algorithm>

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/ViewController/Equipment/EquipmentEvents.h"
#include "Programme/ViewController/Equipment/EquipmentViews.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace Game {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

// ---- card

void EquipmentPanelCardBase::Setup(const Data::EquipmentServerDataPtr& equipment) {
  rectTransform = dynamic_cast<Engine::RectTransform*>(transform());
  if (emptyDecoCanvasGroup) emptyDecoCanvasGroup->alpha = 1;
  auto* ownImage = gameObject()->GetComponent<Engine::Image>();
  if (equipment) {
    if (emptyDecoCanvasGroup) emptyDecoCanvasGroup->gameObject()->SetActive(false);
    // An icon already on the card is refilled. The stretching and the raycast settings below are
    // needed only once, when the icon is created.
    if (itemIcon) {
      itemIcon->Setup(std::static_pointer_cast<Data::ItemData>(equipment));
      return;
    }
    itemIcon = ItemIcon_Korvane::CreateInstance(transform());
    if (!itemIcon) return;
    if (auto* rt = dynamic_cast<Engine::RectTransform*>(itemIcon->transform())) {
      rt->SetAnchorMin({0, 0});
      rt->SetAnchorMax({1, 1});
      rt->SetOffsetMin({0, 0});
      rt->SetOffsetMax({0, 0});
    }
    itemIcon->Setup(std::static_pointer_cast<Data::ItemData>(equipment));
    // The card's own button takes the taps: the icon only shows.
    for (auto* g : itemIcon->gameObject()->GetComponentsInChildren<Engine::Graphic>(true)) g->SetRaycastTarget(false);
    if (itemIcon->button) itemIcon->button->SetEnabled(false);
    // The button's visual feedback moves to the item's picture while a piece is shown; the empty
    // branch below gives it back to the card's own image.
    if (button && itemIcon->iconImage) button->targetGraphic = itemIcon->iconImage.get();
    return;
  }
  if (itemIcon) {
    if (auto* world = Engine::World::Current()) world->Destroy(itemIcon->gameObject());
    // Dropping the reference makes the next non-empty Setup create an icon again.
    itemIcon = nullptr;
    if (button) button->targetGraphic = ownImage;
  }
  if (emptyDecoCanvasGroup) emptyDecoCanvasGroup->gameObject()->SetActive(true);
}

// ---- panel

void CharacterViewEquipmentPanel::Setup(const Data::CharacterServerDataPtr& csd) {
  // Without an inventory the dictionary keeps what it held before.
  if (auto inventory = RuntimeData::Inventory()) equipmentDict = inventory->EquipmentDict();
  SetupCommon(csd, false);
  isLockUpgrade = false;
}

// Shows a given set of pieces instead of the user's inventory. The unequip button is disabled, and
// isLockUpgrade is passed on to the detail pop-up.
void CharacterViewEquipmentPanel::Setup(const Data::CharacterServerDataPtr& csd, const std::map<std::string, EquipPtr>& equipments) {
  equipmentDict = equipments;
  SetupCommon(csd, true);
  isLockUpgrade = true;
}

// The order matters: the character is stored before SetupEquippingPanel takes a pointer into its
// map, and equipmentDict must already be filled by the caller, since worn ids not found in it are
// cleared.
void CharacterViewEquipmentPanel::SetupCommon(const Data::CharacterServerDataPtr& csd, bool preview) {
  characterServerData = csd;
  SetupTopPanelBaseButtons();
  SetupEquipmentDictOnTypes();
  SetupEquippingPanel();
  if (bottomPanelUnequipButton) {
    bottomPanelUnequipButton->interactable = !preview;
    if (!preview) {
      Engine::Ref<CharacterViewEquipmentPanel> self(this);
      bottomPanelUnequipButton->Setup([self] {
        if (!self) return;
        // The type is read at the time of the tap, so the button acts on whichever type the bottom
        // list shows then.
        const std::string id = self->WornOn(self->currEquipmentType);
        auto it = self->equipmentDict.find(id);
        if (!id.empty() && it != self->equipmentDict.end()) self->Unequipping(it->second);
      });
    }
  }
  // Forced, because panelExtended may already be false while the cards still have to be brought to
  // their folded places.
  EquippingMoveToTopPanelReverse(true);
  if (equippingPanelReverseButton) {
    Engine::Ref<CharacterViewEquipmentPanel> self(this);
    equippingPanelReverseButton->Setup([self] {
      if (self) self->EquippingMoveToTopPanelReverse(false);
    });
  }
}

void CharacterViewEquipmentPanel::SetupTopPanelBaseButtons() {
  Engine::Ref<CharacterViewEquipmentPanel> self(this);
  for (size_t k = 0; k < equippingUnitButtons.size(); ++k) {
    EquipmentPanelCardBase* card = equippingUnitButtons[k].get();
    if (!card || !card->button) continue;
    const int index = static_cast<int>(k);
    // The index is captured by value, so each button keeps its own slot after the loop has moved
    // on.
    card->button->Setup([self, index] {
      if (self) self->TopPanelButtonOnTap(IndexToEquipmentType(index));
    });
    card->button->SetupOnHoldEvent(
        [self, index] {
          if (self) self->TopPanelButtonLongPressHandle(IndexToEquipmentType(index));
        },
        0.5f);
  }
}

void CharacterViewEquipmentPanel::TopPanelButtonOnTap(EquipmentType type) {
  EquippingMoveToTopPanel(EquipmentTypeToIndex(type));
  SetupBottomItemIcons(type);
}

void CharacterViewEquipmentPanel::SetupEquipmentDictOnTypes() {
  // The grouping is done once. Later calls keep the existing groups, and the upgrade and remove
  // handlers update them piece by piece.
  if (!equipmentDictOnTypes.empty()) return;
  const int cards = static_cast<int>(equippingUnitButtons.size());
  // The bare operator[] creates an empty group for each card's type. With six cards the groups are
  // 1 to 6, so a record of type 7 finds none below and is logged and left out.
  for (int t = 1; t <= cards; ++t) equipmentDictOnTypes[static_cast<EquipmentType>(t)];
  for (const auto& [id, record] : equipmentDict) {
    if (!record) continue;
    const EquipmentType type = record->EquipmentType();
    auto slot = equipmentDictOnTypes.find(type);
    if (slot == equipmentDictOnTypes.end()) {
      Engine::Log::Error("Equipment with unexpected type found: " + std::to_string(static_cast<int>(type)) + " from " + id);
      continue;
    }
    slot->second[id] = record;
  }
}

EquipmentPanelCardBase* CharacterViewEquipmentPanel::Card(EquipmentType type) const {
  const int k = EquipmentTypeToIndex(type);
  // A type outside the card range gives null, so callers test the result before use.
  return k >= 0 && k < static_cast<int>(equippingUnitButtons.size()) ? equippingUnitButtons[static_cast<size_t>(k)].get() : nullptr;
}

// Gives the id worn in that slot, or an empty string when there is no character, no entry or a
// cleared entry.
std::string CharacterViewEquipmentPanel::WornOn(EquipmentType type) const {
  if (!currEquippings) return {};
  auto it = currEquippings->find(type);
  return it == currEquippings->end() ? std::string() : it->second;
}

void CharacterViewEquipmentPanel::SetupEquippingPanel() {
  // Every card is emptied first, so slots that the character's map doesn't mention show no piece
  // left over from an earlier character.
  for (auto& card : equippingUnitButtons)
    if (card) card->Setup(nullptr);
  // Points into the character's own map, not at a copy: changes made through it are changes to the
  // record. The characterServerData member keeps that map alive.
  currEquippings = characterServerData ? &characterServerData->equipmentDict : nullptr;
  if (!currEquippings) return;
  for (auto& [type, id] : *currEquippings) {
    if (id.empty()) continue;
    auto it = equipmentDict.find(id);
    if (it == equipmentDict.end()) {
      // Worn but no longer owned: the slot is cleared on the record too.
      id.clear();
      continue;
    }
    if (auto* card = Card(type)) card->Setup(it->second);
  }
}

void CharacterViewEquipmentPanel::EquippingMoveToTopPanel(int highlightIndex) {
  // Kept as a lambda because it runs either at once, when the panel is already open, or after the
  // opening animation.
  auto highlight = [this, highlightIndex] {
    for (size_t k = 0; k < equippingUnitButtons.size(); ++k)
      if (auto* card = equippingUnitButtons[k].get(); card && card->highlightBorder)
        card->highlightBorder->SetActive(static_cast<int>(k) == highlightIndex);
  };
  // Returns before the touch block is enabled, so switching type in an open panel leaves no block
  // without its matching release.
  if (panelExtended) {
    highlight();
    return;
  }
  GameBase::EnableTouchBlock();
  panelExtended = true;
  if (bottomPanelObject) bottomPanelObject->SetActive(true);
  if (equippingPanelDeco) equippingPanelDeco->SetActive(false);
  // Places by card index, not from left to right: card 0 goes to the far left at -360, while card
  // 1 goes to 80 and card 4 to -200.
  static constexpr std::array<Engine::Vector2, kCards> kOpen{{{-360, 285}, {80, 285}, {-60, 285}, {220, 285}, {-200, 285}, {360, 285}}};
  Engine::Sequence seq = Engine::Sequence::Create();
  for (size_t k = 0; k < equippingUnitButtons.size() && k < kOpen.size(); ++k) {
    auto* rt = equippingUnitButtons[k] ? dynamic_cast<Engine::RectTransform*>(equippingUnitButtons[k]->transform()) : nullptr;
    if (!rt) continue;
    // All tweens are inserted at time 0 and so run together; the callback appended below comes
    // after the longest of them.
    seq.Insert(0, Engine::Tween::AnchorPos(rt, kOpen[k], equippingAnimTime));
    seq.Insert(0, Engine::Tween::SizeDelta(rt, {140, 140}, equippingAnimTime));
  }
  Engine::Ref<CharacterViewEquipmentPanel> self(this);
  seq.AppendCallback([self, highlight] {
    // Outside the check on self, so the touch block is released even if the panel has gone by
    // then.
    GameBase::DisableTouchBlock();
    if (self) highlight();
  });
  if (equippingPanelReverseButton) equippingPanelReverseButton->gameObject()->SetActive(true);
}

void CharacterViewEquipmentPanel::EquippingMoveToTopPanelReverse(bool forceFold) {
  // An unforced fold of a panel that is already folded does nothing, not even the touch block.
  if (!forceFold && !panelExtended) return;
  GameBase::EnableTouchBlock();
  panelExtended = false;
  if (bottomPanelObject) bottomPanelObject->SetActive(false);
  if (equippingPanelDeco) equippingPanelDeco->SetActive(true);
  // In the same index order as the open places, so each card returns to its own spot. Card 0 is
  // the large one, at 250 against 160 for the others.
  static constexpr std::array<Engine::Vector2, kCards> kFolded{{{-272, 0}, {142, 0}, {142, 173}, {142, -173}, {-30, 0}, {315, 0}}};
  Engine::Sequence seq = Engine::Sequence::Create();
  for (size_t k = 0; k < equippingUnitButtons.size() && k < kFolded.size(); ++k) {
    EquipmentPanelCardBase* card = equippingUnitButtons[k].get();
    auto* rt = card ? dynamic_cast<Engine::RectTransform*>(card->transform()) : nullptr;
    if (!rt) continue;
    seq.Insert(0, Engine::Tween::AnchorPos(rt, kFolded[k], equippingAnimTime));
    seq.Insert(0, Engine::Tween::SizeDelta(rt, k == 0 ? Engine::Vector2{250, 250} : Engine::Vector2{160, 160}, equippingAnimTime));
    if (k > 0 && card->highlightBorder) card->highlightBorder->SetActive(false);
  }
  seq.AppendCallback([] { GameBase::DisableTouchBlock(); });
  if (equippingPanelReverseButton) equippingPanelReverseButton->gameObject()->SetActive(false);
}

// Icons are hidden and pooled instead of destroyed, so switching between types reuses them.
void CharacterViewEquipmentPanel::ReturnIcon(const Engine::Ref<ItemIcon_Korvane>& icon) {
  if (!icon) return;
  icon->gameObject()->SetActive(false);
  itemIconPool.push_back(icon);
}

void CharacterViewEquipmentPanel::SetupBottomItemIcons(EquipmentType type) {
  // The old icons go back before the pool is counted below, so they serve the new list too.
  for (auto& [id, icon] : bottomPanelItemIconDict) ReturnIcon(icon);
  bottomPanelItemIconDict.clear();
  currEquipmentType = type;
  auto slot = equipmentDictOnTypes.find(type);
  if (slot == equipmentDictOnTypes.end()) return;
  std::vector<EquipPtr> records;
  for (const auto& [id, record] : slot->second)
    if (record) records.push_back(record);
  // Highest score first; the stable sort leaves pieces with equal scores in the order the group
  // gave them.
  std::stable_sort(records.begin(), records.end(), [](const EquipPtr& a, const EquipPtr& b) {
    return GameCommon::GetEquipmentSortingScore(*a, false) > GameCommon::GetEquipmentSortingScore(*b, false);
  });
  // Creates only the shortfall: with 3 icons pooled and 5 records, two are made. They start
  // hidden, as a pooled icon should be.
  while (itemIconPool.size() < records.size() && bottomPanelIconRoot) {
    auto* icon = ItemIcon_Korvane::CreateInstance(bottomPanelIconRoot.get());
    if (!icon) break;
    icon->gameObject()->SetActive(false);
    itemIconPool.emplace_back(icon);
  }
  Engine::Ref<CharacterViewEquipmentPanel> self(this);
  for (const EquipPtr& record : records) {
    if (itemIconPool.empty()) break;
    Engine::Ref<ItemIcon_Korvane> icon = itemIconPool.back();
    itemIconPool.pop_back();
    if (!icon) continue;
    // Pooled icons come out in no useful order, so each is moved to the end in turn and the layout
    // follows the sorted records.
    icon->transform()->SetAsLastSibling();
    icon->gameObject()->SetActive(true);
    icon->Setup(std::static_pointer_cast<Data::ItemData>(record));
    // The callback holds the id, not the record, so a tap after an upgrade finds the replaced
    // record in equipmentDict.
    const std::string id = record->id;
    auto open = [self, id] {
      if (self) self->BottomPanelButtonOnTap(id);
    };
    icon->SetupOnTapEvent(open);
    if (icon->button) icon->button->SetupOnHoldEvent(open, 0.5f);
    bottomPanelItemIconDict[id] = icon;
  }
}

void CharacterViewEquipmentPanel::BottomPanelButtonOnTap(const std::string& id) {
  auto it = equipmentDict.find(id);
  if (it == equipmentDict.end()) return;
  EquipmentDetail_View_Korvane::Param p;
  p.equipmentServerData = it->second;
  p.characterID = characterServerData ? characterServerData->id : std::string();
  p.lockUpgrade = isLockUpgrade;
  // Collects the subIDs of the worn pieces, including the opened one if it is worn. A slot whose
  // id isn't in its type's group adds nothing.
  if (currEquippings)
    for (const auto& [type, worn] : *currEquippings) {
      auto slot = equipmentDictOnTypes.find(type);
      if (slot == equipmentDictOnTypes.end()) continue;
      auto piece = slot->second.find(worn);
      if (piece != slot->second.end() && piece->second) p.equippingSubIDs.push_back(piece->second->subID);
    }
  p.isEquipping = WornOn(it->second->EquipmentType()) == id;
  ViewController::ShowPopupView(ViewIdentifier::EquipmentDetail_View_Korvane, p);
}

// Holding a card opens the detail of the piece worn there without unfolding the panel; an empty
// slot ignores it.
void CharacterViewEquipmentPanel::TopPanelButtonLongPressHandle(EquipmentType type) {
  const std::string id = WornOn(type);
  if (!id.empty()) BottomPanelButtonOnTap(id);
}

void CharacterViewEquipmentPanel::SetupCharacterViewListener() {
  // A second registration would overwrite the tokens needed to remove the first, and would run the
  // equip toggle twice for one event.
  if (listening_) return;
  Engine::Ref<CharacterViewEquipmentPanel> self(this);
  changeToken_ = EquipmentLevelUpEvents::OnEquipmentChangeOwn() += [self](std::string id) {
    if (self) self->OnEquipmentChangeOwnHandle(id);
  };
  upgradeToken_ = EquipmentLevelUpEvents::OnEquipmentUpgrade() += [self](EquipPtr record) {
    if (self) self->OnEquipmentUpgradeHandle(record);
  };
  removeToken_ = EquipmentLevelUpEvents::OnEquipmentRemove() += [self](std::string id) {
    if (self) self->OnEquipmentRemoveHandle(id);
  };
  listening_ = true;
}

void CharacterViewEquipmentPanel::ClearCharacterViewListener() {
  if (!listening_) return;
  EquipmentLevelUpEvents::OnEquipmentChangeOwn() -= changeToken_;
  EquipmentLevelUpEvents::OnEquipmentUpgrade() -= upgradeToken_;
  EquipmentLevelUpEvents::OnEquipmentRemove() -= removeToken_;
  listening_ = false;
}

// One event serves both directions: the id already worn in its slot is taken off, and another id
// is put on.
void CharacterViewEquipmentPanel::OnEquipmentChangeOwnHandle(const std::string& id) {
  auto it = equipmentDict.find(id);
  if (it == equipmentDict.end() || !it->second) return;
  if (WornOn(it->second->EquipmentType()) == id)
    Unequipping(it->second);
  else
    Equipping(it->second);
}

void CharacterViewEquipmentPanel::Equipping(const EquipPtr& record) {
  if (!record) return;
  if (!equipmentDict.count(record->id)) {
    Engine::Log::Error("Equipping target is not exist in dictionary: " + record->id);
    return;
  }
  const EquipmentType type = record->EquipmentType();
  // A type moves between the two change records: equipping enters it here and drops it from
  // emptyTypeList, and Unequipping does the reverse. Putting B on over A therefore needs no
  // separate removal, as B overwrites A under the same type.
  newEquippingDict[type] = record->id;
  emptyTypeList.erase(std::remove(emptyTypeList.begin(), emptyTypeList.end(), type), emptyTypeList.end());
  if (currEquippings) (*currEquippings)[type] = record->id;
  if (auto* card = Card(type)) card->Setup(record);
  // Called last, so the listener sees the character's map and the card already changed.
  if (refreshAction) refreshAction();
}

void CharacterViewEquipmentPanel::Unequipping(const EquipPtr& record) {
  if (!record) return;
  const EquipmentType type = record->EquipmentType();
  newEquippingDict.erase(type);
  // The search keeps a type from being listed twice when it is emptied again.
  if (std::find(emptyTypeList.begin(), emptyTypeList.end(), type) == emptyTypeList.end()) emptyTypeList.push_back(type);
  if (currEquippings) {
    auto it = currEquippings->find(type);
    if (it != currEquippings->end()) it->second.clear();
  }
  if (auto* card = Card(type)) card->Setup(nullptr);
  if (refreshAction) refreshAction();
}

void CharacterViewEquipmentPanel::OnEquipmentUpgradeHandle(const EquipPtr& record) {
  if (!record || !equipmentDict.count(record->id)) return;
  // The upgraded record may be a different object, so it replaces the old one in the dictionary,
  // the type's group, the card if worn and the listed icon. Otherwise some of them would go on
  // showing the old values.
  equipmentDict[record->id] = record;
  auto slot = equipmentDictOnTypes.find(record->EquipmentType());
  if (slot != equipmentDictOnTypes.end()) slot->second[record->id] = record;
  if (WornOn(record->EquipmentType()) == record->id)
    if (auto* card = Card(record->EquipmentType())) card->Setup(record);
  auto icon = bottomPanelItemIconDict.find(record->id);
  if (icon != bottomPanelItemIconDict.end() && icon->second) icon->second->Setup(std::static_pointer_cast<Data::ItemData>(record));
  if (refreshAction) refreshAction();
}

void CharacterViewEquipmentPanel::OnEquipmentRemoveHandle(const std::string& id) {
  auto it = equipmentDict.find(id);
  if (it == equipmentDict.end()) return;
  // A copy of the pointer, taken before the erase, keeps the record alive for the type lookup
  // below.
  const EquipPtr record = it->second;
  equipmentDict.erase(it);
  if (!record) return;
  const EquipmentType type = record->EquipmentType();
  auto slot = equipmentDictOnTypes.find(type);
  if (slot != equipmentDictOnTypes.end()) slot->second.erase(id);
  // For a non-empty id a match also means currEquippings is set, since WornOn gives an empty
  // string without it.
  if (WornOn(type) == id) {
    (*currEquippings)[type].clear();
    if (std::find(emptyTypeList.begin(), emptyTypeList.end(), type) == emptyTypeList.end()) emptyTypeList.push_back(type);
    if (auto* card = Card(type)) card->Setup(nullptr);
  }
  auto icon = bottomPanelItemIconDict.find(id);
  if (icon != bottomPanelItemIconDict.end()) {
    ReturnIcon(icon->second);
    bottomPanelItemIconDict.erase(icon);
  }
  auto fresh = newEquippingDict.find(type);
  // Only a pending change naming this very piece is dropped; one for another piece of the same
  // type stays.
  if (fresh != newEquippingDict.end() && fresh->second == id) newEquippingDict.erase(fresh);
}

}  // namespace Game
