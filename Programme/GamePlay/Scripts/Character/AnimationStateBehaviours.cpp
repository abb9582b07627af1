/*
 * Feeds game state into animator parameters when animation states are entered. Most behaviours do
 * one write on entry, taking the value from a remote switch, a list of picks or the character
 * found through the animator's event receiver; when that source is absent they usually leave the
 * parameter alone. The range controller works differently: it is called with a character and fires
 * callbacks when its target crosses a distance. The registration function at the end makes these
 * classes, and some related ones, available by name.
 */
#include "Programme/GamePlay/Scripts/Character/AnimationStateBehaviours.h"

#include <cctype>
#include <span>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/GamePlay/Scripts/Character/CharacterMappingProject.h"
#include "Programme/GamePlay/Scripts/Character/EnemyWorldSpaceUI.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "engine/anim/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/MessageArg.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/math/Random.h"
#include "engine/services/RemoteConfig.h"

namespace Ravik::GamePlay {

using RavikCommon::EditorDebug;

namespace {
// Zero also stands for a missing target, which would read as standing right at it, so callers
// check aimingTarget first.
float DistanceToAimTarget(const Engine::Transform* from, const CharacterBase* c) {
  if (!from || !c || !c->aimingTarget) return 0;
  return (c->aimingTarget->transform()->position() - from->position()).magnitude();
}
}  // namespace

AnimationEventReceiver* AnimationBehaviourBase::Receiver(Engine::Animator& animator) {
  // A found receiver is kept, while a miss is looked up again on the next call. The kept one is
  // not compared with the animator passed in, so an instance has to stay with one animator.
  if (!receiver_) receiver_ = animator.gameObject()->GetComponent<AnimationEventReceiver>();
  return receiver_.get();
}

CharacterBase* AnimationBehaviourBase::Character(Engine::Animator& animator) {
  AnimationEventReceiver* r = Receiver(animator);
  return r ? r->character.get() : nullptr;
}

// ------------------------------------------------------------------ A/B switches

void AnimationBehaviour_GAABTest::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) {
  // Without a receiver on the animator's object the parameter keeps its present value.
  if (!Receiver(animator)) return;
  animator.SetBool(boolName, GetABTestAnimationBool());
}

bool AnimationBehaviour_GAABTest::GetABTestAnimationBool() {
  // The answer is kept for as long as boolName stays the same, so a remote value that changes
  // later is not picked up. Changing boolName forces a new lookup.
  if (cachedABTestResult && cachedABTestName == boolName) return *cachedABTestResult;
  std::string text = Engine::RemoteConfig::GetValue(boolName, "false");
  // The comparison ignores case, so "True" counts as true. The cast to unsigned char is needed
  // because tolower is undefined for negative char values.
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  bool result = false;
  if (text == "true") {
    result = true;
  } else if (text != "false") {
    // Any other text is reported and counts as false. That false is cached too, so the warning is
    // not repeated on each entry.
    EditorDebug::LogWarning("Unknown AB Test value: " + text);
  }
  cachedABTestResult = result;
  cachedABTestName = boolName;
  return result;
}

bool AnimationBehaviour_GAABTest_OrAfterTutoriial::GetABTestAnimationBool() {
  if (AnimationBehaviour_GAABTest::GetABTestAnimationBool()) return true;
  // A step of 0 turns the switch on without asking for the tutorial state. With a step of 3, the
  // result is false at step 2 and true from step 3 on.
  return aftertutorialStep == 0 || TutorialStateSource::Get().CurrentStep() >= aftertutorialStep;
}

// Only the presence of the key counts, not the value stored under it.
bool AnimationBehaviour_GAABTest_OrPlayerPrefs::isPlayerPrefs() const { return Engine::PlayerPrefs::HasKey(PlayerPrefsKey); }

bool AnimationBehaviour_GAABTest_OrPlayerPrefs::GetABTestAnimationBool() {
  if (AnimationBehaviour_GAABTest::GetABTestAnimationBool() || isPlayerPrefs() || AlwaysTrue) return true;
  // With the test off, no key and AlwaysTrue unset, the result is still true outside the tutorial,
  // so only a running tutorial gives false.
  return !TutorialStateSource::Get().IsInTutorial();
}

// ------------------------------------------------------------------ flags and picks

void AnimationBehaviour_LockAnyState::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) {
  // The flag stays set after this state is left, until something such as the unlocking behaviour
  // below clears it.
  animator.SetBool("LockAnyState", true);
}

void AnimationBehaviour_UnLockAnyState::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) {
  animator.SetBool("LockAnyState", false);
}

void AnimationBehaviour_LockSkill::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) {
  // Entering the state only logs an error; no animator parameter is changed.
  EditorDebug::LogError("AnimationBehaviour_LockSkill: Locking skill " + std::to_string(skillID) + " for character " +
                        animator.gameObject()->name() + " is Duplicate");
}

void AnimationBehaviour_LoopPickSetFloat::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&,
                                                       int) {
  if (loops.empty()) return;
  // The index advances before the pick and wraps at the end: with three entries, 2 becomes 3 and
  // then 0. The range check also covers a negative index or a list that has become shorter.
  ++lastCount;
  if (lastCount < 0 || lastCount >= static_cast<int>(loops.size())) lastCount = 0;
  animator.SetFloat(targetString, loops[static_cast<size_t>(lastCount)]);
}

void AnimationBehaviour_RandomPickSetInt::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&,
                                                       int) {
  if (loops.empty()) return;
  // Passing the size as the upper bound relies on Range excluding it. Picks are independent, so
  // the same value can come up twice in a row.
  const int value = loops[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(loops.size())))];
  animator.SetInteger(targetString, value);
  EditorDebug::LogWarning("Randomly picked loop value: " + std::to_string(value));
}

// ------------------------------------------------------------------ game values

void AnimationBehaviour_AnimatorParameterStackbyBuff::OnStateEnter(Engine::Animator& animator,
                                                                   const Engine::AnimatorStateInfo&, int) {
  CharacterBase* c = Character(animator);
  if (!c) return;
  // Starting from 0 means that a missing buff control or buff entry overwrites an old stack count.
  // Only a missing character leaves the parameter unchanged.
  int stacks = 0;
  if (BuffSystem::BuffControlBase* buffs = c->BuffControl())
    if (BuffSystem::BuffEntry* entry = buffs->GetBuffEntry(targetbuffName)) stacks = entry->stackCount;
  animator.SetInteger(animatorParam, stacks);
}

void AnimationBehaviour_UpdateCurrentHealth::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&,
                                                          int) {
  CharacterBase* c = Character(animator);
  // The value written is the character's own health, not the target's, yet without a target the
  // parameter keeps its last value. It is a snapshot from the moment of entry.
  if (!c || !c->aimingTarget || !c->characterData) return;
  animator.SetFloat("CurrentHealth", c->characterData->CurrentHPPersent());
}

void AnimationBehaviour_UpdateTargetDistance::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&,
                                                           int) {
  CharacterBase* c = Character(animator);
  if (!c || !c->aimingTarget) return;
  // Measured in a straight line, height included, from the animator's transform; the range
  // controller below measures from the character's transform instead.
  animator.SetFloat("TargetDistance", DistanceToAimTarget(animator.transform(), c));
}

// ------------------------------------------------------------------ range callback

void RangeCallbackController::characterUpdate(CharacterBase* characterBase) {
  // Losing the target fires no callback: inRange and currentDistance stay as they were until there
  // is a target again.
  if (!characterBase || !characterBase->aimingTarget) return;
  currentDistance = DistanceToAimTarget(characterBase->transform(), characterBase);
  // Callbacks fire on crossings only. With a range of 5, distances of 7, 5, 4 and 6 fire the
  // in-range callback at 5, nothing at 4 and the out-of-range callback at 6. The flag is set
  // before the call, so a callback that leads back here does not fire a second time.
  if (distanceRange >= currentDistance && !inRange) {
    inRange = true;
    inRangeCallback.Invoke();
  } else if (distanceRange < currentDistance && inRange) {
    inRange = false;
    outOfRangeCallback.Invoke();
  }
}

// ------------------------------------------------------------------ registration

void RegisterProjectCharacterClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<CharacterMappingProject>("Ravik.GamePlay.CharacterMappingProject");
  ClassRegistry::Register<EffectContainer>("Ravik.GamePlay.EffectContainer");
#ifndef KORVANE_SHIPPING
  // Left out when KORVANE_SHIPPING is defined, so nothing in such builds may look this class up by
  // name.
  ClassRegistry::Register<CharacterRuntimeInspector_Project>("Ravik.GamePlay.CharacterRuntimeInspector_Project");
#endif
  RegisterEnemyWorldSpaceUIClasses();
  ClassRegistry::Register<AnimationBehaviour_GAABTest>("Ravik.GamePlay.AnimationBehaviour_GAABTest");
  ClassRegistry::Register<AnimationBehaviour_GAABTest_OrAfterTutoriial>(
      "Ravik.GamePlay.AnimationBehaviour_GAABTest_OrAfterTutoriial");
  ClassRegistry::Register<AnimationBehaviour_GAABTest_OrPlayerPrefs>(
      "Ravik.GamePlay.AnimationBehaviour_GAABTest_OrPlayerPrefs");
  ClassRegistry::Register<AnimationBehaviour_LockAnyState>("Ravik.GamePlay.AnimationBehaviour_LockAnyState");
  ClassRegistry::Register<AnimationBehaviour_UnLockAnyState>("Ravik.GamePlay.AnimationBehaviour_UnLockAnyState");
  ClassRegistry::Register<AnimationBehaviour_LockSkill>("Ravik.GamePlay.AnimationBehaviour_LockSkill");
  ClassRegistry::Register<AnimationBehaviour_LoopPickSetFloat>("Ravik.GamePlay.AnimationBehaviour_LoopPickSetFloat");
  ClassRegistry::Register<AnimationBehaviour_RandomPickSetInt>("Ravik.GamePlay.AnimationBehaviour_RandomPickSetInt");
  ClassRegistry::Register<AnimationBehaviour_AnimatorParameterStackbyBuff>(
      "Ravik.GamePlay.AnimationBehaviour_AnimatorParameterStackbyBuff");
  ClassRegistry::Register<AnimationBehaviour_UpdateCurrentHealth>(
      "Ravik.GamePlay.AnimationBehaviour_UpdateCurrentHealth");
  ClassRegistry::Register<AnimationBehaviour_UpdateTargetDistance>(
      "Ravik.GamePlay.AnimationBehaviour_UpdateTargetDistance");
  ClassRegistry::Register<RangeCallbackController>("Ravik.GamePlay.RangeCallbackController");
  ClassRegistry::RegisterMethod<RangeCallbackController>(
      "characterUpdate", [](RangeCallbackController& r, std::span<const Engine::MessageArg> args) {
        // A message without arguments passes null, which characterUpdate ignores.
        r.characterUpdate(args.empty() ? nullptr : Engine::ArgAs<CharacterBase>(args[0]));
      });
}

}  // namespace Ravik::GamePlay
