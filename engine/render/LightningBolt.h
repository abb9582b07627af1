#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Engine {

// A lightning-bolt effect drawn along a path of point objects; moving the points moves the bolt.
// Headless, it only holds the path.
class LightningBoltScript : public Component {
 public:
  using Extends = Engine::Extends<LightningBoltScript, Component>;
  std::vector<Ref<GameObject>> LightningPath;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("LightningPath", LightningPath);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Engine
