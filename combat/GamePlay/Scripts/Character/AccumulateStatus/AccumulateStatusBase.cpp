#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"

#include <cmath>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/core/Time.h"

namespace Ravik::GamePlay {

void AccumulateStatusBase::Setup(CharacterBase* owner, std::shared_ptr<const Data::AccumulateStatusData> settings) {
  character = owner;
  data = std::move(settings);
  currentAccumulatedValue = 0;
}

void AccumulateStatusBase::ModifyValue(float delta, const ObjectParams&) {
  if (!std::isfinite(delta)) {
    RavikCommon::EditorDebug::LogWarning("AccumulateStatus " + (data ? data->key : std::string()) +
                                         ": a non-finite change is ignored");
    return;
  }
  if (!data) return;
  if (delta > 0 && !data->resistList.empty()) {
    const size_t index = static_cast<size_t>(triggerCount);
    delta *= index < data->resistList.size() ? data->resistList[index] : data->GetMaxResist();
  }
  lastModifyTime = Engine::Time::time();
  currentAccumulatedValue += delta;
  if (currentAccumulatedValue >= data->maxValue)
    OnTrigger();
  else if (currentAccumulatedValue < 0)
    currentAccumulatedValue = 0;
  NotifyValue();
}

void AccumulateStatusBase::OnTrigger() {
  if (triggerCount < INT32_MAX) ++triggerCount;
  if (data && data->resetWhenTrigger)
    ResetAccumulatedValue();
  else
    currentAccumulatedValue = MaxValue();
  // By index: nothing is copied, and a listener may leave while it is told.
  for (size_t i = 0; i < eventListenerList.size(); ++i)
    if (IAccumulateStatusEventListener* l = eventListenerList[i]) l->OnTrigger(triggerCount);
}

void AccumulateStatusBase::TimeDecrease() {
  if (!data || data->decreaseValuePerSecond <= 0 || currentAccumulatedValue <= 0) return;
  if (!(Engine::Time::time() - lastModifyTime > waitforDecreaseTime)) return;
  currentAccumulatedValue -= data->decreaseValuePerSecond * Engine::Time::deltaTime();
  if (currentAccumulatedValue < 0) currentAccumulatedValue = 0;
  NotifyValue();
}

void AccumulateStatusBase::NotifyValue() {
  for (size_t i = 0; i < eventListenerList.size(); ++i)
    if (IAccumulateStatusEventListener* l = eventListenerList[i]) l->OnValueUpdate(currentAccumulatedValue, MaxValue());
}

}  // namespace Ravik::GamePlay
