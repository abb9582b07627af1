/*
 * Connects characters to the status bars and drives the posture break banner and the low-health
 * overlay. A panel's Setup first detaches the previous character, then registers its bars with the
 * new one, which from then on sends its events straight to them. The posture bar takes values
 * through the accumulate status events and break states through the interrupt events.
 * Registrations and removals have to match, both on a change of character and in OnDestroy.
 * Animated parts keep a Ref in their callbacks and test it, because the target may be gone when
 * the tween ends.
 */
#include "Programme/UI/GamePlay/GamePlayStatusWidgets.h"

#include <algorithm>

#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/GamePlay/Scripts/Character/Control/NPCControl_Project.h"
#include "Programme/GamePlay/Scripts/Character/EnemyWorldSpaceUI.h"
#include "Programme/UI/GamePlay/GamePlaySkillWidgets.h"
#include "combat/GamePlay/Data/AccumulateStatusData.h"
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

using Ravik::GamePlay::CharacterBase;
using Ravik::GamePlay::InterruptControlBase;

namespace {
// Both overloads ignore null, so layouts may leave out optional parts without a check at each
// call.
void SetShown(Engine::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}
void SetShown(Engine::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
}  // namespace

// ------------------------------------------------------------------ accumulate bar

void AccumulateStatusBar::OnValueUpdate(float value, float max) {
  // The outside callback runs before the bar redraws and also receives max. The bar itself uses
  // only value, because its range was fixed at set-up.
  if (OnValueUpdateEvent) OnValueUpdateEvent(value, max);
  Refresh(value);
}

// Only passes the count on; the bar's fill changes through OnValueUpdate alone.
void AccumulateStatusBar::OnTrigger(int triggerCount) {
  if (OnTriggerEvent) OnTriggerEvent(triggerCount);
}

// ------------------------------------------------------------------ posture bar

void PostureBar::Init(CharacterBase* c) {
  // A new character starts with no break on display, whatever state the last one left behind.
  SetShown(breakRoot.get(), false);
  SetShown(overlayBar.get(), false);
  character = c;
}

// Looked up on the first interrupt event rather than in Init, and tried again on later events
// while it is still null. Only an NPCControl_Duelkin supplies one; for other characters
// SetKillIcon does nothing.
void PostureBar::FindIndicator() {
  if (targetIndicator) return;
  if (auto* duel = dynamic_cast<Ravik::GamePlay::NPCControl_Duelkin*>(character.get()))
    targetIndicator = duel->targetIndicator.get();
}

void PostureBar::SetKillIcon(bool shown) {
  if (targetIndicator) SetShown(targetIndicator->canKillIcon.get(), shown);
}

void PostureBar::OnCharacterInterruptControlTrigger(CharacterBase*, InterruptControlBase* interrupt) {
  FindIndicator();
  if (!interrupt) return;
  // Tested before PostureBreak, so an interrupt that matches both types takes this branch.
  if (dynamic_cast<Ravik::GamePlay::Character::Interrupt::PostureBreakExtend*>(interrupt)) {
    SetShown(comfirmKillImage.get(), true);
    // Brings the two halves together at the centre from the offsets set by the plain break, then
    // fades the banner out.
    if (breakRoot) breakRoot->SetLocalScale({1, 1, 1});
    if (breakUpRoot) breakUpRoot->SetAnchoredPosition({0, 0});
    if (breakDownRoot) breakDownRoot->SetAnchoredPosition({0, 0});
    SetKillIcon(false);
    // Stops an earlier fade first, so that two sequences never drive the same banner.
    seq.Kill();
    Engine::Ref<Engine::RectTransform> root(breakRoot.get());
    seq = Engine::Sequence::Create();
    if (breakCanvasGroup)
      seq.Append(Engine::UITween::Fade(breakCanvasGroup.get(), 0.0f, 0.15f).SetEase(Engine::Ease::EaseOutQuart));
    // Runs after the 0.15 s fade, or with no fade before it when there is no canvas group. The
    // lambda holds a Ref instead of this, and does nothing if the root has been destroyed.
    seq.AppendCallback([root] {
         if (root) root->gameObject()->SetActive(false);
       })
        .SetUpdate(true)
        .SetTarget(gameObject());
  } else if (dynamic_cast<Ravik::GamePlay::Character::Interrupt::PostureBreak*>(interrupt)) {
    SetShown(breakRoot.get(), true);
    // Needed because an earlier extended break or a reset leaves alpha at 0, and the banner would
    // be active but invisible.
    if (breakCanvasGroup) breakCanvasGroup->alpha = 1;
    // The halves start at mirrored offsets, 1080 to either side and 150 down or up.
    if (breakUpRoot) breakUpRoot->SetAnchoredPosition({1080, -150});
    if (breakDownRoot) breakDownRoot->SetAnchoredPosition({-1080, 150});
    if (breakRoot) breakRoot->SetLocalScale({1, 1, 1});
    SetShown(comfirmKillImage.get(), false);
    SetKillIcon(true);
  }
}

void PostureBar::OnCharacterInterruptControlReset(CharacterBase*, InterruptControlBase* interrupt) {
  FindIndicator();
  // A null interrupt casts to null as well, so it also leaves here without touching the banner.
  if (!dynamic_cast<Ravik::GamePlay::Character::Interrupt::PostureBreak*>(interrupt)) return;
  SetShown(breakRoot.get(), false);
  if (breakCanvasGroup) breakCanvasGroup->alpha = 0;
  SetShown(comfirmKillImage.get(), false);
  SetKillIcon(false);
}

// Shows t as a share of the parent for a sliced image, or as the fill amount for a filled one;
// other image types are left alone. t is not clamped here, so callers should pass 0 to 1.
void PostureBar::SetOverlayBarProgress(float t) {
  Engine::Image* overlay = overlayBar.get();
  if (!overlay) return;
  if (overlay->type() == Engine::ImageType::Sliced) {
    Engine::RectTransform* rt = overlay->rectTransform();
    const int axis = direction == DirectionAxis::Horizontal ? 0 : 1;
    // The pivot decides which way the bar shrinks. With t = 0.6, pivot 0 gives anchors 0 to 0.6,
    // pivot 1 gives 0.4 to 1, and pivot 0.25 gives 0.1 to 0.7. The span is t in each case, and the
    // other axis keeps its anchors.
    const float p = std::clamp(axis == 0 ? rt->pivot().x : rt->pivot().y, 0.0f, 1.0f);
    Engine::Vector2 lo = rt->anchorMin(), hi = rt->anchorMax();
    (axis == 0 ? lo.x : lo.y) = (1 - t) * p;
    (axis == 0 ? hi.x : hi.y) = (1 - t) * p + t;
    rt->SetAnchorMin(lo);
    rt->SetAnchorMax(hi);
  } else if (overlay->type() == Engine::ImageType::Filled) {
    overlay->SetFillAmount(t);
  }
}

// ------------------------------------------------------------------ player panel

void PlayerStatusPanel::Setup(CharacterBase* c) {
  // Runs even when the same character is passed again, so the HP bar ends up registered once and
  // not twice.
  if (CharacterBase* old = character_.get(); old && hpBar) old->UnRegisterEventListener(hpBar.get());
  character_ = c;
  if (!c) return;
  if (hpBar) {
    c->RegisterEventListener(hpBar.get());
    hpBar->Setup(c);
  }
  if (mpBar) mpBar->Setup(c);
}

void PlayerStatusPanel::ForceRefresh() {
  CharacterBase* c = character_.get();
  if (!c) return;
  // Calls the bar's own event handler directly with the current HP, so a forced refresh takes the
  // same path as a real HP change.
  if (hpBar && c->characterData) hpBar->OnCharacterHpUpdate(c, float(c->characterData->currentHP), 0);
  if (mpBar) mpBar->Refresh();
}

// Leaves character_ set, so character() and ForceRefresh keep working after the events are cut.
void PlayerStatusPanel::UnregisterCharacterEvent() {
  if (CharacterBase* c = character_.get(); c && hpBar) c->UnRegisterEventListener(hpBar.get());
}

void PlayerStatusPanel::OnDestroy() {
  UnregisterCharacterEvent();
  Component::OnDestroy();
}

// ------------------------------------------------------------------ boss panel

void EnemyStatusPanel::Unregister() {
  CharacterBase* c = character_.get();
  if (!c) return;
  c->UnRegisterEventListener(this);
  if (hpBar) c->UnRegisterEventListener(hpBar.get());
  if (PostureBar* bar = postureBar.get()) {
    c->UnregisterAccumulateStatusEvent("Posture", bar);
    c->UnregisterInterruptControlEvent("PostureBreak", bar);
    c->UnregisterInterruptControlEvent("PostureBreakExtend", bar);
  }
}

void EnemyStatusPanel::Setup(CharacterBase* c) {
  if (c != character_.get()) Unregister();
  else if (c) Unregister();  // the same boss again: registered once
  character_ = c;
  if (!c) return;
  c->RegisterEventListener(this);
  if (hpBar) {
    c->RegisterEventListener(hpBar.get());
    hpBar->Setup(c);
  }
  if (PostureBar* bar = postureBar.get()) {
    // Stays 0 when the character has no Posture status or that status has no data.
    float max = 0;
    auto it = c->accumulateStatusDict.find("Posture");
    if (it != c->accumulateStatusDict.end() && it->second && it->second->data) max = it->second->data->maxValue;
    // The range and the hidden banner are set before the registrations below, so the first event
    // meets a prepared bar.
    bar->Setup(0, max);
    bar->Init(c);
    c->RegisterAccumulateStatusEvent("Posture", bar);
    c->RegisterInterruptControlEvent("PostureBreak", bar);
    c->RegisterInterruptControlEvent("PostureBreakExtend", bar);
  }
  if (nameLabel) {
    auto* data = dynamic_cast<Data::CharacterData*>(c->characterData.get());
    // Writes an empty name when the data is of another type, so the previous boss's name does not
    // remain.
    nameLabel->SetText(data ? Translate::T(data->NameKey()) : std::string());
  }
}

// Only hides the panel; its registrations last until the next Setup or OnDestroy.
void EnemyStatusPanel::OnCharacterDie(CharacterBase*) { gameObject()->SetActive(false); }

void EnemyStatusPanel::OnDestroy() {
  Unregister();
  Component::OnDestroy();
}

// ------------------------------------------------------------------ low health

void LowHealthEffect::StartEffect() {
  Engine::CanvasGroup* group = lowHealthEffect.get();
  if (!group) return;
  group->gameObject()->SetActive(true);
  // Clears any fade or pulse on this group, so repeated starts do not stack tweens. This relies on
  // each tween naming the group as its target.
  Engine::Tween::Kill(group);
  Engine::Ref<Engine::CanvasGroup> ref(group);
  // Rises from the current alpha to 1 in 0.5 s, and only then begins the repeating fade towards
  // 0.8, so the pulse has a fixed starting point.
  Engine::UITween::Fade(group, 1.0f, 0.5f).SetTarget(group).OnComplete([ref] {
    if (!ref) return;
    ref->alpha = 1;
    Engine::UITween::Fade(ref.get(), 0.8f, 0.5f).SetEase(Engine::Ease::Linear).SetLoops(-1).SetTarget(ref.get());
  });
}

void LowHealthEffect::StopEffect() {
  Engine::CanvasGroup* group = lowHealthEffect.get();
  if (!group) return;
  // The repeating pulse would otherwise keep writing alpha against the fade-out.
  Engine::Tween::Kill(group);
  Engine::Ref<Engine::CanvasGroup> ref(group);
  Engine::UITween::Fade(group, 0.0f, 0.5f).SetTarget(group).OnComplete([ref] {
    if (!ref) return;
    Engine::Tween::Kill(ref.get());
    // Deactivated only once the fade is complete, so the overlay does not disappear abruptly.
    ref->gameObject()->SetActive(false);
  });
}

}  // namespace Game
