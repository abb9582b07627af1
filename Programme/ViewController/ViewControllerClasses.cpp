#include "Programme/ViewController/ViewControllerClasses.h"

#include "Programme/UI/ScreenCovers.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "Programme/ViewController/Home/AskForRating_View.h"
#include "Programme/ViewController/Home/EventStoryline_View.h"
#include "Programme/ViewController/Home/HomeHintPanel.h"
#include "Programme/ViewController/Home/Home_View.h"
#include "Programme/ViewController/Home/NavigationBar_View.h"
#include "Programme/ViewController/Home/PlayerInfo_View.h"
#include "Programme/ViewController/Landing/AccountPopups.h"
#include "Programme/ViewController/Landing/DLC_View.h"
#include "Programme/ViewController/Landing/Landing_View.h"
#include "Programme/ViewController/Popup/GetItemResult_View.h"
#include "Programme/ViewController/Popup/ItemBundleContent_View.h"
#include "Programme/ViewController/Popup/ItemInfo_View.h"
#include "Programme/ViewController/Popup/LargeView.h"
#include "Programme/ViewController/Popup/SelectRedeemItem_View.h"
#include "Programme/ViewController/Tutorial/Narrative_View.h"
#include "Programme/ViewController/Tutorial/TutorialVideo_View.h"
#include "Programme/ViewController/Tutorial/TutorialView.h"
#include "engine/core/ClassRegistry.h"
#include "engine/video/VideoPlayer.h"

namespace Game {

void RegisterViewControllerClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<Landing_View>("Game.Landing_View");
  ClassRegistry::Register<LoginEmail_View>("Game.LoginEmail_View");
  ClassRegistry::Register<Register_View>("Game.Register_View");
  ClassRegistry::Register<BindEmail_View>("Game.BindEmail_View");
  ClassRegistry::Register<DLC_View>("Game.DLC_View");
  ClassRegistry::Register<GetItemResult_View>("Game.GetItemResult_View");
  ClassRegistry::Register<ItemInfo_View>("Game.ItemInfo_View");
  ClassRegistry::Register<ItemBundleContent_View>("Game.ItemBundleContent_View");
  ClassRegistry::Register<SelectRedeemItem_View>("Game.SelectRedeemItem_View");
  ClassRegistry::Register<LargeView>("Game.LargeView");
  ClassRegistry::Register<LargeView_Character>("Game.LargeView_Character");
  ClassRegistry::Register<LargeView_Equipment>("Game.LargeView_Equipment");
  ClassRegistry::Register<GamePlay_View>("Game.GamePlay_View");
  ClassRegistry::Register<Narrative_View>("Game.Narrative_View");
  ClassRegistry::Register<TutorialVideo_View>("Game.TutorialVideo_View");
  ClassRegistry::Register<TutorialView>("Game.TutorialView");
  ClassRegistry::Register<Home_View>("Game.Home_View");
  ClassRegistry::Register<NavigationBar_View>("Game.NavigationBar_View");
  ClassRegistry::Register<PlayerInfo_View>("Game.PlayerInfo_View");
  ClassRegistry::Register<PlayerRankUp_View>("Game.PlayerRankUp_View");
  ClassRegistry::Register<AskForRating_View>("Game.AskForRating_View");
  ClassRegistry::Register<ThankYouMessage_View>("Game.ThankYouMessage_View");
  ClassRegistry::Register<EventStoryline_View>("Game.EventStoryline_View");
  ClassRegistry::Register<HomeHintPanel>("Game.HomeHintPanel");
  Engine::RegisterVideoClasses();
  // The loading covers close an open narrative at every fade.
  KorvaneLoadingCover::DismissNarrativesHook = [] { Narrative_View::DismissAll(); };
}

}  // namespace Game
