/*
 * Binds five component types to fixed names in the class registry, once per process however often
 * it is called.
 */
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectPoolClasses.h"

#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectPoolAutoCollect.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ParticleAutoPoolCollect.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/RuntimeObjectPoolItem.h"
#include "combat/GamePlay/Scripts/Utils/ParticleSystemShadow/ParticleSystemShadowInstance.h"
#include "engine/core/ClassRegistry.h"

namespace ObjectPool {

void RegisterObjectPoolClasses() {
  static bool done = false;
  if (done) return;
  // Set for the life of the process, so a second call returns before registering a name twice.
  done = true;
  using Engine::ClassRegistry;
  // Templates refer to the auto-collect items by these strings, so a class may be renamed in C++
  // but its string has to stay.
  ClassRegistry::Register<ObjectInstancePool>("ObjectPool.ObjectInstancePool");
  ClassRegistry::Register<ObjectPoolAutoCollect>("ObjectPool.ObjectPoolAutoCollect");
  ClassRegistry::Register<ParticleAutoPoolCollect>("ObjectPool.ParticleAutoPoolCollect");
  ClassRegistry::Register<RuntimeObjectPoolItem>("ObjectPool.RuntimeObjectPoolItem");
  ClassRegistry::Register<ParticleSystemShadow::ParticleSystemShadowInstance>(
      "ParticleSystemShadow.ParticleSystemShadowInstance");
}

}  // namespace ObjectPool
