#pragma once
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/ParticleSystem.h"

namespace ParticleSystemShadow {

class ParticleSystemShadowPool;

// On each detached copy of a shadow pool: when the copy's system stops it goes back to its
// pool, or destroys itself when the pool is gone or marked destroyed.
class ParticleSystemShadowInstance : public Engine::Component, public Engine::IParticleSystemStoppedReceiver {
 public:
  using Extends = Engine::Extends<ParticleSystemShadowInstance, Engine::Component>;
  Engine::Ref<Engine::ParticleSystem> ps;
  Engine::Ref<Engine::ParticleSystem> origin;
  std::weak_ptr<ParticleSystemShadowPool> masterPool;
  std::function<void()> OnEnd;

  void Setup(Engine::ParticleSystem* ps, Engine::ParticleSystem* origin, std::weak_ptr<ParticleSystemShadowPool> pool);
  void OnParticleSystemStopped() override;
};

}  // namespace ParticleSystemShadow
