/*
 * Lists the offered abilities as cells and returns one of them to the caller's callback, or swaps
 * itself for the dial pick. Setup builds the cells, a tap goes to OnUnitSelected, which stores
 * pickedAbility and enables the confirm button, and OnConfirm reports that ability and closes.
 * OnConfirm and ReRoll both end the view and share confirmed_, so whichever runs first shuts out
 * the other and later taps.
 */
#include "Programme/ViewController/Battle/PickAbility_View_Old.h"

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Game {

void PickAbility_View_Old::Setup(const std::any& given) {
  if (const auto* p = std::any_cast<Parameter>(&given)) param = *p;
  runtimeAbilityDataList = param.runtimeAbilityDataList;
  pickedAbility.reset();
  for (auto& u : units)
    if (u) Engine::Destroy(u->gameObject());
  units.clear();
  Engine::Ref<PickAbility_View_Old> self(this);
  if (unitRoot)
    for (const AbilityPtr& ability : runtimeAbilityDataList) {
      if (!ability) continue;
      PickAbilityUnit* unit = PickAbilityUnit::CreateInstance(unitRoot.get());
      if (!unit) continue;
      unit->Setup(ability, [self](AbilityPtr a, PickAbilityUnit* u) {
        if (self) self->OnUnitSelected(std::move(a), u);
      }, true);
      units.emplace_back(unit);
    }
  // Refresh runs before the next line so that the instruction is the last text written to the
  // content label.
  Refresh(nullptr);
  if (abilityContentLabel) abilityContentLabel->SetText(Translate::T("UI/SelectAbilityInstruction"));
  if (confirmButton) confirmButton->Setup([self] {
      if (self) self->OnConfirm();
    });
  SwitchConfirmButton(false);
  if (rerollButton) rerollButton->Setup(Translate::Get("UI/Reroll"), [self] {
      if (self) self->ReRoll();
    });
  // The dial pick it hands over to needs the pool.
  SwitchRerollButton(param.abilitySystem != nullptr);
}

void PickAbility_View_Old::Show(std::function<void()> onComplete) {
  // Cell 0 opens at 0 s, cell 1 at 0.1 s and cell 2 at 0.2 s; units holds no entry for a null
  // ability, so the sequence has no gap.
  for (size_t i = 0; i < units.size(); ++i)
    if (units[i]) units[i]->PlayCoverAnimation_Open(CoverStagger * static_cast<float>(i));
  PickAbilityViewBase::Show(std::move(onComplete));
}

void PickAbility_View_Old::AfterShow() {
  View::AfterShow();
  if (abilityContentCanvasGroup) abilityContentCanvasGroup->alpha = 1;
}

void PickAbility_View_Old::OnUnitSelected(AbilityPtr ability, PickAbilityUnit* unit) {
  if (!ability || confirmed_) return;
  pickedAbility = std::move(ability);
  SwitchConfirmButton(true);
  Refresh(pickedAbility);
  for (auto& u : units)
    if (u) u.get() == unit ? u->ToSelectedColor() : u->ToOffColor();
}

void PickAbility_View_Old::OnConfirm() {
  if (!pickedAbility || confirmed_) return;
  // Set before the callback, so a tap or nested call that arrives while it runs returns at the
  // guard.
  confirmed_ = true;
  SwitchConfirmButton(false);
  SwitchRerollButton(false);
  for (auto& u : units)
    if (u) u->DisableButton();
  const AbilityPtr picked = pickedAbility;
  if (param.OnAbilityPicked) param.OnAbilityPicked(picked.get());
  Kill();
}

void PickAbility_View_Old::ReRoll() {
  if (confirmed_ || !param.abilitySystem) return;
  confirmed_ = true;
  // Pool and callback are copied out before Kill, because closing may destroy this view and param
  // with it.
  Ravik::GamePlay::RuntimeAbilitySystem* pool = param.abilitySystem;
  auto onPicked = param.OnAbilityPicked;
  Kill();
  GameFlow::ShowRollRuntimeAbility(*pool, std::move(onPicked));
}

void PickAbility_View_Old::Kill() { RavikCommon::ViewController::ClosePopupView(this); }

}  // namespace Game
