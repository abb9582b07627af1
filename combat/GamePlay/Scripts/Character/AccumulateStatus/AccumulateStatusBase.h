#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Data/AccumulateStatusData.h"
#include "combat/GamePlay/Scripts/Character/CharacterParams.h"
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
  static constexpr std::string_view Namespace = "Ravik.GamePlay.Character.AccumulateStatus";

  virtual ~AccumulateStatusBase() = default;

  Engine::Ref<CharacterBase> character;
  std::vector<IAccumulateStatusEventListener*> eventListenerList;
  std::shared_ptr<const Data::AccumulateStatusData> data;
  float currentAccumulatedValue = 0;
  int triggerCount = 0;
  float lastModifyTime = 0;
  float waitforDecreaseTime = 0.5f;

  void Setup(CharacterBase* owner, std::shared_ptr<const Data::AccumulateStatusData> settings);

  float MaxValue() const { return data ? data->maxValue : 0.0f; }

  // A gain is scaled by the resist factor of the current trigger count; reaching the maximum
  // triggers; the fill never goes below 0. A non-finite delta changes nothing (warning).
  virtual void ModifyValue(float delta, const ObjectParams& extraParam);
  virtual void OnTrigger();
  virtual void ResetAccumulatedValue() { currentAccumulatedValue = 0; }
  // Drains once the gauge has rested longer than waitforDecreaseTime.
  void TimeDecrease();

 protected:
  void NotifyValue();
};

}  // namespace Ravik::GamePlay
