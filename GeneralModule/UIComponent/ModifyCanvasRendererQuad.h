#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"

namespace RavikCommon {

// Moves chosen corners of a simple image's quad to points given in the rect's normalized
// coordinates ((0, 0) bottom left, (1, 1) top right), so a rectangle draws as a quadrilateral.
// Takes effect from the first `Run` (at start) and on every rebuild of the image after it.
class ModifyCanvasRendererQuad : public Engine::MeshEffect {
 public:
  using Extends = Engine::Extends<ModifyCanvasRendererQuad, Engine::MeshEffect>;
  Engine::Ref<Engine::Graphic> canvasRenderer;
  bool overrideBottomLeft = false;
  Engine::Vector2 bottomLeftPoint{0, 0};
  bool overrideTopLeft = false;
  Engine::Vector2 topLeftPoint{0, 1};
  bool overrideTopRight = false;
  Engine::Vector2 topRightPoint{1, 1};
  bool overrideBottomRight = false;
  Engine::Vector2 bottomRightPoint{1, 0};
  template <class V>
  void VisitFields(V& v) {
    MeshEffect::VisitFields(v);
    v("canvasRenderer", canvasRenderer);
    v("overrideBottomLeft", overrideBottomLeft);
    v("bottomLeftPoint", bottomLeftPoint);
    v("overrideTopLeft", overrideTopLeft);
    v("topLeftPoint", topLeftPoint);
    v("overrideTopRight", overrideTopRight);
    v("topRightPoint", topRightPoint);
    v("overrideBottomRight", overrideBottomRight);
    v("bottomRightPoint", bottomRightPoint);
  }

  static Engine::Vector2 GetPivotAdjust(Engine::Vector2 pivot, Engine::Vector2 size);
  void Run();
  void Reset();
  void Start() override { Run(); }
  void ModifyMesh(Engine::VertexHelper& vh, const Engine::Rect& rect) override;

 protected:
  // Takes part in the loop for its start.
  bool ReceivesUpdates() const override { return true; }

 private:
  bool running_ = false;
  bool warned_ = false;
};

}  // namespace RavikCommon
