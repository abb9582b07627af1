#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/ProjectileBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "engine/constraints/Constraints.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"

namespace Ravik::GamePlay {

namespace {
Engine::Vector3 Toward(Engine::Vector3 from, Engine::Vector3 to) {
  Engine::Vector3 d = to - from;
  if (d.magnitude() <= 0.00001f) return Engine::Vector3::zero();
  d = d.normalized();
  d.y = 0;
  return d;
}

// The sector index (angle + offset) / width truncated toward zero; -1 for angles no int holds.
int Sector(float angle, double offset, double width) {
  const double k = std::trunc((double(angle) + offset) / width);
  if (!std::isfinite(k) || k < -1e6 || k > 1e6) return -1;
  return static_cast<int>(k);
}

Engine::Vector3 FlatNormalized(Engine::Vector3 v) {
  v.y = 0;
  const float len = v.magnitude();
  return len <= 0.00001f ? Engine::Vector3::zero() : v / len;
}
}  // namespace

Engine::Vector2 GamePlayCommon::GetDirectionFromAngle(float angle) {
  const float r = angle * Engine::Mathf::Deg2Rad;
  return Engine::Vector2(std::sin(r), std::cos(r));
}

Engine::Vector3 GamePlayCommon::GetDirectionFromAngle_V3(float angle) {
  const float r = angle * Engine::Mathf::Deg2Rad;
  return Engine::Vector3(std::sin(r), 0, std::cos(r));
}

Engine::Vector3 GamePlayCommon::GetCameraProjectedForwardDirection(float angle, const Engine::Camera* referenceCam) {
  if (!referenceCam) return Engine::Vector3::zero();
  const Engine::Vector3 flat = FlatNormalized(referenceCam->transform()->forward());
  return Engine::Quaternion::Euler(0, angle, 0) * flat;
}

Direction GamePlayCommon::ConvertAngleTo4Direction(float angle) {
  switch (Sector(angle, 45, 90)) {
    case 1: return Direction::Right;
    case 2: return Direction::Down;
    case 3: return Direction::Left;
    default: return Direction::Up;
  }
}

Direction GamePlayCommon::ConvertAngleTo8Direction(float angle) {
  switch (Sector(angle, 22.5, 45)) {
    case 1: return Direction::Up_Right;
    case 2: return Direction::Right;
    case 3: return Direction::Down_Right;
    case 4: return Direction::Down;
    case 5: return Direction::Down_Left;
    case 6: return Direction::Left;
    case 7: return Direction::Up_Left;
    default: return Direction::Up;
  }
}

float GamePlayCommon::GetTargetAngle_WithSign(Engine::Vector3 forward, const Engine::Transform* me,
                                              const Engine::Transform* target) {
  if (!me || !target) return 0;
  const float angle = GetTargetAngle_NoSign(forward, me->position(), target->position());
  const Engine::Vector3 right = FlatNormalized(me->right());
  const Engine::Vector3 toTarget = FlatNormalized(target->position() - me->position());
  return Engine::Vector3::Dot(right, toTarget) < 0 ? -angle : angle;
}

float GamePlayCommon::GetTargetAngle_WithSign(const Engine::Transform* me, const Engine::Transform* target) {
  if (!me) return 0;
  return GetTargetAngle_WithSign(me->forward(), me, target);
}

bool GamePlayCommon::IsPointInCameraView(Engine::Vector3 worldPosition, const Engine::Camera* cam) {
  if (!cam) return false;
  const Engine::Vector3 p = cam->WorldToScreenPoint(worldPosition);
  return p.z > 0 && p.x >= 0 && p.x <= float(cam->pixelWidth()) && p.y >= 0 && p.y <= float(cam->pixelHeight());
}

void GamePlayCommon::AddBillboard(Engine::Transform* target, Engine::Transform* lookAt, Engine::Vector3 aimVector) {
  if (!target) return;
  Engine::GameObject* go = target->gameObject();
  auto* aim = go->GetComponent<Engine::AimConstraint>();
  if (!aim) aim = go->AddComponent<Engine::AimConstraint>();
  Engine::ConstraintSource source;
  source.sourceTransform = lookAt;
  source.weight = 1;
  if (aim->sourceCount() > 0)
    aim->SetSource(0, source);
  else
    aim->AddSource(source);
  aim->constraintActive = true;
  aim->aimVector = aimVector;
}

Engine::Vector2 GamePlayCommon::GetRandomPoint(Engine::Vector2 angleRange, Engine::Vector2 distanceRange) {
  const float angle = Engine::Random::Range(angleRange.x, angleRange.y);
  const float distance = Engine::Random::Range(distanceRange.x, distanceRange.y);
  const float radians = angle * Engine::Mathf::Deg2Rad;
  return Engine::Vector2(distance * std::sin(radians), distance * std::cos(radians));
}

std::shared_ptr<Engine::Mesh> GamePlayCommon::GenerateAreaBlockMesh(float width, float depth, float height,
                                                                   bool heightBasedUniformUV) {
  const float w = width, d = depth, h = height;
  std::vector<Engine::Vector3> v = {{0, 0, 0}, {0, h, 0}, {w, 0, 0}, {w, h, 0}, {w, 0, d},
                                    {w, h, d}, {0, 0, d}, {0, h, d}, {0, 0, 0}, {0, h, 0}};
  for (Engine::Vector3& p : v) {
    p.x -= w / 2;
    p.z -= d / 2;
  }
  float u[5] = {0, 1, 2, 3, 4};
  if (heightBasedUniformUV) {
    const bool usable = h > 0 && std::isfinite(h);
    const float ws = usable ? w / h : 0, ds = usable ? d / h : 0;
    const float edges[5] = {0, ws, ws + ds, 2 * ws + ds, 2 * ws + 2 * ds};
    std::copy(std::begin(edges), std::end(edges), std::begin(u));
  }
  std::vector<Engine::Vector2> uv;
  uv.reserve(10);
  for (float edge : u) {
    uv.emplace_back(edge, 0);
    uv.emplace_back(edge, 1);
  }
  auto mesh = std::make_shared<Engine::Mesh>();
  mesh->SetVertices(std::move(v));
  mesh->SetTriangles({0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4, 4, 5, 6, 5, 7, 6, 6, 7, 8, 7, 9, 8});
  mesh->SetUV(std::move(uv));
  mesh->RecalculateNormals();
  return mesh;
}

BaseSkill* GamePlayCommon::LoadSkillModule(int id, Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<BaseSkill>("GamePlay/SkillModule/SkillModule_" + std::to_string(id),
                                                             parent);
}

Engine::Vector3 GamePlayCommon::GetForceVector(const DamageInfo* damageInfo) {
  if (!damageInfo) return Engine::Vector3::zero();
  EntityBase* victim = damageInfo->victimBase.get();
  if (!victim) return Engine::Vector3::zero();
  const Engine::Vector3 victimPos = victim->transform()->position();
  if (damageInfo->IsProjectile()) return Toward(damageInfo->hitBox->transform()->position(), victimPos);
  CharacterBase* attacker = damageInfo->attacker.get();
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
