/*
 * Ties class names to the C++ types that the battle uses around its core, so they can be created
 * by name. RegisterBattlePeripheryClasses registers each type directly or through a helper such as
 * RegisterVFXClasses, and adds the one message handler written here, for SceneEventController. A
 * static flag makes later calls return at once.
 */
#include "combat/GamePlay/Scripts/Core/BattlePeripheryClasses.h"

#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_PlayFootStepFX.h"
#include "combat/GamePlay/Scripts/Positioning/PositioningSystem.h"
#include "combat/GamePlay/Scripts/Scene/SceneEventController.h"
#include "combat/GamePlay/Scripts/Utils/Debug/BattleInspectors.h"
#include "combat/GamePlay/Scripts/Utils/Render/ProcedureFillMesh.h"
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "combat/GamePlay/Scripts/VFX/VFXEntities.h"
#include "engine/core/ClassRegistry.h"

namespace Ravik::GamePlay {

void RegisterBattlePeripheryClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  using Engine::ClassRegistry;
  using Engine::MessageArg;
  ClassRegistry::Register<PositioningSystem>("Ravik.GamePlay.PositioningSystem");
  ClassRegistry::Register<SceneEventController>("Ravik.GamePlay.SceneEventController");
  ClassRegistry::RegisterMethod<SceneEventController>(
      "SetOverrideZoneID", [](SceneEventController& c, std::span<const MessageArg> args) {
        // The message takes effect only when its first argument holds an int. An empty list or
        // another type is ignored without an error, and arguments after the first are not read.
        if (!args.empty())
          if (const int* id = std::get_if<int>(&args[0])) c.SetOverrideZoneID(*id);
      });
  ClassRegistry::Register<GamePlayVFXCenter>("Ravik.GamePlay.GamePlayVFXCenter");
  ClassRegistry::Register<VFXEntity>("Ravik.GamePlay.VFXEntity");
  RegisterVFXClasses();
  ClassRegistry::Register<ActionEvent_PlayFootStepFX>("Ravik.GamePlay.ActionEvent_PlayFootStepFX");
  ActionEvent_PlayFootStepFX::RegisterMethods();
  ClassRegistry::Register<ProcedureFillMesh>("Ravik.GamePlay.ProcedureFillMesh");
  ClassRegistry::Register<RendererBoundsAdjust>("Ravik.GamePlay.RendererBoundsAdjust");
#ifndef KORVANE_SHIPPING
  RegisterBattleInspectorClasses();
#endif
}

}  // namespace Ravik::GamePlay
