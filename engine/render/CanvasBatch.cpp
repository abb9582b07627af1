/*
 * Flattens a draw list into one vertex and one index buffer, with ranges that say what to draw.
 * Update compares the list's address and rebuild count with those of the last build and calls
 * Build when either differs. Build first gives each non-empty command its bounds, state and depth,
 * then sorts these items and writes their geometry, opening a batch where the state changes. Mask
 * shapes go into the same buffers just ahead of the batch they cut. The item and state tables are
 * scratch, refilled by each build.
 */
#include "engine/render/CanvasBatch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/TextureRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Engine {
namespace {

// The two early returns keep the rounded value within 0..255, so the narrowing cast can't wrap.
// Halves round away from zero: 0.5 gives 127.5, stored as 128.
std::uint8_t Channel(float c) {
  if (!(c > 0)) return 0;  // NaN too
  return c >= 1 ? 255 : static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

GpuVertex ToGpu(const Vector3& p, const Color& c, const Vector2& uv) {
  return {p.x, p.y, p.z, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a), uv.x, uv.y};
}

// Compares by identity and position, so the same graphics nested in another order count as other
// state.
bool SameMasks(const std::vector<Ref<Graphic>>& a, const std::vector<Ref<Graphic>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].get() != b[i].get()) return false;
  return true;
}

bool SameClip(const DrawCommand& a, const DrawCommand& b) {
  if (a.clipped != b.clipped) return false;
  // An unclipped command's rectangle is ignored, so a leftover value there can't split a batch.
  if (!a.clipped) return true;
  return a.clipRect.x == b.clipRect.x && a.clipRect.y == b.clipRect.y && a.clipRect.width == b.clipRect.width &&
         a.clipRect.height == b.clipRect.height;
}

}  // namespace

bool CanvasBatch::Update(const DrawList& list) {
  if (source_ == &list && sourceRebuilds_ == list.rebuilds) return false;
  Build(list);
  return true;
}

void CanvasBatch::Build(const DrawList& list) {
  source_ = &list;
  sourceRebuilds_ = list.rebuilds;
  ++version_;
  vertices.clear();
  indices.clear();
  batches.clear();
  masks.clear();
  items_.clear();
  stateOf_.clear();
  const auto& cmds = list.commands;
  for (int c = 0; c < static_cast<int>(cmds.size()); ++c) {
    const DrawCommand& cmd = cmds[static_cast<size_t>(c)];
    if (cmd.indices.empty() || cmd.vertices.empty()) continue;
    // The bounds start inside out, so the first vertex sets all four sides.
    Item it{c, TextureRegistry::Handle(cmd.texture), -1, 0, INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const UIVertex& v : cmd.vertices) {
      it.x0 = std::min(it.x0, v.position.x);
      it.y0 = std::min(it.y0, v.position.y);
      it.x1 = std::max(it.x1, v.position.x);
      it.y1 = std::max(it.y1, v.position.y);
    }
    // One representative command per state is enough to compare with, since members of a state
    // match in texture, clip and masks.
    for (int s = 0; s < static_cast<int>(stateOf_.size()) && it.state < 0; ++s) {
      const DrawCommand& other = cmds[static_cast<size_t>(stateOf_[static_cast<size_t>(s)])];
      if (TextureRegistry::Handle(other.texture) == it.texture && SameClip(other, cmd) && SameMasks(other.masks, cmd.masks))
        it.state = s;
    }
    if (it.state < 0) {
      it.state = static_cast<int>(stateOf_.size());
      stateOf_.push_back(c);
    }
    // Strict overlap: rows that only touch stay apart.
    for (const Item& before : items_)
      if (before.x0 < it.x1 && it.x0 < before.x1 && before.y0 < it.y1 && it.y0 < before.y1)
        it.depth = std::max(it.depth, before.depth + (before.state == it.state ? 0 : 1));
    // Added after the overlap scan, so a command is compared with earlier ones only and not with
    // itself.
    items_.push_back(it);
  }
  // Two separate rows, each a background (state 0) with a label (state 1) on it, get depths 0, 1,
  // 0, 1 and sort to both backgrounds, then both labels: two batches, not four. Stability keeps
  // list order among overlapping commands of one state, which can share a depth.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    return a.depth != b.depth ? a.depth < b.depth : a.state < b.state;
  });
  const Item* previous = nullptr;
  for (const Item& it : items_) {
    const DrawCommand& cmd = cmds[static_cast<size_t>(it.command)];
    // Depth is left out of this test, so a run of one state carries on across a depth step.
    if (!previous || previous->state != it.state) {
      GpuBatch b;
      b.clipped = cmd.clipped;
      b.clip = cmd.clipRect;
      // Each mask's shape as its graphic stands now, in world space.
      b.firstMask = static_cast<int>(masks.size());
      for (const Ref<Graphic>& ref : cmd.masks) {
        GpuRange m;
        m.firstIndex = static_cast<int>(indices.size());
        // A null graphic, or one without a Mask, still adds a range with no indices, so maskCount
        // matches the command's mask list.
        if (Graphic* g = ref.get()) {
          m.texture = TextureRegistry::Handle(g->mainTexture());
          if (const Mask* mask = g->gameObject()->GetComponent<Mask>()) {
            const VertexHelper& shape = mask->Shape();
            const Matrix4x4 world = g->transform()->localToWorldMatrix();
            const auto base = static_cast<std::uint32_t>(vertices.size());
            for (const UIVertex& v : shape.vertices)
              vertices.push_back(ToGpu(world.MultiplyPoint3x4(v.position), v.color, v.uv));
            for (std::uint32_t i : shape.indices) indices.push_back(base + i);
          }
        }
        m.indexCount = static_cast<int>(indices.size()) - m.firstIndex;
        masks.push_back(m);
      }
      b.maskCount = static_cast<int>(masks.size()) - b.firstMask;
      b.range.texture = it.texture;
      // Taken after the mask shapes are appended; any earlier and the batch would draw their
      // indices as its own.
      b.range.firstIndex = static_cast<int>(indices.size());
      batches.push_back(b);
    }
    // A command's indices count from its own first vertex. With 4 vertices already stored, its
    // index 2 becomes 6.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (const UIVertex& v : cmd.vertices) vertices.push_back(ToGpu(v.position, v.color, v.uv));
    for (std::uint32_t i : cmd.indices) indices.push_back(base + i);
    batches.back().range.indexCount = static_cast<int>(indices.size()) - batches.back().range.firstIndex;
    previous = &it;
  }
}

}  // namespace Engine
