#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Data {
class ProjectileData;
class ProjectileEmitterData;
}  // namespace Data

namespace Ravik::GamePlay {

class ActionEvent_AttackBase;
class CharacterBase;
class GamePlaySystem;
class ProjectileBase;
class SkillControlBase;

// Fires one volley of projectiles as its emitter row describes, then goes.
class ProjectileEmitter : public Engine::Component {
 public:
  using Extends = Engine::Extends<ProjectileEmitter, Engine::Component>;
  std::shared_ptr<const Data::ProjectileEmitterData> projectileEmitterData;
  std::vector<std::shared_ptr<const Data::ProjectileData>> projectileDataList;
  Engine::Ref<GamePlaySystem> gpSystem;
  Engine::Ref<CharacterBase> owner;
  Engine::Ref<SkillControlBase> skillControl;
  Engine::Ref<ActionEvent_AttackBase> masterActionEvent;
  int currentFireCount = 0;
  float currentFireAngle = 0;
  float fireCD = 0;

  // A new object named "ProjectileEmitter" under the parent, at its world placement.
  static ProjectileEmitter* CreateInstance(Engine::Transform* parent);
  // The emitter row by id from the emitter table; null (logged) when missing.
  static std::shared_ptr<const Data::ProjectileEmitterData> GetEmitterData(int id);
  static std::vector<std::shared_ptr<const Data::ProjectileData>> GetProjectileDataList(const std::vector<int>& idList);
  // One projectile without emitter, under the parent.
  static ProjectileBase* InstantCreateProjectile(std::shared_ptr<const Data::ProjectileData> data,
                                                 SkillControlBase* skillCon, Engine::Transform* parent);

  void Setup(std::shared_ptr<const Data::ProjectileEmitterData> data,
             std::vector<std::shared_ptr<const Data::ProjectileData>> rows, CharacterBase* shooter,
             Engine::Transform* parentTransform, Engine::Transform* rotationAlignTransform, GamePlaySystem* system);
  void Setup(std::shared_ptr<const Data::ProjectileEmitterData> data,
             std::vector<std::shared_ptr<const Data::ProjectileData>> rows, CharacterBase* shooter,
             Engine::Vector3 worldPos, GamePlaySystem* system);
  void _Setup(std::shared_ptr<const Data::ProjectileEmitterData> data,
              std::vector<std::shared_ptr<const Data::ProjectileData>> rows, CharacterBase* shooter,
              GamePlaySystem* system);
  void AlignTransform(Engine::Transform* targetTransform, Engine::Transform* rotationAlignTransform);
  void AlignTransform(Engine::Vector3 worldPos);
  void PushFirePointOffset();
  void SetupSkillControl(SkillControlBase* control);
  void SetupMasterActionEvent(ActionEvent_AttackBase* ae);

  // The next shot, or every remaining shot at once without a shot interval.
  void Fire();
  void OnFireCDEnd() { Fire(); }
  void End();
  ProjectileBase* CreateProjectile(const std::shared_ptr<const Data::ProjectileData>& data, float angle);
  static void ApplyProjectileStartPointOffset(ProjectileBase* projectile, Engine::Vector3 offset);

  void Update() override;

 private:
  bool ended_ = false;
};

}  // namespace Ravik::GamePlay
