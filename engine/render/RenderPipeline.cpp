#include "engine/render/RenderPipeline.h"

#include "engine/core/Singletons.h"

namespace Engine {

ScriptableRendererFeature* ScriptableRendererData::FindFeature(const std::string& featureName) const {
  for (const auto& f : rendererFeatures)
    if (f && f->name == featureName) return f.get();
  return nullptr;
}

namespace {
std::shared_ptr<RenderPipelineAsset>& Current() {
  static std::shared_ptr<RenderPipelineAsset> asset;
  static const bool registered = [] {
    Singletons::Register([] { asset.reset(); });
    return true;
  }();
  (void)registered;
  return asset;
}
}  // namespace

std::shared_ptr<RenderPipelineAsset> GraphicsSettings::currentRenderPipeline() { return Current(); }
void GraphicsSettings::SetCurrentRenderPipeline(std::shared_ptr<RenderPipelineAsset> asset) { Current() = std::move(asset); }

}  // namespace Engine
