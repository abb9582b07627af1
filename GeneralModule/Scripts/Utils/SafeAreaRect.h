#pragma once
#include "engine/core/Component.h"
#include "engine/math/Rect.h"

namespace RavikCommon {

// Fits its rect transform's anchors into the screen's safe area (once at start, and on call).
class SafeAreaRect : public Engine::Component {
 public:
  using Extends = Engine::Extends<SafeAreaRect, Engine::Component>;
  void UpdateRectTransform();
  // The anchors for a safe area on a screen; an axis the area fills (or a zero screen) keeps 0..1.
  static void Anchors(const Engine::Rect& safeArea, float screenW, float screenH, Engine::Vector2& min,
                      Engine::Vector2& max);
  void Start() override { UpdateRectTransform(); }

 protected:
  // Takes part in the loop for its start.
  bool ReceivesUpdates() const override { return true; }
};

}  // namespace RavikCommon
