/*
 * Answers yes-or-no questions about a character's buffs, health, target or animator, and about
 * chance or remote configuration, to gate action events. The two animator checks compare against a
 * hash made in Setup, which therefore has to run before CheckIsValid. Where an inversion flag is
 * read, it is applied by comparing the plain answer with it using !=. A missing character is
 * answered before that step, so inverting a check does not turn its failure into a pass.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventConditions.h"

#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/anim/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/services/RemoteConfig.h"

namespace Ravik::GamePlay::ActionEvent::Condition {

namespace {
void LogNoCharacter() { Engine::Log::Error("character is null"); }

// Gives null when the character, its animation control or the animator is absent; both callers
// then let the condition hold.
Engine::Animator* AnimatorOf(CharacterBase* c) {
  CharacterAnimationControl* anim = c ? c->AnimControl() : nullptr;
  return anim ? anim->animator.get() : nullptr;
}

int StacksOf(BuffSystem::BuffControlBase* control, const std::string& key) {
  BuffSystem::BuffEntry* e = control ? control->GetBuffEntry(key) : nullptr;
  return e ? e->stackCount : 0;
}
}  // namespace

bool ActionEventCondition_IsABTest::CheckIsValid() {
  return Engine::RemoteConfig::GetValue(abTestName, abTestValue) == abTestValue;
}

void CheckAnimatorBoolParameter::Setup() { targetParamHash = Engine::Animator::StringToHash(animatorParamName); }

bool CheckAnimatorBoolParameter::CheckIsValid() {
  Engine::Animator* animator = AnimatorOf(character.get());
  if (!animator) return true;
  return animator->GetBool(targetParamHash) == checkValue;
}

bool IsCountBuff::CheckIsValid() {
  CharacterBase* c = character.get();
  if (!c) {
    LogNoCharacter();
    return false;
  }
  BuffSystem::BuffControlBase* control = c->BuffControl();
  // With countOver 1, a buff needs 2 stacks to count as over. One buff over the limit settles the
  // answer, so with notHas set the condition holds only while each named buff is at or below the
  // limit.
  bool over = StacksOf(control, targetbuffName) > countOver;
  for (size_t i = 0; !over && i < targetbuffNames.size(); ++i) over = StacksOf(control, targetbuffNames[i]) > countOver;
  return over != notHas;
}

bool IsDistanceUnder::CheckIsValid() {
  CharacterBase* c = character.get();
  if (!c) return false;
  EntityBase* target = c->aimingTarget.get();
  // Having no target counts as not being near: false compared with isNot is isNot itself.
  if (!target) return isNot;
  const float d = Engine::Vector3::Distance(c->transform()->position(), target->transform()->position());
  return (d < distanceUnder) != isNot;
}

bool IsHasBuff::CheckIsValid() {
  CharacterBase* c = character.get();
  if (!c) {
    LogNoCharacter();
    return false;
  }
  BuffSystem::BuffControlBase* control = c->BuffControl();
  bool has = control && control->GetBuffEntry(targetbuffName);
  // Testing control in the loop condition keeps a character without buff control from being
  // dereferenced; it simply has no buff.
  for (size_t i = 0; control && !has && i < targetbuffNames.size(); ++i) has = control->GetBuffEntry(targetbuffNames[i]);
  return has != notHas;
}

bool IsHasTarget::CheckIsValid() {
  CharacterBase* c = character.get();
  if (!c) return false;
  return static_cast<bool>(c->aimingTarget) != isNot;
}

bool IsHealthUnder::CheckIsValid() {
  CharacterBase* c = character.get();
  // Missing character data fails the check just as a missing character does, with the same log
  // message.
  if (!c || !c->characterData) {
    LogNoCharacter();
    return false;
  }
  // Both sides are fractions: with health 0.3, a character at 25 of 100 HP passes and one at 50
  // does not, unless isNot swaps them.
  return (c->characterData->CurrentHPPersent() < health) != isNot;
}

void IsInAnimationState::Setup() { targetStateHash = Engine::Animator::StringToHash(animationStateName); }

bool IsInAnimationState::CheckIsValid() {
  Engine::Animator* animator = AnimatorOf(character.get());
  if (!animator) return true;
  return animator->GetCurrentAnimatorStateInfo(layerIndex).shortNameHash == targetStateHash;
}

bool IsLockingTarget::CheckIsValid() {
  CharacterBase* c = character.get();
  return c && c->currentControlCondition.forceMoveLookAtTarget;
}

bool IsProbabilityEnable::CheckIsValid() {
  // The draw is taken before chance is looked at, so even a chance of 1 uses up a value of the
  // shared generator. With chance 0.25 a draw of 0.1 holds and 0.6 does not.
  const float draw = Engine::Random::value();
  return (chance >= 1 || draw < chance) != isNot;
}

void RegisterConditionClasses() {
  using Engine::ClassRegistry;
// The name is built from the class identifier by #Name, so renaming a condition class also changes
// the name it is registered under.
#define KORVANE_REGISTER_CONDITION(Name) \
  ClassRegistry::Register<Name>("Ravik.GamePlay.ActionEvent.Condition." #Name)
  KORVANE_REGISTER_CONDITION(ActionEventCondition_IsABTest);
  KORVANE_REGISTER_CONDITION(CheckAnimatorBoolParameter);
  KORVANE_REGISTER_CONDITION(IsCountBuff);
  KORVANE_REGISTER_CONDITION(IsDistanceUnder);
  KORVANE_REGISTER_CONDITION(IsHasBuff);
  KORVANE_REGISTER_CONDITION(IsHasTarget);
  KORVANE_REGISTER_CONDITION(IsHealthUnder);
  KORVANE_REGISTER_CONDITION(IsInAnimationState);
  KORVANE_REGISTER_CONDITION(IsLockingTarget);
  KORVANE_REGISTER_CONDITION(IsProbabilityEnable);
#undef KORVANE_REGISTER_CONDITION
}

}  // namespace Ravik::GamePlay::ActionEvent::Condition
