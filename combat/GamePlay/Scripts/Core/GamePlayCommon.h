#pragma once
#include "engine/math/Vector.h"

namespace Engine {
class Transform;
}

namespace Ravik::GamePlay {

// Geometry helpers of the battle.
class GamePlayCommon {
 public:
  // Signed horizontal bearing of `target` seen from `me`, in degrees in (-180, 180]: 0 along
  // world +Z, positive towards +X. Heights and `me`'s own heading play no part; the same point
  // gives 0.
  static float GetPositionAngle_WithSign(const Engine::Vector3& me, const Engine::Vector3& target);
  static float GetPositionAngle_WithSign(const Engine::Transform* me, const Engine::Transform* target);
};

}  // namespace Ravik::GamePlay
