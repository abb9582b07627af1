/*
 * Works out directions, positions and angles on the ground plane for hits and aiming.
 * GetForceVector picks the origin of a push and leaves the vector to Toward, while
 * GetHitWorldPosition falls back from the exact contact point to rougher ones. The angle helpers
 * ignore height, and their Transform overloads return 0 for a null argument before forwarding to
 * the vector versions.
 */
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/ProjectileBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

namespace {
Engine::Vector3 Toward(Engine::Vector3 from, Engine::Vector3 to) {
  Engine::Vector3 d = to - from;
  if (d.magnitude() <= 0.00001f) return Engine::Vector3::zero();
  // Height is dropped after normalizing, so a steep hit yields a shorter vector: an offset of (3,
  // 4, 0) becomes (0.6, 0, 0), not a unit vector.
  d = d.normalized();
  d.y = 0;
  return d;
}
}  // namespace

Engine::Vector3 GamePlayCommon::GetForceVector(const DamageInfo* damageInfo) {
  if (!damageInfo) return Engine::Vector3::zero();
  EntityBase* victim = damageInfo->victimBase.get();
  if (!victim) return Engine::Vector3::zero();
  const Engine::Vector3 victimPos = victim->transform()->position();
  // Tested before the attacker, so a projectile pushes away from its own position and not from
  // whoever fired it. IsProjectile is true only with a hit box, which makes the dereference valid.
  if (damageInfo->IsProjectile()) return Toward(damageInfo->hitBox->transform()->position(), victimPos);
  CharacterBase* attacker = damageInfo->attacker.get();
  // A self-inflicted hit has no direction between the two, so it is treated like one without an
  // attacker.
  if (!attacker || static_cast<EntityBase*>(attacker) == victim) {
    Engine::Vector3 back = -victim->transform()->forward();
    back.y = 0;
    return back;
  }
  return Toward(attacker->transform()->position(), victimPos);
}

Engine::Vector3 GamePlayCommon::GetHitWorldPosition(HitBox* hitBox, const HurtBox* hurtBox) {
  if (!hitBox) return Engine::Vector3::forward();
  Engine::Vector3 pos;
  if (hitBox->TryGetHitWorldPos(hurtBox, pos)) return pos;
  if (Engine::Collider* c = hitBox->AttackCollider()) return c->bounds().center;
  return hitBox->transform()->position();
}

float GamePlayCommon::GetTargetAngle_NoSign(Engine::Vector3 forward, Engine::Vector3 me, Engine::Vector3 target) {
  const double fx = forward.x, fz = forward.z;
  const double dx = double(target.x) - me.x, dz = double(target.z) - me.z;
  const double lengths = std::sqrt(fx * fx + fz * fz) * std::sqrt(dx * dx + dz * dz);
  if (lengths < 1e-15) return 0;
  // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
  // NaN.
  const double cosine = std::clamp((fx * dx + fz * dz) / lengths, -1.0, 1.0);
  return float(std::acos(cosine) * 180.0 / 3.14159265358979323846);
}

float GamePlayCommon::GetTargetAngle_NoSign(const Engine::Transform* me, const Engine::Transform* target) {
  if (!me || !target) return 0;
  return GetTargetAngle_NoSign(me->forward(), me->position(), target->position());
}

float GamePlayCommon::GetPositionAngle_WithSign(const Engine::Vector3& me, const Engine::Vector3& target) {
  const float dx = target.x - me.x;
  const float dz = target.z - me.z;
  // x comes first, which puts 0 on +z: a target at dx 1, dz 0 gives 90, and dx -1 gives -90.
  float angle = std::atan2(dx, dz) * (180.0f / std::numbers::pi_v<float>);
  // atan2 answers -180 for a point straight behind with a negative-zero dx.
  if (angle <= -180.0f) angle += 360.0f;
  return angle;
}

float GamePlayCommon::GetPositionAngle_WithSign(const Engine::Transform* me, const Engine::Transform* target) {
  if (!me || !target) return 0.0f;
  return GetPositionAngle_WithSign(me->position(), target->position());
}

RavikCommon::Direction GamePlayCommon::ConvertAngleTo4Direction(float angle) {
  using RavikCommon::Direction;
  // Truncated toward zero as a float: a huge or non-finite angle never reaches an int cast.
  const float k = std::trunc((angle + 45.0f) / 90.0f);
  // An angle of 100 gives 145 / 90, cut to 1, so Right. 320 gives 4, negative angles give 0 or
  // less, and NaN equals nothing, so these all end as Up.
  if (k == 1) return Direction::Right;
  if (k == 2) return Direction::Down;
  if (k == 3) return Direction::Left;
  return Direction::Up;
}

}  // namespace Ravik::GamePlay
