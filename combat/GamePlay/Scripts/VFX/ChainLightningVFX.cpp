/*
 * Places the first two point objects of a lightning-bolt path at given positions and registers the
 * component's class by name.
 */
#include "combat/GamePlay/Scripts/VFX/ChainLightningVFX.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Transform.h"

void ChainLightningVFX::SetPosition(Engine::Vector3 start, Engine::Vector3 end) {
  Engine::LightningBoltScript* bolt = lightningBoltPathScript.get();
  if (!bolt) {
    RavikCommon::EditorDebug::LogWarning("[ChainLightningVFX] " + name() + " has no bolt path");
    return;
  }
  const Engine::Vector3 ends[] = {start, end};
  // An entry whose object is gone is skipped, and points after the second stay put.
  for (size_t i = 0; i < 2 && i < bolt->LightningPath.size(); ++i)
    if (Engine::GameObject* point = bolt->LightningPath[i].get()) point->transform()->SetPosition(ends[i]);
}

void RegisterChainLightningVFXClass() {
  Engine::ClassRegistry::Register<ChainLightningVFX>("ChainLightningVFX");
}
