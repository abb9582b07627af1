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
  done = true;
  using Engine::ClassRegistry;
  using Engine::Component;
  ClassRegistry::Register<ObjectInstancePool, Component>("ObjectPool.ObjectInstancePool");
  ClassRegistry::Register<ObjectPoolAutoCollect, Component>("ObjectPool.ObjectPoolAutoCollect");
  ClassRegistry::Register<ParticleAutoPoolCollect, Component>("ObjectPool.ParticleAutoPoolCollect");
  ClassRegistry::Register<RuntimeObjectPoolItem, Component>("ObjectPool.RuntimeObjectPoolItem");
  ClassRegistry::Register<ParticleSystemShadow::ParticleSystemShadowInstance, Component>(
      "ParticleSystemShadow.ParticleSystemShadowInstance");
}

}  // namespace ObjectPool
