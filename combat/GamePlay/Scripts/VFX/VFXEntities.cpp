/*
 * Gives pooled effects three behaviours: playing particle systems for a set time, emitting from a
 * character's skinned mesh, and firing action events. Setup reads its payload as a character and
 * attaches the effect to it, and ResetItem ends the run when the instance goes back to the pool.
 * Instances are reused, so Setup has to renew whatever the last run left behind.
 */
#include "combat/GamePlay/Scripts/VFX/VFXEntities.h"

#include <algorithm>

#include "GeneralModule/Scripts/EngineExtension.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Presentation/PopText.h"
#include "combat/GamePlay/Scripts/Presentation/MPSoul.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace Ravik::GamePlay {

// ---- ParticleVFXEntity

void ParticleVFXEntity::Setup(const Engine::MessageArg& obj) {
  if (CharacterBase* character = Engine::ArgAs<CharacterBase>(obj)) {
    Engine::Transform* t = transform();
    t->SetPosition(character->transform()->position());
    // Parenting keeps the world position just set, so the effect sits at the character's origin.
    // Rotation and scale are reset afterwards because keeping the world pose would have altered
    // their local values.
    t->SetParent(character->transform(), true);
    t->SetLocalRotation(Engine::Quaternion::identity());
    t->SetLocalScale({1, 1, 1});
  }
  // Restarts the countdown, which a reused instance may have left at 0.
  lifeTime = autoCollectTime;
  std::erase_if(psList, [](const Engine::Ref<Engine::ParticleSystem>& ps) { return !ps; });
  for (const auto& ps : psList) ps->Play(true);
  isPlaying = true;
}

void ParticleVFXEntity::ResetItem() {
  isPlaying = false;
  // Systems can disappear after Setup pruned the list, hence the second null check.
  for (const auto& ps : psList)
    if (ps) ps->Stop(true);
}

void ParticleVFXEntity::Update() {
  if (!isPlaying || autoCollectTime <= 0) return;
  // With autoCollectTime 3 and frames of 0.5 s, the sixth update reaches 0 and returns the effect.
  lifeTime -= Engine::Time::deltaTime();
  if (lifeTime > 0) return;
  lifeTime = 0;
  BackToObjectPool();
}

// ---- SkinnedMeshVFXEntity

void SkinnedMeshVFXEntity::Setup(const Engine::MessageArg& obj) {
  CharacterBase* character = Engine::ArgAs<CharacterBase>(obj);
  if (!character) return;
  Engine::Transform* t = transform();
  t->SetParent(character->CenterRoot(), false);
  RavikCommon::EngineExtension::ResetTransform(t);
  // Looked up at each set-up, since a pooled instance can serve a different character every time.
  _renderer = character->gameObject()->GetComponentInChildren<Engine::SkinnedMeshRenderer>();
  if (!_renderer) {
    Engine::Log::Error("SkinnedMeshRenderer is null");
    return;
  }
  // The shapes get their renderer before OnSetup is raised, so its handlers find the systems
  // already pointing at the new mesh.
  for (const auto& ps : particleSystems)
    if (ps) ps->shape.skinnedMeshRenderer = _renderer;
  OnSetup.Invoke(character);
}

void SkinnedMeshVFXEntity::ResetItem() { OnReset.Invoke(); }

// ---- ActionEventVFXEntity

void ActionEventVFXEntity::Setup(const Engine::MessageArg& obj) {
  if (CharacterBase* character = Engine::ArgAs<CharacterBase>(obj)) {
    // OnReset is bound here as well, because ResetItem receives no character.
    ActionEventUtil::InitActionEvent(OnSetup, character, -1);
    ActionEventUtil::InitActionEvent(OnReset, character, -1);
    Engine::Transform* t = transform();
    t->SetParent(character->transform(), false);
    RavikCommon::EngineExtension::ResetTransform(t);
  }
  // Also fires for a payload that is not a character, in which case nothing is bound or moved.
  OnSetup.Invoke();
}

void ActionEventVFXEntity::ResetItem() {
  if (autoCallActionEventReset)
    for (const Engine::EventCall& call : OnSetup.calls())
      if (auto* event = dynamic_cast<ActionEventBase*>(call.bound.get())) event->ResetAction();
  OnReset.Invoke();
}

void RegisterVFXClasses() {
  static bool done = false;
  // Repeated calls do nothing, so the classes are registered once.
  if (done) return;
  done = true;
  using Engine::ClassRegistry;
  ClassRegistry::Register<ParticleVFXEntity>("Ravik.GamePlay.ParticleVFXEntity");
  ClassRegistry::Register<SkinnedMeshVFXEntity>("Ravik.GamePlay.SkinnedMeshVFXEntity");
  ClassRegistry::Register<ActionEventVFXEntity>("Ravik.GamePlay.ActionEventVFXEntity");
  RegisterPresentationClasses();
}

}  // namespace Ravik::GamePlay
