/*
 * Turns a camera's settings and transform into pixel rectangles, matrices, point conversions and
 * rays, and picks the cameras and renderers that take part in a frame. Enabling a camera enters it
 * in a registry of its world; the static queries read the current world's registry and filter it
 * on each call. Conversions between world and screen go through viewport space and carry the
 * camera-local z along unchanged. Visibility takes six planes from projection times view and tests
 * each renderer's bounds against them.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace Engine {

// ---------------------------------------------------------------------------
void CameraStack::Prune() const {
  // The list is mutable so that const queries can drop dead refs first, which keeps counts and
  // indices free of gaps.
  std::erase_if(cameras_, [](const Ref<Camera>& c) { return !c; });
}

int CameraStack::Count() const {
  Prune();
  return static_cast<int>(cameras_.size());
}

Camera* CameraStack::operator[](int index) const {
  Prune();
  if (index < 0 || index >= static_cast<int>(cameras_.size())) return nullptr;
  return cameras_[static_cast<size_t>(index)].get();
}

void CameraStack::Add(Camera* camera) { Insert(Count(), camera); }

void CameraStack::Insert(int index, Camera* camera) {
  if (!camera) {
    Log::Warning("CameraStack: cannot add a missing camera");
    return;
  }
  if (camera == owner_) {
    Log::Warning("CameraStack: camera '" + camera->name() + "' cannot stack itself");
    return;
  }
  // Taken out before the count, so the index refers to the list without this camera: inserting A
  // at 2 in A, B, C gives B, C, A. The rejections above come earlier and leave the stack as it
  // was.
  Remove(camera);
  const int count = Count();
  if (index < 0 || index > count) {
    Log::Warning("CameraStack: index " + std::to_string(index) + " out of range 0.." + std::to_string(count) +
                 ", camera '" + camera->name() + "' appended");
    index = count;
  }
  cameras_.insert(cameras_.begin() + index, Ref<Camera>(camera));
}

bool CameraStack::Remove(Camera* camera) {
  // Pruned before the size is taken, so that dropping a dead ref is not reported as a removal.
  Prune();
  auto before = cameras_.size();
  std::erase_if(cameras_, [camera](const Ref<Camera>& c) { return c.get() == camera; });
  return cameras_.size() != before;
}

bool CameraStack::Contains(const Camera* camera) const { return camera && IndexOf(camera) >= 0; }

int CameraStack::IndexOf(const Camera* camera) const {
  Prune();
  for (size_t i = 0; i < cameras_.size(); ++i)
    if (cameras_[i].get() == camera) return static_cast<int>(i);
  return -1;
}

std::vector<Camera*> CameraStack::ToVector() const {
  Prune();
  std::vector<Camera*> out;
  out.reserve(cameras_.size());
  for (auto& c : cameras_) out.push_back(c.get());
  return out;
}

// ---------------------------------------------------------------------------
namespace {
// Cameras of one world that were ever enabled, by creation; looked up often (Camera::main).
class CameraRegistry : public WorldSystem {
 public:
  // Kept in ascending instance id, which gives the queries their oldest-first order. Disabled
  // cameras stay listed, so readers must check each entry.
  std::vector<Ref<Camera>> cameras;
  std::vector<Camera*> bases;  // RenderOrder's scratch
  void Add(Camera* camera) {
    // Clearing dead refs here also makes the unchecked dereference in the search below valid.
    std::erase_if(cameras, [](const Ref<Camera>& c) { return !c; });
    for (auto& c : cameras)
      if (c.get() == camera) return;
    // Finds the first larger id, so a camera enabled late still lands in its place: 5 added to 3,
    // 7 gives 3, 5, 7.
    auto at = std::find_if(cameras.begin(), cameras.end(), [camera](const Ref<Camera>& c) {
      return c->GetInstanceID() > camera->GetInstanceID();
    });
    cameras.insert(at, Ref<Camera>(camera));
  }
};

// Null when there is no current world or no camera was ever enabled in it; the queries treat both
// as having no cameras.
CameraRegistry* Registry() {
  World* world = World::Current();
  return world ? world->GetSystem<CameraRegistry>() : nullptr;
}
}  // namespace

// Registers with the object's own world, which need not be the current one, and creates the
// registry for the first camera. Enabling again is harmless because Add ignores a camera already
// listed.
void Camera::OnEnable() {
  World& world = gameObject()->world();
  auto* registry = world.GetSystem<CameraRegistry>();
  if (!registry) registry = world.AddSystem<CameraRegistry>();
  registry->Add(this);
}

Camera* Camera::main() {
  if (CameraRegistry* registry = Registry())
    for (auto& ref : registry->cameras)
      if (Camera* c = ref.get(); c && !c->IsDestroyPending() && c->isActiveAndEnabled() && c->CompareTag("MainCamera"))
        return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  if (CameraRegistry* registry = Registry())
    for (auto& ref : registry->cameras)
      if (Camera* c = ref.get(); c && !c->IsDestroyPending() && c->isActiveAndEnabled()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

std::vector<Camera*> Camera::RenderOrder() {
  std::vector<Camera*> out;
  RenderOrder(out);
  return out;
}

// Only base cameras come from the registry; overlays are reached through the stacks. An overlay on
// no stack is thus left out, one on two stacks appears twice, and its own depth has no effect.
// With base A at depth 1 stacking O, and base B at depth 0, the result is B, A, O.
void Camera::RenderOrder(std::vector<Camera*>& out) {
  out.clear();
  CameraRegistry* registry = Registry();
  if (!registry) return;
  std::vector<Camera*>& bases = registry->bases;
  bases.clear();
  for (auto& ref : registry->cameras)
    if (Camera* c = ref.get(); c && !c->IsDestroyPending() && c->isActiveAndEnabled() && c->renderType == CameraRenderType::Base)
      bases.push_back(c);
  StableSortInPlace(bases, [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  for (Camera* base : bases) {
    out.push_back(base);
    const CameraStack& stack = base->cameraStack();
    for (int i = 0, n = stack.Count(); i < n; ++i)
      if (Camera* overlay = stack[i]; overlay && overlay->renderType == CameraRenderType::Overlay && overlay->isActiveAndEnabled())
        out.push_back(overlay);
  }
  // Leaves no raw camera pointers behind in the registry between calls, while the vector keeps its
  // capacity.
  bases.clear();
}

Rect Camera::pixelRect() const {
  float w = targetTexture ? static_cast<float>(targetTexture->width) : static_cast<float>(Screen::width());
  float h = targetTexture ? static_cast<float>(targetTexture->height) : static_cast<float>(Screen::height());
  // The viewport is clipped to the target, as a camera draws nothing outside it.
  float x0 = Mathf::Clamp01(rect.xMin()), x1 = Mathf::Clamp01(rect.xMax());
  // Edges are clamped rather than sizes, so an overhanging part is cut off: edges -0.25 and 0.5 on
  // an 800 pixel wide target give x 0 and width 400.
  float y0 = Mathf::Clamp01(rect.yMin()), y1 = Mathf::Clamp01(rect.yMax());
  return Rect(x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h);
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  Rect r = pixelRect();
  // An empty rectangle yields 1, so code that divides by the aspect never meets zero from here.
  return r.height > 0.0f && r.width > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  Transform* t = transform();
  // The inverse pose is built with unit scale, so scaling the object does not distort the view.
  // The flip then turns +Z forward into -Z forward: a point 5 units ahead gets z -5.
  return Matrix4x4::Scale({1.0f, 1.0f, -1.0f}) * Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  const float a = aspect();
  // The size is half the height, and the aspect widens it: size 5 at aspect 2 spans -10..10 by
  // -5..5.
  if (orthographic)
    return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                            nearClipPlane, farClipPlane);
  return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vector2 Camera::LocalToNdc(Vector3 local) const {
  const float a = aspect();
  if (orthographic) {
    const float s = orthographicSize != 0.0f ? orthographicSize : 1e-6f;
    return {local.x / (s * a), local.y / s};
  }
  // At distance z the visible half height is z * tanHalf. With 60 degrees and z 10 that is about
  // 5.77, so a local y of 5.77 maps to 1. A point behind the camera has negative z and comes out
  // mirrored, so callers need the sign of z to tell.
  const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  float z = local.z;
  if (std::fabs(z) < 1e-7f) z = z < 0.0f ? -1e-7f : 1e-7f;  // on the camera plane: far off screen
  return {local.x / (z * tanHalf * a), local.y / (z * tanHalf)};
}

// Reverses LocalToNdc at a given distance. In perspective, z 0 collapses every point onto the
// camera position, so ScreenToWorldPoint needs a nonzero z to tell pixels apart.
Vector3 Camera::NdcToLocal(Vector2 ndc, float z) const {
  const float a = aspect();
  if (orthographic) return {ndc.x * orthographicSize * a, ndc.y * orthographicSize, z};
  const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  return {ndc.x * z * tanHalf * a, ndc.y * z * tanHalf, z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Transform* t = transform();
  Vector3 local = Quaternion::Inverse(t->rotation()) * (world - t->position());
  Vector2 ndc = LocalToNdc(local);
  // Maps -1..1 to 0..1, so a point straight ahead lands at 0.5, 0.5. The z is the distance along
  // the forward axis, not a projected depth.
  return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, local.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  Transform* t = transform();
  Vector3 local = NdcToLocal({viewport.x * 2.0f - 1.0f, viewport.y * 2.0f - 1.0f}, viewport.z);
  return t->position() + t->rotation() * local;
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
  Rect r = pixelRect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  Rect r = pixelRect();
  // Subtracting the rectangle's origin matters for split views: with x 400 and width 400, screen x
  // 600 becomes 0.5. An empty side gives 0 instead of dividing by zero.
  return {r.width > 0.0f ? (screen.x - r.x) / r.width : 0.0f, r.height > 0.0f ? (screen.y - r.y) / r.height : 0.0f,
          screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  Transform* t = transform();
  Vector3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  if (orthographic) return Ray(onNear, t->forward());
  Vector3 dir = onNear - t->position();
  // With a near plane at almost zero the point coincides with the camera and gives no direction,
  // so the forward axis stands in.
  if (dir.sqrMagnitude() < 1e-12f) dir = t->forward();
  return Ray(onNear, dir);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

bool Camera::Culls(const GameObject& go) const {
  const int layer = go.layer();
  // Shifting by a count outside 0..31 would be undefined, so such layers count as not drawn. A
  // mask of 5 accepts layers 0 and 2.
  if (layer < 0 || layer > 31) return false;
  return (static_cast<unsigned>(cullingMask) >> static_cast<unsigned>(layer)) & 1u;
}

std::vector<Renderer*> Camera::VisibleRenderers() const {
  std::vector<Renderer*> out;
  VisibleRenderers(out);
  return out;
}

void Camera::VisibleRenderers(std::vector<Renderer*>& out) const {
  out.clear();
  World* world = World::Current();
  if (!world) return;
  const GeometryUtility::Frustum planes = GeometryUtility::FrustumPlanes(projectionMatrix() * worldToCameraMatrix());
  world->FindObjectsOfType<Renderer>(out);
  // The mask test comes first, so bounds are only fetched for renderers on a drawn layer.
  std::erase_if(out, [&](const Renderer* r) {
    return !Culls(*r->gameObject()) || !GeometryUtility::TestPlanesAABB(planes, r->bounds());
  });
  StableSortInPlace(out, [](const Renderer* a, const Renderer* b) { return a->sortingOrder < b->sortingOrder; });
}

// ---------------------------------------------------------------------------
std::vector<Plane> GeometryUtility::CalculateFrustumPlanes(const Camera& camera) {
  return CalculateFrustumPlanes(camera.projectionMatrix() * camera.worldToCameraMatrix());
}

std::vector<Plane> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& m) {
  const Frustum f = FrustumPlanes(m);
  return std::vector<Plane>(f.begin(), f.end());
}

GeometryUtility::Frustum GeometryUtility::FrustumPlanes(const Matrix4x4& m) {
  const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
  // A point is inside when -w <= x <= w in clip space, and likewise for y and z. Since w + x >= 0
  // is row 3 plus row 0 applied to the point, each sum or difference of rows is one plane. Using
  // r3 + r2 for near relies on the -1..1 depth range.
  const Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  Frustum planes;
  for (size_t i = 0; i < 6; ++i) {
    const Vector4& p = raw[i];
    Vector3 n(p.x, p.y, p.z);
    float len = n.magnitude();
    // Dividing by the length makes plane distances true world units; a degenerate row keeps its
    // values instead of dividing by zero.
    if (len < 1e-12f) len = 1.0f;
    planes[i] = Plane(n / len, p.w / len);
  }
  return planes;
}

namespace {
// If even the corner furthest along a normal lies behind that plane, the whole box does. For
// normal +X through the origin and center x -3, extent 2 reaches -1 and fails, while extent 4
// reaches 1 and passes. The test is conservative: a box outside near a frustum edge can still
// pass, as no single plane excludes it.
template <class Planes>
bool BoxInside(const Planes& planes, const Bounds& b) {
  for (const Plane& p : planes) {
    // The box corner furthest along the normal.
    Vector3 corner(b.center.x + (p.normal.x >= 0.0f ? b.extents.x : -b.extents.x),
                   b.center.y + (p.normal.y >= 0.0f ? b.extents.y : -b.extents.y),
                   b.center.z + (p.normal.z >= 0.0f ? b.extents.z : -b.extents.z));
    if (p.GetDistanceToPoint(corner) < 0.0f) return false;
  }
  return true;
}
}  // namespace

bool GeometryUtility::TestPlanesAABB(const std::vector<Plane>& planes, const Bounds& b) { return BoxInside(planes, b); }
bool GeometryUtility::TestPlanesAABB(const Frustum& planes, const Bounds& b) { return BoxInside(planes, b); }

}  // namespace Engine
