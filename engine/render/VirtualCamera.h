#pragma once
#include <string_view>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Object.h"

namespace Engine {

class Transform;

enum class CameraBodyType { None = 0, Framing = 1 };
template <>
struct EnumNames<CameraBodyType> {
  static constexpr std::pair<CameraBodyType, std::string_view> entries[] = {{CameraBodyType::None, "None"},
                                                                            {CameraBodyType::Framing, "Framing"}};
};

// A body stage that keeps the camera `cameraDistance` behind its follow target, along the
// camera's forward axis.
struct FramingBody {
  float cameraDistance = 10.0f;
  template <class V>
  void VisitFields(V& v) {
    v("cameraDistance", cameraDistance);
  }
};

// A camera rig: places its own object (and a camera on it) after the frame's updates, by its
// body stage.
class VirtualCamera : public Component {
 public:
  Ref<Transform> follow;
  CameraBodyType bodyType = CameraBodyType::None;
  FramingBody framing;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("follow", follow);
    v("bodyType", bodyType);
    v("framing", framing);
  }

  // The framing body, or null when the body stage is another kind.
  FramingBody* framingBody() { return bodyType == CameraBodyType::Framing ? &framing : nullptr; }
  // Moves the rig to where its body stage puts it.
  void Place();
  void LateUpdate() override { Place(); }

 protected:
  bool ReceivesUpdates() const override { return true; }
};

void RegisterVirtualCameraClasses();

}  // namespace Engine
