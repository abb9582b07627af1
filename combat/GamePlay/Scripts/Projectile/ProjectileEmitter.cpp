/*
 * Fires a volley of pooled projectiles as an emitter row prescribes, then destroys its own object.
 * Setup stores the rows and places the emitter; the skill control and action event must be
 * attached before a shot, since they are handed over as it is created. With a shot interval, Fire
 * makes one shot and Update calls it again when the cooldown runs out; without one, a single Fire
 * call makes the whole volley. CreateProjectile places and turns an instance before setting it up,
 * because setup may fire it at once. InstantCreateProjectile does without an emitter.
 */
#include "combat/GamePlay/Scripts/Projectile/ProjectileEmitter.h"

#include "GoogleSheetTool/Scripts/TableAssetLoading.h"
#include "combat/Core/Scripts/Database/TableAssets.h"
#include "combat/GamePlay/Data/ProjectileData.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AttackBase.h"
#include "combat/GamePlay/Data/ProjectileEmitterData.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Projectile/Projectile.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"

namespace Ravik::GamePlay {

using Engine::Quaternion;
using Engine::Vector3;

ProjectileEmitter* ProjectileEmitter::CreateInstance(Engine::Transform* parent) {
  Engine::World* world = Engine::World::Current();
  if (!world) return nullptr;
  Engine::GameObject* go = world->CreateGameObject("ProjectileEmitter");
  if (parent) {
    go->transform()->SetParent(parent, false);
    go->transform()->SetPositionAndRotation(parent->position(), parent->rotation());
    go->transform()->SetLocalScale(Vector3::one());
  }
  return go->AddComponent<ProjectileEmitter>();
}

std::shared_ptr<const Data::ProjectileEmitterData> ProjectileEmitter::GetEmitterData(int id) {
  auto table = GoogleSheetConnectTool::LoadTableAsset<Data::ProjectileEmitterDataDB>("ProjectileEmitterDataDB");
  // The first row with the id wins. The shared pointer keeps the row alive for as long as the
  // emitter holds it.
  if (table)
    for (const auto& row : table->data)
      if (row && row->id == id) return row;
  Engine::Log::Error("Projectile emitter " + std::to_string(id) + " is not in the emitter table");
  return nullptr;
}

std::vector<std::shared_ptr<const Data::ProjectileData>> ProjectileEmitter::GetProjectileDataList(
    const std::vector<int>& idList) {
  return SkillControlBase::GetProjectileDataList(idList);
}

namespace {
// A pooled instance of the projectile template at `resourcePath`; null, logged, without one.
ProjectileBase* TakeFromPool(const std::string& resourcePath) {
  auto prefab = ProjectileBase::GetPrefab(resourcePath);
  auto* pool = ObjectPool::ObjectInstancePool::GetInstance();
  Engine::GameObject* go = prefab && pool ? pool->GetItem(ObjectPool::PoolTemplate(prefab), true) : nullptr;
  // An object without a ProjectileBase component counts as a missing template and is logged the
  // same way.
  ProjectileBase* p = go ? go->GetComponent<ProjectileBase>() : nullptr;
  if (!p) Engine::Log::Error("Projectile template " + resourcePath + " is missing");
  return p;
}
}  // namespace

ProjectileBase* ProjectileEmitter::InstantCreateProjectile(std::shared_ptr<const Data::ProjectileData> data,
                                                           SkillControlBase* skillCon, Engine::Transform* parent) {
  if (!data) return nullptr;
  ProjectileBase* p = TakeFromPool(data->resourcePath);
  if (!p) return nullptr;
  Engine::GameObject* go = p->gameObject();
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition(Vector3::zero());
  go->transform()->SetLocalRotation(Quaternion::identity());
  go->transform()->SetLocalScale(Vector3::one());
  // Setup comes after placement because it can fire at once. Without a skill control the shooter
  // is null, so the projectile joins no owner's list and its events stay unbound.
  p->Setup(std::move(data), skillCon ? skillCon->character.get() : nullptr, skillCon);
  return p;
}

void ProjectileEmitter::_Setup(std::shared_ptr<const Data::ProjectileEmitterData> data,
                               std::vector<std::shared_ptr<const Data::ProjectileData>> rows, CharacterBase* shooter,
                               GamePlaySystem* system) {
  projectileEmitterData = std::move(data);
  projectileDataList = std::move(rows);
  gpSystem = system;
  owner = shooter;
  // The angle of the first shot; Fire adds the increment after each shot when the row asks for it.
  currentFireAngle = projectileEmitterData ? projectileEmitterData->startAngle : 0;
}

void ProjectileEmitter::Setup(std::shared_ptr<const Data::ProjectileEmitterData> data,
                              std::vector<std::shared_ptr<const Data::ProjectileData>> rows, CharacterBase* shooter,
                              Engine::Transform* parentTransform, Engine::Transform* rotationAlignTransform,
                              GamePlaySystem* system) {
  // The row must be stored first, since both alignment and the fire point offset read it. The
  // offset comes last because alignment overwrites the position.
  _Setup(std::move(data), std::move(rows), shooter, system);
  AlignTransform(parentTransform, rotationAlignTransform);
  PushFirePointOffset();
}

void ProjectileEmitter::Setup(std::shared_ptr<const Data::ProjectileEmitterData> data,
                              std::vector<std::shared_ptr<const Data::ProjectileData>> rows, CharacterBase* shooter,
                              Vector3 worldPos, GamePlaySystem* system) {
  _Setup(std::move(data), std::move(rows), shooter, system);
  // Sets the position alone: the emitter keeps its rotation and is not attached to a parent.
  AlignTransform(worldPos);
  PushFirePointOffset();
}

void ProjectileEmitter::AlignTransform(Engine::Transform* targetTransform, Engine::Transform* rotationAlignTransform) {
  if (targetTransform) {
    transform()->SetPositionAndRotation(targetTransform->position(), targetTransform->rotation());
    if (projectileEmitterData && projectileEmitterData->followParentTransform)
      transform()->SetParent(targetTransform, true);
  }
  // Applied last, so it replaces the rotation taken from the target transform.
  if (rotationAlignTransform) transform()->SetRotation(rotationAlignTransform->rotation());
}

void ProjectileEmitter::AlignTransform(Vector3 worldPos) { transform()->SetPosition(worldPos); }

void ProjectileEmitter::PushFirePointOffset() {
  if (!projectileEmitterData) return;
  // The offset is turned by the emitter's rotation, so it follows the alignment made just before.
  transform()->SetLocalPosition(transform()->localPosition() +
                                transform()->rotation() * projectileEmitterData->firePointOffset);
}

void ProjectileEmitter::SetupSkillControl(SkillControlBase* control) { skillControl = control; }

void ProjectileEmitter::SetupMasterActionEvent(ActionEvent_AttackBase* ae) { masterActionEvent = ae; }

void ProjectileEmitter::Fire() {
  const Engine::Ref<ProjectileEmitter> self(this);
  // Without a shot interval the loop runs until the count is reached: for projectileCount 3 it
  // makes three shots and ends the emitter on the fourth pass.
  while (self && !ended_ && projectileEmitterData) {
    const Data::ProjectileEmitterData& d = *projectileEmitterData;
    // No rows left to fire (all ids were missing): the volley ends without a shot.
    if (currentFireCount >= d.projectileCount || projectileDataList.empty()) {
      End();
      return;
    }
    // Raised before the shot, so CreateProjectile sees a count that starts at 1.
    ++currentFireCount;
    fireCD = d.shotInterval;
    // A random angle replaces the running one for this shot, but the running angle still advances
    // below.
    const float angle = d.useRandomAngleRange ? Engine::Random::Range(d.randomAngleRange.x, d.randomAngleRange.y)
                                              : currentFireAngle;
    // Turns the emitter itself, so the shot's angle is measured from the line to the target, and
    // the new rotation stays for later shots.
    if (d.LookAtTargetDirect && owner && owner->aimingTarget) {
      const Vector3 dir = owner->aimingTarget->transform()->position() - transform()->position();
      if (dir.sqrMagnitude() > 1e-12f) transform()->SetRotation(Quaternion::LookRotation(dir));
    }
    // The count is already raised, so with three rows the shots take indexes 1, 2, 0 and then
    // repeat; a single row gives index 0 for each shot.
    const auto& row = projectileDataList[static_cast<size_t>(currentFireCount) % projectileDataList.size()];
    ProjectileBase* p = CreateProjectile(row, angle);
    // Setting up the projectile can run event actions that destroy this emitter, after which
    // neither its members nor the row may be touched.
    if (!self) return;
    if (p && d.parentCreatedProjectileToOwner && owner) p->transform()->SetParent(owner->transform(), true);
    // With startAngle -10 and incrementAngle 10, three shots leave at -10, 0 and 10.
    if (d.useIncrementAngle) currentFireAngle += d.incrementAngle;
    // Update makes the next shot after the interval. The End check sits at the top of the loop, so
    // the emitter outlives its last shot by one interval.
    if (d.shotInterval > 0) return;
  }
}

void ProjectileEmitter::End() {
  if (ended_) return;
  // Stops the loop in Fire and the countdown in Update, and makes a second End return.
  ended_ = true;
  Engine::Destroy(gameObject());
}

ProjectileBase* ProjectileEmitter::CreateProjectile(const std::shared_ptr<const Data::ProjectileData>& data,
                                                    float angle) {
  if (!data) return nullptr;
  ProjectileBase* p = TakeFromPool(data->resourcePath);
  if (!p) return nullptr;
  Engine::GameObject* go = p->gameObject();
  // Shots are parented to the battlefield, or to nothing without one, so they do not move along
  // with the emitter.
  BattleField* bf = gpSystem ? gpSystem->battleField() : nullptr;
  go->transform()->SetParent(bf ? bf->transform() : nullptr, true);
  Engine::Transform* t = go->transform();
  t->SetPositionAndRotation(transform()->position(), transform()->rotation());
  const Vector3 up = transform()->rotation() * Vector3::up();
  // The angle turns the shot about the emitter's own up axis, so a fan stays flat relative to a
  // tilted emitter.
  t->SetRotation(Quaternion::AngleAxis(angle, up) * t->rotation());
  const Data::ProjectileEmitterData& d = *projectileEmitterData;
  // Discards the angle just applied, leaving the emitter's plain rotation.
  if (d.alignEmitterRotation) t->SetRotation(transform()->rotation());
  // Uses the shot's direction after turning, so the shots of a fan start on an arc around the
  // emitter.
  if (d.projectileForwardOffset != 0) t->SetLocalPosition(t->localPosition() + t->forward() * d.projectileForwardOffset);
  // Entries belong to shots by number: shot 1 takes index 0. With two entries, shot 3 and later
  // get no offset from the list.
  if (!d.projectileStartOffsetList.empty() && static_cast<int>(d.projectileStartOffsetList.size()) >= currentFireCount)
    ApplyProjectileStartPointOffset(p, d.projectileStartOffsetList[static_cast<size_t>(currentFireCount - 1)]);
  if (d.randomPosition.sqrMagnitude() >= 9.9999994e-11f) {
    // randomPosition holds the full extents of a box centred on the start point: an x of 2 gives
    // offsets from -1 to 1.
    const float x = Engine::Random::Range(-d.randomPosition.x / 2, d.randomPosition.x / 2);
    const float y = Engine::Random::Range(-d.randomPosition.y / 2, d.randomPosition.y / 2);
    const float z = Engine::Random::Range(-d.randomPosition.z / 2, d.randomPosition.z / 2);
    ApplyProjectileStartPointOffset(p, {x, y, z});
  }
  const Engine::Ref<ProjectileBase> ref(p);
  p->Setup(data, owner.get(), skillControl.get());
  // Setup may already have fired, ended and destroyed the projectile, so the caller then gets null
  // instead of a dangling pointer.
  if (!ref) return nullptr;
  if (auto* projectile = dynamic_cast<Projectile*>(p); projectile && masterActionEvent)
    projectile->SetupMasterActionEvent(masterActionEvent.get());
  return p;
}

void ProjectileEmitter::ApplyProjectileStartPointOffset(ProjectileBase* projectile, Vector3 offset) {
  if (!projectile) return;
  Engine::Transform* t = projectile->transform();
  // The offset runs along the projectile's own axes, so the rotation must be final before this is
  // called.
  t->SetLocalPosition(t->localPosition() + t->rotation() * offset);
}

void ProjectileEmitter::Update() {
  if (!GamePlaySystem::ShouldUpdate() || !projectileEmitterData || projectileEmitterData->shotInterval <= 0 || ended_)
    return;
  // A new emitter has a cooldown of 0, so with a shot interval its first active Update fires even
  // if Fire was not called before.
  if (fireCD >= 0) {
    fireCD -= Engine::Time::deltaTime();
    if (fireCD <= 0) {
      // Cleared before Fire, which sets the next interval; clearing it afterwards would wipe that
      // out.
      fireCD = 0;
      Fire();
    }
  }
}

}  // namespace Ravik::GamePlay
