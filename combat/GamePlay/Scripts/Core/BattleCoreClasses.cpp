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

void RegisterBattleCoreClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  using Engine::ClassRegistry;
  using Engine::Component;
  ClassRegistry::Register<EntityBase, Component>("Ravik.GamePlay.EntityBase");
  ClassRegistry::Register<GamePlaySystem, Component>("Ravik.GamePlay.GamePlaySystem");
  ClassRegistry::Register<GamePlaySystemSetup, Component>("Ravik.GamePlay.GamePlaySystemSetup");
  ClassRegistry::Register<GamePlayOption, Component>("Ravik.GamePlay.GamePlayOption");
  ClassRegistry::Register<GamePlayEventHandlerBase, Component>("Ravik.GamePlay.GamePlayEventHandlerBase");
  ClassRegistry::Register<BattleSystem>("Ravik.GamePlay.BattleSystem");
  ClassRegistry::Register<BattleField, Component>("Ravik.GamePlay.BattleField");
  ClassRegistry::Register<GamePlayEventHandler_EngineEvent, GamePlayEventHandlerBase, Component>(
      "Ravik.GamePlay.GamePlayEventHandler_EngineEvent");
  ClassRegistry::Register<CameraSystem, Component>("Ravik.GamePlay.CameraSystem");
  ClassRegistry::Register<GamePlayCameraControllerBase, Component>("Ravik.GamePlay.GamePlayCameraControllerBase");
  ClassRegistry::Register<SceneObject, EntityBase, Component>("Ravik.GamePlay.SceneObject");
  SceneObject::RegisterMethods();
  ClassRegistry::Register<Random3DModuleBase, Component>("Ravik.GamePlay.Random3DModuleBase");
  ClassRegistry::Register<RandomOnCircularPlane, Random3DModuleBase, Component>("Ravik.GamePlay.RandomOnCircularPlane");
  ClassRegistry::Register<RandomPickTransformPosition, Random3DModuleBase, Component>(
      "Ravik.GamePlay.RandomPickTransformPosition");
  ClassRegistry::Register<SpawnerBase, Component>("Ravik.GamePlay.SpawnerBase");
  ClassRegistry::Register<BattleSpot, SpawnerBase, Component>("Ravik.GamePlay.BattleSpot");
  ClassRegistry::Register<CharacterSpawner, SpawnerBase, Component>("Ravik.GamePlay.CharacterSpawner");
  ClassRegistry::Register<CharacterBase, EntityBase, Component>("Ravik.GamePlay.CharacterBase");
  ClassRegistry::Register<CharacterSetup, Component>("Ravik.GamePlay.CharacterSetup");
  ClassRegistry::Register<CharacterControl, CharacterBase, EntityBase, Component>("Ravik.GamePlay.CharacterControl");
  RegisterNPCClasses();
  ClassRegistry::Register<CharacterSetupExBase, Component>("Ravik.GamePlay.CharacterSetupExBase");
  ClassRegistry::Register<CharacterMappingBase, Component>("Ravik.GamePlay.CharacterMappingBase");
  ClassRegistry::Register<GeneralCharacterMapping, CharacterMappingBase, Component>(
      "Ravik.GamePlay.GeneralCharacterMapping");
  ClassRegistry::Register<CharacterAnimationControl, Component>("Ravik.GamePlay.CharacterAnimationControl");
  ClassRegistry::Register<CharacterAnimationCallback, Component>("Ravik.GamePlay.CharacterAnimationCallback");
  ClassRegistry::Register<SkillAnimationEventListener, Component>("Ravik.GamePlay.SkillAnimationEventListener");
  ClassRegistry::Register<AnimationEventReceiver, Component>("Ravik.GamePlay.AnimationEventReceiver");
  ClassRegistry::Register<RootMotionTransferBase, Component>("Ravik.GamePlay.RootMotionTransferBase");
  ClassRegistry::Register<RootMotionTransfer_Character, RootMotionTransferBase, Component>(
      "Ravik.GamePlay.RootMotionTransfer_Character");
  ClassRegistry::Register<AimLookAtPointBase, Component>("Ravik.GamePlay.AimLookAtPointBase");
  ClassRegistry::Register<HitBox, Component>("Ravik.GamePlay.HitBox");
  ClassRegistry::Register<HurtBox, Component>("Ravik.GamePlay.HurtBox");
  ClassRegistry::Register<HurtShake, Component>("Ravik.GamePlay.HurtShake");
  ClassRegistry::Register<HitBox_particleCollision, Component>("Ravik.GamePlay.HitBox_particleCollision");
  ClassRegistry::Register<AimLookAtPointFunnel, AimLookAtPointBase, Component>("Ravik.GamePlay.AimLookAtPointFunnel");
  ClassRegistry::Register<AimLookAtPoint_AdjustYByDistance, AimLookAtPointBase, Component>(
      "Ravik.GamePlay.AimLookAtPoint_AdjustYByDistance");
  ClassRegistry::Register<SkillControlBase, Component>("Ravik.GamePlay.SkillControlBase");
  ClassRegistry::Register<SkillControl, SkillControlBase, Component>("Ravik.GamePlay.SkillControl");
  ClassRegistry::Register<BaseSkill, Component>("Ravik.GamePlay.BaseSkill");
  ClassRegistry::Register<ProjectileBase, Component>("Ravik.GamePlay.ProjectileBase");
  RegisterActionEventCoreClasses();
  BuffSystem::RegisterBuffSystemClasses();
  BuffSystem::RegisterGameBuffClasses();
  RegisterAttackActionEventClasses();
  RegisterSkillActionEventClasses();
  RegisterCharacterActionEventClasses();
  RegisterSkillClasses();
  Character::Interrupt::RegisterInterruptClasses();
  Character::AccumulateStatus::RegisterAccumulateStatusClasses();
  Engine::RegisterUIClasses();
  InputSystem::RegisterInputClasses();
  // The battle system's and the battlefields' templates carry cameras, colliders and surfaces.
  Engine::RegisterRenderClasses();
  Engine::RegisterPhysicsClasses();
  Engine::RegisterNavClasses();
  ClassRegistry::Register<CharacterTrail, Component>("Ravik.GamePlay.CharacterTrail");
  ClassRegistry::Register<CharacterColliderTriggerEngineEvent, Component>(
      "Ravik.GamePlay.CharacterColliderTriggerEngineEvent");
  ClassRegistry::Register<CompoundCollider::CompoundColliderTrigger, Component>(
      "Ravik.GamePlay.CompoundCollider.CompoundColliderTrigger");
  ClassRegistry::Register<CompoundCollider::CompoundColliderTriggerChild, Component>(
      "Ravik.GamePlay.CompoundCollider.CompoundColliderTriggerChild");
  RegisterBattlePeripheryClasses();
}

}  // namespace Ravik::GamePlay
