#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"

#include <cmath>
#include <numbers>

#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

float GamePlayCommon::GetPositionAngle_WithSign(const Engine::Vector3& me, const Engine::Vector3& target) {
  const float dx = target.x - me.x;
  const float dz = target.z - me.z;
  float angle = std::atan2(dx, dz) * (180.0f / std::numbers::pi_v<float>);
  // atan2 answers -180 for a point straight behind with a negative-zero dx.
  if (angle <= -180.0f) angle += 360.0f;
  return angle;
}

float GamePlayCommon::GetPositionAngle_WithSign(const Engine::Transform* me, const Engine::Transform* target) {
  if (!me || !target) return 0.0f;
  return GetPositionAngle_WithSign(me->position(), target->position());
}

}  // namespace Ravik::GamePlay
