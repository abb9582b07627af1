/*
 * Spawns up to five pooled souls at a character and flies them to the controlled character. The
 * manager places the pooled objects, starts them with Setup and lists them in mpSoulList; its
 * Update then steps the listed souls and hands arrived ones back to the pool. Souls receive no
 * updates of their own, so the manager drives their movement. The end of the code registers the
 * presentation classes and the methods that can be called by name.
 */
#include "combat/GamePlay/Scripts/Presentation/MPSoul.h"

#include <algorithm>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Presentation/PopText.h"
#include "combat/GamePlay/Scripts/Presentation/TargetIndicators.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "combat/GamePlay/Scripts/Presentation/PresentationRandom.h"

namespace Ravik::GamePlay {

// ---- MPSoul

void MPSoul::Setup() {
  // A pooled soul still holds the values of its last flight, so the timer starts afresh here. The
  // burst point is relative to the current position: the caller must place the soul first.
  delayTimer = startDelay;
  const float x = PresentationRandom().Range(-firstStepRange, firstStepRange);
  const float y = PresentationRandom().Range(-firstStepRange, firstStepRange);
  const float z = PresentationRandom().Range(-firstStepRange, firstStepRange);
  firstStepPosition = transform()->position() + Engine::Vector3(x, y, z);
}

bool MPSoul::UpdatePosition(Engine::Vector3 newPosition) {
  Engine::Transform* t = transform();
  const Engine::Vector3 position = t->position();
  // During the delay each call closes 30% of the remaining gap to the burst point, whatever the
  // frame time: after 5 calls about 83% is covered. It returns false, so a soul cannot arrive in
  // this phase, even right beside its target.
  if (delayTimer > 0) {
    delayTimer -= Engine::Time::deltaTime();
    t->SetPosition(position + (firstStepPosition - position) * 0.3f);
    return false;
  }
  // The share of the gap closed this frame: 0.02 s at speed 5 gives 0.1. The clamp to 1 makes a
  // long frame land on the target instead of past it. As each step covers a fraction, arrival is
  // tested by distance, not equality.
  const float step = std::clamp(Engine::Time::deltaTime() * moveSpeed, 0.0f, 1.0f);
  t->SetPosition(position + (newPosition - position) * step);
  return (newPosition - t->position()).magnitude() < 0.1f;
}

// ---- MPSoulManager

CharacterBase* MPSoulManager::mainCharacter() const { return gpSystem ? gpSystem->character.get() : nullptr; }

void MPSoulManager::Setup(GamePlaySystem* system) { gpSystem = system; }

void MPSoulManager::CreateMpSoul(CharacterBase* cb) {
  if (!resolved_) {
    small_ = GamePlayVFXCenter::GetPrefab(mpSoulPrefab);
    big_ = GamePlayVFXCenter::GetPrefab(mpSoulBigPrefab);
    // Latched once the small prefab is found, so a missing one is looked up again on the next
    // call. A big prefab missing at that moment is not looked up again.
    resolved_ = !small_.IsMissing();
  }
  if (small_.IsMissing()) {
    Engine::Log::Error("MpSoulPrefab is not assigned!");
    return;
  }
  if (!gpSystem) gpSystem = GamePlaySystem::GetInstance();
  if (!cb) return;
  Engine::Transform* centre = cb->CenterRoot() ? cb->CenterRoot() : cb->transform();
  ObjectPool::ObjectInstancePool* pool = ObjectPool::ObjectInstancePool::GetInstance();
  for (int i = 0; i < 5; ++i) {
    // The first soul is the big one and the other four are small; without a big prefab all five
    // are small.
    const VFXPrefab& prefab = i == 0 && !big_.IsMissing() ? big_ : small_;
    Engine::GameObject* go = pool->GetItem(prefab.Pool(), true);
    if (!go) continue;
    go->transform()->SetPosition(centre->position());
    MPSoul* soul = go->GetComponent<MPSoul>();
    // An object back from the pool may already carry the component, so one is added only when none
    // is found.
    if (!soul) soul = go->AddComponent<MPSoul>();
    soul->Setup();
    mpSoulList.emplace_back(soul);
  }
}

void MPSoulManager::Update() {
  CharacterBase* target = mainCharacter();
  Engine::Transform* targetRoot = target ? (target->CenterRoot() ? target->CenterRoot() : target->transform()) : nullptr;
  // Walks backwards, so erasing entry i does not shift the entries still to be visited.
  for (int i = static_cast<int>(mpSoulList.size()) - 1; i >= 0; --i) {
    MPSoul* soul = mpSoulList[i].get();
    // This comes before the target check, so dead entries are dropped even while there is nobody
    // to fly to.
    if (!soul || soul->IsDestroyPending()) {
      mpSoulList.erase(mpSoulList.begin() + i);
      continue;
    }
    if (!targetRoot) continue;  // nobody to fly to: the souls hold still
    if (!soul->UpdatePosition(targetRoot->position())) continue;
    ObjectPool::ObjectInstancePool::GetInstance()->AddItemToPool(soul->gameObject());
    mpSoulList.erase(mpSoulList.begin() + i);
  }
}

// ---- MoneyDropManager

void MoneyDropManager::Setup(GamePlaySystem* system) { gpSystem = system; }

void RegisterPresentationClasses() {
  using Engine::ClassRegistry;
  using Engine::MessageArg;
  ClassRegistry::Register<GamePlayPopText>("Ravik.GamePlay.GamePlayPopText");
  ClassRegistry::Register<DamageText>("Ravik.GamePlay.DamageText");
  ClassRegistry::Register<HealText>("Ravik.GamePlay.HealText");
  ClassRegistry::Register<DamageText_UI>("DamageText_UI");
  ClassRegistry::Register<MPSoul>("Ravik.GamePlay.MPSoul");
  ClassRegistry::Register<MPSoulManager>("Ravik.GamePlay.MPSoulManager");
  ClassRegistry::Register<MoneyDropManager>("Ravik.GamePlay.MoneyDropManager");
  // Public for the battle scene's event lists.
  ClassRegistry::RegisterMethod<MPSoulManager>("CreateMpSoul", [](MPSoulManager& m, std::span<const MessageArg> args) {
    // A call without arguments passes null, and CreateMpSoul then spawns nothing.
    m.CreateMpSoul(args.empty() ? nullptr : Engine::ArgAs<CharacterBase>(args[0]));
  });
  ClassRegistry::RegisterMethod<MPSoulManager>("Setup", [](MPSoulManager& m, std::span<const MessageArg>) {
    m.Setup(GamePlaySystem::GetInstance());
  });
  ClassRegistry::RegisterMethod<MoneyDropManager>("Setup", [](MoneyDropManager& m, std::span<const MessageArg>) {
    m.Setup(GamePlaySystem::GetInstance());
  });
  ClassRegistry::RegisterMethod<MoneyDropManager>("CreateMoneyParabola",
                                                  [](MoneyDropManager&, std::span<const MessageArg>) {});
  // Chained here so that one call registers the target indicators too.
  RegisterTargetIndicatorClasses();
}

}  // namespace Ravik::GamePlay
