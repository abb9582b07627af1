#pragma once
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"

namespace ParticleSystemShadow {

class ParticleSystemShadowInstance;

// Plays detached copies ("shadows") of one particle system, so an effect on a moving object
// can play again while its earlier play stays where it started; stopped copies wait, idle,
// under one shared container. Make pools with std::make_shared: copies find their pool
// through a weak reference, so a copy that outlives its pool destroys itself at its stop.
class ParticleSystemShadowPool : public std::enable_shared_from_this<ParticleSystemShadowPool> {
 public:
  Engine::Ref<Engine::ParticleSystem> origin;
  std::vector<Engine::Ref<ParticleSystemShadowInstance>> poolList;  // idle copies, oldest first
  Engine::Ref<Engine::Transform> spawnRoot;                           // null: the scene root
  bool destroyed = false;
  static Engine::Ref<Engine::Transform> container;

  void Setup(Engine::ParticleSystem* ps, Engine::Transform* spawnRoot);
  // Plays one more copy where the origin is now; a copy already playing is left alone.
  void Play();
  ParticleSystemShadowInstance* CreateInstance();
  void Collect(ParticleSystemShadowInstance* instance);
  // Destroys the idle copies; playing ones destroy themselves at their stop once the pool is
  // marked destroyed.
  void Release();
  // The shared parent of idle copies, made when missing (under the battle's space root
  // while a battle runs).
  static Engine::Transform* GetContainer();
};

}  // namespace ParticleSystemShadow
