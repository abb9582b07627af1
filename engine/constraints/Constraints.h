#pragma once
#include <cmath>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"

namespace Engine {

// One weighted source of a constraint.
struct ConstraintSource {
  Ref<Transform> sourceTransform;
  float weight = 1;

  template <class V>
  void VisitFields(V& v) {
    v("sourceTransform", sourceTransform);
    v("weight", weight);
  }
};

// Base of the transform constraints: weighted sources, an active flag and an overall weight.
// Active, enabled constraints are solved late in the frame (after LateUpdate), in the order
// they were enabled. Sources that are gone or weigh 0 or less (or not finite) are left out; with
// no usable source the constraint changes nothing.
class ConstraintBase : public Component {
 public:
  using Extends = Engine::Extends<ConstraintBase, Component>;
  bool constraintActive = false;
  float weight = 1;  // 0: the transform keeps its own pose, 1: fully the solved pose
  std::vector<ConstraintSource> sources;

  int AddSource(const ConstraintSource& source);
  int sourceCount() const { return static_cast<int>(sources.size()); }
  void SetSource(int index, const ConstraintSource& source);
  void RemoveSource(int index);

  // Applies the constraint now (the late pass calls it for active ones).
  virtual void Solve() = 0;

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("constraintActive", constraintActive);
    v("weight", weight);
    v("sources", sources);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
  // The usable sources' total weight; 0 when none.
  float TotalWeight() const;
  static bool Usable(const ConstraintSource& s) { return s.sourceTransform && s.weight > 0 && std::isfinite(s.weight); }
  float BlendWeight() const;
};

// Keeps the transform at the weighted mean of its sources' positions, plus an offset.
class PositionConstraint : public ConstraintBase {
 public:
  using Extends = Engine::Extends<PositionConstraint, ConstraintBase>;
  Vector3 translationOffset;
  void Solve() override;

  template <class V>
  void VisitFields(V& v) {
    ConstraintBase::VisitFields(v);
    v("translationOffset", translationOffset);
  }
};

// Keeps the transform's rotation at the weighted blend of its sources' rotations, then the
// offset.
class RotationConstraint : public ConstraintBase {
 public:
  using Extends = Engine::Extends<RotationConstraint, ConstraintBase>;
  Quaternion rotationOffset = Quaternion::identity();
  void Solve() override;

  template <class V>
  void VisitFields(V& v) {
    ConstraintBase::VisitFields(v);
    v("rotationOffset", rotationOffset);
  }
};

// Turns the transform so that its aim axis points at the weighted mean of its sources'
// positions, its up axis toward the world up.
class AimConstraint : public ConstraintBase {
 public:
  using Extends = Engine::Extends<AimConstraint, ConstraintBase>;
  Vector3 aimVector{0, 0, 1};
  Vector3 upVector{0, 1, 0};
  Vector3 worldUpVector{0, 1, 0};
  Quaternion rotationOffset = Quaternion::identity();
  void Solve() override;

  template <class V>
  void VisitFields(V& v) {
    ConstraintBase::VisitFields(v);
    v("aimVector", aimVector);
    v("upVector", upVector);
    v("worldUpVector", worldUpVector);
    v("rotationOffset", rotationOffset);
  }

 private:
  // The inverse of the local aim/up rotation, for the axes it was made from.
  Vector3 keptAim_, keptUp_;
  Quaternion keptLocal_;
  bool keptValid_ = false;
};

// The late pass of one world: solves the enabled constraints after LateUpdate.
class ConstraintSystem : public WorldSystem {
 public:
  static ConstraintSystem& Of(World& world);
  void Add(ConstraintBase* c);
  void Remove(ConstraintBase* c);
  void LateFrame() override;

 private:
  std::vector<Ref<ConstraintBase>> constraints_;
};

void RegisterConstraintClasses();

}  // namespace Engine
