/*
 * Gathers the registration of the program's classes into one function, which calls each module's
 * own register function in a fixed sequence. Engine modules come first, then the shared view and
 * dialog code, then battle and game classes, with the view controllers near the end. Nothing is
 * returned, so a caller gets no result to check here.
 */
#include "Programme/Core/Controller/GameClasses.h"

#include "Programme/Core/Controller/DLCManager.h"
#include "Programme/Core/Controller/FontManager.h"
#include "GeneralModule/Scripts/CommonClasses.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/AudioController_FMod.h"
#include "Programme/Core/Controller/BootLoader.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/SceneSetup/SceneAnimation.h"
#include "Programme/Database/DatabaseClasses.h"
#include "Programme/Dialog/Dialog_Project.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlayProjectClasses.h"
#include "Programme/UI/ProgrammeUIClasses.h"
#include "Programme/ViewController/ViewControllerClasses.h"
#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectPoolClasses.h"
#include "engine/anim/Animator.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderClasses.h"
#include "engine/templates/Templates.h"
#include "engine/ui/Canvas.h"

#ifndef KORVANE_SHIPPING
#include "Programme/Debug/DevelopmentTools.h"
#endif

namespace Game {

// A new module's classes are registered from here only once its header is included above and its
// call is added to this list.
void RegisterAllClasses() {
  Engine::RegisterPhysicsClasses();
  Engine::RegisterRenderClasses();
  Engine::RegisterNavClasses();
  Engine::RegisterAnimClasses();
  Engine::RegisterBehaviorTreeClasses();
  Engine::RegisterTemplateClasses();
  Engine::RegisterUIClasses();
  RavikCommon::RegisterCommonClasses();
  RavikCommon::RegisterViewCoreClasses();
  DialogSystem::RegisterDialogProjectClasses();
  Game::RegisterDatabaseClasses();
  Ravik::GamePlay::RegisterBattleCoreClasses();
  ObjectPool::RegisterObjectPoolClasses();
  Ravik::GamePlay::RegisterGamePlayProjectClasses();
  Game::RegisterProgrammeUIClasses();
  Game::RegisterAudioClasses();
  Game::RegisterSceneSetupClasses();
  // Declared in GameBase_Project.h, next to the scene root, and not in a header of its own.
  Game::RegisterGameCoreClasses();
  Game::RegisterDLCManagerClasses();
  Game::RegisterFontClasses();
  Game::RegisterBootLoaderClasses();
  Game::RegisterViewControllerClasses();
#ifndef KORVANE_SHIPPING
  // Guarded by the same macro as its include, so the two must change together or the call won't
  // compile. Shipping builds don't register these classes from here, so shipped templates and data
  // shouldn't depend on them.
  Game::RegisterDevelopmentToolClasses();
#endif
}

}  // namespace Game
