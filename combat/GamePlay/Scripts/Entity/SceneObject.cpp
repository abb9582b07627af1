/*
 * Takes a hittable scene object from registration to death by counting hits. Start obtains an id
 * from the battle system, and Setup stores it, refills the hits and points the hurt boxes back at
 * this object. A hit lowers currentHP by one and fires OnHit, or, when none are left, reports the
 * death, leaves the battle and fires OnDie. Kill destroys the game object without taking that
 * path.
 */
#include "combat/GamePlay/Scripts/Entity/SceneObject.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Ravik::GamePlay {

void SceneObject::Start() {
  GamePlaySystem* gpSystem = GamePlaySystem::GetInstance();
  if (!gpSystem) {
    RavikCommon::EditorDebug::LogWarning("SceneObject " + gameObject()->name() +
                                         ": no battle system at scene start; not registered");
    return;
  }
  // The id comes out of the registration, so instanceID() is not yet valid while
  // RegisterSceneObject runs.
  Setup(gpSystem->RegisterSceneObject(this), gpSystem);
}

void SceneObject::Setup(int id, GamePlaySystem* gpSystem) {
  system_ = gpSystem;
  entityParty = EntityParty::SceneObject;
  instanceID_ = id;
  data.SetupRuntimeData();
  SetupHurtBox();
}

void SceneObject::SetupHurtBox() {
  for (const Engine::Ref<HurtBox>& hurtBox : hurtBoxList)
    if (hurtBox) hurtBox->Setup(static_cast<HurtBox::IDamageable*>(this));
}

void SceneObject::OnDamaged(DamageInfo* damageInfo) {
  data.currentHP -= 1;
  // With hp_HitCount 2, the first hit leaves 1 and fires OnHit, and the second leaves 0 and goes
  // to OnDie.
  if (data.currentHP <= 0)
    OnDie(damageInfo);
  else
    data.OnHit.Invoke(damageInfo);
}

void SceneObject::OnDamaged() {
  // The record lives on the stack, so listeners must not keep the pointer after the call.
  DamageInfo info;
  info.damage = 1;
  info.victimBase = this;
  OnDamaged(&info);
}

void SceneObject::OnDie(DamageInfo* damageInfo) {
  UnregisterSceneObject();
  data.OnDie.Invoke(damageInfo);
}

void SceneObject::UnregisterSceneObject() {
  GamePlaySystem* gpSystem = system_.get();
  if (!gpSystem) return;
  // The report may end this object or the battle system, so both references are tested again
  // before the removal.
  const Engine::Ref<SceneObject> self(this);
  gpSystem->DieReport(this, nullptr);
  if (self && system_) system_->UnRegisterSceneObject(this);
}

void SceneObject::Kill() {
  if (gameObject() && !gameObject()->IsDestroyPending()) Engine::Destroy(gameObject());
}

void SceneObject::DisableAllHurtBox() {
  for (const auto& hb : hurtBoxList)
    if (hb) hb->SetDamageColliderEnabled(false);
}

void SceneObject::RegisterMethods() {
  using Engine::ClassRegistry;
  ClassRegistry::RegisterMethod<SceneObject>("Kill", [](SceneObject& so, std::span<const Engine::MessageArg>) { so.Kill(); });
  ClassRegistry::RegisterMethod<SceneObject>("OnDamaged",
                                             [](SceneObject& so, std::span<const Engine::MessageArg>) { so.OnDamaged(); });
  ClassRegistry::RegisterMethod<SceneObject>("DisableAllHurtBox", [](SceneObject& so, std::span<const Engine::MessageArg>) {
    so.DisableAllHurtBox();
  });
}

}  // namespace Ravik::GamePlay
