#pragma once
#include <string_view>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Object.h"

namespace Engine {

class Camera;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

template <>
struct EnumNames<RenderMode> {
  static constexpr std::pair<RenderMode, std::string_view> entries[] = {
      {RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
      {RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"},
      {RenderMode::WorldSpace, "WorldSpace"}};
};

// The root of a UI tree. Headless: it draws nothing, it only holds how it would be drawn and the
// camera that receives its input events.
class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;  // the event camera of a world-space canvas
  int sortingOrder = 0;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("renderMode", renderMode);
    v("worldCamera", worldCamera);
    v("sortingOrder", sortingOrder);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Registers the UI components with the class registry (idempotent).
void RegisterUIClasses();

}  // namespace Engine
