/*
 * Looks up and caches the components that make up a character. EditorReset fills the references
 * and box lists from the object's children, and the runtime getters then read from them. The
 * collider and renderer getters search on first use and keep what they find.
 */
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"

#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"

namespace Ravik::GamePlay {

void CharacterSetup::Awake() {
  // Remembers the agent's setting as it was at start, before later changes to the agent.
  if (navMeshAgent) originObstacleAvoidanceType = navMeshAgent->obstacleAvoidanceType;
}

Engine::Collider* CharacterSetup::Collider() {
  // A failed search is not remembered, so a collider added later is still found.
  if (!_collider) _collider = GetComponent<Engine::Collider>();
  return _collider.get();
}

std::vector<Engine::Collider*> CharacterSetup::GetAllCollider() {
  std::vector<Engine::Collider*> all;
  // The character's own collider comes first, then hit boxes, then hurt boxes. Missing ones are
  // skipped, but a collider shared by two boxes appears twice.
  if (Engine::Collider* own = Collider()) all.push_back(own);
  for (const auto& hb : hitBoxList)
    if (hb && hb->attackCollider) all.push_back(hb->attackCollider.get());
  for (const auto& hb : hurtBoxList)
    if (hb && hb->damageCollider) all.push_back(hb->damageCollider.get());
  return all;
}

const std::vector<Engine::Ref<Engine::Renderer>>& CharacterSetup::MeshRendererList() {
  // Once filled, the list is not searched again, so renderers added later are absent; an empty
  // result is retried on the next call.
  if (rendererList.empty()) {
    Engine::Animator* animator = animControl ? animControl->animator.get() : nullptr;
    if (animator)
      for (Engine::Renderer* r : animator->gameObject()->GetComponentsInChildren<Engine::Renderer>(false))
        rendererList.emplace_back(r);
  }
  return rendererList;
}

void CharacterSetup::EditorReset() {
  Engine::GameObject* go = gameObject();
  if (!navMeshAgent) navMeshAgent = go->GetComponentInChildren<Engine::NavMeshAgent>(true);
  if (!animationEventReceiver) animationEventReceiver = go->GetComponentInChildren<AnimationEventReceiver>(true);
  if (!animControl) animControl = go->GetComponentInChildren<CharacterAnimationControl>(true);
  if (!rootMotionTransfer) rootMotionTransfer = go->GetComponentInChildren<RootMotionTransferBase>(true);
  if (!buffControl) buffControl = go->GetComponentInChildren<BuffSystem::BuffControlBase>(true);
  // A list with even one entry counts as set by hand and gets no additions.
  if (hitBoxList.empty())
    for (HitBox* hb : go->GetComponentsInChildren<HitBox>(true)) hitBoxList.emplace_back(hb);
  if (hurtBoxList.empty())
    for (HurtBox* hb : go->GetComponentsInChildren<HurtBox>(true)) hurtBoxList.emplace_back(hb);
}

}  // namespace Ravik::GamePlay
