#include "Programme/UI/ProgrammeUIClasses.h"

#include "Programme/UI/BackgroundController.h"
#include "Programme/UI/CommonWidgets.h"
#include "Programme/UI/CutInCover.h"
#include "Programme/UI/FocusMask.h"
#include "Programme/UI/ProgressBars.h"
#include "Programme/UI/QuickMessage_View.h"
#include "Programme/UI/ScreenCovers.h"
#include "Programme/UI/URLImageLoader.h"
#include "Programme/UI/ToggleEXWithRankLock.h"
#include "engine/core/ClassRegistry.h"
#include "engine/render/VirtualCamera.h"

namespace Game {

void RegisterProgrammeUIClasses() {
  RegisterCutInCoverClasses();
  using Engine::ClassRegistry;
  using Engine::Component;
  Engine::RegisterVirtualCameraClasses();
  ClassRegistry::Register<ToggleEXWithRankLock, RavikCommon::ToggleEx, Component>("Game.ToggleEXWithRankLock");
  ClassRegistry::Register<AdditionalSceneAdapter, Component>("Game.AdditionalSceneAdapter");
  ClassRegistry::Register<LandingViewSceneAdapter, AdditionalSceneAdapter, Component>("Game.LandingViewSceneAdapter");
  ClassRegistry::Register<TitleViewSceneAdapter, AdditionalSceneAdapter, Component>("Game.TitleViewSceneAdapter");
  ClassRegistry::Register<BackgroundController, Component>("Game.BackgroundController");
  using RavikCommon::View;
  using RavikCommon::UIComponent;
  ClassRegistry::Register<QuickMessage_View, View, UIComponent, Component>("Game.QuickMessage_View");
  ClassRegistry::Register<ScreenCover_View, View, UIComponent, Component>("Game.ScreenCover_View");
  ClassRegistry::Register<FocusMask, Component>("Game.FocusMask");
  ClassRegistry::Register<KorvaneLoadingCover, Component>("Game.KorvaneLoadingCover");
  ClassRegistry::Register<GridCover, Component>("Game.GridCover");
  ClassRegistry::Register<GridCoverUnit, Component>("Game.GridCoverUnit");
  ClassRegistry::Register<VenetianBlind, Component>("Game.VenetianBlind");
  ClassRegistry::Register<VenetianBlindUnit, Component>("Game.VenetianBlindUnit");
  ClassRegistry::Register<UIProgressBar, Component>("Game.UIProgressBar");
  ClassRegistry::Register<UIProgressBar_SlicedImage, UIProgressBar, Component>("Game.UIProgressBar_SlicedImage");
  ClassRegistry::Register<UIProgressBar_SlicedFilledImage, UIProgressBar, Component>(
      "Game.UIProgressBar_SlicedFilledImage");
  ClassRegistry::Register<UIHPBar, UIProgressBar_SlicedImage, UIProgressBar, Component>("Game.UIHPBar");
  ClassRegistry::Register<UpgradeResourceUnit, Component>("Game.UpgradeResourceUnit");
  ClassRegistry::Register<StarUnit, Component>("Game.StarUnit");
  ClassRegistry::Register<StarPanel, Component>("Game.StarPanel");
  ClassRegistry::Register<DigitJumpText, Component>("Game.DigitJumpText");
  ClassRegistry::Register<IconButton, Component>("Game.IconButton");
  ClassRegistry::Register<AdOrStoneButton, Component>("Game.AdOrStoneButton");
  ClassRegistry::Register<ItemAmountSlider, Component>("Game.ItemAmountSlider");
  ClassRegistry::Register<OnPointerDownRecevier, Component>("Game.OnPointerDownRecevier");
  ClassRegistry::Register<OnPointerUpRecevier, Component>("Game.OnPointerUpRecevier");
  ClassRegistry::Register<ScrollableTextField, Component>("Game.ScrollableTextField");
  ClassRegistry::Register<ScrollRectBannerUnit, Component>("Game.ScrollRectBannerUnit");
  ClassRegistry::Register<BannerScrollPanel, Component>("Game.BannerScrollPanel");
  ClassRegistry::Register<URLImageLoader, Component>("Game.URLImageLoader");
}

}  // namespace Game
