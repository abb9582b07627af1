/*
 * Rewrites the four vertex positions of an image while its mesh is being built. Run finds the
 * graphic, arms the effect and marks the vertices dirty, which leads to ModifyMesh; until then the
 * mesh passes through untouched.
 */
#include "GeneralModule/UIComponent/ModifyCanvasRendererQuad.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace RavikCommon {

// Gives the rect's centre relative to its pivot. A pivot of (0, 0.5) on a 100 by 40 rect gives
// (50, 0).
Engine::Vector2 ModifyCanvasRendererQuad::GetPivotAdjust(Engine::Vector2 pivot, Engine::Vector2 size) {
  float px = std::clamp(pivot.x, 0.0f, 1.0f), py = std::clamp(pivot.y, 0.0f, 1.0f);
  return {size.x / 2 - size.x * px, size.y / 2 - size.y * py};
}

void ModifyCanvasRendererQuad::Reset() {
  if (!canvasRenderer) canvasRenderer = gameObject()->GetComponent<Engine::Graphic>();
}

void ModifyCanvasRendererQuad::Run() {
  Reset();
  running_ = true;
  // A new run may warn again, once.
  warned_ = false;
  if (canvasRenderer) canvasRenderer->SetVerticesDirty();
}

void ModifyCanvasRendererQuad::ModifyMesh(Engine::VertexHelper& vh, const Engine::Rect&) {
  if (!running_) return;
  if (vh.vertexCount() != 4) {
    // A sliced or tiled mesh is left as the image built it; one warning per run.
    if (!warned_) Engine::Log::Warning("ModifyCanvasRendererQuad only support simple sprite! (not sliced)");
    warned_ = true;
    return;
  }
  auto* rt = canvasRenderer ? canvasRenderer->rectTransform() : nullptr;
  if (!rt) return;
  Engine::Vector2 size{rt->rect().width, rt->rect().height};
  Engine::Vector2 a = GetPivotAdjust(rt->pivot(), size);
  float w = size.x, h = size.y;
  // Normalized point to local position: with width 100 and pivot x 0, a.x is 50, so uv.x 0.2 lands
  // at 50 + 20 - 50 = 20.
  auto point = [&](Engine::Vector2 uv) { return Engine::Vector3(a.x + w * uv.x - w / 2, a.y + h * uv.y - h / 2, 0); };
  Engine::Vector3 corners[4] = {{a.x - w / 2, a.y - h / 2, 0},
                                {a.x - w / 2, a.y + h / 2, 0},
                                {a.x + w / 2, a.y + h / 2, 0},
                                {a.x + w / 2, a.y - h / 2, 0}};
  if (overrideBottomLeft) corners[0] = point(bottomLeftPoint);
  if (overrideTopLeft) corners[1] = point(topLeftPoint);
  if (overrideTopRight) corners[2] = point(topRightPoint);
  if (overrideBottomRight) corners[3] = point(bottomRightPoint);
  // The quad's vertices come in the same corner order.
  for (int k = 0; k < 4; ++k) vh.vertices[k].position = corners[k];
}

}  // namespace RavikCommon
