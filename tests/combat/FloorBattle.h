#pragma once
// A battle without a stage on a flat, baked navigation floor at the origin: the set-up the AI,
// projectile and battle-frame benchmarks and their allocation tests share.
#include <memory>
#include <vector>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectPoolClasses.h"
#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderClasses.h"
#include "engine/templates/Templates.h"

namespace FloorBattle {

// The engine's and the battle core's classes a battle on the floor makes by name.
inline void RegisterClasses() {
  Engine::RegisterPhysicsClasses();
  Engine::RegisterNavClasses();
  Engine::RegisterAnimClasses();
  Engine::RegisterRenderClasses();
  Engine::RegisterTemplateClasses();
  Ravik::GamePlay::RegisterBattleCoreClasses();
  ObjectPool::RegisterObjectPoolClasses();
}

// A `size` by `size` box floor with its top at y 0, baked into the world's navigation; false
// when the bake failed.
inline bool BakeFloor(Engine::World& world, float size) {
  Engine::GameObject* floor = world.CreateGameObject("Floor");
  auto* surface = floor->AddComponent<Engine::NavMeshSurface>();
  Engine::GameObject* box = world.CreateGameObject("Box", floor->transform());
  box->transform()->SetPosition({0, -0.5f, 0});
  box->AddComponent<Engine::BoxCollider>()->SetSize({size, 1, size});
  return surface->BuildNavMesh();
}

// The battle system of `Template`'s resource-2 rig, set up for `party` on a battlefield of its
// own (no stage); null when the rig does not load. `setting` may carry more; its party and
// battlefield are set here.
template <class Template>
Ravik::GamePlay::GamePlaySystem* Start(Engine::World& world, std::vector<int> party,
                                       std::shared_ptr<Ravik::GamePlay::GamePlaySystem::Setting> setting = nullptr) {
  using namespace Ravik::GamePlay;
  auto* rig = RavikCommon::ResourcesController::CreateResourceInfoWithType<GamePlaySystemSetup, Template>(
      RavikCommon::ResourceIdentifier::GamePlaySystem);
  if (!rig || !rig->gpSystem) return nullptr;
  GamePlaySystem* system = rig->gpSystem.get();
  if (!setting) setting = GamePlaySystem::Setting::CreateDefault();
  setting->characterIDList = std::move(party);
  setting->battleField = world.CreateGameObject("Field")->AddComponent<BattleField>();
  system->Setup(setting, {}, nullptr);
  return system;
}

}  // namespace FloorBattle
