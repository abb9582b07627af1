/*
 * Puts screens, panels, cells and list controllers into the engine's class registry under string
 * names, and connects a few of them to other parts of the game. One function does it in a straight
 * run without branches: the listed classes are registered directly, the video and stage ones
 * through helper functions. Among those calls the gacha and home screens install their item-source
 * entries, and at the end the loading covers get a hook that dismisses narratives.
 */
#include "Programme/ViewController/ViewControllerClasses.h"

#include "Programme/UI/ScreenCovers.h"
#include "Programme/ViewController/Battle/BattleDebugViews.h"
#include "Programme/ViewController/Battle/GamePlayPause_View.h"
#include "Programme/ViewController/Battle/GamePlayScoreResult.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "Programme/ViewController/Gacha/GachaPool_View.h"
#include "Programme/ViewController/Gacha/GachaResultViews.h"
#include "Programme/ViewController/Gacha/Gacha_View.h"
#include "Programme/ViewController/Gacha/LuckyDrawController.h"
#include "Programme/ViewController/Battle/GameResultViews.h"
#include "Programme/ViewController/Battle/PickAbility_View.h"
#include "Programme/ViewController/Battle/PickAbility_View_Old.h"
#include "Programme/ViewController/Home/AskForRating_View.h"
#include "Programme/ViewController/Home/EventStoryline_View.h"
#include "Programme/ViewController/Home/HomeHintPanel.h"
#include "Programme/ViewController/Home/Home_View.h"
#include "Programme/ViewController/Home/NavigationBar_View.h"
#include "Programme/ViewController/Home/PlayerInfo_View.h"
#include "Programme/ViewController/Landing/AccountPopups.h"
#include "Programme/ViewController/Landing/DLC_View.h"
#include "Programme/ViewController/Landing/Landing_View.h"
#include "Programme/ViewController/Mission/AchievementPanel_View.h"
#include "Programme/ViewController/Mission/GiftBox_View.h"
#include "Programme/ViewController/Mission/HomeSetting_View.h"
#include "Programme/ViewController/Mission/LoginEvent_View.h"
#include "Programme/ViewController/Mission/MissionPanel_View.h"
#include "Programme/ViewController/Mission/MissionPassPanel_View.h"
#include "Programme/ViewController/Popup/GetItemResult_View.h"
#include "Programme/ViewController/Equipment/AwakeList.h"
#include "Programme/ViewController/Equipment/EquipList.h"
#include "Programme/ViewController/Equipment/CharacterViewEquipmentPanel.h"
#include "Programme/ViewController/Equipment/EquipmentLevelUp_View.h"
#include "Programme/ViewController/Equipment/Equip_View.h"
#include "Programme/ViewController/Equipment/EquipmentViews.h"
#include "Programme/ViewController/Equipment/Inventory_View.h"
#include "Programme/ViewController/Popup/ItemBundleContent_View.h"
#include "Programme/ViewController/Popup/ItemInfo_View.h"
#include "Programme/ViewController/Popup/LargeView.h"
#include "Programme/ViewController/Popup/SelectRedeemItem_View.h"
#include "Programme/ViewController/Stage/StageCatalog_View.h"
#include "Programme/ViewController/Stage/StartGamePlay_View.h"
#include "Programme/ViewController/Stage/TeamSkillTree_View.h"
#include "Programme/ViewController/Shop/ShopPopUps.h"
#include "Programme/ViewController/Shop/Shop_View.h"
#include "Programme/ViewController/Shop/Shop_View_Korvane.h"
#include "Programme/ViewController/Tutorial/Narrative_View.h"
#include "Programme/ViewController/Tutorial/TutorialVideo_View.h"
#include "Programme/ViewController/Tutorial/TutorialView.h"
#include "Programme/ViewController/Character/CharacterFullImage_View.h"
#include "Programme/ViewController/Character/CharacterLevelUp_View.h"
#include "Programme/ViewController/Character/Character_View.h"
#include "Programme/ViewController/Character/CharacterDetailInfoOnly_View_Korvane.h"
#include "Programme/ViewController/Character/CharacterSkillViews.h"
#include "Programme/ViewController/Character/UpgradeSuccess_View.h"
#include "Programme/ViewController/ItemDetailPanel/BreakLimitPanel.h"
#include "Programme/ViewController/ItemDetailPanel/ItemUpgradeSubPanel.h"
#include "engine/core/ClassRegistry.h"
#include "engine/video/VideoPlayer.h"

namespace Game {

// A new screen needs its header included above and a Register line here. The string is written by
// hand beside the type, so the compiler cannot catch a mismatch: in the direct calls it is "Game."
// followed by the class name, as Landing_View with "Game.Landing_View". Renaming a class means
// changing both, and also the data that still carries the old name. The last statement stores a
// lambda without captures in a static hook, so it stays callable after this function has returned.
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
  // LargeView and its two variants are separate entries. Each call names exactly one type, so
  // registering the first does not cover the other two.
  ClassRegistry::Register<LargeView>("Game.LargeView");
  ClassRegistry::Register<LargeView_Character>("Game.LargeView_Character");
  ClassRegistry::Register<LargeView_Equipment>("Game.LargeView_Equipment");
  ClassRegistry::Register<GamePlay_View>("Game.GamePlay_View");
  ClassRegistry::Register<GiftBox_View>("Game.GiftBox_View");
  ClassRegistry::Register<LoginEvent_View>("Game.LoginEvent_View");
  ClassRegistry::Register<MissionPanel_View>("Game.MissionPanel_View");
  ClassRegistry::Register<AchievementPanel_View>("Game.AchievementPanel_View");
  ClassRegistry::Register<MissionPassPanel_View>("Game.MissionPassPanel_View");
  ClassRegistry::Register<HomeSetting_View>("Game.HomeSetting_View");
  ClassRegistry::Register<DeleteAccountConfirm_View>("Game.DeleteAccountConfirm_View");
  ClassRegistry::Register<SystemLanguageDetect>("Game.SystemLanguageDetect");
  ClassRegistry::Register<Equip_View>("Game.Equip_View");
  ClassRegistry::Register<Inventory_View>("Game.Inventory_View");
  ClassRegistry::Register<EquippedConfirm_View>("Game.EquippedConfirm_View");
  // The _Korvane ending is part of the class name and so part of the string as well; a lookup
  // without it does not reach this entry.
  ClassRegistry::Register<EquipmentDetail_View_Korvane>("Game.EquipmentDetail_View_Korvane");
  ClassRegistry::Register<EquipViewBuffDetail_View>("Game.EquipViewBuffDetail_View");
  // Cells, panels, icons and list controllers are listed beside the full screens, because a type
  // used only inside another screen still needs its own entry to be found by name.
  ClassRegistry::Register<BuffDetailDescriptionCell>("Game.BuffDetailDescriptionCell");
  ClassRegistry::Register<SubAttributeDescriptionCell>("Game.SubAttributeDescriptionCell");
  ClassRegistry::Register<EquipmentDetailInfoOnly_View_Korvane>("Game.EquipmentDetailInfoOnly_View_Korvane");
  ClassRegistry::Register<EquipmentLevelUp_View>("Game.EquipmentLevelUp_View");
  ClassRegistry::Register<EquipmentSkillPanel>("Game.EquipmentSkillPanel");
  ClassRegistry::Register<EquipmentPanelCardBase>("Game.EquipmentPanelCardBase");
  ClassRegistry::Register<CharacterViewEquipmentPanel>("Game.CharacterViewEquipmentPanel");
  ClassRegistry::Register<EquipmentAwake_View_Korvane>("Game.EquipmentAwake_View_Korvane");
  ClassRegistry::Register<AwakeScrollViewController>("Game.AwakeScrollViewController");
  ClassRegistry::Register<AwakeListViewItem>("Game.AwakeListViewItem");
  ClassRegistry::Register<AwakeResultIcon>("Game.AwakeResultIcon");
  ClassRegistry::Register<EquipSlotIcon>("Game.EquipSlotIcon");
  ClassRegistry::Register<EquipScrollViewController>("Game.EquipScrollViewController");
  ClassRegistry::Register<EquipListViewItem>("Game.EquipListViewItem");
  ClassRegistry::Register<ConsumeEquipmentRefundConfirm_View>("Game.ConsumeEquipmentRefundConfirm_View");
  ClassRegistry::Register<AwakeSuccess_View>("Game.AwakeSuccess_View");
  ClassRegistry::Register<AwakeSelectItem_View>("Game.AwakeSelectItem_View");
  ClassRegistry::Register<Narrative_View>("Game.Narrative_View");
  ClassRegistry::Register<TutorialVideo_View>("Game.TutorialVideo_View");
  // The pages that TutorialView switches are plain object references listed in its VisitFields, so
  // they take no entries of their own here.
  ClassRegistry::Register<TutorialView>("Game.TutorialView");
  // Two shop classes are registered side by side under different names, so data that names one
  // does not get the other. Removing either line affects only the data that names that class.
  ClassRegistry::Register<Shop_View_Korvane>("Game.Shop_View_Korvane");
  ClassRegistry::Register<Shop_View>("Game.Shop_View");
  ClassRegistry::Register<ProductDetail_View>("Game.ProductDetail_View");
  ClassRegistry::Register<PopUp_View_ForeverPassInfo>("Game.PopUp_View_ForeverPassInfo");
  ClassRegistry::Register<PassRewardDailyPopUp_View>("Game.PassRewardDailyPopUp_View");
  ClassRegistry::Register<MonthlyPassReward_View>("Game.MonthlyPassReward_View");
  ClassRegistry::Register<ForeverPassReward_View>("Game.ForeverPassReward_View");
  ClassRegistry::Register<MonthlyPassContent_View>("Game.MonthlyPassContent_View");
  ClassRegistry::Register<UpgradeSuccess_View>("Game.UpgradeSuccess_View");
  ClassRegistry::Register<CharacterFullImage_View>("Game.CharacterFullImage_View");
  ClassRegistry::Register<CharacterSkillDetail_View>("Game.CharacterSkillDetail_View");
  ClassRegistry::Register<CharacterSkillPanel>("Game.CharacterSkillPanel");
  ClassRegistry::Register<CharacterSkillPanelUnit>("Game.CharacterSkillPanelUnit");
  ClassRegistry::Register<CharacterAbilityPanelUnit>("Game.CharacterAbilityPanelUnit");
  // This sub-panel has three further forms with entries of their own: _LevelUp and _GradeUp follow
  // closely, _BreakLimit stands further down with the other break-limit classes.
  ClassRegistry::Register<ItemUpgradeSubPanel>("Game.ItemUpgradeSubPanel");
  ClassRegistry::Register<ItemUpgradeSubPanel_LevelUp>("Game.ItemUpgradeSubPanel_LevelUp");
  ClassRegistry::Register<LevelUpExpUnit>("Game.LevelUpExpUnit");
  ClassRegistry::Register<ItemUpgradeSubPanel_GradeUp>("Game.ItemUpgradeSubPanel_GradeUp");
  ClassRegistry::Register<CharacterLevelUp_View>("Game.CharacterLevelUp_View");
  ClassRegistry::Register<Character_View>("Game.Character_View");
  ClassRegistry::Register<CharacterDetailInfoOnly_View_Korvane>("Game.CharacterDetailInfoOnly_View_Korvane");
  ClassRegistry::Register<EquipmentDetailSubPanel_LevelUp_Korvane>("Game.EquipmentDetailSubPanel_LevelUp_Korvane");
  ClassRegistry::Register<ItemUpgradeSubPanel_BreakLimit>("Game.ItemUpgradeSubPanel_BreakLimit");
  ClassRegistry::Register<BreakLimitInfoUnit>("Game.BreakLimitInfoUnit");
  ClassRegistry::Register<BreakLimitCharacterConfirm_View>("Game.BreakLimitCharacterConfirm_View");
  ClassRegistry::Register<BreakLimitSelectItem_View>("Game.BreakLimitSelectItem_View");
  ClassRegistry::Register<Gacha_View>("Game.Gacha_View");
  ClassRegistry::Register<GachaControl_View>("Game.GachaControl_View");
  ClassRegistry::Register<GachaSummary_View>("Game.GachaSummary_View");
  ClassRegistry::Register<GachaPool_View>("Game.GachaPool_View");
  ClassRegistry::Register<GachaRecord_View>("Game.GachaRecord_View");
  ClassRegistry::Register<LuckyDrawController>("Game.LuckyDrawController");
  // A static call, so no Gacha_View object is needed. The class itself was registered a few lines
  // above.
  Gacha_View::InstallItemSourceEntry();
  // Runs before Home_View's own Register call further down, so the installation cannot count on
  // finding that class in the registry yet.
  Home_View::InstallItemSourceEntries();
  // Both ability pickers stay available under their own names; dropping one would leave data that
  // names it without a class.
  ClassRegistry::Register<PickAbility_View>("Game.PickAbility_View");
  ClassRegistry::Register<PickAbility_View_Old>("Game.PickAbility_View_Old");
  ClassRegistry::Register<GamePlayPause_View>("Game.GamePlayPause_View");
  ClassRegistry::Register<GameVictory_View>("Game.GameVictory_View");
  ClassRegistry::Register<GameVictoryRatingRow>("Game.GameVictoryRatingRow");
  ClassRegistry::Register<GameDefeatRevive_View>("Game.GameDefeatRevive_View");
  ClassRegistry::Register<GameDefeat_View>("Game.GameDefeat_View");
  ClassRegistry::Register<GameRevive_View>("Game.GameRevive_View");
  ClassRegistry::Register<GamePlayScoreResult_View>("Game.GamePlayScoreResult_View");
  // This entry and the two after it have no build condition around them, so their names are
  // registered in every build that runs this function.
  ClassRegistry::Register<BuffDebug_View>("Game.BuffDebug_View");
  ClassRegistry::Register<SkillSetup_View>("Game.SkillSetup_View");
  ClassRegistry::Register<TestBuildGameEnd_View>("Game.TestBuildGameEnd_View");
  ClassRegistry::Register<Home_View>("Game.Home_View");
  ClassRegistry::Register<NavigationBar_View>("Game.NavigationBar_View");
  ClassRegistry::Register<PlayerInfo_View>("Game.PlayerInfo_View");
  ClassRegistry::Register<PlayerRankUp_View>("Game.PlayerRankUp_View");
  ClassRegistry::Register<AskForRating_View>("Game.AskForRating_View");
  ClassRegistry::Register<ThankYouMessage_View>("Game.ThankYouMessage_View");
  ClassRegistry::Register<EventStoryline_View>("Game.EventStoryline_View");
  ClassRegistry::Register<HomeHintPanel>("Game.HomeHintPanel");
  // The engine's video types and the three groups of stage screens are registered inside these
  // four functions. A class that does not appear in the list above may therefore still be
  // registered, so look there before adding a second entry for it.
  Engine::RegisterVideoClasses();
  RegisterStageCatalogViewClasses();
  RegisterStartGamePlayViewClasses();
  RegisterTeamSkillTreeViewClasses();
  // The loading covers close an open narrative at every fade.
  KorvaneLoadingCover::DismissNarrativesHook = [] { Narrative_View::DismissAll(); };
}

}  // namespace Game
