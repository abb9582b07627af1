/*
 * Registers the game's UI component types under string names, in one function that fills
 * Engine::ClassRegistry. Some groups are handed to helper functions, and the rest are entered one
 * by one as a type paired with a text made from its class name. The function takes no input,
 * returns nothing and has no branches, so a call runs the whole list. The long include block
 * supplies the declarations that the template arguments and the helper calls need.
 */
#include "Programme/UI/ProgrammeUIClasses.h"
#include "Programme/UI/PickAbility/PickAbilityWidgets.h"

#include "Programme/UI/BackgroundController.h"
#include "Programme/UI/CharacterPreview.h"
#include "Programme/UI/CommonWidgets.h"
#include "Programme/UI/CutInCover.h"
#include "Programme/UI/Event/EventNaviIcon.h"
#include "Programme/UI/Event/EventStageBackground.h"
#include "Programme/UI/FocusMask.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "Programme/UI/Items/EquipmentCards.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/Items/ItemSources.h"
#include "Programme/UI/Mission/HomeRewardPanel.h"
#include "Programme/UI/GamePlay/GamePlayInputWidgets.h"
#include "Programme/UI/GamePlay/GamePlayProgressWidgets.h"
#include "Programme/UI/GamePlay/GamePlaySkillWidgets.h"
#include "Programme/UI/GamePlay/GamePlayStatusWidgets.h"
#include "Programme/UI/GamePlay/HudScaler.h"
#include "Programme/UI/ProgressBars.h"
#include "Programme/UI/Mission/GiftBoxUnit.h"
#include "Programme/UI/Mission/LoginEventItemUnit.h"
#include "Programme/UI/Mission/MissionTaskUnit.h"
#include "Programme/UI/Mission/ScoreReward.h"
#include "Programme/UI/MissionPass/MissionPassRewardUnit.h"
#include "Programme/UI/SettingUI/SettingControls.h"
#include "Programme/UI/QuickMessage_View.h"
#include "Programme/UI/ScreenCovers.h"
#include "Programme/UI/Stage/DisplayTeamView.h"
#include "Programme/UI/Stage/StageCatalogUnits.h"
#include "Programme/UI/URLImageLoader.h"
#include "Programme/UI/GachaMachine/GachaButtons.h"
#include "Programme/UI/GachaMachine/GachaMachine.h"
#include "Programme/UI/GachaMachine/GachaWidgets.h"
#include "Programme/UI/ToggleEXWithRankLock.h"
#include "Programme/UI/Shop/MonthlyPassRewardUnit.h"
#include "Programme/UI/ShopProductCell/ProductCells.h"
#include "engine/core/ClassRegistry.h"
#include "engine/render/VirtualCamera.h"

namespace Game {

// Adding a widget type takes two edits here: the include of its header, unless that is already
// present, and a Register line with the type and its name. The compiler checks the type but not
// the text, so a misspelt string still builds and puts the class under the wrong name. Renaming a
// class means changing both halves of its line, along with whatever refers to the old name.
void RegisterProgrammeUIClasses() {
  // Groups with a helper of their own are entered through one call each, which spares this
  // function a line per class.
  RegisterCutInCoverClasses();
  RegisterCharacterPreviewClasses();
  RegisterDisplayTeamViewClasses();
  RegisterStageCatalogUnitClasses();
  using Engine::ClassRegistry;
  // This helper belongs to the Engine namespace and is therefore qualified; the using-declaration
  // above shortens only ClassRegistry.
  Engine::RegisterVirtualCameraClasses();
  // The direct entries from here on follow one pattern: the namespace, a dot and the class name,
  // so ToggleEXWithRankLock becomes Game.ToggleEXWithRankLock. A line that broke the pattern would
  // compile all the same.
  ClassRegistry::Register<ToggleEXWithRankLock>("Game.ToggleEXWithRankLock");
  ClassRegistry::Register<HomeRewardIcon>("Game.HomeRewardIcon");
  ClassRegistry::Register<HomeRewardFinalIcon>("Game.HomeRewardFinalIcon");
  ClassRegistry::Register<HomeRewardPanel>("Game.HomeRewardPanel");
  ClassRegistry::Register<EventNaviIcon>("Game.EventNaviIcon");
  ClassRegistry::Register<EventStageBackground>("Game.EventStageBackground");
  ClassRegistry::Register<AdditionalSceneAdapter>("Game.AdditionalSceneAdapter");
  ClassRegistry::Register<LandingViewSceneAdapter>("Game.LandingViewSceneAdapter");
  ClassRegistry::Register<TitleViewSceneAdapter>("Game.TitleViewSceneAdapter");
  ClassRegistry::Register<BackgroundController>("Game.BackgroundController");
  ClassRegistry::Register<QuickMessage_View>("Game.QuickMessage_View");
  ClassRegistry::Register<ScreenCover_View>("Game.ScreenCover_View");
  ClassRegistry::Register<FocusMask>("Game.FocusMask");
  ClassRegistry::Register<KorvaneLoadingCover>("Game.KorvaneLoadingCover");
  ClassRegistry::Register<GridCover>("Game.GridCover");
  ClassRegistry::Register<GridCoverUnit>("Game.GridCoverUnit");
  ClassRegistry::Register<VenetianBlind>("Game.VenetianBlind");
  ClassRegistry::Register<VenetianBlindUnit>("Game.VenetianBlindUnit");
  ClassRegistry::Register<UIProgressBar>("Game.UIProgressBar");
  // Variants get entries of their own beside UIProgressBar, since a line covers just the type in
  // its angle brackets. The underscore and suffix belong to the class name and are kept in the
  // text.
  ClassRegistry::Register<UIProgressBar_SlicedImage>("Game.UIProgressBar_SlicedImage");
  ClassRegistry::Register<UIProgressBar_SlicedFilledImage>("Game.UIProgressBar_SlicedFilledImage");
  ClassRegistry::Register<UIHPBar>("Game.UIHPBar");
  ClassRegistry::Register<UpgradeResourceUnit>("Game.UpgradeResourceUnit");
  ClassRegistry::Register<StarUnit>("Game.StarUnit");
  ClassRegistry::Register<StarPanel>("Game.StarPanel");
  ClassRegistry::Register<DigitJumpText>("Game.DigitJumpText");
  ClassRegistry::Register<IconButton>("Game.IconButton");
  ClassRegistry::Register<AdOrStoneButton>("Game.AdOrStoneButton");
  ClassRegistry::Register<ItemAmountSlider>("Game.ItemAmountSlider");
  // This name and the next are spelt the same way in the type and in the text. The two halves must
  // change together, for altering the text alone would leave the class under a name that differs
  // from its C++ name.
  ClassRegistry::Register<OnPointerDownRecevier>("Game.OnPointerDownRecevier");
  ClassRegistry::Register<OnPointerUpRecevier>("Game.OnPointerUpRecevier");
  ClassRegistry::Register<ScrollableTextField>("Game.ScrollableTextField");
  ClassRegistry::Register<ScrollRectBannerUnit>("Game.ScrollRectBannerUnit");
  ClassRegistry::Register<BannerScrollPanel>("Game.BannerScrollPanel");
  ClassRegistry::Register<URLImageLoader>("Game.URLImageLoader");
  ClassRegistry::Register<ItemIcon>("Game.ItemIcon");
  // MissionPassRewardCell keeps a reference to this type in itemIcon, not to the plain ItemIcon
  // above.
  ClassRegistry::Register<ItemIcon_Korvane>("Game.ItemIcon_Korvane");
  ClassRegistry::Register<MissionTaskUnit>("Game.MissionTaskUnit");
  ClassRegistry::Register<ScoreRewardIcon>("Game.ScoreRewardIcon");
  ClassRegistry::Register<ScoreRewardPanel>("Game.ScoreRewardPanel");
  ClassRegistry::Register<GiftBoxUnit>("Game.GiftBoxUnit");
  ClassRegistry::Register<LoginEventItemUnit>("Game.LoginEventItemUnit");
  // The cell and the row are separate components. MissionPassRewardUnit lists its cells as
  // references to MissionPassRewardCell, so a row set up by name needs the cell's name as well.
  ClassRegistry::Register<MissionPassRewardCell>("Game.MissionPassRewardCell");
  ClassRegistry::Register<MissionPassRewardUnit>("Game.MissionPassRewardUnit");
  // The setting controls come in through their helper in the middle of the list, and direct
  // entries carry on below it.
  RegisterSettingControlClasses();
  ClassRegistry::Register<ItemIcon_BundleReward>("Game.ItemIcon_BundleReward");
  ClassRegistry::Register<SelectableItemIcon>("Game.SelectableItemIcon");
  ClassRegistry::Register<ItemSourceUnit>("Game.ItemSourceUnit");
  // PickAbilityArc also uses this type, for the badge of the character an ability is tied to, so
  // the entry matters to the ability dial too.
  ClassRegistry::Register<CharacterIcon>("Game.CharacterIcon");
  ClassRegistry::Register<CharacterViewUnit>("Game.CharacterViewUnit");
  ClassRegistry::Register<CharacterIcon_TeamEdit>("Game.CharacterIcon_TeamEdit");
  ClassRegistry::Register<ItemListCell>("Game.ItemListCell");
  ClassRegistry::Register<SelectableInventoryEquipIcon>("Game.SelectableInventoryEquipIcon");
  ClassRegistry::Register<SelectableInventoryEquipIcon_Awake>("Game.SelectableInventoryEquipIcon_Awake");
  // The battle HUD's widgets.
  ClassRegistry::Register<CharacterIcon_SkillAvailableCallbackListener>("Game.CharacterIcon_SkillAvailableCallbackListener");
  ClassRegistry::Register<CharacterIcon_GamePlay>("Game.CharacterIcon_GamePlay");
  ClassRegistry::Register<SkillControlButton>("Game.SkillControlButton");
  ClassRegistry::Register<MPBarCounter>("Game.MPBarCounter");
  ClassRegistry::Register<SwitchCharacterButton>("Game.SwitchCharacterButton");
  ClassRegistry::Register<InputControlArea>("Game.InputControlArea");
  ClassRegistry::Register<InputFunctionButton>("Game.InputFunctionButton");
  ClassRegistry::Register<TouchButtonSet>("Game.TouchButtonSet");
  ClassRegistry::Register<AccumulateStatusBar>("Game.AccumulateStatusBar");
  ClassRegistry::Register<PostureBar>("Game.PostureBar");
  ClassRegistry::Register<PlayerStatusPanel>("Game.PlayerStatusPanel");
  ClassRegistry::Register<EnemyStatusPanel>("Game.EnemyStatusPanel");
  ClassRegistry::Register<LowHealthEffect>("Game.LowHealthEffect");
  // The base arc has its own entry although PickAbilityArc and RerollArc derive from it. It
  // already carries a button and a cover list, so it can serve as a segment without either
  // subclass.
  ClassRegistry::Register<PickAbilityArcBase>("Game.PickAbilityArcBase");
  ClassRegistry::Register<PickAbilityArc>("Game.PickAbilityArc");
  ClassRegistry::Register<RerollArc>("Game.RerollArc");
  // CreateInstance finds this icon by resource id 10200 and the detail form by 10201. Those ids
  // are separate from the names entered here, so a change to one does not carry over to the other.
  ClassRegistry::Register<AbilityDisplayIcon>("Game.AbilityDisplayIcon");
  ClassRegistry::Register<AbilityDisplayIconDetail>("Game.AbilityDisplayIconDetail");
  // PickAbilityUnit holds a reference to a PickAbilityIcon and drives its colours, so the icon and
  // the cell belong together in this list.
  ClassRegistry::Register<PickAbilityIcon>("Game.PickAbilityIcon");
  ClassRegistry::Register<PickAbilityUnit>("Game.PickAbilityUnit");
  ClassRegistry::Register<GamePlayProgressIcon>("Game.GamePlayProgressIcon");
  ClassRegistry::Register<StageProgress>("Game.StageProgress");
  ClassRegistry::Register<WaveProgress>("Game.WaveProgress");
  ClassRegistry::Register<HudScaler>("Game.HudScaler");
  // The shop's cells.
  ClassRegistry::Register<ProductDataCell>("Game.ProductDataCell");
  ClassRegistry::Register<BundleProductCell>("Game.BundleProductCell");
  ClassRegistry::Register<CurrencyProductCell>("Game.CurrencyProductCell");
  ClassRegistry::Register<ExchangeProductCell>("Game.ExchangeProductCell");
  ClassRegistry::Register<MonthlyPassProductCell>("Game.MonthlyPassProductCell");
  ClassRegistry::Register<MonthlyPassProductCell_Korvane>("Game.MonthlyPassProductCell_Korvane");
  ClassRegistry::Register<ForeverPassProductCell>("Game.ForeverPassProductCell");
  ClassRegistry::Register<ExchangeEventTab>("Game.ExchangeEventTab");
  ClassRegistry::Register<MonthlyPassRewardUnit>("Game.MonthlyPassRewardUnit");
  ClassRegistry::Register<GachaButton>("Game.GachaButton");
  // Game.GachaButton and Game.GachaButton_Korvane are two different names, so asking for the plain
  // one does not lead to the suffixed class.
  ClassRegistry::Register<GachaButton_Korvane>("Game.GachaButton_Korvane");
  // A different type from OnPointerDownRecevier, which is registered further up. The names are
  // close, so check which of the two is meant before editing either line.
  ClassRegistry::Register<PointerDownReceiver>("Game.PointerDownReceiver");
  ClassRegistry::Register<GachaMachine>("Game.GachaMachine");
  ClassRegistry::Register<GachaMachineHandle>("Game.GachaMachineHandle");
  ClassRegistry::Register<GachaMachineRaritySwitcher>("Game.GachaMachineRaritySwitcher");
  ClassRegistry::Register<GachaPoolUnit>("Game.GachaPoolUnit");
  ClassRegistry::Register<GachaPoolHighlightUnit>("Game.GachaPoolHighlightUnit");
  ClassRegistry::Register<GachaPromotion>("Game.GachaPromotion");
  ClassRegistry::Register<GachaPromotionUILoader>("Game.GachaPromotionUILoader");
  ClassRegistry::Register<GachaItemDetailButton>("Game.GachaItemDetailButton");
  ClassRegistry::Register<GachaResultUnit>("Game.GachaResultUnit");
  // A new class can go next to its relatives instead of here at the end, since no line in this
  // function uses a result of an earlier one.
  ClassRegistry::Register<LuckyChest>("Game.LuckyChest");
}

}  // namespace Game
