/*
 * Returns a pooled effect when its particle system stops or, in timed mode, when a countdown in
 * Update runs out. The stop subscription lasts from enable to disable, and both routes end in
 * BackToPool, where the pool resets the object and switches it off.
 */
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ParticleAutoPoolCollect.h"

#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace ObjectPool {

void ParticleAutoPoolCollect::ResetItem() {
  currentTime = endTime;
  gameObject()->SetActive(false);
}

void ParticleAutoPoolCollect::BackToPool() { ObjectInstancePool::GetInstance()->AddItemToPool(gameObject()); }

void ParticleAutoPoolCollect::Awake() {
  if (!ps) ps = GetComponent<Engine::ParticleSystem>();
}

void ParticleAutoPoolCollect::OnEnable() {
  currentTime = endTime;
  if (Engine::ParticleSystem* system = ps.get()) {
    subscribed_ = system;
    stopToken_ = system->onStopped.Subscribe([this](Engine::ParticleSystem&) { OnParticleStopped(); });
  }
}

void ParticleAutoPoolCollect::OnDisable() {
  // Uses the system that was subscribed to, since ps may have been pointed elsewhere while
  // enabled.
  if (Engine::ParticleSystem* system = subscribed_.get()) system->onStopped.Unsubscribe(stopToken_);
  subscribed_.reset();
}

void ParticleAutoPoolCollect::Update() {
  if (!useDuration) return;
  currentTime -= Engine::Time::deltaTime();
  if (currentTime <= 0.0f) {
    currentTime = 0.0f;
    BackToPool();
  }
}

void ParticleAutoPoolCollect::OnParticleStopped() {
  if (useDuration || !isActiveAndEnabled()) return;
  BackToPool();
}

}  // namespace ObjectPool
