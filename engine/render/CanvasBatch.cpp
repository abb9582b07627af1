#include "engine/render/CanvasBatch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/TextureRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Engine {
namespace {

std::uint8_t Channel(float c) {
  if (!(c > 0)) return 0;  // NaN too
  return c >= 1 ? 255 : static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

GpuVertex ToGpu(const Vector3& p, const Color& c, const Vector2& uv) {
  return {p.x, p.y, p.z, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a), uv.x, uv.y};
}

bool SameMasks(const std::vector<Ref<Graphic>>& a, const std::vector<Ref<Graphic>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].get() != b[i].get()) return false;
  return true;
}

bool SameClip(const DrawCommand& a, const DrawCommand& b) {
  if (a.clipped != b.clipped) return false;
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
  const DrawCommand* previous = nullptr;
  for (const DrawCommand& cmd : list.commands) {
    if (cmd.indices.empty()) continue;
    const int texture = TextureRegistry::Handle(cmd.texture);
    const bool joins = previous && !batches.empty() && batches.back().range.texture == texture &&
                       SameClip(*previous, cmd) && SameMasks(previous->masks, cmd.masks);
    if (!joins) {
      GpuBatch b;
      b.clipped = cmd.clipped;
      b.clip = cmd.clipRect;
      if (previous && !batches.empty() && SameMasks(previous->masks, cmd.masks)) {
        b.firstMask = batches.back().firstMask;
        b.maskCount = batches.back().maskCount;
      } else {
        // Each mask's shape as its graphic stands now, in world space.
        b.firstMask = static_cast<int>(masks.size());
        for (const Ref<Graphic>& ref : cmd.masks) {
          GpuRange m;
          m.firstIndex = static_cast<int>(indices.size());
          if (Graphic* g = ref.get()) {
            const Mask* mask = g->gameObject()->GetComponent<Mask>();
            m.texture = TextureRegistry::Handle(g->mainTexture());
            if (mask) {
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
      }
      b.range.texture = texture;
      b.range.firstIndex = static_cast<int>(indices.size());
      batches.push_back(b);
    }
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (const UIVertex& v : cmd.vertices) vertices.push_back(ToGpu(v.position, v.color, v.uv));
    for (std::uint32_t i : cmd.indices) indices.push_back(base + i);
    batches.back().range.indexCount = static_cast<int>(indices.size()) - batches.back().range.firstIndex;
    previous = &cmd;
  }
}

}  // namespace Engine
