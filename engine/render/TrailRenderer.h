#pragma once
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Renderer.h"

namespace Engine {

// Records the path its object leaves: a point whenever the object has moved minVertexDistance
// from the last one, each dropped after `time` seconds of scaled time. Points are taken in
// LateUpdate while emitting.
class TrailRenderer : public Renderer {
 public:
  using Extends = Engine::Extends<TrailRenderer, Renderer>;
  float time = 5.0f;
  bool emitting = true;
  float widthMultiplier = 1.0f;
  float startWidth = 1.0f;
  float endWidth = 1.0f;
  float minVertexDistance = 0.1f;
  bool autodestruct = false;  // destroys the object once all its points have expired

  void Clear() { points_.clear(); }
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const;  // zero out of range
  std::vector<Vector3> GetPositions() const;
  void AddPosition(Vector3 position);

  void LateUpdate() override;

  template <class V>
  void VisitFields(V& v) {
    Renderer::VisitFields(v);
    v("time", time);
    v("emitting", emitting);
    v("widthMultiplier", widthMultiplier);
    v("startWidth", startWidth);
    v("endWidth", endWidth);
    v("minVertexDistance", minVertexDistance);
    v("autodestruct", autodestruct);
  }

 protected:
  Bounds ComputeLocalBounds() const override;

 private:
  struct Point {
    Vector3 position;
    double born;
  };
  std::vector<Point> points_;
  bool hadPoints_ = false;
};

}  // namespace Engine
