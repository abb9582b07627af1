/*
 * Ends one shadow copy's play: runs the optional OnEnd action, then returns the copy to its pool,
 * or destroys it without one.
 */
#include "combat/GamePlay/Scripts/Utils/ParticleSystemShadow/ParticleSystemShadowInstance.h"

#include "combat/GamePlay/Scripts/Utils/ParticleSystemShadow/ParticleSystemShadowPool.h"
#include "engine/core/World.h"

namespace ParticleSystemShadow {

void ParticleSystemShadowInstance::Setup(Engine::ParticleSystem* copy, Engine::ParticleSystem* source,
                                         std::weak_ptr<ParticleSystemShadowPool> pool) {
  ps = copy;
  origin = source;
  masterPool = std::move(pool);
}

void ParticleSystemShadowInstance::OnParticleSystemStopped() {
  if (OnEnd) OnEnd();
  // Locked after OnEnd, so a pool dropped or marked destroyed by that action is noticed here.
  std::shared_ptr<ParticleSystemShadowPool> pool = masterPool.lock();
  if (!pool || pool->destroyed) {
    Engine::Destroy(gameObject());
    return;
  }
  pool->Collect(this);
}

}  // namespace ParticleSystemShadow
