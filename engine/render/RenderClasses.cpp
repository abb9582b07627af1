#include "engine/render/RenderClasses.h"

#include "engine/render/RenderPipeline.h"

#include "engine/core/ClassRegistry.h"
#include "engine/render/LightningBolt.h"
#include "engine/render/Render.h"

namespace Engine {

void RegisterRenderClasses() {
  if (ClassRegistry::Find<Camera>()) return;
  ClassRegistry::Register<Camera, Component>("Engine.Camera");
  ClassRegistry::Register<Renderer, Component>("Engine.Renderer");
  ClassRegistry::Register<MeshFilter, Component>("Engine.MeshFilter");
  ClassRegistry::Register<MeshRenderer, Renderer, Component>("Engine.MeshRenderer");
  ClassRegistry::Register<SkinnedMeshRenderer, Renderer, Component>("Engine.SkinnedMeshRenderer");
  ClassRegistry::Register<TrailRenderer, Renderer, Component>("Engine.TrailRenderer");
  ClassRegistry::Register<SpriteRenderer, Renderer, Component>("Engine.SpriteRenderer");
  ClassRegistry::Register<ParticleSystem, Component>("Engine.ParticleSystem");
  ClassRegistry::Register<ParticleSystemRenderer, Renderer, Component>("Engine.ParticleSystemRenderer");
  ClassRegistry::Register<Light, Component>("Engine.Light");
  ClassRegistry::Register<Volume, Component>("Engine.Volume");
  ClassRegistry::Register<ReflectionProbe, Component>("Engine.ReflectionProbe");
  ClassRegistry::Register<TextMesh, Component>("Engine.TextMesh");
  ClassRegistry::Register<LightningBoltScript, Component>("Engine.LightningBoltScript");
}

}  // namespace Engine
