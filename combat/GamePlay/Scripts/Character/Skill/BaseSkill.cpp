/*
 * Plays a skill by passing its input, animation and hit events on to action events. Setup must
 * come first: it binds the events to the owner and gathers their actions in actionEventList, which
 * ForceResetState later walks. Input handlers store their values in runtimeInfo before they fire,
 * so the actions can read them. Attacks are registered per hit box, which lets a hit find its
 * action and lets OnAttackEnd close what is still open.
 */
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"

#include <algorithm>

#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AttackBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationCallback.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/ProjectileBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"

namespace Ravik::GamePlay {

// Can be run again: runtimeInfo and the action list are emptied before they are filled. The member
// skillData is read after the move because the parameter is empty by then.
void BaseSkill::Setup(CharacterBase* owner, std::shared_ptr<const Data::SkillData> data) {
  character = owner;
  skillData = std::move(data);
  skillControl = owner && skillData ? owner->GetSkillControl(skillData->id) : nullptr;
  runtimeInfo = SkillRuntimeInfo{};
  actionEventList.clear();
  if (animationEventListener) {
    auto events = animationEventListener->Setup(skillControl.get());
    actionEventList.insert(actionEventList.end(), events.begin(), events.end());
  }
  // Without an owner, data or a matching skill control the events are still initialised, with -1
  // as the id.
  const int id = skillControl ? skillControl->skillID : -1;
  auto add = [&](OnTriggerEvent& ev) {
    auto events = ev.Init(owner, id);
    actionEventList.insert(actionEventList.end(), events.begin(), events.end());
  };
  add(onStartEvent);
  add(onTapEvent);
  add(onDragEvent);
  add(onSwipeEvent);
  for (OnHoldEvent& h : onHoldEventList) {
    auto events = h.Init(owner, id);
    actionEventList.insert(actionEventList.end(), events.begin(), events.end());
  }
  add(onHoldReleaseEvent);
  add(onMouseDownEvent);
  for (InputAction& a : InputEvents) add(a.onTrigger);
}

void BaseSkill::OnAttackStart() {
  // A hold left over from the last run must not let OnHoldRelease fire in this one.
  isHoldTriggered = false;
  StartCoroutine(StartEventNextFrame());
}

Engine::Routine BaseSkill::StartEventNextFrame() {
  co_await Engine::NextFrame{};
  onStartEvent.Invoke();
}

void BaseSkill::RunAfterFrame(std::function<void()> action) { StartCoroutine(_RunAfterFrame(std::move(action))); }

// The action is taken by value, so it lives in the coroutine across the frame wait. An empty
// function is skipped, as calling it would throw.
Engine::Routine BaseSkill::_RunAfterFrame(std::function<void()> action) {
  co_await Engine::NextFrame{};
  if (action) action();
}

// The first matching entry wins. Returning right after the call also means the list is not walked
// further if the action changed it.
void BaseSkill::TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent) {
  for (const InputAction& a : InputEvents)
    if (a.functionType == inputEvent) {
      a.onTrigger.Invoke();
      return;
    }
}

void BaseSkill::OnAttackEnd() {
  // Ending the hit boxes can lead to this module being destroyed, so the end event fires only if
  // it still exists.
  const Engine::Ref<BaseSkill> self(this);
  EndHitBox();
  if (!self) return;
  onAttackEndEvent.Invoke();
}

void BaseSkill::OnHold(float time, bool isDragged) {
  // The old hold time is kept before it is overwritten, since a timed trigger fires only in the
  // call that crosses its time. With a trigger time of 0.5, going from 0.48 to 0.51 fires it, and
  // going on to 0.53 does not. Entries that are not timed fire on each call.
  const float previous = runtimeInfo.holdTime;
  runtimeInfo.holdTime = time;
  runtimeInfo.hold_isDragged = isDragged;
  const Engine::Ref<BaseSkill> self(this);
  // self is tested before the list is read, because a callback may have destroyed the module.
  for (size_t i = 0; self && i < onHoldEventList.size(); ++i) {
    const OnHoldEvent& h = onHoldEventList[i];
    if (h.isTimeTrigger && !(previous < h.triggerTime && time >= h.triggerTime)) continue;
    isHoldTriggered = true;
    h.callbackList.Invoke();
  }
}

// Fires only if some hold entry fired before. The flag is cleared before the call, so a release
// raised from inside the event does not fire it twice.
void BaseSkill::OnHoldRelease() {
  if (!isHoldTriggered) return;
  isHoldTriggered = false;
  onHoldReleaseEvent.Invoke();
}

void BaseSkill::OnSwipe(float angle) {
  runtimeInfo.swipeAngle = angle;
  onSwipeEvent.Invoke();
}

void BaseSkill::OnDrag(const void* dragEvent, bool isHeld) {
  runtimeInfo.dragEvent = dragEvent;
  runtimeInfo.drag_isHeld = isHeld;
  onDragEvent.Invoke();
}

// Shares the drag event with touch input but leaves dragEvent untouched.
void BaseSkill::OnJoyDrag(Engine::Vector2 joyDir, bool isHeld) {
  runtimeInfo.joyDirection = joyDir;
  runtimeInfo.drag_isHeld = isHeld;
  onDragEvent.Invoke();
}

void BaseSkill::OnAnimationEventTrigger(const AnimationTriggerEvent& ev) {
  if (animationEventListener) animationEventListener->OnAnimationEventTrigger(ev);
}

// Keeps one entry per hit box: a second registration replaces the action, so a hit is handed to
// the latest one. A null box is ignored, as it would match an entry whose box is gone.
void BaseSkill::RegisterAttackEvent(HitBox* hitBox, ActionEvent_AttackBase* actionEvent) {
  if (!hitBox) return;
  for (AttackEvent& e : attackEventDict)
    if (e.hitBox.get() == hitBox) {
      e.actionEvent = actionEvent;
      return;
    }
  attackEventDict.push_back({hitBox, actionEvent});
}

// Also sweeps out entries whose hit box no longer exists, so they do not pile up.
void BaseSkill::UnregisterAttackEvent(HitBox* hitBox) {
  std::erase_if(attackEventDict, [hitBox](const AttackEvent& e) { return e.hitBox.get() == hitBox || !e.hitBox; });
}

ActionEvent_AttackBase* BaseSkill::AttackEventOf(const HitBox* hitBox) const {
  for (const AttackEvent& e : attackEventDict)
    if (e.hitBox.get() == hitBox) return e.actionEvent.get();
  return nullptr;
}

void BaseSkill::EndHitBox() {
  const int id = skillData ? skillData->id : (skillControl ? skillControl->skillID : -1);
  // Ending may reach back into the map; walk by index over what is there now.
  const size_t count = attackEventDict.size();
  for (size_t i = 0; i < count && i < attackEventDict.size(); ++i) {
    HitBox* box = attackEventDict[i].hitBox.get();
    if (!box) continue;
    // A projectile may still be flying after the skill is over, so its hit box is left alone.
    if (dynamic_cast<ProjectileBase*>(box->attacker())) continue;
    if (box->IsAttacking()) box->SkillAttackEnd(id);
  }
}

// The size is read again on each pass and lost actions are skipped, so a reset may change the
// list.
void BaseSkill::ForceResetState() {
  for (size_t i = 0; i < actionEventList.size(); ++i)
    if (ActionEventBase* e = actionEventList[i].get()) e->ResetAction();
}

// A hit from a box without a registered action is dropped silently. The two handlers below look up
// their action the same way.
void BaseSkill::OnAttackHit(HitBox* hitBox, HurtBox* hurtBox) {
  if (ActionEvent_AttackBase* e = AttackEventOf(hitBox)) e->OnAttackHit(hitBox, hurtBox);
}

void BaseSkill::OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox) {
  if (ActionEvent_AttackBase* e = AttackEventOf(hitBox)) e->OnAttackHitNonCharacter(hitBox, hurtBox);
}

void BaseSkill::OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo) {
  if (ActionEvent_AttackBase* e = AttackEventOf(hitBox)) e->OnAttackDamageDealed(hitBox, hurtBox, damageInfo);
}

}  // namespace Ravik::GamePlay
