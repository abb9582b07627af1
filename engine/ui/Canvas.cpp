/*
 * Turns a tree of UI objects into a flat list of draw commands, and answers the camera, alpha,
 * input and clipping questions that go with it. Placing a canvas sets its size and scale, layout
 * works inside that size, and collecting reads the resulting rects and matrices, so each step
 * relies on the one before. Collecting walks the tree depth first and keeps a mesh per graphic in
 * a cache; vertices are transformed again just for graphics that changed. Groups and masks pass
 * their effect down the walk, while their static and point queries work on their own.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace Engine {

namespace {
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}
// Compares bits, not values, so 0 and -0 count as different. A false mismatch here costs extra
// work but never leaves stale vertices.
bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }
bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace

// Takes the extremes over all the corners because under rotation any of them can be the outermost.
// Depth is dropped.
Rect WorldBounds(const RectTransform& rt) {
  auto c = rt.GetWorldCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

// ---- Canvas

bool Canvas::isRootCanvas() const {
  Transform* p = transform()->parent();
  return !p || !p->gameObject()->GetComponentInParent<Canvas>(true);
}

// The walk doesn't stop at the first canvas above, so the last hit, the topmost one, wins. A
// canvas with none above it returns itself.
Canvas* Canvas::rootCanvas() const {
  Canvas* c = const_cast<Canvas*>(this);
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* up = t->gameObject()->GetComponent<Canvas>()) c = up;
  return c;
}

// The nearest canvas, itself included, that owns a draw list. If none does, the result is this
// canvas, which is why effectiveSortingOrder asks ownsDrawList again before trusting the order.
Canvas* Canvas::sortingCanvas() const {
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>())
      if (c->ownsDrawList()) return c;
  return const_cast<Canvas*>(this);
}

int Canvas::effectiveSortingOrder() const {
  const Canvas* s = sortingCanvas();
  return s->ownsDrawList() ? s->sortingOrder : 0;
}

void Canvas::Awake() {
  // A world space canvas doesn't install the system itself; OnEnable registers it just when one is
  // already present.
  if (renderMode != RenderMode::WorldSpace) UISystem::Install(gameObject()->world());
}

void Canvas::OnEnable() {
  if (auto* s = gameObject()->world().GetSystem<UISystem>()) s->AddCanvas(this);
}

void Canvas::OnDestroy() { cache_.clear(); }

// The root's settings decide, whatever a nested canvas holds. Null means no camera is used: for an
// overlay always, for a camera canvas when its camera is unset or inactive, and PlaceOnScreen then
// lays that canvas out like an overlay. A world space canvas falls back to the main camera
// instead.
Camera* Canvas::eventCamera() const {
  const Canvas* root = rootCanvas();
  if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  Camera* cam = root->worldCamera.get();
  if (cam && !cam->isActiveAndEnabled()) cam = nullptr;
  if (root->renderMode == RenderMode::ScreenSpaceCamera) return cam;
  return cam ? cam : Camera::main();
}

// Sizes the canvas in its own units and scales it back up to fill the screen. With a 1920x1080
// screen and a factor of 1.5 the size becomes 1280x720, the scale 1.5 and the position (960, 540).
// Nested and world space canvases keep the transform they have.
void Canvas::PlaceOnScreen() {
  if (!isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
  if (!transform()->IsRectTransform()) return;
  auto* rt = static_cast<RectTransform*>(transform());
  Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? eventCamera() : nullptr;
  screenSize_ = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  // A camera may cover only part of the screen, so its own pixel rect replaces the screen's size.
  if (cam) {
    Rect px = cam->pixelRect();
    screenSize_ = {px.width, px.height};
  }
  float factor = 1.0f;
  if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) factor = scaler->FactorFor(screenSize_);
  scaleFactor_ = factor;
  Vector2 size{screenSize_.x / factor, screenSize_.y / factor};
  // Setters run only on a difference, here and below, so an unchanged screen leaves the transform
  // untouched.
  if (rt->sizeDelta() != size || rt->anchorMin() != Vector2::zero() || rt->anchorMax() != Vector2::zero()) {
    rt->SetAnchorMin(Vector2::zero());
    rt->SetAnchorMax(Vector2::zero());
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size);
  }
  Vector3 pos{screenSize_.x * 0.5f, screenSize_.y * 0.5f, 0};
  Vector3 scale{factor, factor, 1};
  Quaternion rotation = Quaternion::identity();
  if (cam) {
    // Facing the camera, its height filling the view at the plane's distance.
    float d = std::isfinite(planeDistance) ? std::clamp(planeDistance, cam->nearClipPlane, cam->farClipPlane)
                                           : cam->nearClipPlane;
    // Perspective example: at d = 10 and a 60 degree field of view the height is 2 * 10 *
    // tan(30°), about 11.55 world units.
    float viewHeight = cam->orthographic ? 2 * cam->orthographicSize
                                         : 2 * d * std::tan(cam->fieldOfView * 0.5f * 3.14159265f / 180.0f);
    // World units per canvas unit. With a view height of 11.55, 1080 pixels and a factor of 1.5, k
    // is about 0.016; the canvas is 720 units high, and 720 * k gives 11.55 again.
    float k = screenSize_.y > 0 && std::isfinite(viewHeight) ? viewHeight / screenSize_.y * factor : factor;
    Transform* ct = cam->transform();
    pos = ct->position() + ct->forward() * d;
    rotation = ct->rotation();
    scale = {k, k, k};
  }
  if (rt->localPosition() != pos) rt->SetAnchoredPosition3D(pos);
  if (rt->localScale() != scale) rt->SetLocalScale(scale);
  if (rt->localRotation() != rotation) rt->SetLocalRotation(rotation);
}

// Returns whether a layout pass ran. The first call has no recorded state to compare with, so it
// rebuilds the whole tree.
bool Canvas::UpdateLayout() {
  if (!transform()->IsRectTransform()) return false;
  LayoutInputs::Change change = layoutValid_ ? layoutInputs_.Check(transform()) : LayoutInputs::Change::Tree;
  if (change == LayoutInputs::Change::None) return false;
  if (change == LayoutInputs::Change::Parts) {
    // Only what the changed components' sizes reach: each one's layout root.
    layoutRoots_.clear();
    for (Transform* t : layoutInputs_.changedObjects()) {
      Transform* r = LayoutRebuilder::LayoutRootOf(t, transform());
      // If a change reaches the canvas itself, partial work saves nothing. The same fallback
      // covers a root that is no RectTransform, which keeps the cast below valid.
      if (r == transform() || !r->IsRectTransform()) change = LayoutInputs::Change::Tree;
      layoutRoots_.push_back(r);
    }
  }
  if (change == LayoutInputs::Change::Parts) {
    // Rebuilds each outermost root once. For the roots A, B (below A) and A again, only the first
    // A runs: B lies inside A, and the second A finds itself at a smaller index.
    for (size_t i = 0; i < layoutRoots_.size(); ++i) {
      Transform* r = layoutRoots_[i];
      bool inside = false;
      for (size_t j = 0; j < layoutRoots_.size() && !inside; ++j)
        inside = layoutRoots_[j] != r ? r->IsChildOf(layoutRoots_[j]) : j < i;  // below another, or seen
      if (!inside) LayoutRebuilder::ForceRebuildLayoutImmediate(static_cast<RectTransform*>(r));
    }
  } else {
    LayoutRebuilder::ForceRebuildLayoutImmediate(static_cast<RectTransform*>(transform()));
  }
  ++layoutRebuilds_;
  // What the pass left is the state the next frame compares against.
  layoutInputs_.Record(transform());
  layoutValid_ = true;
  return true;
}

// Visits an object before its children, so commands come out parent first. Alpha, matrix and clip
// go down by value and end with the subtree; index, changed and masks_ are shared by the whole
// walk.
void Canvas::Collect(Transform* t, const Matrix4x4& parentMatrix, float alpha, bool clipped, Rect clip, bool& changed,
                     int& index) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  // One look at the object's components (the first of each kind counts, as GetComponent).
  Canvas* nested = nullptr;
  CanvasGroup* group = nullptr;
  Mask* mask = nullptr;
  RectMask2D* rectMask = nullptr;
  Graphic* g = nullptr;
  for (auto& comp : go->components()) {
    unsigned k = UIClassTraits::Of(*comp).kinds;
    if (!k) continue;
    Component* p = comp.get();
    if ((k & UIClassTraits::kCanvas) && !nested) nested = static_cast<Canvas*>(p);
    if ((k & UIClassTraits::kCanvasGroup) && !group) group = static_cast<CanvasGroup*>(p);
    if ((k & UIClassTraits::kMask) && !mask) mask = static_cast<Mask*>(p);
    if ((k & UIClassTraits::kRectMask) && !rectMask) rectMask = static_cast<RectMask2D*>(p);
    if ((k & UIClassTraits::kGraphic) && !g) g = static_cast<Graphic*>(p);
  }
  // Such a canvas is left out with all below it. The test against transform() is needed because
  // this canvas may itself override sorting and would otherwise collect nothing.
  if (t != transform() && nested && nested->enabled() && nested->overrideSorting) return;
  // Under an alpha of 0.5, a group of 0.5 gives 0.25, or 0.5 if it ignores its parent groups.
  if (group && group->enabled()) alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
  if (mask && !mask->enabled()) mask = nullptr;
  const Matrix4x4 m = keptMatrices_ ? t->localToWorldMatrix()
                                    : parentMatrix * Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
  // A mask that hides its graphic skips only the drawing; the graphic still shapes the children
  // further down.
  if (g && g->enabled() && !(mask && !mask->showMaskGraphic)) {
    Cached& c = cache_[g->GetInstanceID()];
    // Counts an entry once per pass, so that seenCount_ can be compared with the cache's size
    // afterwards.
    if (c.seenPass != pass_) {
      c.seenPass = pass_;
      ++seenCount_;
    }
    c.moved = false;
    RectTransform* rt = g->rectTransform();
    Vector2 size = rt ? rt->rect().size() : Vector2::zero();
    // The mesh depends on the rect's size as well as on the graphic's version, so a resize alone
    // must also populate it.
    if (c.version != g->version() || c.size != size) {
      g->Populate(c.mesh);
      ++meshBuilds_;
      c.version = g->version();
      c.size = size;
      c.moved = true;
    }
    bool sameMasks = c.masks.size() == masks_.size();
    for (size_t i = 0; sameMasks && i < masks_.size(); ++i) sameMasks = c.masks[i].get() == masks_[i];
    if (!SameMatrix(m, c.matrix) || c.alpha != alpha || c.clipped != clipped || (clipped && !SameRect(c.clip, clip)) ||
        !sameMasks) {
      c.matrix = m;
      c.alpha = alpha;
      c.clipped = clipped;
      c.clip = clip;
      c.masks.clear();
      for (Graphic* mg : masks_) c.masks.emplace_back(mg);
      c.moved = true;
    }
    // Part 0 is the main mesh and each submesh adds one more, so a graphic with two submeshes
    // takes three commands.
    int parts = 1 + static_cast<int>(c.mesh.subMeshes.size());
    for (int part = 0; part < parts; ++part) {
      if (index >= static_cast<int>(drawList_.commands.size())) drawList_.commands.emplace_back();
      DrawCommand& cmd = drawList_.commands[index];
      // Commands are reused by position. When a slot held another graphic or part, its vertices
      // belong to that one, so the graphic must count as moved even if nothing about it changed.
      if (cmd.graphic.get() != g || cmd.part != part) {
        c.moved = true;
        cmd.graphic = g;
        cmd.part = part;
      }
      ++index;
    }
    changed |= c.moved;
  }
  // Applied after the object's own graphic was recorded, so a mask clips its children and not
  // itself.
  if (RectMask2D* rm = rectMask; rm && rm->enabled()) {
    clip = clipped ? Intersect(clip, rm->WorldClipRect()) : rm->WorldClipRect();
    clipped = true;
  }
  Graphic* shape = nullptr;
  if (mask) {
    clip = clipped ? Intersect(clip, mask->WorldClipRect()) : mask->WorldClipRect();
    clipped = true;
    shape = mask->graphic();
    // Must be matched by the pop after the children, or siblings would inherit the mask. Without
    // an enabled graphic the mask clips by its rect alone.
    if (shape) masks_.push_back(shape);
  }
  for (int i = 0; i < t->childCount(); ++i) Collect(t->GetChild(i), m, alpha, clipped, clip, changed, index);
  if (shape) masks_.pop_back();
}

// Works in two stages: Collect settles which commands exist and what moved, then the loop fills
// them in. When nothing changed, the list stays as it was and rebuilds doesn't grow.
void Canvas::UpdateCanvas() {
  if (!ownsDrawList()) return;
  drawList_.sortingOrder = sortingOrder;
  ++pass_;
  seenCount_ = 0;
  bool changed = false;
  int index = 0;
  float startAlpha = 1.0f;
  // The walk starts at this canvas, so the fade of groups above it has to be brought in here.
  if (Transform* p = transform()->parent()) startAlpha = CanvasGroup::AlphaOf(p);
  masks_.clear();
  Transform* parent = transform()->parent();
  const Matrix4x4 start = parent ? parent->localToWorldMatrix() : Matrix4x4::identity();
  // Each object's matrix is its parent's times its local one, as a transform keeps its world
  // matrix; below a parent the two chains start alike. A root canvas starts from the identity,
  // which may differ from its kept matrix in the sign of a zero: then the products are made.
  Transform* own = transform();
  keptMatrices_ = parent || SameMatrix(start * Matrix4x4::TRS(own->localPosition(), own->localRotation(), own->localScale()),
                                       own->localToWorldMatrix());
  Collect(own, start, startAlpha, false, Rect(), changed, index);
  // Drops commands left over from a longer pass. This must count as a change, since the graphics
  // that remain may not have moved at all.
  if (index != static_cast<int>(drawList_.commands.size())) {
    drawList_.commands.resize(index);
    changed = true;
  }
  // Seen entries are all in the cache, so equal counts mean that none is stale and the sweep can
  // be skipped.
  if (seenCount_ != cache_.size())
    for (auto it = cache_.begin(); it != cache_.end();)
      it = it->second.seenPass == pass_ ? std::next(it) : cache_.erase(it);
  if (!changed) return;
  ++drawList_.rebuilds;
  for (DrawCommand& cmd : drawList_.commands) {
    Graphic* g = cmd.graphic.get();
    const Cached& c = cache_[g->GetInstanceID()];
    cmd.name = g->gameObject()->name();
    const VertexHelper& mesh = c.mesh;
    int v0 = 0, v1 = mesh.vertexCount(), i0 = 0, i1 = static_cast<int>(mesh.indices.size());
    if (cmd.part == 0) {
      cmd.texture = g->mainTexture();
      cmd.sprite = g->spriteName();
      // The main mesh ends where the first submesh begins: with 12 vertices and a first submesh at
      // 8, part 0 takes vertices 0 to 7.
      if (!mesh.subMeshes.empty()) {
        v1 = mesh.subMeshes.front().firstVertex;
        i1 = mesh.subMeshes.front().firstIndex;
      }
    } else {
      const SubMesh& sm = mesh.subMeshes[static_cast<size_t>(cmd.part - 1)];
      cmd.texture = sm.texture;
      cmd.sprite = sm.sprite;
      v0 = sm.firstVertex;
      v1 = v0 + sm.vertexCount;
      i0 = sm.firstIndex;
      i1 = i0 + sm.indexCount;
    }
    cmd.color = g->color();
    cmd.color.a *= c.alpha;
    cmd.clipped = c.clipped;
    cmd.clipRect = c.clip;
    cmd.masks = c.masks;
    if (RectTransform* rt = g->rectTransform()) cmd.bounds = WorldBounds(*rt);
    // The vertices of a graphic whose mesh, matrix, alpha and place stayed are as they were.
    if (!c.moved) continue;
    cmd.vertices.resize(static_cast<size_t>(v1 - v0));
    for (int i = v0; i < v1; ++i) {
      UIVertex v = mesh.vertices[static_cast<size_t>(i)];
      v.position = c.matrix.MultiplyPoint3x4(v.position);
      v.color.a *= c.alpha;
      cmd.vertices[static_cast<size_t>(i - v0)] = v;
    }
    cmd.indices.resize(static_cast<size_t>(i1 - i0));
    // Indices count from the start of the whole mesh, but each command holds only its own
    // vertices, so with v0 = 8 index 9 becomes 1.
    for (int i = i0; i < i1; ++i)
      cmd.indices[static_cast<size_t>(i - i0)] = mesh.indices[static_cast<size_t>(i)] - static_cast<std::uint32_t>(v0);
  }
}

// ---- CanvasScaler

float CanvasScaler::FactorFor(Vector2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize)
    return std::isfinite(scaleFactor) && scaleFactor > 0 ? scaleFactor : 1.0f;
  auto good = [](float v) { return std::isfinite(v) && v > 0; };
  // Sizes that are zero, negative or not finite have no usable ratio or logarithm, so the factor
  // falls back to 1.
  if (!good(referenceResolution.x) || !good(referenceResolution.y) || !good(screen.x) || !good(screen.y)) return 1.0f;
  float match = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.0f;
  // Blends in logarithms so that doubling and halving weigh the same: at twice the reference width
  // and half its height, lw = 1 and lh = -1, and a match of 0.5 gives 2^0 = 1. A match of 0
  // follows the width, 1 the height.
  float lw = std::log2(screen.x / referenceResolution.x), lh = std::log2(screen.y / referenceResolution.y);
  return std::pow(2.0f, lw + (lh - lw) * match);
}

// ---- CanvasGroup

float CanvasGroup::AlphaOf(const Transform* t) {
  // Multiplies upward from t itself. A group that ignores its parents still counts before the walk
  // stops, and a null t gives 1.
  float a = 1.0f;
  for (; t; t = t->parent())
    if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled()) {
      a *= g->alpha;
      if (g->ignoreParentGroups) break;
    }
  return a;
}

// One enabled group that isn't interactable is enough for false. Its flag is read before
// ignoreParentGroups, which only shields from groups higher up.
bool CanvasGroup::InteractableAt(const Transform* t) {
  for (; t; t = t->parent())
    if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled()) {
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) break;
    }
  return true;
}

bool CanvasGroup::BlocksRaycastsAt(const Transform* t) {
  for (; t; t = t->parent())
    if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled()) {
      if (!g->blocksRaycasts) return false;
      if (g->ignoreParentGroups) break;
    }
  return true;
}

// ---- masks

Rect RectMask2D::WorldClipRect() const {
  if (!transform()->IsRectTransform()) return Rect();
  auto* rt = static_cast<RectTransform*>(transform());
  Rect r = rt->rect();
  // Padding is left, bottom, right, top in x, y, z, w; negative values widen the area.
  Rect inner = Rect::MinMaxRect(r.xMin() + padding.x, r.yMin() + padding.y, r.xMax() - padding.z, r.yMax() - padding.w);
  Vector3 a = rt->TransformPoint({inner.xMin(), inner.yMin(), 0});
  Vector3 b = rt->TransformPoint({inner.xMax(), inner.yMax(), 0});
  // A negative scale can swap the two corners, so they are sorted again.
  return Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

Rect Mask::WorldClipRect() const {
  if (!transform()->IsRectTransform()) return Rect();
  return WorldBounds(*static_cast<RectTransform*>(transform()));
}

// Tests in the rect's own plane, so the padded edges turn with the object, unlike the axis-aligned
// clip rect.
bool RectMask2D::ContainsWorldPoint(const Vector3& world) const {
  if (!transform()->IsRectTransform()) return false;
  auto* rt = static_cast<RectTransform*>(transform());
  Vector2 l;
  if (!rt->LocalPlanePoint(world, l)) return false;
  Rect r = rt->rect();
  return l.x >= r.xMin() + padding.x && l.x <= r.xMax() - padding.z && l.y >= r.yMin() + padding.y &&
         l.y <= r.yMax() - padding.w;
}

// A disabled graphic counts as none, which makes the mask fall back to its plain rect.
Graphic* Mask::graphic() const {
  Graphic* g = GetComponent<Graphic>();
  return g && g->enabled() ? g : nullptr;
}

// Keeps the mesh between calls and populates it again when the graphic, its version or its size
// differs. The reference points to the mask's own buffer, so a later call can change what it
// shows.
const VertexHelper& Mask::Shape() const {
  Graphic* g = graphic();
  if (!g) {
    shape_.Clear();
    shapeGraphic_ = 0;
    return shape_;
  }
  RectTransform* rt = g->rectTransform();
  Vector2 size = rt ? rt->rect().size() : Vector2::zero();
  if (shapeGraphic_ != g->GetInstanceID() || shapeVersion_ != g->version() || shapeSize_ != size) {
    g->Populate(shape_);
    shapeGraphic_ = g->GetInstanceID();
    shapeVersion_ = g->version();
    shapeSize_ = size;
  }
  return shape_;
}

bool Mask::ContainsWorldPoint(const Vector3& p) const {
  if (!transform()->IsRectTransform()) return false;
  auto* rt = static_cast<RectTransform*>(transform());
  if (!graphic()) return rt->ContainsWorldPoint(p);
  Vector2 local;
  if (!rt->LocalPlanePoint(p, local)) return false;
  const VertexHelper& vh = Shape();
  // Inside a triangle of the mesh, where the alpha there (between its corners) is above zero.
  for (size_t i = 0; i + 2 < vh.indices.size(); i += 3) {
    const UIVertex& a = vh.vertices[vh.indices[i]];
    const UIVertex& b = vh.vertices[vh.indices[i + 1]];
    const UIVertex& c = vh.vertices[vh.indices[i + 2]];
    // Twice the triangle's signed area. Dividing by it makes the winding irrelevant, and triangles
    // with almost no area are skipped to avoid dividing by nearly zero.
    float d = (b.position.y - c.position.y) * (a.position.x - c.position.x) +
              (c.position.x - b.position.x) * (a.position.y - c.position.y);
    if (std::abs(d) < 1e-12f) continue;
    float wa = ((b.position.y - c.position.y) * (local.x - c.position.x) +
                (c.position.x - b.position.x) * (local.y - c.position.y)) / d;
    float wb = ((c.position.y - a.position.y) * (local.x - c.position.x) +
                (a.position.x - c.position.x) * (local.y - c.position.y)) / d;
    float wc = 1 - wa - wb;
    // Slightly below zero, so rounding can't open a gap along an edge shared by two triangles.
    constexpr float eps = -1e-5f;
    if (wa < eps || wb < eps || wc < eps) continue;
    // With corner alphas 0, 0 and 1 and wc = 0.25 the alpha is 0.25, a hit. A transparent spot
    // doesn't end the search, as a later triangle may cover the same point.
    if (wa * a.color.a + wb * b.color.a + wc * c.color.a > 0.001f) return true;
  }
  return false;
}

}  // namespace Engine
