#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Layout.h"

namespace Game {

// Scales a full-screen layer so that the short side of its parent holds `referenceShortSide`
// units: a layer laid out for a landscape canvas (short side about 600 units) is drawn larger on
// a portrait one, where the short side is the canvas's 1080-unit width. The layer (stretched over
// its parent, pivot in the middle, as views are) is sized so that, scaled, it covers the parent.
class HudScaler : public Engine::Component, public Engine::ILayoutController {
 public:
  using Extends = Engine::Extends<HudScaler, Engine::Component>;
  float referenceShortSide = 607.5f;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("referenceShortSide", referenceShortSide);
  }
  void SetLayoutHorizontal() override {}
  void SetLayoutVertical() override { Fit(); }
  bool isSelfController() const override { return true; }
  // The scale for a parent of this size (1 for a bad size or reference).
  static float ScaleFor(Engine::Vector2 parentSize, float referenceShortSide);
  void Fit();

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Game
