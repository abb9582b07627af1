#pragma once
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture.h"

namespace Engine {

class Camera;
class GameObject;
class Renderer;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
enum class CameraRenderType { Base, Overlay };

template <>
struct EnumNames<CameraClearFlags> {
  static constexpr std::pair<CameraClearFlags, std::string_view> entries[] = {
      {CameraClearFlags::Skybox, "Skybox"},
      {CameraClearFlags::SolidColor, "SolidColor"},
      {CameraClearFlags::Depth, "Depth"},
      {CameraClearFlags::Nothing, "Nothing"}};
};
template <>
struct EnumNames<CameraRenderType> {
  static constexpr std::pair<CameraRenderType, std::string_view> entries[] = {
      {CameraRenderType::Base, "Base"}, {CameraRenderType::Overlay, "Overlay"}};
};

// Overlay cameras drawn over a base camera, in list order. Destroyed cameras drop out.
// A camera appears at most once: adding or inserting one already on the stack moves it.
class CameraStack {
 public:
  explicit CameraStack(Camera* owner) : owner_(owner) {}

  int Count() const;
  Camera* operator[](int index) const;  // null out of range
  void Add(Camera* camera);
  // An index past the end appends (with a warning).
  void Insert(int index, Camera* camera);
  bool Remove(Camera* camera);
  bool Contains(const Camera* camera) const;
  int IndexOf(const Camera* camera) const;  // -1 when absent
  void Clear() { cameras_.clear(); }
  std::vector<Camera*> ToVector() const;

 private:
  void Prune() const;
  Camera* owner_;
  mutable std::vector<Ref<Camera>> cameras_;
};

// A view into the scene: projection settings plus the transform's position and rotation
// (left-handed, Y up, looking along +Z). Screen points are in pixels from the bottom left of
// the camera's pixel rectangle, z the distance in front of the camera along its forward axis.
class Camera : public Component {
 public:
  using Extends = Engine::Extends<Camera, Component>;
  Camera() : stack_(this) {}

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in world units
  int cullingMask = -1;
  CameraRenderType renderType = CameraRenderType::Base;
  Rect rect{0.0f, 0.0f, 1.0f, 1.0f};  // viewport, normalized
  std::shared_ptr<RenderTexture> targetTexture;

  CameraStack& cameraStack() { return stack_; }
  const CameraStack& cameraStack() const { return stack_; }

  // First enabled camera on an active object tagged "MainCamera" (oldest first), or null.
  static Camera* main();
  // Enabled cameras on active objects, by depth (creation order among equals).
  static std::vector<Camera*> allCameras();
  static int allCamerasCount() { return static_cast<int>(allCameras().size()); }
  // What would be drawn, in order: each enabled base camera by depth, followed by the enabled
  // overlay cameras of its stack.
  static std::vector<Camera*> RenderOrder();
  // The same into `out` (cleared first), reusing its storage: a steady frame allocates nothing.
  static void RenderOrder(std::vector<Camera*>& out);

  // Target size: the target texture, else the screen, times the viewport rectangle.
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // Right-handed view matrix (looking down -Z) and a -1..1 depth projection, for
  // frustum tests and a drawing front end.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
  Matrix4x4 projectionMatrix() const;

  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // From the near plane through the point (parallel rays when orthographic).
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ViewportPointToRay(Vector3 viewport) const;

  // True when the object's layer is in the culling mask.
  bool Culls(const GameObject& go) const;
  // Visible renderers this camera would draw: enabled, on an active object in the culling
  // mask, bounds inside the view frustum; ordered by sorting order, then creation.
  std::vector<Renderer*> VisibleRenderers() const;
  // The same into `out` (cleared first), reusing its storage.
  void VisibleRenderers(std::vector<Renderer*>& out) const;

  // Enters the world's camera list; a subclass that overrides it calls this one.
  void OnEnable() override;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("depth", depth);
    v("clearFlags", clearFlags);
    v("backgroundColor", backgroundColor);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
    v("cullingMask", cullingMask);
    v("renderType", renderType);
  }

 private:
  // Camera-local point (left-handed, +Z forward) to normalized device x, y in -1..1.
  Vector2 LocalToNdc(Vector3 local) const;
  Vector3 NdcToLocal(Vector2 ndc, float z) const;
  CameraStack stack_;
};

// Frustum planes (normals pointing inwards): left, right, bottom, top, near, far.
struct GeometryUtility {
  using Frustum = std::array<Plane, 6>;
  static std::vector<Plane> CalculateFrustumPlanes(const Camera& camera);
  static std::vector<Plane> CalculateFrustumPlanes(const Matrix4x4& worldToProjection);
  // Left, right, bottom, top, near, far, without allocating.
  static Frustum FrustumPlanes(const Matrix4x4& worldToProjection);
  // True when the box is inside or crosses every plane.
  static bool TestPlanesAABB(const std::vector<Plane>& planes, const Bounds& bounds);
  static bool TestPlanesAABB(const Frustum& planes, const Bounds& bounds);
};

// Sorts in place keeping equal elements in their order, without the temporary buffer
// std::stable_sort takes; quick on the nearly sorted short lists of a frame's drawing.
template <class T, class Less>
void StableSortInPlace(std::vector<T>& v, Less less) {
  for (size_t i = 1; i < v.size(); ++i) {
    T item = v[i];
    size_t j = i;
    for (; j > 0 && less(item, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = item;
  }
}

}  // namespace Engine
