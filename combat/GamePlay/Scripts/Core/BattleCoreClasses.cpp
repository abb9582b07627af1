/*
 * Fills Engine::ClassRegistry with the battle code's classes, each under a dotted string name. One
 * function does it all: it registers the core types directly, then calls the registration
 * functions of the action event, buff, character, skill, interrupt, input and engine groups. A
 * static flag makes every call after the first return at once, which also covers the groups called
 * from here, such as RegisterSkillClasses.
 */
#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"

#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleSpot.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandler_EngineEvent.h"
#include "combat/GamePlay/Scripts/Entity/SceneObject.h"
#include "combat/GamePlay/Scripts/Utils/Random3DModule.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventClasses.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AttackBase.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Buff.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Drag.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Movement.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Character.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Skill.h"
#include "combat/GamePlay/Scripts/Character/Animation/AimLookAtPointBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationCallback.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Character/Control/NPCControl.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "Programme/GamePlay/Scripts/Character/AnimationStateBehaviours.h"
#include "Programme/GamePlay/Scripts/Character/GameBuffClasses.h"
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/ProjectileBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/BattlePeripheryClasses.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlayOption.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/Entity/EntityBase.h"
#include "combat/GamePlay/Scripts/Utils/CharacterColliderTriggerEngineEvent.h"
#include "combat/GamePlay/Scripts/Utils/CharacterTrail.h"
#include "combat/GamePlay/Scripts/Utils/CompoundCollider/CompoundColliderTrigger.h"
#include "combat/Input/JoyStickControl.h"
#include "engine/core/ClassRegistry.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderClasses.h"
#include "engine/ui/Canvas.h"

namespace Ravik::GamePlay {

// May be called from several places in any number; only the first call does work. The flag is a
// plain bool without a lock, so calls must not overlap on different threads.
void RegisterBattleCoreClasses() {
  static bool done = false;
  if (done) return;
  // Set before the registrations rather than after them, so a call back into this function from
  // one of the groups below returns instead of starting the list again.
  done = true;
  using Engine::ClassRegistry;
  // The string is written out by hand and not derived from the C++ type. Renaming the type leaves
  // the key unchanged, and changing the string alters the name the class is found under, so treat
  // the two as separate decisions.
  ClassRegistry::Register<EntityBase>("Ravik.GamePlay.EntityBase");
  ClassRegistry::Register<GamePlaySystem>("Ravik.GamePlay.GamePlaySystem");
  ClassRegistry::Register<GamePlaySystemSetup>("Ravik.GamePlay.GamePlaySystemSetup");
  ClassRegistry::Register<GamePlayOption>("Ravik.GamePlay.GamePlayOption");
  ClassRegistry::Register<GamePlayEventHandlerBase>("Ravik.GamePlay.GamePlayEventHandlerBase");
  ClassRegistry::Register<BattleSystem>("Ravik.GamePlay.BattleSystem");
  ClassRegistry::Register<BattleField>("Ravik.GamePlay.BattleField");
  ClassRegistry::Register<GamePlayEventHandler_EngineEvent>("Ravik.GamePlay.GamePlayEventHandler_EngineEvent");
  ClassRegistry::Register<CameraSystem>("Ravik.GamePlay.CameraSystem");
  ClassRegistry::Register<GamePlayCameraControllerBase>("Ravik.GamePlay.GamePlayCameraControllerBase");
  ClassRegistry::Register<SceneObject>("Ravik.GamePlay.SceneObject");
  // SceneObject needs this second step besides its type registration; the other classes listed
  // here have no such call. Keep the pair together when moving the entry.
  SceneObject::RegisterMethods();
  // A base class does not bring its derived classes along: the two random modules below have their
  // own entries, and a new variant needs one as well.
  ClassRegistry::Register<Random3DModuleBase>("Ravik.GamePlay.Random3DModuleBase");
  ClassRegistry::Register<RandomOnCircularPlane>("Ravik.GamePlay.RandomOnCircularPlane");
  ClassRegistry::Register<RandomPickTransformPosition>("Ravik.GamePlay.RandomPickTransformPosition");
  ClassRegistry::Register<SpawnerBase>("Ravik.GamePlay.SpawnerBase");
  ClassRegistry::Register<BattleSpot>("Ravik.GamePlay.BattleSpot");
  ClassRegistry::Register<CharacterSpawner>("Ravik.GamePlay.CharacterSpawner");
  ClassRegistry::Register<CharacterBase>("Ravik.GamePlay.CharacterBase");
  ClassRegistry::Register<CharacterSetup>("Ravik.GamePlay.CharacterSetup");
  ClassRegistry::Register<CharacterControl>("Ravik.GamePlay.CharacterControl");
  // The NPC classes are added by their own function, so a new NPC type belongs there and not in
  // this list.
  RegisterNPCClasses();
  ClassRegistry::Register<CharacterSetupExBase>("Ravik.GamePlay.CharacterSetupExBase");
  ClassRegistry::Register<CharacterMappingBase>("Ravik.GamePlay.CharacterMappingBase");
  ClassRegistry::Register<GeneralCharacterMapping>("Ravik.GamePlay.GeneralCharacterMapping");
  ClassRegistry::Register<CharacterAnimationControl>("Ravik.GamePlay.CharacterAnimationControl");
  ClassRegistry::Register<CharacterAnimationCallback>("Ravik.GamePlay.CharacterAnimationCallback");
  ClassRegistry::Register<SkillAnimationEventListener>("Ravik.GamePlay.SkillAnimationEventListener");
  ClassRegistry::Register<AnimationEventReceiver>("Ravik.GamePlay.AnimationEventReceiver");
  ClassRegistry::Register<RootMotionTransferBase>("Ravik.GamePlay.RootMotionTransferBase");
  ClassRegistry::Register<RootMotionTransfer_Character>("Ravik.GamePlay.RootMotionTransfer_Character");
  ClassRegistry::Register<AimLookAtPointBase>("Ravik.GamePlay.AimLookAtPointBase");
  ClassRegistry::Register<HitBox>("Ravik.GamePlay.HitBox");
  ClassRegistry::Register<HurtBox>("Ravik.GamePlay.HurtBox");
  ClassRegistry::Register<HurtShake>("Ravik.GamePlay.HurtShake");
  // The lower-case p and the underscore are part of both the type name and the key; keep the
  // spelling when editing, since the key is matched as text.
  ClassRegistry::Register<HitBox_particleCollision>("Ravik.GamePlay.HitBox_particleCollision");
  ClassRegistry::Register<AimLookAtPointFunnel>("Ravik.GamePlay.AimLookAtPointFunnel");
  ClassRegistry::Register<AimLookAtPoint_AdjustYByDistance>("Ravik.GamePlay.AimLookAtPoint_AdjustYByDistance");
  // Only the general skill types are entered here. TapSkill and ProjectileEmitter follow through
  // RegisterSkillClasses further down, although ProjectileBase is entered directly, so look in
  // both places before adding a skill class.
  ClassRegistry::Register<SkillControlBase>("Ravik.GamePlay.SkillControlBase");
  ClassRegistry::Register<SkillControl>("Ravik.GamePlay.SkillControl");
  ClassRegistry::Register<BaseSkill>("Ravik.GamePlay.BaseSkill");
  ClassRegistry::Register<ProjectileBase>("Ravik.GamePlay.ProjectileBase");
  // From here on most entries come from group functions. A class should be registered either by
  // its group or directly in this list, not in both.
  RegisterActionEventCoreClasses();
  BuffSystem::RegisterBuffSystemClasses();
  BuffSystem::RegisterGameBuffClasses();
  RegisterProjectCharacterClasses();
  RegisterAttackActionEventClasses();
  RegisterBuffActionEventClasses();
  RegisterDragActionEventClasses();
  RegisterMovementActionEventClasses();
  RegisterSkillActionEventClasses();
  RegisterCharacterActionEventClasses();
  // Brings in the movement, projectile, projectile action event and animation trigger groups too,
  // which is why they are not called separately here.
  RegisterSkillClasses();
  Character::Interrupt::RegisterInterruptClasses();
  Character::AccumulateStatus::RegisterAccumulateStatusClasses();
  Engine::RegisterUIClasses();
  InputSystem::RegisterInputClasses();
  // The battle system's and the battlefields' templates carry cameras, colliders and surfaces.
  Engine::RegisterRenderClasses();
  // Physics and navigation classes are engine types, registered by the engine's own functions like
  // the UI and render ones. Dropping one of these calls would leave its types out of this setup
  // even though all battle classes are present.
  Engine::RegisterPhysicsClasses();
  Engine::RegisterNavClasses();
  ClassRegistry::Register<CharacterTrail>("Ravik.GamePlay.CharacterTrail");
  ClassRegistry::Register<CharacterColliderTriggerEngineEvent>("Ravik.GamePlay.CharacterColliderTriggerEngineEvent");
  // The key repeats the nested CompoundCollider namespace. The trigger and its child part are
  // separate types, so each has its own entry.
  ClassRegistry::Register<CompoundCollider::CompoundColliderTrigger>(
      "Ravik.GamePlay.CompoundCollider.CompoundColliderTrigger");
  ClassRegistry::Register<CompoundCollider::CompoundColliderTriggerChild>(
      "Ravik.GamePlay.CompoundCollider.CompoundColliderTriggerChild");
  RegisterBattlePeripheryClasses();
}

}  // namespace Ravik::GamePlay
