#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"

namespace Ravik::GamePlay {

// Answers one random 3-vector each time it is asked; battle spots place wave enemies with it.
class Random3DModuleBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<Random3DModuleBase, Engine::Component>;
  virtual Engine::Vector3 GetValue() { return Engine::Vector3(0, 0, 0); }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// An offset on the module's horizontal plane, turned by its world rotation (its position is
// not added).
class RandomOnCircularPlane : public Random3DModuleBase {
 public:
  using Extends = Engine::Extends<RandomOnCircularPlane, Random3DModuleBase>;
  Engine::Vector2 randomAngleRange{0, 360};   // degrees, min and max
  Engine::Vector2 randomDistanceRange{0, 1};  // min and max

  Engine::Vector3 GetValue() override;

  template <class V>
  void VisitFields(V& v) {
    Random3DModuleBase::VisitFields(v);
    v("randomAngleRange", randomAngleRange);
    v("randomDistanceRange", randomDistanceRange);
  }
};

// The world position of one of its transforms, picked uniformly; zero with none.
class RandomPickTransformPosition : public Random3DModuleBase {
 public:
  using Extends = Engine::Extends<RandomPickTransformPosition, Random3DModuleBase>;
  std::vector<Engine::Ref<Engine::Transform>> randomList;

  Engine::Vector3 GetValue() override;

  template <class V>
  void VisitFields(V& v) {
    Random3DModuleBase::VisitFields(v);
    v("randomList", randomList);
  }
};

}  // namespace Ravik::GamePlay
