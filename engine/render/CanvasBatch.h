#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"

namespace Engine {

struct DrawList;
class Graphic;

// One canvas's draw list in the form a GPU takes: one flat vertex and index buffer, and the
// commands as index ranges, each with its texture handle (TextureRegistry), clip and masks.
// Commands are grouped as the canvas batcher does: each gets a depth one above the deepest
// earlier command it overlaps (on screen) that draws with other state, and the same depth as
// one with the same state; commands are then drawn by depth, state and list order, so what
// overlaps keeps its order and what does not is free to join a batch (a list's row
// backgrounds in one call, its labels in another). Mask shapes (drawn into the stencil before
// the batches they cut) are ranges of the same buffers.
struct GpuVertex {
  float x, y, z;
  std::uint8_t r, g, b, a;
  float u, v;
};
static_assert(sizeof(GpuVertex) == 24);

struct GpuRange {
  int texture = 0;
  int firstIndex = 0, indexCount = 0;
};

struct GpuBatch {
  GpuRange range;
  bool clipped = false;
  Rect clip;  // world space
  int firstMask = 0, maskCount = 0;  // into `masks`, outermost first
};

class CanvasBatch {
 public:
  std::vector<GpuVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<GpuBatch> batches;
  std::vector<GpuRange> masks;

  // Rebuilds from the list when it changed since the last build (by its rebuild count, or
  // another list); true when it did. Keeps its buffers' capacity.
  bool Update(const DrawList& list);
  void Build(const DrawList& list);
  // Bumps on every rebuild, so a GPU copy knows when to upload again.
  std::uint64_t version() const { return version_; }

 private:
  const DrawList* source_ = nullptr;
  int sourceRebuilds_ = -1;
  std::uint64_t version_ = 0;
  struct Item {
    int command;
    int texture;
    int state;  // commands with equal texture, clip and masks share a state
    int depth;
    float x0, y0, x1, y1;  // screen-plane bounds of the vertices
  };
  std::vector<Item> items_;
  std::vector<int> stateOf_;  // first command index of each state
};

}  // namespace Engine
