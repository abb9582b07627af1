/*
 * Ties the game's battle classes to the string names they are created by, and plugs game behaviour
 * into hooks of the battle layer. RegisterGamePlayProjectClasses registers some classes directly,
 * hands groups of others to their own register functions, and finishes by installing the hooks.
 * The hooks are static function slots, so they apply to every battle and not to one instance.
 */
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlayProjectClasses.h"

#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_FinishTarget.h"
#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_Guard.h"
#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_ProjectSkill.h"
#include "Programme/GamePlay/Scripts/ActionEvents/GamePresentationActionEventClasses.h"
#include "Programme/GamePlay/Scripts/BattleObjectControl/BattlePortal.h"
#include "Programme/GamePlay/Scripts/Character/Control/CharacterControl_FinishAttack.h"
#include "Programme/GamePlay/Scripts/BattleObjectControl/BattleSpot_Project.h"
#include "Programme/GamePlay/Scripts/BattleObjectControl/StageEndPortal.h"
#include "Programme/GamePlay/Scripts/BattleObjectControl/StageObjects.h"
#include "Programme/GamePlay/Scripts/BattleObjectControl/TargetPieDish.h"
#include "Programme/GamePlay/Scripts/CameraController/CameraHelpers.h"
#include "Programme/GamePlay/Scripts/CameraController/NewKillCamController.h"
#include "Programme/GamePlay/Scripts/OpaqueDither/OpaqueDither.h"
#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"
#include "Programme/GamePlay/Scripts/Character/Control/NPCControl_Project.h"
#include "Programme/GamePlay/Scripts/Character/CharacterMappingProject.h"
#include "Programme/GamePlay/Scripts/Character/GamePlayExtension_Project.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/ActionEvent/HitStrength.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleSystem_Project.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlayEventHandler_Project.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Utils/CompoundCollider/CompoundColliderTrigger.h"
#include "combat/GamePlay/Scripts/Utils/Random3DModule.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/MessageArg.h"
#include "engine/render/VirtualCamera.h"

namespace Ravik::GamePlay {

// The names are plain strings that the compiler does not check against the types. Renaming a class
// therefore leaves its registered name as it was, and changing a string changes the name the class
// is found by.
void RegisterGamePlayProjectClasses() {
  using Engine::ClassRegistry;
  Engine::RegisterVirtualCameraClasses();
  RegisterGamePresentationActionEventClasses();
  ClassRegistry::Register<GamePlaySystem_Project>("Ravik.GamePlay.GamePlaySystem_Project");
  ClassRegistry::Register<BattleSystem_Project>("Ravik.GamePlay.BattleSystem_Project");
  ClassRegistry::Register<GamePlayOption_Project>("Ravik.GamePlay.GamePlayOption_Project");
  ClassRegistry::Register<AnimationEventReceiver_Project>("Ravik.GamePlay.AnimationEventReceiver_Project");
  ClassRegistry::Register<CharacterSetupEx_Project>("Ravik.GamePlay.CharacterSetupEx_Project");
  ClassRegistry::Register<BattleSpot_Project>("Ravik.GamePlay.BattleSpot_Project");
  ClassRegistry::Register<BattlePortal>("Ravik.GamePlay.BattlePortal");
  // Methods called by name receive a list of loosely typed arguments. An empty list is accepted
  // here and passes a null player to PlayerEnter.
  ClassRegistry::RegisterMethod<BattlePortal>("PlayerEnter", [](BattlePortal& p, std::span<const Engine::MessageArg> args) {
    CharacterBase* player = args.empty() ? nullptr : Engine::ArgAs<CharacterBase>(args[0]);
    p.PlayerEnter(player);
  });
  ClassRegistry::RegisterMethod<BattlePortal>("EnableCollider",
                                              [](BattlePortal& p, std::span<const Engine::MessageArg>) { p.EnableCollider(); });
  RegisterStagePortalClasses();
  RegisterStageObjectClasses();
  RegisterCameraHelperClasses();
  RegisterOpaqueDitherClasses();
  RegisterKillCamClasses();
  RegisterTargetPieDishClasses();
  ClassRegistry::Register<GamePlayEventHandler_Project>("Ravik.GamePlay.GamePlayEventHandler_Project");
  ClassRegistry::Register<OrbitCameraController>("Ravik.GamePlay.OrbitCameraController");
  ClassRegistry::Register<CameraSystem_Project>("Ravik.GamePlay.CameraSystem_Project");
  RegisterProjectEnemyAndSupporterClasses();
  RegisterProjectCharacterControlClasses();
  RegisterGuardActionEventClasses();
  RegisterFinishTargetActionEventClass();
  RegisterProjectSkillActionEventClasses();
  InstallGamePlayProjectHooks();
}

// Each hook is assigned, not added to a list, so running this again replaces the functions with
// the same ones. An assignment made elsewhere before this call is lost.
void InstallGamePlayProjectHooks() {
  // Gives null when the character, its rig or its project mapping is missing, or when the mapping
  // has no finisher point set.
  ActionEvent_FinishTarget::finishPositionSource = [](CharacterBase* c) -> Engine::Transform* {
    CharacterMappingProject* mapping = nullptr;
    return c && c->rig && c->rig->TryGetMapping(mapping) ? mapping->finishAttackPos.get() : nullptr;
  };
  // The hooks pass the hit by reference while the extension takes a pointer, so these three only
  // adapt the call.
  HitStrength::strength = [](const DamageInfo& hit) { return GamePlayExtension_Project::GetStrength(&hit); };
  HitStrength::stagger = [](const DamageInfo& hit) { return GamePlayExtension_Project::GetStrengthStagger(&hit); };
  HitStrength::blow = [](const DamageInfo& hit) { return GamePlayExtension_Project::GetStrengthBlow(&hit); };
  // The result says whether the walk was started. On false onArrived has been neither moved nor
  // called, so nothing will report an arrival; on true the finisher control has taken it over.
  NewKillCamController::walk = [](CharacterBase* walker, Engine::Transform* target, std::function<void()> onArrived) {
    auto* finisher = dynamic_cast<CharacterControl_FinishAttack*>(walker);
    // The cast also rejects a null walker, and the animation control must exist before the move is
    // started.
    if (!finisher || !target || !finisher->AnimControl()) return false;
    finisher->MoveToTargetPosition(target, 0, std::move(onArrived));
    return true;
  };
}

}  // namespace Ravik::GamePlay
