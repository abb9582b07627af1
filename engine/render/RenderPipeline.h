#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace Engine {

// Scene-wide render settings: the sky material.
class RenderSettings {
 public:
  static MaterialPtr skybox;
};

// A pass of the render pipeline that can be switched on and off by name.
struct ScriptableRendererFeature {
  std::string name;
  bool isActive = true;

  void SetActive(bool active) { isActive = active; }

  template <class V>
  void VisitFields(V& v) {
    v("name", name);
    v("isActive", isActive);
  }
};

// The active pipeline's renderer data: its features in order.
struct ScriptableRendererData {
  std::vector<std::shared_ptr<ScriptableRendererFeature>> rendererFeatures;

  // The active pipeline's data; none until one is set.
  static std::shared_ptr<ScriptableRendererData> Current();
  static void SetCurrent(std::shared_ptr<ScriptableRendererData> data);

  template <class V>
  void VisitFields(V& v) {
    v("rendererFeatures", rendererFeatures);
  }
};

// A reflection probe: refreshed every frame, on awake, or when a script renders it. Headless it
// counts the renders asked of it.
class ReflectionProbe : public Component {
 public:
  using Extends = Engine::Extends<ReflectionProbe, Component>;
  enum class RefreshMode { OnAwake = 0, EveryFrame = 1, ViaScripting = 2 };
  RefreshMode refreshMode = RefreshMode::OnAwake;

  int RenderProbe() { return ++renders_; }
  int renderCount() const { return renders_; }

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("refreshMode", refreshMode);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  int renders_ = 0;
};

}  // namespace Engine
