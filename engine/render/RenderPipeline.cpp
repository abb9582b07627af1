/*
 * Keeps the process-wide render state: the current renderer data, created on first use, and the
 * sky material.
 */
#include "engine/render/RenderPipeline.h"

#include "engine/core/Singletons.h"

namespace Engine {

namespace {
std::shared_ptr<ScriptableRendererData>& CurrentData() {
  static std::shared_ptr<ScriptableRendererData>* data = [] {
    auto* d = new std::shared_ptr<ScriptableRendererData>();
    // Registered once, on first access. The callback empties the heap-held pointer without freeing
    // it, so references to it stay valid.
    Singletons::Register([d] {
      d->reset();
      RenderSettings::skybox.reset();
    });
    return d;
  }();
  return *data;
}
}  // namespace

MaterialPtr RenderSettings::skybox;

std::shared_ptr<ScriptableRendererData> ScriptableRendererData::Current() { return CurrentData(); }
void ScriptableRendererData::SetCurrent(std::shared_ptr<ScriptableRendererData> data) { CurrentData() = std::move(data); }

}  // namespace Engine
