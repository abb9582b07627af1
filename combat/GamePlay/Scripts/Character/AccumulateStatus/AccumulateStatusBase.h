#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Data/AccumulateStatusData.h"
#include "combat/GamePlay/Scripts/Character/CharacterParams.h"
#include "engine/core/Extends.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {

class CharacterBase;

class IAccumulateStatusEventListener {
 public:
  virtual ~IAccumulateStatusEventListener() = default;
  virtual void OnValueUpdate(float value, float max) = 0;
  virtual void OnTrigger(int triggerCount) = 0;
};

// A per-character gauge that changes fill and time drains (MP, posture, burn, ...). Kinds are
// registered classes of the namespace "Ravik.GamePlay.Character.AccumulateStatus"; any other key
// gets this plain gauge.
class AccumulateStatusBase {
 public:
  using Extends = Engine::Root<AccumulateStatusBase>;
  static constexpr std::string_view Namespace = "Ravik.GamePlay.Character.AccumulateStatus";

  virtual ~AccumulateStatusBase() = default;

  Engine::Ref<CharacterBase> character;
  std::vector<IAccumulateStatusEventListener*> eventListenerList;
  std::shared_ptr<const Data::AccumulateStatusData> data;
  float currentAccumulatedValue = 0;
  int triggerCount = 0;
  float lastModifyTime = 0;
  float waitforDecreaseTime = 0.5f;

  // Stores both. A gauge other than "MP" whose maximum is 0 or less logs a warning: it never
  // triggers and holds 0.
  void Setup(CharacterBase* owner, std::shared_ptr<const Data::AccumulateStatusData> settings);

  float MaxValue() const { return data ? data->maxValue : 0.0f; }

  // A gain is scaled by the resist factor of the current trigger count; reaching the maximum
  // triggers; the fill never goes below 0. A non-finite delta changes nothing (warning); a
  // gauge without a positive maximum stays at 0.
  virtual void ModifyValue(float delta, const ObjectParams& extraParam);
  virtual void OnTrigger();
  virtual void ResetAccumulatedValue() { currentAccumulatedValue = 0; }
  // Drains once the gauge has rested longer than waitforDecreaseTime.
  void TimeDecrease();

 protected:
  void NotifyValue();
  void NotifyTrigger();

 private:
  // Listeners are told from a copy, so one may register or leave while told; the outermost
  // notification reuses this list.
  std::vector<IAccumulateStatusEventListener*> notifyScratch_;
  int notifyDepth_ = 0;
  template <class F>
  void Notify(F&& f);
};

namespace Character::AccumulateStatus {

// Breaks the posture when full, unless the owner holds "BreakProtect"; rests longer at low HP.
class Posture : public AccumulateStatusBase {
 public:
  using Extends = Engine::Extends<Posture, AccumulateStatusBase>;
  static constexpr std::string_view ProtectBuff = "BreakProtect";

  // The rest time before draining: 2.4 s at full HP up to 5.4 s near death.
  void ModifyValue(float delta, const ObjectParams& extraParam) override;
  void OnTrigger() override;
  // Counts the trigger, drops every interrupt and adds "PostureBreak" for the row's break time.
  void DoBreak();
  // Breaks at once (the scripted tutorial).
  void ForceTriggerBreak();
};

// Lays "Status_Burn" credited to whoever filled it last.
class Burn : public AccumulateStatusBase {
 public:
  using Extends = Engine::Extends<Burn, AccumulateStatusBase>;
  Engine::Ref<CharacterBase> giver;

  // The giver is the first extra parameter when it is a character; else none.
  void ModifyValue(float delta, const ObjectParams& extraParam) override;
  void OnTrigger() override;
  void ResetAccumulatedValue() override { AccumulateStatusBase::ResetAccumulatedValue(); }
};

// Lays "Status_Erode".
class Erode : public AccumulateStatusBase {
 public:
  using Extends = Engine::Extends<Erode, AccumulateStatusBase>;
  void OnTrigger() override;
};

// Lays "Status_Wet".
class Wet : public AccumulateStatusBase {
 public:
  using Extends = Engine::Extends<Wet, AccumulateStatusBase>;
  void OnTrigger() override;
};

// Registers the gauge kinds with the class registry.
void RegisterAccumulateStatusClasses();

}  // namespace Character::AccumulateStatus

}  // namespace Ravik::GamePlay
