#pragma once

namespace Engine {

// The depth-of-field override of a post-processing profile; drawn only while active.
struct DepthOfField {
  bool active = true;
  float focusDistance = 10.0f;
  float aperture = 5.6f;
  float focalLength = 50.0f;

  template <class V>
  void VisitFields(V& v) {
    v("active", active);
    v("focusDistance", focusDistance);
    v("aperture", aperture);
    v("focalLength", focalLength);
  }
};

}  // namespace Engine
