/*
 * Makes the common components known to the class registry by name, and exposes CustomAnimation's
 * Play and Stop as methods callable by name.
 */
#include "GeneralModule/Scripts/CommonClasses.h"

#include "GeneralModule/CustomAnimation/CustomAnimation.h"
#include "GeneralModule/Scripts/AutoDontDestroyOnLoad.h"
#include "GeneralModule/Scripts/Core/GameBase.h"
#include "engine/core/ClassRegistry.h"

namespace RavikCommon {

void RegisterCommonClasses() {
  // CustomAnimation stands for the whole set: once it is found, the other registrations are
  // skipped too.
  if (Engine::ClassRegistry::Find<CustomAnimation>()) return;
  Engine::ClassRegistry::Register<CustomAnimation>("RavikCommon.CustomAnimation");
  // Message arguments are ignored; Play runs with its defaults, no completion function and no
  // delay.
  Engine::ClassRegistry::RegisterMethod<CustomAnimation>(
      "Play", [](CustomAnimation& a, std::span<const Engine::MessageArg>) { a.Play(); });
  Engine::ClassRegistry::RegisterMethod<CustomAnimation>(
      "Stop", [](CustomAnimation& a, std::span<const Engine::MessageArg>) { a.Stop(); });
  Engine::ClassRegistry::Register<AutoDontDestroyOnLoad>("RavikCommon.AutoDontDestroyOnLoad");
  Engine::ClassRegistry::Register<Game::GameBase>("Game.GameBase");
}

}  // namespace RavikCommon
