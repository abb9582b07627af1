/*
 * Declares the action events that change transforms, object activity, navigation agents and blend
 * shapes. Each type keeps its settings in public fields and passes them to a visitor in
 * VisitFields, after those of its base. Values that exist only while running, such as the
 * rotator's count or an agent's saved setting, are left out of the visit. RunActionCore applies
 * the settings, and the types that can be undone or stopped also override ResetAction.
 */
#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/math/Vector.h"
#include "engine/nav/NavMeshAgent.h"

namespace Engine {
class GameObject;
class SkinnedMeshRenderer;
class Transform;
}  // namespace Engine

namespace Ravik::GamePlay {

// Switches every object in the list on; null entries are passed over. It has no reset of its own,
// so the objects stay on.
class ActionEvent_ActivateGameObject : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_ActivateGameObject, ActionEventBase>;
  std::vector<Engine::Ref<Engine::GameObject>> targetList;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("targetList", targetList);
  }
};

// Counterpart of ActionEvent_ActivateGameObject: switches the listed objects off, again without
// undoing it on reset.
class ActionEvent_DeactivateGameObject : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_DeactivateGameObject, ActionEventBase>;
  std::vector<Engine::Ref<Engine::GameObject>> targetList;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("targetList", targetList);
  }
};

// Moves the children of `target` to the scene root, last first, keeping their world poses.
class ActionEvent_DetachAllChild : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_DetachAllChild, ActionEventBase>;
  Engine::Ref<Engine::Transform> target;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("target", target);
  }
};

// Sets position, angles and scale of `target` together, all relative to its parent. All three are
// written at each firing, so a part that should stay as it is must hold the current value.
class ActionEvent_SetLocalTransform : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_SetLocalTransform, ActionEventBase>;
  Engine::Ref<Engine::Transform> target;
  // The local position to set.
  Engine::Vector3 endValue;
  Engine::Vector3 eularAngle;
  Engine::Vector3 scale;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("target", target);
    v("endValue", endValue);
    v("eularAngle", eularAngle);
    v("scale", scale);
  }
};

// Writes all three angles whatever the per-axis flags hold.
class ActionEvent_SetEulerAngle : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_SetEulerAngle, ActionEventBase>;
  // The transform to turn; when null, the event's own.
  Engine::Ref<Engine::Transform> alternativeTransform;
  // Chooses between world angles and angles relative to the parent.
  bool isWorldSpace = true;
  bool AffectX = false, AffectY = false, AffectZ = false;
  float xValue = 0, yValue = 0, zValue = 0;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("alternativeTransform", alternativeTransform);
    v("isWorldSpace", isWorldSpace);
    v("AffectX", AffectX);
    v("AffectY", AffectY);
    v("AffectZ", AffectZ);
    v("xValue", xValue);
    v("yValue", yValue);
    v("zValue", zValue);
  }
};

// Sets the local scale of each listed transform at once, without a tween; null entries are passed
// over.
class ActionEvent_ScaleTo : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_ScaleTo, ActionEventBase>;
  std::vector<Engine::Ref<Engine::Transform>> targetList;
  Engine::Vector3 targetScale{1, 1, 1};
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("targetList", targetList);
    v("targetScale", targetScale);
  }
};

// Turns a transform about one of its own axes (the first of X, Y, Z set) at `angle` degrees a
// second of game time, while the battle runs, until its reset or for `lifeTime` seconds.
class ActionEvent_Rotator : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_Rotator, ActionEventBase>;
  // Values are bits, so several can be set in rotateAxis, though only the first in the order X, Y,
  // Z is used.
  enum RotateAxis { NONE = 0, X = 1, Y = 2, Z = 4 };
  Engine::Ref<Engine::Transform> targetTransform;
  int rotateAxis = NONE;
  float angle = 0;
  // Seconds to turn for; zero or less means no limit of its own.
  float lifeTime = -1;
  // Seconds turned since the last firing. Like isActive it is running state and is not visited.
  float lifeCount = 0;
  bool isActive = false;

  void RunActionCore() override;
  // Stops the turning but leaves the transform at the angle it has reached; Update also calls this
  // when lifeTime is over.
  void ResetAction() override { isActive = false; }
  void Update() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("targetTransform", targetTransform);
    v("rotateAxis", rotateAxis);
    v("angle", angle);
    v("lifeTime", lifeTime);
  }

 protected:
  // The turning happens in Update, so this event has to ask for updates.
  bool ReceivesUpdates() const override { return true; }
};

// Turns a transform once towards the owner's aiming target; it does not follow the target
// afterwards. Without an owner or a target nothing happens.
class ActionEvent_LookAtCharacterAimmingTarget : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_LookAtCharacterAimmingTarget, OwnedActionEvent>;
  // When set, this transform is turned, towards the target's centre if it has one; when null, the
  // event's own transform turns towards the target's position.
  Engine::Ref<Engine::Transform> targetTransform;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("targetTransform", targetTransform);
  }
};

// Snaps a transform onto the navigation mesh, at the point found nearest to the event's own
// position.
class ActionEvent_MoveToNearestNavMeshPoint : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_MoveToNearestNavMeshPoint, ActionEventBase>;
  // The transform to move; when null, the event's own. It does not shift the centre of the search.
  Engine::Ref<Engine::Transform> alternativeTransform;
  // Search radius; if the mesh is farther away than this, the transform stays where it is.
  float maxDetectDistance = 1;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("alternativeTransform", alternativeTransform);
    v("maxDetectDistance", maxDetectDistance);
  }
};

// Gives an agent another avoidance priority and, on reset, the one it had at Awake.
class ActionEvent_ChangeNavMeshAgentPriority : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_ChangeNavMeshAgentPriority, ActionEventBase>;
  Engine::Ref<Engine::NavMeshAgent> agent;
  int priority = 99;
  // When false, the new priority outlasts the reset.
  bool revertOnReset = true;
  // The agent's priority at Awake. It is not visited, as it comes from the agent itself.
  int originValue = 0;

  void Awake() override;
  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("agent", agent);
    v("priority", priority);
    v("revertOnReset", revertOnReset);
  }
};

// Same pattern as ActionEvent_ChangeNavMeshAgentPriority, for the agent's obstacle avoidance type.
// By default it turns avoidance off while in effect.
class ActionEvent_ChangeNavMeshAgentQuality : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_ChangeNavMeshAgentQuality, ActionEventBase>;
  Engine::Ref<Engine::NavMeshAgent> agent;
  Engine::ObstacleAvoidanceType quality = Engine::ObstacleAvoidanceType::NoObstacleAvoidance;
  bool revertOnReset = true;
  Engine::ObstacleAvoidanceType originValue = Engine::ObstacleAvoidanceType::NoObstacleAvoidance;

  void Awake() override;
  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("agent", agent);
    v("quality", quality);
    v("revertOnReset", revertOnReset);
  }
};

// Tweens blend shape 0 of each renderer to `endValue`.
class ActionEvent_TweenShapeKey : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_TweenShapeKey, ActionEventBase>;
  std::vector<Engine::Ref<Engine::SkinnedMeshRenderer>> targetList;
  // Length of the tween in seconds.
  float duration = 0.5f;
  float endValue = 100;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("targetList", targetList);
    v("duration", duration);
    v("endValue", endValue);
  }
};

// Blends shapes 0..n-1 of each renderer from their current weights to `endValue` over
// `duration`; a new firing kills the renderer's earlier tween where it stands and goes on from there.
class ActionEvent_TweenShapeKeyMulti : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_TweenShapeKeyMulti, ActionEventBase>;
  std::vector<Engine::Ref<Engine::SkinnedMeshRenderer>> targetList;
  float duration = 0.5f;
  // Target weight per shape, where the index is the shape's index. Its size sets how many shapes
  // are blended; shapes beyond it are left alone.
  std::vector<float> endValue;
  // Weights read at the latest firing, one row per entry of targetList. It is rebuilt each time
  // and not visited.
  std::vector<std::vector<float>> startValueList;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("targetList", targetList);
    v("duration", duration);
    v("endValue", endValue);
  }
};

void RegisterTransformActionEventClasses();

}  // namespace Ravik::GamePlay
