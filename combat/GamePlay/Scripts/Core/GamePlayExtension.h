/*
 * Tests whether an input trigger type is a tap, keeping no state.
 */
#pragma once
#include "combat/GamePlay/Scripts/Core/TriggerType.h"

namespace Ravik::GamePlay {

class GamePlayExtension {
 public:
  static bool IsTapTriggerType(InputSystem::TriggerType t) { return t == InputSystem::TriggerType::Tap; }
};

}  // namespace Ravik::GamePlay
