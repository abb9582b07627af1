/*
 * Plays an effect through copies that are detached from the moving source. Play takes an idle copy
 * or makes one, places it over the source and starts it; when it stops, its shadow component calls
 * Collect, which parks it for the next Play. Idle copies of all pools share one static container,
 * while each pool keeps its own list.
 */
#include "combat/GamePlay/Scripts/Utils/ParticleSystemShadow/ParticleSystemShadowPool.h"

#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/Utils/ParticleSystemShadow/ParticleSystemShadowInstance.h"
#include "engine/core/Singletons.h"
#include "engine/core/World.h"
#include "engine/templates/Templates.h"

namespace ParticleSystemShadow {

Engine::Ref<Engine::Transform> ParticleSystemShadowPool::container;

namespace {
const bool g_registered = [] {
  Engine::Singletons::Register([] { ParticleSystemShadowPool::container.reset(); });
  return true;
}();
}  // namespace

void ParticleSystemShadowPool::Setup(Engine::ParticleSystem* ps, Engine::Transform* root) {
  origin = ps;
  spawnRoot = root;
}

ParticleSystemShadowInstance* ParticleSystemShadowPool::CreateInstance() {
  Engine::ParticleSystem* source = origin.get();
  if (!source) return nullptr;
  Engine::ParticleSystem* copy = Engine::Instantiate(source, spawnRoot.get(), false);
  if (!copy) return nullptr;
  // Whatever the source does at its stop, the copy has to report to its shadow component, or it
  // would not be collected.
  copy->main.stopAction = Engine::ParticleSystemStopAction::Callback;
  auto* shadow = copy->gameObject()->AddComponent<ParticleSystemShadowInstance>();
  shadow->Setup(copy, source, weak_from_this());
  return shadow;
}

void ParticleSystemShadowPool::Play() {
  Engine::ParticleSystem* source = origin.get();
  // A released pool is not played again; neither is one whose effect is gone.
  if (destroyed || !source) return;

  ParticleSystemShadowInstance* shadow = nullptr;
  while (!shadow && !poolList.empty()) {
    shadow = poolList.front().get();  // copies destroyed with their container are skipped
    poolList.erase(poolList.begin());
  }
  if (!shadow) shadow = CreateInstance();
  if (!shadow) return;

  Engine::Transform* t = shadow->transform();
  Engine::Transform* from = source->transform();
  t->SetPosition(from->position());
  t->SetRotation(from->rotation());
  // Borrowing the source's parent lets the local scale be copied as it is: 2 under a parent scaled
  // by 3 shows at 6, which the copy keeps when it moves on to the spawn root.
  t->SetParent(from->parent(), true);
  t->SetLocalScale(from->localScale());
  t->SetParent(spawnRoot.get(), true);
  if (Engine::ParticleSystem* ps = shadow->ps.get()) ps->Play();
}

void ParticleSystemShadowPool::Collect(ParticleSystemShadowInstance* instance) {
  if (!instance) return;
  poolList.push_back(instance);
  instance->transform()->SetParent(GetContainer(), true);
}

// Leaves destroyed as it is: without that mark, a copy still playing is collected into the emptied
// list at its stop.
void ParticleSystemShadowPool::Release() {
  for (auto& idle : poolList)
    if (ParticleSystemShadowInstance* shadow = idle.get()) Engine::Destroy(shadow->gameObject());
  poolList.clear();
}

Engine::Transform* ParticleSystemShadowPool::GetContainer() {
  // The container can go with the space root it was put under, so it is checked on each use.
  if (!container || container->gameObject()->IsDestroyPending()) {
    Engine::GameObject* go = Engine::World::Get().CreateGameObject("ParticleSystemShadowPool");
    container = go->transform();
    auto* battle = Ravik::GamePlay::GamePlaySystem::GetInstance();
    if (battle && battle->rig && battle->rig->spaceRoot) go->transform()->SetParent(battle->rig->spaceRoot.get(), false);
  }
  return container.get();
}

}  // namespace ParticleSystemShadow
