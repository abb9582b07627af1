/*
 * Paints a slot icon from an equipment record and links the list's cells to the equipment screen.
 * A record passes through Setup to the sprite, the rarity frame and the level text, while
 * SetupEmpty switches the same widgets to the empty look. The cells keep no pointer to the screen;
 * they look it up on each tap and each showing.
 */
#include "Programme/ViewController/Equipment/EquipList.h"

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "Programme/ViewController/Equipment/Equip_View.h"

namespace Game {

namespace Parts = ItemWidgetParts;
using RavikCommon::ViewController;

// ---- slot icon

void EquipSlotIcon::Setup(const Data::EquipmentServerDataPtr& record) {
  // A null record only clears eqData and leaves the picture as it was; SetupEmpty is the call that
  // draws an empty slot.
  eqData = record;
  if (!record) return;
  Setup(record->EquipmentType(), record->subID, record->Rarity);
  SetupLevel(record->Level, record->MaxLevelClamped());
}

void EquipSlotIcon::Setup(EquipmentType type, int subID, int rarity) {
  // Undoes what SetupEmpty and SetIconFade may have left on an icon that is used again.
  if (button) button->interactable = true;
  ResetIconFade();
  SetupIcon(type, subID);
  SetupRarity(rarity);
  if (debugLabel) {
    debugLabel->SetText(std::to_string(subID));
    Parts::Show(debugLabel.get(), false);
  }
}

void EquipSlotIcon::SetupIcon(EquipmentType type, int subID) {
  SwitchIconAndEmptyBg(true);
  if (iconImage) iconImage->SetSprite(Parts::EquipmentSpriteOrTypeDefault(type, subID));
  if (typeImage) typeImage->SetSprite(Parts::EquipTypeMarkSprite(type));
}

void EquipSlotIcon::SetupRarity(int rarity) {
  Parts::Show(rarityBg.get(), false);
  // The frame takes the display tier while the sub-rarity mark takes the raw value, so callers
  // pass the raw rarity.
  Parts::SetRarityFrame(rarityBg.get(), GameCommon::CalculateEquipmentDisplayRarity(rarity));
  Parts::Show(rarityBg.get(), true);
  Parts::SetSubRarity(subRarityLabel.get(), subRarityLabelText.get(), rarity);
}

void EquipSlotIcon::SetupLevel(int lv, int maxLevel) {
  if (!lvLabel) return;
  lvLabel->SetText(std::to_string(lv));
  // Level 9 of 10 is white, 10 of 10 has the maximum colour.
  lvLabel->SetColor(lv < maxLevel ? Engine::Color::white() : Parts::kMaxLevelColor);
}

void EquipSlotIcon::SetupEmpty() {
  eqData = nullptr;
  if (button) button->interactable = false;
  SwitchIconAndEmptyBg(false);
  SetupRarity(0);
}

void EquipSlotIcon::SwitchIconAndEmptyBg(bool iconOn) {
  Parts::Show(emptyBgObject.get(), !iconOn);
  Parts::Show(equipIconObject.get(), iconOn);
  Parts::Show(lvLabel.get(), iconOn);
  Parts::Show(typeObj.get(), iconOn);
}

void EquipSlotIcon::SetIconFade() {
  if (iconImage) iconImage->SetAlpha(0.65f);
  Parts::Show(fadeCover.get(), true);
}

void EquipSlotIcon::ResetIconFade() {
  if (iconImage) iconImage->SetAlpha(1.0f);
  Parts::Show(fadeCover.get(), false);
}

void EquipSlotIcon::SetupOnTapEvent(std::function<void()> action) {
  if (button) button->Setup(std::move(action));
}

void EquipSlotIcon::SetupOnHoldEvent(std::function<void()> action) {
  if (button) button->SetupOnHoldEvent(std::move(action), 0.5f);
}

// Writes the same flag as SetRaycastsTarget, so the later call of the two wins.
void EquipSlotIcon::BlockRaycast(bool toOn) { Parts::CanvasGroupOf(this, _canvasGroup)->blocksRaycasts = toOn; }
void EquipSlotIcon::SetRaycastsTarget(bool isOn) { Parts::CanvasGroupOf(this, _canvasGroup)->blocksRaycasts = isOn; }

// ---- list

namespace {
// The equipment screen the cell lies in, else the current one.
Equip_View* OwnerOf(const Engine::Component& c) {
  // The parent chain comes first because the screen can also be open as a pop-up. The result can
  // be null, and both callers test it.
  if (auto* view = c.gameObject()->GetComponentInParent<Equip_View>(true)) return view;
  return ViewController::GetCurrentView<Equip_View>();
}
}  // namespace

SelectableInventoryEquipIcon* EquipListViewItem::MakeCell() { return SelectableInventoryEquipIcon::CreateInstace(transform()); }

void EquipListViewItem::OnCellTap(bool) {
  // The tap flag is ignored: a tap and a hold open the same detail, with its bottom panel left on.
  if (auto* view = OwnerOf(*this)) view->ShowLevelUpView(equipment, false);
}

void EquipListViewItem::OnShown() {
  auto* view = OwnerOf(*this);
  if (!view) return;
  // Runs after the card was set up as not worn, so a piece without a slot (-1) needs no further
  // call.
  const int slot = view->SlotOf(id);
  if (slot >= 0) view->RefreshEquipedInventoryIcon(cell.get(), slot);
}

}  // namespace Game
