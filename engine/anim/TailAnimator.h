#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace Engine {

// Tail and chain bones that trail their root; headless only the gravity that pulls them is kept.
class TailAnimator : public Component {
 public:
  using Extends = Engine::Extends<TailAnimator, Component>;
  Vector3 gravity;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("gravity", gravity);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Engine
