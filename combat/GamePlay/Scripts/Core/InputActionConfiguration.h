#pragma once
#include <cstdint>

#include "combat/GamePlay/Scripts/Core/TriggerType.h"

namespace Ravik::InputSystem {

// Names one input action: an input function with its trigger type. Equal by value.
struct InputActionConfiguration {
  std::int32_t inputFunction = 0;
  TriggerType triggerType = TriggerType::NONE;

  bool operator==(const InputActionConfiguration&) const = default;

  template <class V>
  void VisitFields(V& v) {
    v("inputFunction", inputFunction);
    v("triggerType", triggerType);
  }
};

}  // namespace Ravik::InputSystem
