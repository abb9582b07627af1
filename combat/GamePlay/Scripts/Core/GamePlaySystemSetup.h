#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlayOption.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Volume.h"

namespace Ravik::GamePlay {

class GamePlayVFXCenter;

// The battle rig: the battle's fixed parts as authored on the battle system object, and the
// class names that choose the battle system and the hit-resolution class. At creation it adds
// the battle system component of the chosen class.
class GamePlaySystemSetup : public Engine::Component {
 public:
  using Extends = Engine::Extends<GamePlaySystemSetup, Engine::Component>;
  static constexpr std::string_view DefaultGamePlaySystemSignature = "Ravik.GamePlay.GamePlaySystem";
  static constexpr std::string_view DefaultBattleSystemSignature = "Ravik.GamePlay.BattleSystem";

  std::string gamePlaySystemOverride;  // full class name of the battle system; empty: GamePlaySystem
  std::string battleSystemOverride;    // full class name of the hit-resolution class; empty: default
  Engine::Ref<GamePlayOption> option;
  Engine::Ref<CameraSystem> cameraSystem;
  Engine::Ref<Engine::Volume> cameraVolume;  // receives each battlefield's post-processing profile
  Engine::Ref<GamePlayEventHandlerBase> eventHandler;
  Engine::Ref<GamePlayVFXCenter> vfxCenter;
  Engine::Ref<Engine::Transform> spaceRoot;  // parent of battlefields, resting characters, effects
  Engine::Ref<GamePlaySystem> gpSystem;      // the battle system this rig added

  // Full names of the registered classes derived from GamePlaySystem / BattleSystem, in
  // registration order (the choices for the two overrides).
  static std::vector<std::string> GetAllGamePlaySystemInAssembly();
  static std::vector<std::string> GetAllBattleSystemInAssembly();

  void Awake() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("gamePlaySystemOverride", gamePlaySystemOverride);
    v("battleSystemOverride", battleSystemOverride);
    v("option", option);
    v("cameraSystem", cameraSystem);
    v("cameraVolume", cameraVolume);
    v("vfxCenter", vfxCenter);
    v("eventHandler", eventHandler);
    v("spaceRoot", spaceRoot);
    v("gpSystem", gpSystem);
  }

 private:
  GamePlaySystem* AddGamePlaySystem();
};

}  // namespace Ravik::GamePlay
