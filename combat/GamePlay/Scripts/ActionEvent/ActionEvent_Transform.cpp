/*
 * Changes transforms, game objects, navigation agents and blend shapes when an action event fires.
 * RunActionCore does the work from the fields that VisitFields exposes in the header. The rotator
 * only arms itself there and turns in Update until its life runs out or it is reset. The agent
 * events save the agent's setting in Awake so that ResetAction can put it back. The shape key
 * events start tweens that go on after the call has returned.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Transform.h"

#include <algorithm>
#include <memory>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"

namespace Ravik::GamePlay {

void ActionEvent_ActivateGameObject::RunActionCore() {
  for (const auto& go : targetList)
    if (go) go->SetActive(true);
}

void ActionEvent_DeactivateGameObject::RunActionCore() {
  for (const auto& go : targetList)
    if (go) go->SetActive(false);
}

void ActionEvent_DetachAllChild::RunActionCore() {
  if (!target) return;
  // Goes from last to first because each detached child leaves the list and shifts those behind
  // it; counting upwards would skip every second child.
  for (int i = target->childCount() - 1; i >= 0; --i)
    if (Engine::Transform* child = target->GetChild(i)) child->SetParent(nullptr, true);
}

void ActionEvent_SetLocalTransform::RunActionCore() {
  if (!target) return;
  target->SetLocalPosition(endValue);
  target->SetLocalEulerAngles(eularAngle);
  target->SetLocalScale(scale);
}

void ActionEvent_SetEulerAngle::RunActionCore() {
  // Without an alternative the event turns its own transform.
  Engine::Transform* t = alternativeTransform ? alternativeTransform.get() : transform();
  const Engine::Vector3 angles(xValue, yValue, zValue);
  if (isWorldSpace) t->SetEulerAngles(angles);
  else t->SetLocalEulerAngles(angles);
}

void ActionEvent_ScaleTo::RunActionCore() {
  for (const auto& t : targetList)
    if (t) t->SetLocalScale(targetScale);
}

// ------------------------------------------------------------------ rotator

void ActionEvent_Rotator::RunActionCore() {
  // Firing again while it still turns restarts the count, so the full lifeTime runs from the
  // latest firing.
  lifeCount = 0;
  isActive = true;
}

void ActionEvent_Rotator::Update() {
  // Frames in which the battle does not update neither turn the transform nor use up its life.
  if (!isActive || !GamePlaySystem::ShouldUpdate()) return;
  const float dt = Engine::Time::deltaTime();
  lifeCount += dt;
  if (Engine::Transform* t = targetTransform.get()) {
    Engine::Vector3 axis;
    // The lowest set bit wins: a rotateAxis of 6 (Y and Z) turns about Y alone.
    if (rotateAxis & X) axis = Engine::Vector3(1, 0, 0);
    else if (rotateAxis & Y) axis = Engine::Vector3(0, 1, 0);
    else if (rotateAxis & Z) axis = Engine::Vector3(0, 0, 1);
    // The step scales with the frame time: an angle of 90 in a frame of 0.02 s turns 1.8 degrees.
    // With no axis bit set nothing turns, but the life count still runs.
    if (rotateAxis & (X | Y | Z)) t->Rotate(axis * (angle * dt), true);
  }
  // Checked after the turn, so the frame that passes lifeTime still turns in full. A lifeTime of
  // zero or less leaves the stop to ResetAction.
  if (lifeTime > 0 && lifeCount > lifeTime) ResetAction();
}

// ------------------------------------------------------------------ aim, navigation

void ActionEvent_LookAtCharacterAimmingTarget::RunActionCore() {
  EntityBase* target = character ? character->aimingTarget.get() : nullptr;
  if (!target) return;
  // With no transform given, the event's own one faces the target's position rather than its
  // centre.
  if (!targetTransform) {
    transform()->LookAt(target->transform()->position());
    return;
  }
  // The cast gives null for a target that is not a character; such a target, or a character
  // without a centre root, is looked at by its own position.
  auto* c = dynamic_cast<CharacterBase*>(target);
  Engine::Transform* centre = c ? c->CenterRoot() : nullptr;
  targetTransform->LookAt((centre ? centre : target->transform())->position());
}

void ActionEvent_MoveToNearestNavMeshPoint::RunActionCore() {
  Engine::NavMeshHit hit;
  // The search is centred on the event's own transform even when another one is to be moved. If no
  // point lies within maxDetectDistance, nothing moves.
  if (!Engine::NavMesh::SamplePosition(transform()->position(), hit, maxDetectDistance, -1)) return;
  (alternativeTransform ? alternativeTransform.get() : transform())->SetPosition(hit.position);
}

void ActionEvent_ChangeNavMeshAgentPriority::Awake() {
  // Taken once, before any firing, so repeated firings cannot replace the saved value with the
  // event's own priority.
  if (agent) originValue = agent->avoidancePriority;
}
void ActionEvent_ChangeNavMeshAgentPriority::RunActionCore() {
  if (agent) agent->avoidancePriority = priority;
}
void ActionEvent_ChangeNavMeshAgentPriority::ResetAction() {
  if (revertOnReset && agent) agent->avoidancePriority = originValue;
}

void ActionEvent_ChangeNavMeshAgentQuality::Awake() {
  // Saved in Awake for the same reason as the priority above.
  if (agent) originValue = agent->obstacleAvoidanceType;
}
void ActionEvent_ChangeNavMeshAgentQuality::RunActionCore() {
  if (agent) agent->obstacleAvoidanceType = quality;
}
void ActionEvent_ChangeNavMeshAgentQuality::ResetAction() {
  if (revertOnReset && agent) agent->obstacleAvoidanceType = originValue;
}

// ------------------------------------------------------------------ shape keys

void ActionEvent_TweenShapeKey::RunActionCore() {
  for (const auto& r : targetList) {
    if (!r) continue;
    // The callbacks hold this reference and test it on each step, since the renderer may go away
    // while the tween runs.
    const Engine::Ref<Engine::SkinnedMeshRenderer> target(r);
    Engine::Tween::To([target] { return target ? target->GetBlendShapeWeight(0) : 0.0f; },
                      [target](float w) {
                        if (target) target->SetBlendShapeWeight(0, w);
                      },
                      endValue, duration)
        .SetTarget(r.get());
  }
}

void ActionEvent_TweenShapeKeyMulti::RunActionCore() {
  // Keeps one entry per target, in the order of targetList; a null renderer gets n zeros so that
  // the indices still match.
  startValueList.clear();
  const int n = static_cast<int>(endValue.size());
  for (const auto& r : targetList) {
    std::vector<float> start(n);
    if (r)
      for (int k = 0; k < n; ++k) start[k] = r->GetBlendShapeWeight(k);
    startValueList.push_back(start);
    if (!r) continue;
    // The earlier blend on this renderer stops where it stands (and is let go).
    Engine::Tween::KillById(r->GetInstanceID());
    const Engine::Ref<Engine::SkinnedMeshRenderer> target(r);
    // The callback shares these two vectors, so later changes to startValueList or endValue do not
    // disturb a blend that is already running.
    auto from = std::make_shared<std::vector<float>>(std::move(start));
    auto to = std::make_shared<std::vector<float>>(endValue);
    Engine::Tween::Value(0.0f, 1.0f, duration,
                         [target, from, to](float t) {
                           if (!target) return;
                           // Keeps an ease that overshoots from pushing weights past either end. A
                           // shape going from 20 to 100 stands at 40 when t is 0.25.
                           t = std::clamp(t, 0.0f, 1.0f);
                           for (size_t k = 0; k < to->size(); ++k)
                             target->SetBlendShapeWeight(static_cast<int>(k), (*from)[k] + t * ((*to)[k] - (*from)[k]));
                         })
        .SetId(r->GetInstanceID())
        .SetEase(Engine::Tween::DefaultEase());
  }
}

// Enters each class under its own name behind a common prefix; a class added to this group needs
// its own line here.
void RegisterTransformActionEventClasses() {
  using Engine::ClassRegistry;
  const std::string ns = "Ravik.GamePlay.ActionEvent.";
  ClassRegistry::Register<ActionEvent_ActivateGameObject>(ns + "ActionEvent_ActivateGameObject");
  ClassRegistry::Register<ActionEvent_DeactivateGameObject>(ns + "ActionEvent_DeactivateGameObject");
  ClassRegistry::Register<ActionEvent_DetachAllChild>(ns + "ActionEvent_DetachAllChild");
  ClassRegistry::Register<ActionEvent_SetLocalTransform>(ns + "ActionEvent_SetLocalTransform");
  ClassRegistry::Register<ActionEvent_SetEulerAngle>(ns + "ActionEvent_SetEulerAngle");
  ClassRegistry::Register<ActionEvent_ScaleTo>(ns + "ActionEvent_ScaleTo");
  ClassRegistry::Register<ActionEvent_Rotator>(ns + "ActionEvent_Rotator");
  ClassRegistry::Register<ActionEvent_LookAtCharacterAimmingTarget>(ns + "ActionEvent_LookAtCharacterAimmingTarget");
  ClassRegistry::Register<ActionEvent_MoveToNearestNavMeshPoint>(ns + "ActionEvent_MoveToNearestNavMeshPoint");
  ClassRegistry::Register<ActionEvent_ChangeNavMeshAgentPriority>(ns + "ActionEvent_ChangeNavMeshAgentPriority");
  ClassRegistry::Register<ActionEvent_ChangeNavMeshAgentQuality>(ns + "ActionEvent_ChangeNavMeshAgentQuality");
  ClassRegistry::Register<ActionEvent_TweenShapeKey>(ns + "ActionEvent_TweenShapeKey");
  ClassRegistry::Register<ActionEvent_TweenShapeKeyMulti>(ns + "ActionEvent_TweenShapeKeyMulti");
}

}  // namespace Ravik::GamePlay
