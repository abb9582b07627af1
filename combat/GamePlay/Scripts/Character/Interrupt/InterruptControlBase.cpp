#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"

#include <cmath>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimatorKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/GamePlayOption.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

using Key = CharacterAnimatorKey;

void InterruptControlBase::_Setup(CharacterBase* owner) {
  character = owner;
  myControlCondition = owner->defaultControlCondition.Clone();
  SetupControlCondition();
  if (GamePlaySystem* system = owner->gpSystem.get()) system->InterruptControlTriggerReport(owner, this);
  if (character) character->EventDispatch_OnCharacterInterruptControlTrigger(this);
}

void InterruptControlBase::Reset() {
  if (CharacterBase* owner = character.get()) {
    if (GamePlaySystem* system = owner->gpSystem.get()) system->InterruptControlResetReport(owner, this);
    if (character) character->EventDispatch_OnCharacterInterruptControlReset(this);
  }
  OnReset();
}

std::vector<std::string> InterruptControlBase::GetAllInterruptControlInAssembly() {
  std::vector<std::string> names;
  for (const Engine::ClassInfo* info : Engine::ClassRegistry::DerivedFrom<InterruptControlBase>())
    names.push_back(info->shortName);
  return names;
}

bool InterruptControlBase::CountDown(float& time) {
  if (time < 0) return false;
  time -= Engine::Time::deltaTime();
  return time < 0;
}

void InterruptControlBase::QueueSelfRemoval() {
  CharacterBase* owner = character.get();
  if (!owner) return;
  owner->disposableUpdateActionList.push_back([ref = Engine::Ref<CharacterBase>(owner), k = key] {
    if (ref) ref->RemoveInterrupt(k);
  });
}

namespace Character::Interrupt {

namespace {
CharacterAnimationControl* Anim(const Engine::Ref<CharacterBase>& c) { return c ? c->AnimControl() : nullptr; }
}  // namespace

// ---------------------------------------------------------------- BlowOff

int BlowOff::BlowOffStartHash() {
  static const int hash = Engine::AnimatorNameHash(Key::Animator_BlowOffStart);
  return hash;
}

void BlowOff::SetupControlCondition() {
  myControlCondition.disableControl = true;
  myControlCondition.disableLookAtTarget = true;
}

void BlowOff::OnSetup(const ObjectParams& parameters) {
  if (parameters.size() < 3)
    RavikCommon::EditorDebug::LogWarning("BlowOff: expects distance, time and direction; missing ones read 0");
  const float distance = ParamFloat(parameters, 0, 0);
  blowingLastTime = ParamFloat(parameters, 1, 0);
  const Engine::Vector3 direction = ParamVector(parameters, 2, Engine::Vector3::zero());
  CharacterBase* owner = character.get();
  if (!owner) return;
  if (CharacterAnimationControl* anim = Anim(character)) {
    anim->ResetAllTrigger();
    anim->Play(Key::Animator_BlowOffInvertSide, AnimatorValue(distance < 0));
    anim->DirectPlay(BlowOffStartHash(), 0);
  }
  cancelReady = false;
  isRisingUp = false;
  if (CharacterAnimationControl* anim = Anim(character)) anim->Play(Key::Animator_CanBlowOffCancel, AnimatorValue(false));
  const Engine::Ease ease = owner->gpSystem && owner->gpSystem->option() ? owner->gpSystem->option()->blowOffEasing
                                                                         : Engine::Ease::EaseOutQuad;
  // Travels the blow distance over the blow time.
  owner->ApplyExtraForce(direction, blowingLastTime != 0 ? distance / blowingLastTime : 0.0f, blowingLastTime, ease);
  const Engine::Vector3 face(-direction.x, 0, -direction.z);
  owner->LookAtLerp(face, 360);
  if (owner->rig && owner->rig->isBlowOffImmune) owner->runtimeState->isFallDown = true;
}

void BlowOff::OnReset() {
  CharacterBase* owner = character.get();
  if (!owner) return;
  owner->runtimeState->isFallDown = false;
  if (CharacterAnimationControl* anim = Anim(character)) {
    anim->ResetTrigger(Key::Animator_BlowOffEnd);
    anim->ResetTrigger(Key::Animator_BlowOffCancel);
  }
}

void BlowOff::OnUpdate() {
  if (isRisingUp) return;
  if (CountDown(blowingLastTime)) {
    isRisingUp = true;
    if (CharacterAnimationControl* anim = Anim(character)) anim->Play(Key::Animator_BlowOffEnd);
  }
}

bool BlowOff::OnOverride(const ObjectParams&) {
  CharacterBase* owner = character.get();
  if (!owner || (owner->rig && owner->rig->isBlowOffImmune)) return false;
  owner->RemoveInterrupt(key);
  return true;
}

void BlowOff::ReadyCancel() {
  cancelReady = true;
  if (CharacterAnimationControl* anim = Anim(character)) anim->Play(Key::Animator_CanBlowOffCancel, AnimatorValue(true));
}

void BlowOff::Cancel() {
  if (!cancelReady) return;
  isRisingUp = true;
  if (CharacterAnimationControl* anim = Anim(character)) anim->Play(Key::Animator_BlowOffCancel);
  if (character) character->ClearExtraForce();
}

void BlowOff::ForceEnd() {
  blowingLastTime = 0;
  if (character) character->ClearExtraForce();
}

void BlowOff::ForceEnd(float scaler) {
  blowingLastTime *= scaler;
  if (character) character->ClearExtraForce();
}

void BlowOff::OnRiseAnimationEnd() {
  if (isRisingUp && character) character->RemoveInterrupt(key);
}

// ---------------------------------------------------------------- Stagger

void Stagger::SetupControlCondition() {
  myControlCondition.disableControl = true;
  myControlCondition.disableLookAtTarget = true;
}

void Stagger::OnSetup(const ObjectParams& parameters) {
  if (parameters.empty()) RavikCommon::EditorDebug::LogWarning("Stagger: expects its time; reads 0");
  staggerLastTime = ParamFloat(parameters, 0, 0);
  if (CharacterAnimationControl* anim = Anim(character)) {
    anim->Play(Key::Animator_StaggerStart);
    anim->ResetTrigger(Key::Animator_StaggerEnd);
  }
}

void Stagger::OnUpdate() {
  if (!CountDown(staggerLastTime)) return;
  if (CharacterAnimationControl* anim = Anim(character)) anim->Play(Key::Animator_StaggerEnd);
  QueueSelfRemoval();
}

bool Stagger::OnOverride(const ObjectParams&) {
  if (character) character->RemoveInterrupt(key);
  return true;
}

// ---------------------------------------------------------------- Die

void Die::OnSetup(const ObjectParams&) {
  if (CharacterAnimationControl* anim = Anim(character)) anim->Play(Key::Animator_Die);
}

void RegisterInterruptClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<BlowOff, InterruptControlBase>("Ravik.GamePlay.Character.Interrupt.BlowOff");
  ClassRegistry::Register<Stagger, InterruptControlBase>("Ravik.GamePlay.Character.Interrupt.Stagger");
  ClassRegistry::Register<Die, InterruptControlBase>("Ravik.GamePlay.Character.Interrupt.Die");
}

}  // namespace Character::Interrupt
}  // namespace Ravik::GamePlay
