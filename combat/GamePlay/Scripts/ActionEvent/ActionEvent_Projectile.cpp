/*
 * Fires projectile volleys from action events and adjusts their size from buff stacks. Each
 * `Action` only picks a place, a transform to follow or a fixed world position, and `FireAt` then
 * creates, sets up and fires a new emitter. The event's private copy of the emitter row links the
 * two halves: the buff component writes the count into it, and the next firing hands it to the
 * emitter.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Projectile.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Data/ProjectileEmitterData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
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

Engine::Transform* ActionEvent_FireProjectile::TargetTransform() const {
  if (Engine::Transform* t = bornTransform.get()) return t;
  CharacterBase* owner = character.get();
  return owner ? owner->CenterRoot() : nullptr;
}

Data::ProjectileEmitterData* ActionEvent_FireProjectile::EmitterData() {
  if (!emitterDataTaken_) {
    // Set before the lookup, so a missing row is searched for only once. The row is copied because
    // the count gets changed per event and the table's row must stay as it is.
    emitterDataTaken_ = true;
    if (auto row = ProjectileEmitter::GetEmitterData(emitterDataID))
      protectileEmitterData = std::make_shared<Data::ProjectileEmitterData>(*row);
  }
  return protectileEmitterData.get();
}

void ActionEvent_FireProjectile::FireAt(Engine::Transform* point, const Engine::Vector3* worldPos) {
  if (projectileIDList.empty()) return;
  CharacterBase* owner = character.get();
  if (!owner) {
    RavikCommon::EditorDebug::LogWarning("[ActionEvent_FireProjectile] " + name() + " has no character");
    return;
  }
  // `OnAttackFire` may run code that destroys this event, so the reference is tested before any
  // member is used again.
  const Engine::Ref<ActionEvent_FireProjectile> self(this);
  OnAttackFire();
  if (!self) return;
  GamePlaySystem* system = owner->gpSystem.get();
  BattleField* bf = system ? system->battleField() : nullptr;
  ProjectileEmitter* emitter = ProjectileEmitter::CreateInstance(bf ? bf->transform() : nullptr);
  if (!emitter) return;
  auto rows = ProjectileEmitter::GetProjectileDataList(projectileIDList);
  // Called for its effect: it makes the copy on first use, which the next line then shares.
  EmitterData();
  std::shared_ptr<const Data::ProjectileEmitterData> data = protectileEmitterData;
  // A world position wins over a transform; with neither, the emitter follows the character's own
  // transform.
  if (worldPos)
    emitter->Setup(data, std::move(rows), owner, *worldPos, system);
  else
    emitter->Setup(data, std::move(rows), owner, point ? point : owner->transform(),
                   rotationAlignTransformOverride.get(), system);
  emitter->SetupSkillControl(skillControl());
  emitter->SetupMasterActionEvent(this);
  // Comes last, once the emitter has its data, its skill control and the event it belongs to.
  emitter->Fire();
}

void ActionEvent_FireProjectile::Action() { FireAt(TargetTransform(), nullptr); }

void ActionEvent_FireProjectileAtPoint::Action() {
  CharacterBase* owner = character.get();
  // Passed on without a place, because `FireAt` stops there and logs the warning about the missing
  // character.
  if (!owner) return FireAt(nullptr, nullptr);
  EntityBase* target = owner->aimingTarget.get();
  if (auto* c = dynamic_cast<CharacterBase*>(target)) {
    Engine::Transform* t = priorPoint == CharacterPriorPoint::GroundRoot ? c->GroundRoot()
                           : priorPoint == CharacterPriorPoint::Center   ? c->CenterRoot()
                                                                         : nullptr;
    // A character target that lacks the chosen root falls through to the fallback position below.
    if (t) return FireAt(t, nullptr);
  } else if (target) {
    return FireAt(target->transform(), nullptr);
  }
  // The rotation turns the offset into world space: the default (0,0,2) on a character turned half
  // round about the vertical axis becomes (0,0,-2).
  const Engine::Vector3 pos = owner->CenterRoot()->position() + owner->transform()->rotation() * fallbackLocalOffset;
  FireAt(nullptr, &pos);
}

int ActionEvent_ChangeProjectileCountByBuff::CountFor(int stackCount) const {
  // Halves go to the even neighbour.
  const double added = std::nearbyint(double(scale) * double(stackCount));
  const double total = double(baseCount) + (std::isfinite(added) ? added : 0.0);
  // Clamped while still a double, since converting a value outside the range of int is undefined.
  // An infinite or NaN addition has already been counted as 0.
  return int(std::clamp(total, double(INT_MIN), double(INT_MAX)));
}

void ActionEvent_ChangeProjectileCountByBuff::Run() {
  ActionEvent_FireProjectile* ev = actionEvent_FireProjectile.get();
  if (!ev) ev = GetComponent<ActionEvent_FireProjectile>();
  if (!ev) {
    RavikCommon::EditorDebug::LogWarning("[ActionEvent_ChangeProjectileCountByBuff] " + name() + " has no projectile event");
    return;
  }
  int stacks = 0;
  if (CharacterBase* owner = ev->character.get())
    if (BuffSystem::BuffControlBase* buffs = owner->BuffControl())
      if (BuffSystem::BuffEntry* entry = buffs->GetBuffEntry(buffName)) stacks = entry->stackCount;
  // A missing character, buff control or buff entry leaves the stacks at 0 and so gives the plain
  // base count.
  const int count = stacks > 0 ? CountFor(stacks) : baseCount;
  // The count is replaced, not added to, so repeated runs do not pile up. Asking for the data here
  // creates the copy even before the first firing.
  if (Data::ProjectileEmitterData* data = ev->EmitterData()) data->projectileCount = count;
}

void RegisterProjectileActionEventClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<ActionEvent_FireProjectile>("Ravik.GamePlay.ActionEvent.ActionEvent_FireProjectile");
  ClassRegistry::Register<ActionEvent_FireProjectileAtPoint>(
      "Ravik.GamePlay.ActionEvent.ActionEvent_FireProjectileAtPoint");
  // Registered by its bare name, unlike the two events above.
  ClassRegistry::Register<ActionEvent_ChangeProjectileCountByBuff>("ActionEvent_ChangeProjectileCountByBuff");
  ClassRegistry::RegisterMethod<ActionEvent_ChangeProjectileCountByBuff>(
      "Run", [](ActionEvent_ChangeProjectileCountByBuff& e, std::span<const Engine::MessageArg>) { e.Run(); });
}

}  // namespace Ravik::GamePlay
