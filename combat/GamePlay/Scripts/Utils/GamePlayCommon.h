#pragma once
#include "engine/math/Vector.h"

namespace Ravik::GamePlay {

// Small battle helpers.
class GamePlayCommon {
 public:
  // An angle drawn uniformly from [angleRange.x, angleRange.y] degrees, then a distance from
  // [distanceRange.x, distanceRange.y]; returns (d sin a, d cos a): angle 0 on the forward
  // axis, positive towards the right.
  static Engine::Vector2 GetRandomPoint(Engine::Vector2 angleRange, Engine::Vector2 distanceRange);
};

}  // namespace Ravik::GamePlay
