/*
 * Enters the render components into ClassRegistry under fixed string names, in one pass that is
 * skipped if it has already run.
 */
#include "engine/render/RenderClasses.h"

#include "engine/render/RenderPipeline.h"

#include "engine/core/ClassRegistry.h"
#include "engine/render/LightningBolt.h"
#include "engine/render/Render.h"

namespace Engine {

void RegisterRenderClasses() {
  // Camera stands for the whole set: once it is found, none of the others is registered. A new
  // component belongs below this check, and Camera must not be registered elsewhere first, or the
  // rest would be left out.
  if (ClassRegistry::Find<Camera>()) return;
  ClassRegistry::Register<Camera>("Engine.Camera");
  ClassRegistry::Register<Renderer>("Engine.Renderer");
  ClassRegistry::Register<MeshFilter>("Engine.MeshFilter");
  ClassRegistry::Register<MeshRenderer>("Engine.MeshRenderer");
  ClassRegistry::Register<SkinnedMeshRenderer>("Engine.SkinnedMeshRenderer");
  ClassRegistry::Register<TrailRenderer>("Engine.TrailRenderer");
  ClassRegistry::Register<SpriteRenderer>("Engine.SpriteRenderer");
  ClassRegistry::Register<ParticleSystem>("Engine.ParticleSystem");
  ClassRegistry::Register<ParticleSystemRenderer>("Engine.ParticleSystemRenderer");
  ClassRegistry::Register<Light>("Engine.Light");
  ClassRegistry::Register<Volume>("Engine.Volume");
  ClassRegistry::Register<ReflectionProbe>("Engine.ReflectionProbe");
  ClassRegistry::Register<TextMesh>("Engine.TextMesh");
  ClassRegistry::Register<LightningBoltScript>("Engine.LightningBoltScript");
}

}  // namespace Engine
