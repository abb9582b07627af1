#pragma once
#include "GeneralModule/Scripts/CommonEnumExtension.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace Engine {
class Transform;
}

namespace Ravik::GamePlay {

class DamageInfo;
class HitBox;
class HurtBox;

// Small battle helpers shared by hits, reactions and aiming.
class GamePlayCommon {
 public:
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
  // The four walls of a width x depth box standing on y 0 to height around the origin, its
  // texture wrapped once per wall, or scaled by the wall height when heightBasedUniformUV.
  static Engine::MeshPtr GenerateAreaBlockMesh(float width, float depth, float height, bool heightBasedUniformUV);
  // The compass direction of a screen angle (degrees clockwise from up): [45, 135) Right,
  // [135, 225) Down, [225, 315) Left, anything else Up (negative and non-finite angles too).
  static RavikCommon::Direction ConvertAngleTo4Direction(float angle);
};

}  // namespace Ravik::GamePlay
