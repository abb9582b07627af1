/*
 * Runs gauges that fill through ModifyValue, drain through TimeDecrease and call the virtual
 * OnTrigger when the fill reaches the maximum. The base OnTrigger counts the trigger, settles the
 * fill and tells the listeners; the kinds then act on the owner with a buff or an interrupt.
 * Listeners run in the middle of these calls and may destroy the owner together with the gauge, so
 * Burn, Erode and Wet hold their own reference to the owner and test it before going on.
 */
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"

#include <cmath>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/CharacterData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/ListSnapshot.h"
#include "engine/core/Time.h"

namespace Ravik::GamePlay {

void AccumulateStatusBase::Setup(CharacterBase* owner, std::shared_ptr<const Data::AccumulateStatusData> settings) {
  character = owner;
  data = std::move(settings);
  currentAccumulatedValue = 0;
  // The negated comparison also catches a NaN maximum, which a test for 0 or less would let
  // through.
  if (data && data->key != "MP" && !(data->maxValue > 0))
    RavikCommon::EditorDebug::LogWarning("AccumulateStatus " + data->key + " of " +
                                         (owner ? owner->name() : std::string("<none>")) +
                                         ": no positive maximum; it never triggers");
}

void AccumulateStatusBase::ModifyValue(float delta, const ObjectParams&) {
  // A NaN added to the fill would stay there and fail every later comparison, so the gauge could
  // neither trigger nor be held at 0.
  if (!std::isfinite(delta)) {
    RavikCommon::EditorDebug::LogWarning("AccumulateStatus " + (data ? data->key : std::string()) +
                                         ": a non-finite change is ignored");
    return;
  }
  if (!data) return;
  // Without this exit a maximum of 0 would trigger on every gain. Listeners are not told on this
  // path.
  if (!(data->maxValue > 0)) {
    currentAccumulatedValue = 0;
    return;
  }
  // Losses are never scaled. With a resist list of 1 and 0.5, a gain of 10 adds 10 before the
  // first trigger and 5 after it; from the second trigger on, GetMaxResist supplies the factor.
  if (delta > 0 && !data->resistList.empty()) {
    const size_t index = static_cast<size_t>(triggerCount);
    delta *= index < data->resistList.size() ? data->resistList[index] : data->GetMaxResist();
  }
  // Gains and losses both restart the rest that TimeDecrease waits for.
  lastModifyTime = Engine::Time::time();
  currentAccumulatedValue += delta;
  if (currentAccumulatedValue >= data->maxValue)
    OnTrigger();
  else if (currentAccumulatedValue < 0)
    currentAccumulatedValue = 0;
  NotifyValue();
}

void AccumulateStatusBase::OnTrigger() {
  // The count stops at the largest value, since signed overflow is undefined and ModifyValue uses
  // the count as a list index.
  if (triggerCount < INT32_MAX) ++triggerCount;
  // Any overshoot is lost either way. Without the reset the fill stays at the maximum, so the next
  // change that does not lower it triggers again.
  if (data && data->resetWhenTrigger)
    ResetAccumulatedValue();
  else
    currentAccumulatedValue = MaxValue();
  NotifyTrigger();
}

void AccumulateStatusBase::TimeDecrease() {
  if (!data || data->decreaseValuePerSecond <= 0 || currentAccumulatedValue <= 0) return;
  if (!(Engine::Time::time() - lastModifyTime > waitforDecreaseTime)) return;
  // lastModifyTime is left alone here; stamping it would make the gauge rest again after each step
  // of the drain.
  currentAccumulatedValue -= data->decreaseValuePerSecond * Engine::Time::deltaTime();
  if (currentAccumulatedValue < 0) currentAccumulatedValue = 0;
  NotifyValue();
}

template <class F>
void AccumulateStatusBase::Notify(F&& f) {
  if (eventListenerList.empty()) return;
  // Held on the stack because the member goes away with the gauge. hadOwner tells a gauge that
  // never had an owner, whose listeners must all be told, from one whose owner has just been
  // destroyed.
  const Engine::Ref<CharacterBase> owner = character;
  const bool hadOwner = bool(owner);
  if (notifyDepth_ == 0) {
    notifyScratch_.assign(eventListenerList.begin(), eventListenerList.end());
    ++notifyDepth_;
    // A listener may destroy the owner (and this gauge with it).
    for (size_t i = 0; i < notifyScratch_.size(); ++i) {
      if (IAccumulateStatusEventListener* l = notifyScratch_[i]) f(l);
      // Leaves without lowering notifyDepth_, since the gauge's members may no longer exist.
      if (hadOwner && !owner) return;
    }
    --notifyDepth_;
    return;
  }
  // A listener that changes the gauge gets here while the outer loop is still reading
  // notifyScratch_, so the nested call takes a copy of its own.
  const Engine::ListSnapshot<IAccumulateStatusEventListener*> snapshot(eventListenerList);
  for (IAccumulateStatusEventListener* l : snapshot) {
    if (l) f(l);
    if (hadOwner && !owner) return;
  }
}

void AccumulateStatusBase::NotifyValue() {
  Notify([this](IAccumulateStatusEventListener* l) { l->OnValueUpdate(currentAccumulatedValue, MaxValue()); });
}

void AccumulateStatusBase::NotifyTrigger() {
  Notify([this](IAccumulateStatusEventListener* l) { l->OnTrigger(triggerCount); });
}

namespace Character::AccumulateStatus {

namespace {
void AddStatusBuff(CharacterBase* owner, std::string_view buff) {
  if (BuffSystem::BuffControlBase* buffs = owner ? owner->BuffControl() : nullptr) buffs->AddBuff(buff, nullptr, 1);
}
}  // namespace

void Posture::ModifyValue(float delta, const ObjectParams& extraParam) {
  // The rest is worked out before the base applies the change. Half HP gives 0.5 * -3 + 3.2 + 2.2
  // = 3.9 s, and a maximum HP of 0 counts as no HP, which gives 5.4 s.
  if (CharacterBase* owner = character.get(); owner && owner->characterData) {
    const float maxHP = float(owner->characterData->MaxHP());
    const float fraction = maxHP > 0 ? float(owner->characterData->currentHP) / maxHP : 0.0f;
    waitforDecreaseTime = (fraction * -3.0f + 3.2f) + 2.2f;
  }
  AccumulateStatusBase::ModifyValue(delta, extraParam);
}

// While protected, the fill is not cut back: with a maximum of 100, a gain of 30 at 90 leaves 120,
// and listeners are told that value.
void Posture::OnTrigger() {
  CharacterBase* owner = character.get();
  BuffSystem::BuffControlBase* buffs = owner ? owner->BuffControl() : nullptr;
  // Protected: nothing at all; the next change at this level tries again.
  if (buffs && buffs->GetBuffEntry(ProtectBuff)) return;
  DoBreak();
}

void Posture::DoBreak() {
  AccumulateStatusBase::OnTrigger();
  // For a gauge that stays full after its trigger, this lets the drain begin almost at once. The
  // next ModifyValue works the rest out from HP again.
  waitforDecreaseTime = 0.1f;
  CharacterBase* owner = character.get();
  if (!owner) return;
  const Engine::Ref<CharacterBase> self(owner);
  // Must come before AddInterrupt, or it would drop the new break as well. It may also cost the
  // owner its life, hence the tracked reference.
  owner->RemoveAllInterrupt();
  if (!self) return;
  // Without character data of this type the break time passed on is -1.
  const auto* row = dynamic_cast<const ::Data::CharacterData*>(owner->characterData.get());
  owner->AddInterrupt("PostureBreak", {row ? row->postureBreakTime : -1.0f});
}

// Skips both the fill level and the ProtectBuff test.
void Posture::ForceTriggerBreak() {
  if (character) DoBreak();
}

void Burn::ModifyValue(float delta, const ObjectParams& extraParam) {
  // Cleared first, so a change without a character is not credited to an earlier giver. It is set
  // before the base call because that call may trigger at once, and OnTrigger reads it.
  giver = nullptr;
  if (!extraParam.empty())
    if (const auto* object = std::get_if<Engine::Ref<Engine::Object>>(&extraParam.front()))
      giver = dynamic_cast<CharacterBase*>(object->get());
  AccumulateStatusBase::ModifyValue(delta, extraParam);
}

void Burn::OnTrigger() {
  const Engine::Ref<CharacterBase> owner = character;
  AccumulateStatusBase::OnTrigger();
  // The owner is tested first: giver is a member of the gauge and may be gone along with the
  // owner.
  if (!owner || !giver) return;
  BuffSystem::BuffControlBase* buffs = owner->BuffControl();
  if (!buffs) return;
  CharacterBase* credited = giver.get();
  for (const BuffSystem::BuffEntryPtr& entry : buffs->AddBuff("Status_Burn", nullptr, 1))
    if (entry) entry->SetGiver(credited);
}

void Erode::OnTrigger() {
  const Engine::Ref<CharacterBase> owner = character;
  AccumulateStatusBase::OnTrigger();
  if (owner) AddStatusBuff(owner.get(), "Status_Erode");
}

void Wet::OnTrigger() {
  const Engine::Ref<CharacterBase> owner = character;
  AccumulateStatusBase::OnTrigger();
  RavikCommon::EditorDebug::Log("Wet Triggered");
  if (owner) AddStatusBuff(owner.get(), "Status_Wet");
}

// Each name is the base's Namespace, a dot and the kind's key; a key with no class registered gets
// the plain gauge.
void RegisterAccumulateStatusClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<Posture>("Ravik.GamePlay.Character.AccumulateStatus.Posture");
  ClassRegistry::Register<Burn>("Ravik.GamePlay.Character.AccumulateStatus.Burn");
  ClassRegistry::Register<Erode>("Ravik.GamePlay.Character.AccumulateStatus.Erode");
  ClassRegistry::Register<Wet>("Ravik.GamePlay.Character.AccumulateStatus.Wet");
}

}  // namespace Character::AccumulateStatus

}  // namespace Ravik::GamePlay
