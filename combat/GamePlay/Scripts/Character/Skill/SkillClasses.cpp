/*
 * Binds class-name strings to the C++ types for tap skills, emitters and root motion, then hands
 * over to the registration functions for movement, projectiles, projectile action events and
 * animation triggers. RegisterBattleCoreClasses reaches it behind a run-once flag. No such flag
 * exists here, so a second direct call would issue these registrations again.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Projectile.h"
#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventTrigger.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationCallback.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Movement/MovementModuleBase.h"
#include "combat/GamePlay/Scripts/Projectile/Projectile.h"
#include "combat/GamePlay/Scripts/Projectile/ProjectileEmitter.h"
#include "engine/core/ClassRegistry.h"

namespace Ravik::GamePlay {

void RegisterSkillClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<TapSkill>("Ravik.GamePlay.TapSkill");
  ClassRegistry::Register<ProjectileEmitter>("Ravik.GamePlay.ProjectileEmitter");
  ClassRegistry::Register<RootMotionTransfer_Transform>("Ravik.GamePlay.RootMotionTransfer_Transform");
  RegisterMovementClasses();
  RegisterProjectileClasses();
  RegisterProjectileActionEventClasses();
  RegisterAnimationTriggerClasses();
}

}  // namespace Ravik::GamePlay
