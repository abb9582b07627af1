/*
 * Answers random offsets or positions: one module turns a random polar point by its own rotation,
 * the other picks a listed transform.
 */
#include "combat/GamePlay/Scripts/Utils/Random3DModule.h"

#include <cmath>

#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"

namespace Ravik::GamePlay {

Engine::Vector3 RandomOnCircularPlane::GetValue() {
  const Engine::Vector2 p = GamePlayCommon::GetRandomPoint(randomAngleRange, randomDistanceRange);
  return transform()->rotation() * Engine::Vector3(p.x, 0, p.y);
}

Engine::Vector3 RandomPickTransformPosition::GetValue() {
  if (randomList.empty()) return Engine::Vector3(0, 0, 0);
  // The size serves as an exclusive upper bound, so with three entries the index is 0, 1 or 2.
  const auto& picked = randomList[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(randomList.size())))];
  return picked ? picked->position() : Engine::Vector3(0, 0, 0);
}

}  // namespace Ravik::GamePlay
