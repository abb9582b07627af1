/*
 * Fills the cards of the equipment lists. The set-up from an owned record stores it, runs the
 * set-up by type, sub id and rarity, and then adds the level. That inner set-up also resets what
 * an earlier use of the card may have left, namely the fade and the worn-by markers, so callers
 * set those after it. The default hold handler is installed once and looks up the card's current
 * sub id when it fires. The awakening card runs the same path and then sets its dot.
 */
#include "Programme/UI/Items/EquipmentCards.h"

#include <algorithm>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "combat/Core/Scripts/RuntimeData.h"

namespace Game {

namespace Parts = ItemWidgetParts;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

SelectableInventoryEquipIcon* SelectableInventoryEquipIcon::CreateInstace(Engine::Transform* parent) {
  auto* card = RavikCommon::ResourcesController::Create<SelectableInventoryEquipIcon>(RavikCommon::ResourceIdentifier(20001),
                                                                                        parent, true);
  if (!card) return nullptr;
  // Position and scale are set here, so a new card starts at its anchor in unit scale whatever the
  // template holds.
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(card->transform())) rt->SetAnchoredPosition3D({0, 0, 0});
  card->transform()->SetLocalScale({1, 1, 1});
  return card;
}

void SelectableInventoryEquipIcon::Setup(const std::shared_ptr<Data::EquipmentServerData>& _eqData, bool hideLevel) {
  // Stored before the test, so a null record clears the old one while the card's looks stay
  // unchanged.
  eqData = _eqData;
  if (!eqData) return;
  Setup(eqData->EquipmentType(), eqData->subID, eqData->Rarity);
  if (hideLevel)
    Parts::Show(lvLabel.get(), false);
  else
    SetupLevel(eqData->Level, eqData->MaxLevelClamped());
}

void SelectableInventoryEquipIcon::Setup(EquipmentType equipType, int subID, int rarity) {
  ResetIconFade();
  SetupIcon(equipType, subID);
  SetupRarity(rarity);
  // The hold handler reads this when it fires and captures no id, so a reused card opens the item
  // last set up. Set up with 5 and later with 9, it opens 9.
  holdSubID_ = subID;
  // A hold that is already present stays, be it the caller's or the default from an earlier
  // set-up.
  if (button && !button->OnHold) {
    // The handler can outlive the card, so it holds a reference that it tests before use.
    Engine::Ref<SelectableInventoryEquipIcon> self(this);
    button->SetupOnHoldEvent(
        [self] {
          if (!self || !RuntimeData::InstanceExist()) return;
          const auto* setting = RuntimeData::GetInstance().equipmentSetting.Find(self->holdSubID_);
          // The first test covers a missing row, the second a row whose pointer is null.
          if (!setting || !*setting) return;
          ViewController::ShowPopupView(ViewIdentifier::EquipmentDetail_View_Korvane, EquipmentDetailPopUpParam{*setting});
        },
        0.5f);
  }
  // The sub id is written but the label is hidden at once; it is there to be switched on when
  // needed.
  if (debugLabel) {
    debugLabel->SetText(std::to_string(subID));
    Parts::Show(debugLabel.get(), false);
  }
  // Clears the worn-by markers, so SetEquipping has to be called after a set-up.
  SetEquipping(false, 0);
}

void SelectableInventoryEquipIcon::SetupOnTapEvent(std::function<void()> onTap) {
  if (button) button->Setup(std::move(onTap));
}

void SelectableInventoryEquipIcon::SetupLevel(int lv, int maxLevel) {
  // The label's object stays as it is: a level hidden by a set-up stays hidden.
  if (!lvLabel) return;
  lvLabel->SetText(std::to_string(lv));
  // Level 19 of 20 is white; 20 of 20 takes the maximum colour.
  lvLabel->SetColor(lv < maxLevel ? Engine::Color::white() : Parts::kMaxLevelColor);
}

void SelectableInventoryEquipIcon::SetupIcon(EquipmentType equipType, int subID) {
  if (iconImage) iconImage->SetSprite(Parts::EquipmentSpriteOrTypeDefault(equipType, subID));
  if (EquipmentTypeIcon) EquipmentTypeIcon->SetSprite(Parts::EquipTypeMarkSprite(equipType));
}

void SelectableInventoryEquipIcon::SetupRarity(int rarity) {
  Parts::Show(rarityBg.get(), false);
  // The frame uses the display rarity worked out from the raw value, while the sub-rarity below
  // takes the raw value itself.
  Parts::SetRarityFrame(rarityBg.get(), GameCommon::CalculateEquipmentDisplayRarity(rarity));
  Parts::SetSubRarity(subRarityLabel.get(), subRarityLabelText.get(), rarity);
  Parts::Show(rarityBg.get(), true);
}

// Lasts until ResetIconFade, which the set-ups also run, so fade a card after setting it up.
void SelectableInventoryEquipIcon::SetIconFade() {
  if (iconImage) iconImage->SetAlpha(0.65f);
  Parts::Show(fadeCover.get(), true);
}

void SelectableInventoryEquipIcon::ResetIconFade() {
  if (iconImage) iconImage->SetAlpha(1.0f);
  Parts::Show(fadeCover.get(), false);
}

void SelectableInventoryEquipIcon::SetupOnHoldEvent(std::function<void()> onhold) {
  if (button) button->SetupOnHoldEvent(std::move(onhold), 0.5f);
}

void SelectableInventoryEquipIcon::SetEquipping(bool toOn, int index) {
  // Clearing all markers first leaves at most one on. With three markers, index 1 lights the
  // second, and -1 or 3 lights none.
  for (auto& marker : EquippedIcon) Parts::Show(marker.get(), false);
  if (index >= 0 && static_cast<size_t>(index) < EquippedIcon.size()) Parts::Show(EquippedIcon[static_cast<size_t>(index)].get(), toOn);
}

void SelectableInventoryEquipIcon::SetSelected(bool setToSelected) { Parts::Show(selectedCover.get(), setToSelected); }
void SelectableInventoryEquipIcon::SetDisabled(bool setToDisabled) { Parts::Show(disabledCover.get(), setToDisabled); }

void SelectableInventoryEquipIcon::FitToParentRect(bool isSquare) {
  Engine::Transform* p = transform()->parent();
  auto* parent = p && p->IsRectTransform() ? static_cast<Engine::RectTransform*>(p) : nullptr;
  auto* self = dynamic_cast<Engine::RectTransform*>(transform());
  if (!parent || !self) return;
  // With the parent's pivot taken over, local position zero puts both pivots on the same point and
  // the rects line up.
  self->SetPivot(parent->pivot());
  self->SetLocalPosition({0, 0, 0});
  Engine::Vector2 size = parent->rect().size();
  // A 200 by 120 parent gives a 120 by 120 card.
  if (isSquare && size.x != size.y) size = Engine::Vector2(std::min(size.x, size.y), std::min(size.x, size.y));
  SetSize(size);
}

void SelectableInventoryEquipIcon::SetSize(Engine::Vector2 size) { Parts::SetSize(this, _layoutElement, size); }
void SelectableInventoryEquipIcon::BlockRaycast(bool toOn) { Parts::CanvasGroupOf(this, _canvasGroup)->blocksRaycasts = toOn; }
void SelectableInventoryEquipIcon::SetRaycastsTarget(bool isOn) {
  // The same flag as in BlockRaycast, so the later call of the two decides.
  Parts::CanvasGroupOf(this, _canvasGroup)->blocksRaycasts = isOn;
}

void SelectableInventoryEquipIcon_Awake::Setup(const std::shared_ptr<Data::EquipmentServerData>& _eqData, bool hideLevel) {
  SelectableInventoryEquipIcon::Setup(_eqData, hideLevel);
  if (!AwakableDot) return;
  auto inventory = RuntimeData::Inventory();
  // The dot goes on only when the record's id is in the inventory's awakable list. A null record
  // or a missing inventory turns it off.
  const bool awakable = _eqData && inventory &&
                        std::find(inventory->AwakableEquipIDList.begin(), inventory->AwakableEquipIDList.end(),
                                  _eqData->id) != inventory->AwakableEquipIDList.end();
  AwakableDot->SetActive(awakable);
}

}  // namespace Game
