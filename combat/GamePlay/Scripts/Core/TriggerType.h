/*
 * Defines the trigger kinds and the table that pairs each of them with its name.
 */
#pragma once
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/core/EnumNames.h"

namespace Ravik::InputSystem {

// How a skill or an input function is triggered.
enum class TriggerType : std::int32_t {
  // No trigger is -1, so a zeroed value means Tap, not NONE.
  NONE = -1,
  Tap = 0,
  Swipe = 1,
  Hold = 2,
  Auto = 3,
  Down = 4,
  Up = 5,
};

}  // namespace Ravik::InputSystem

namespace Engine {
template <>
struct EnumNames<Ravik::InputSystem::TriggerType> {
  using E = Ravik::InputSystem::TriggerType;
  // Written by hand beside the enumeration: a new trigger kind needs its own pair here.
  static constexpr std::pair<E, std::string_view> entries[] = {{E::NONE, "NONE"}, {E::Tap, "Tap"},
                                                              {E::Swipe, "Swipe"}, {E::Hold, "Hold"},
                                                              {E::Auto, "Auto"}, {E::Down, "Down"},
                                                              {E::Up, "Up"}};
};
}  // namespace Engine
