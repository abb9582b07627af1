/*
 * Registers the safe-area, quad and animation helper components by name with the engine's class
 * registry, so one call at start-up covers the whole group.
 */
#include "GeneralModule/UIComponent/UIHelperClasses.h"

#include "GeneralModule/Scripts/Utils/SafeAreaRect.h"
#include "GeneralModule/UIComponent/ModifyCanvasRendererQuad.h"
#include "GeneralModule/UIComponent/UIAnimationHelpers.h"
#include "engine/core/ClassRegistry.h"

namespace RavikCommon {

void RegisterUIHelperClasses() {
  using Engine::ClassRegistry;
  // Each string is the name its class is registered under and is independent of the C++
  // identifier, so renaming a class leaves it unchanged.
  ClassRegistry::Register<SafeAreaRect>("RavikCommon.SafeAreaRect");
  ClassRegistry::Register<ModifyCanvasRendererQuad>("RavikCommon.ModifyCanvasRendererQuad");
  ClassRegistry::Register<AutoRotateZ>("RavikCommon.AutoRotateZ");
  ClassRegistry::Register<AutoSwitchSprite>("RavikCommon.AutoSwitchSprite");
  ClassRegistry::Register<AtlasRebind>("RavikCommon.AtlasRebind");
  ClassRegistry::Register<WebviewManager>("RavikCommon.WebviewManager");
}

}  // namespace RavikCommon
