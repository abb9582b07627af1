#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Engine {
class GameObject;
}

namespace Ravik::GamePlay {

class CharacterBase;
class EntityBase;

// A transform inside a character that keeps pointing at the character's aiming target.
class AimLookAtPointBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<AimLookAtPointBase, Engine::Component>;
  bool isActivated = true;
  Engine::Ref<CharacterBase> character;

  virtual void Setup(CharacterBase* owner);
  // Turns the point's forward axis at the target.
  virtual void OnUpdate(EntityBase* aimingTarget);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("isActivated", isActivated);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Turns toward a follower object that chases the target (a smoothed aim).
class AimLookAtPointFunnel : public AimLookAtPointBase {
 public:
  using Extends = Engine::Extends<AimLookAtPointFunnel, AimLookAtPointBase>;
  static constexpr float FollowRate = 5;  // share of the gap per second
  Engine::Ref<Engine::GameObject> funnelPoint;

  // Replaces the follower with a new root object "FunnelPoint" at the origin.
  void CreateFunnelPoint();
  void OnUpdate(EntityBase* aimingTarget) override;
  // The follower goes with the point.
  void OnDestroy() override;
};

// Also slides up or down inside the character by the distance to the target.
class AimLookAtPoint_AdjustYByDistance : public AimLookAtPointBase {
 public:
  using Extends = Engine::Extends<AimLookAtPoint_AdjustYByDistance, AimLookAtPointBase>;
  struct RangeInfo {
    float minRagne = 0.2f;
    float maxRange = 0.8f;
    // Local height by progress: (progress, height) points, read linearly, flat past the ends.
    std::vector<Engine::Vector2> yPostionCurve{{0, 0}, {1, -1}};

    // Within [min, max] (compared squared): true with the progress, linear in the squared
    // distance; t is left as it was otherwise.
    bool InRange(float sqrDistance, float& t) const;
    float HeightAt(float t) const;

    template <class V>
    void VisitFields(V& v) {
      v("minRagne", minRagne);
      v("maxRange", maxRange);
      v("yPostionCurve", yPostionCurve);
    }
  };

  Engine::Vector3 startLocalPosition;
  std::vector<RangeInfo> rangeList;
  float lerpSpeed = 1;  // local units per second

  void Setup(CharacterBase* owner) override;
  void OnUpdate(EntityBase* aimingTarget) override;
  // Moves the local height toward the goal's by at most lerpSpeed per second.
  void LerpToPoint(Engine::Vector3 targetLocalPos);

  template <class V>
  void VisitFields(V& v) {
    AimLookAtPointBase::VisitFields(v);
    v("rangeList", rangeList);
    v("lerpSpeed", lerpSpeed);
  }
};

}  // namespace Ravik::GamePlay
