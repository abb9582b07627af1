#include "GeneralModule/UIComponent/UIHelperClasses.h"

#include "GeneralModule/Scripts/Utils/SafeAreaRect.h"
#include "GeneralModule/UIComponent/ModifyCanvasRendererQuad.h"
#include "GeneralModule/UIComponent/UIAnimationHelpers.h"
#include "engine/core/ClassRegistry.h"

namespace RavikCommon {

void RegisterUIHelperClasses() {
  using Engine::ClassRegistry;
  using Engine::Component;
  ClassRegistry::Register<SafeAreaRect, Component>("RavikCommon.SafeAreaRect");
  ClassRegistry::Register<ModifyCanvasRendererQuad, Engine::MeshEffect, Component>(
      "RavikCommon.ModifyCanvasRendererQuad");
  ClassRegistry::Register<AutoRotateZ, Component>("RavikCommon.AutoRotateZ");
  ClassRegistry::Register<AutoSwitchSprite, Component>("RavikCommon.AutoSwitchSprite");
  ClassRegistry::Register<AtlasRebind, Component>("RavikCommon.AtlasRebind");
  ClassRegistry::Register<WebviewManager, Component>("RavikCommon.WebviewManager");
}

}  // namespace RavikCommon
