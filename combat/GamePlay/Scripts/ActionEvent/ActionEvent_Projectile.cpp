#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Projectile.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/ProjectileBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Projectile/ProjectileEmitter.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

void ActionEvent_FireProjectile::FireAt(Engine::Transform* point, const Engine::Vector3* worldPos) {
  if (projectileIDList.empty()) return;
  CharacterBase* owner = character.get();
  if (!owner) {
    RavikCommon::EditorDebug::LogWarning("[ActionEvent_FireProjectile] " + name() + " has no character");
    return;
  }
  const Engine::Ref<ActionEvent_FireProjectile> self(this);
  OnAttackFire();
  if (!self) return;
  GamePlaySystem* system = owner->gpSystem.get();
  BattleField* bf = system ? system->battleField() : nullptr;
  ProjectileEmitter* emitter = ProjectileEmitter::CreateInstance(bf ? bf->transform() : nullptr);
  if (!emitter) return;
  auto rows = ProjectileEmitter::GetProjectileDataList(projectileIDList);
  auto data = ProjectileEmitter::GetEmitterData(emitterDataID);
  if (worldPos)
    emitter->Setup(data, std::move(rows), owner, *worldPos, system);
  else
    emitter->Setup(data, std::move(rows), owner, point ? point : owner->transform(), rotationAlignTransform.get(), system);
  emitter->SetupSkillControl(owner->GetSkillControl(skillID));
  emitter->SetupMasterActionEvent(this);
  emitter->Fire();
}

void ActionEvent_FireProjectile::Action() { FireAt(firePoint.get(), nullptr); }

void ActionEvent_FireProjectileAtPoint::Action() {
  CharacterBase* owner = character.get();
  if (!owner) return FireAt(nullptr, nullptr);
  Engine::Vector3 pos;
  EntityBase* target = owner->aimingTarget.get();
  if (auto* c = dynamic_cast<CharacterBase*>(target)) {
    Engine::Transform* t = priorPoint == 2 ? c->GroundRoot() : c->CenterRoot();
    pos = (t ? t : c->transform())->position();
  } else if (target) {
    pos = target->transform()->position();
  } else {
    pos = owner->CenterRoot()->position() + owner->transform()->rotation() * fallbackOffset;
  }
  FireAt(nullptr, &pos);
}

void RegisterProjectileActionEventClasses() {
  using Engine::ClassRegistry;
  using Engine::Component;
  ClassRegistry::Register<ActionEvent_FireProjectile, ActionEvent_AttackBase, ActionEventBase, Component>(
      "Ravik.GamePlay.ActionEvent.ActionEvent_FireProjectile");
  ClassRegistry::Register<ActionEvent_FireProjectileAtPoint, ActionEvent_FireProjectile, ActionEvent_AttackBase,
                          ActionEventBase, Component>("Ravik.GamePlay.ActionEvent.ActionEvent_FireProjectileAtPoint");
}

}  // namespace Ravik::GamePlay
