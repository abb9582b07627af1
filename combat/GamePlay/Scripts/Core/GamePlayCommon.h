#pragma once
#include <memory>

#include "GeneralModule/Scripts/CommonEnumExtension.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace Engine {
class Camera;
class Mesh;
class Transform;
}

namespace Ravik::GamePlay {

class BaseSkill;
class DamageInfo;
class HitBox;
class HurtBox;

// The eight screen directions of a swipe (the common library's enumeration).
using RavikCommon::Direction;

// Small battle helpers shared by hits, reactions and aiming. Ground angles are degrees, 0 along
// +z and 90 along +x; screen angles degrees clockwise from screen up.
class GamePlayCommon {
 public:
  // (sin a, cos a) and (sin a, 0, cos a).
  static Engine::Vector2 GetDirectionFromAngle(float angle);
  static Engine::Vector3 GetDirectionFromAngle_V3(float angle);
  // The camera's forward flattened onto the ground (zero when it looks straight down or up),
  // turned about the up axis by `angle`.
  static Engine::Vector3 GetCameraProjectedForwardDirection(float angle, const Engine::Camera* referenceCam);
  // [45, 135) right, [135, 225) down, [225, 315) left, anything else (negative angles too) up.
  static Direction ConvertAngleTo4Direction(float angle);
  // Sectors of 45 degrees centred on the eight directions, up around 0.
  static Direction ConvertAngleTo8Direction(float angle);
  // The unsigned angle, negative when the target lies on `me`'s left (by `me`'s own right).
  static float GetTargetAngle_WithSign(Engine::Vector3 forward, const Engine::Transform* me,
                                       const Engine::Transform* target);
  static float GetTargetAngle_WithSign(const Engine::Transform* me, const Engine::Transform* target);
  // In front of the camera and inside its pixel rectangle.
  static bool IsPointInCameraView(Engine::Vector3 worldPosition, const Engine::Camera* cam);
  // Points `target`'s aimVector axis at `lookAt` through an aim constraint on its object (added
  // when missing; its first source replaced, else added; switched on).
  static void AddBillboard(Engine::Transform* target, Engine::Transform* lookAt, Engine::Vector3 aimVector);
  // An angle drawn uniformly from [angleRange.x, angleRange.y] degrees, then a distance from
  // [distanceRange.x, distanceRange.y]; returns (d sin a, d cos a).
  static Engine::Vector2 GetRandomPoint(Engine::Vector2 angleRange, Engine::Vector2 distanceRange);
  // The four walls of a box around the origin, from y = 0 to `height`: ten vertices (the seam
  // repeated), 24 indices, u one unit per wall or, height-based, the wall lengths over the height
  // (a height that is not positive gives u 0 there).
  static std::shared_ptr<Engine::Mesh> GenerateAreaBlockMesh(float width, float depth, float height,
                                                            bool heightBasedUniformUV);
  // The skill module of "GamePlay/SkillModule/SkillModule_<id>" under parent; null when missing.
  static BaseSkill* LoadSkillModule(int id, Engine::Transform* parent);
  // The horizontal direction of a hit's push: from a projectile's hit box, else from the
  // attacker, toward the victim; without a usable attacker the victim's backward direction.
  static Engine::Vector3 GetForceVector(const DamageInfo* damageInfo);
  // Where the hit box's last hit on the hurt box landed; else the centre of its attack
  // collider's bounds; without a hit box the unit forward vector.
  static Engine::Vector3 GetHitWorldPosition(HitBox* hitBox, const HurtBox* hurtBox);
  // Unsigned horizontal angle in degrees (0..180) between `forward` and the direction from
  // `me` to `target`; 0 when either horizontal vector is (nearly) zero.
  static float GetTargetAngle_NoSign(Engine::Vector3 forward, Engine::Vector3 me, Engine::Vector3 target);
  static float GetTargetAngle_NoSign(const Engine::Transform* me, const Engine::Transform* target);
  // Signed horizontal bearing of `target` seen from `me`, in degrees in (-180, 180]: 0 along
  // world +Z, positive towards +X. Heights and `me`'s own heading play no part; the same point
  // gives 0.
  static float GetPositionAngle_WithSign(const Engine::Vector3& me, const Engine::Vector3& target);
  static float GetPositionAngle_WithSign(const Engine::Transform* me, const Engine::Transform* target);
};

}  // namespace Ravik::GamePlay
