#pragma once
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// A pass the pipeline's renderer runs, switched on and off by name.
struct ScriptableRendererFeature {
  std::string name;
  bool isActive = true;
  void SetActive(bool active) { isActive = active; }
};

// The renderer of a pipeline asset: its features in order.
class ScriptableRendererData {
 public:
  std::vector<std::shared_ptr<ScriptableRendererFeature>> rendererFeatures;
  // The first feature of that name, or null.
  ScriptableRendererFeature* FindFeature(const std::string& featureName) const;
};

// The active render pipeline's settings asset.
class RenderPipelineAsset {
 public:
  virtual ~RenderPipelineAsset() = default;
};

// The pipeline asset that carries renderer data (and through it the renderer features).
class UniversalRenderPipelineAsset : public RenderPipelineAsset {
 public:
  std::shared_ptr<ScriptableRendererData> scriptableRendererData = std::make_shared<ScriptableRendererData>();
};

// Process-wide graphics settings (reset with the singletons): the pipeline asset in use, none
// by default.
namespace GraphicsSettings {
std::shared_ptr<RenderPipelineAsset> currentRenderPipeline();
void SetCurrentRenderPipeline(std::shared_ptr<RenderPipelineAsset> asset);
}  // namespace GraphicsSettings

}  // namespace Engine
