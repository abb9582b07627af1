/*
 * Ties the widgets of a running battle to the battle system and to the tutorial that plays over
 * it. Widgets are bound by name in VisitFields, and the plain members after it hold run state such
 * as button maps, coin totals and tweens. Battle events arrive through the listener overrides. A
 * lesson enters at SetupTutorial, reads its progress from TutorialManager's static state, and
 * moves on when a touch callback, a wave start or a finished narrative stores the next sub-step
 * and enters again. Instruction pages leave time nearly frozen, so whatever the player does next
 * has to resume the game.
 */
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "Programme/Core/Controller/GameFlowParams.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/UI/CutInCover.h"
#include "Programme/UI/GamePlay/GamePlayInputWidgets.h"
#include "Programme/UI/GamePlay/GamePlayProgressWidgets.h"
#include "Programme/UI/GamePlay/GamePlaySkillWidgets.h"
#include "Programme/UI/GamePlay/GamePlayStatusWidgets.h"
#include "Programme/ViewController/Tutorial/TutorialView.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/IGamePlayEventListener.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Ravik::GamePlay {
// Forward declarations are enough here because this header uses both types only through pointers.
class CharacterControl;
class GamePlaySystem_Project;
}  // namespace Ravik::GamePlay

namespace Game {

class CharacterIcon;
class CutInCover;
class EnemyStatusPanel;
class InputControlArea;
class LowHealthEffect;
class PlayerStatusPanel;
class SkillControlButton;
class StageProgress;
class SwitchCharacterButton;
class WaveProgress;

// The battle's HUD (view 1001): skill and switch buttons, the touch area, the status panels,
// stage strip and wave counter, clock, coins, chest notice, victory cover, tips, damage-number
// layer and the debug panel. It listens to the battle and follows the character on stage.
class GamePlay_View : public RavikCommon::View,
                      public Ravik::GamePlay::IGamePlayEventListener,
                      public IGamePlayPage {
 public:
  using Extends = Engine::Extends<GamePlay_View, RavikCommon::View>;
  using Parameter = GamePlayViewParameter;
  static constexpr float TipsOffX = -550.0f;

  // Lessons hang one-off tap, hold and drag callbacks on this area. Without it a lesson that waits
  // for a gesture gets no callback, so its next sub-step is not stored and time is not resumed
  // from there.
  Engine::Ref<InputControlArea> moveInputArea;
  std::vector<Engine::Ref<Engine::RectTransform>> skillButtonRootList;
  std::vector<Engine::Ref<SkillControlButton>> presetSkillButtonList;
  std::vector<Engine::Ref<Engine::RectTransform>> offStageCharacterRoot;
  Engine::Ref<Engine::RectTransform> characterIconRoot, supporterRoot, damageTextRoot;
  Engine::Ref<StageProgress> stageProgress;
  Engine::Ref<WaveProgress> waveProgress;
  Engine::Ref<PlayerStatusPanel> playerStatusPanel;
  Engine::Ref<EnemyStatusPanel> enemyStatusPanel;
  Engine::Ref<Engine::CanvasGroup> getChestNotiGroup;
  Engine::Ref<Engine::Text> collectedCoinText, stackedCoinText;
  Engine::Ref<Engine::GameObject> coinRoot;
  Engine::Ref<RavikCommon::ButtonEx> pauseButton, changeTargetButton;
  std::string onLockIcon, unLockIcon;
  Engine::Ref<RavikCommon::ButtonEx> dangerButton, forceKillButton, rollSkillButton, potionButton;
  Engine::Ref<Engine::RectTransform> debugRoot;
  Engine::Ref<Engine::Image> debugOnOffIcon;
  Engine::Ref<RavikCommon::ButtonEx> debugOnOffButton;
  Engine::Ref<Engine::RectTransform> tipsRoot;
  Engine::Ref<Engine::Text> tipsLabel;
  // The gesture hint shown during lessons. Lesson steps switch it on and off directly, while
  // EnableMoveTutorialObject and DismissMoveTutorialObject also play a fade when it carries a
  // UIClipPlayer.
  Engine::Ref<Engine::GameObject> moveTutorialObject;
  Engine::Ref<Engine::Text> timerLabel;
  Engine::Ref<CutInCover> cutInCover;
  Engine::Ref<LowHealthEffect> lowHealthEffect;
  std::string victoryBGM;  // may be unset
  Engine::Ref<RavikCommon::ButtonEx> tutorialButton;
  Engine::Ref<TutorialView> tutorialView;  // made from "UI/TutorialView" when the template has none
  Engine::Ref<Engine::GameObject> parryButton;
  template <class V>
  void VisitFields(V& v) {
    // The base class visits its own fields first. Each string below is the key its member is
    // visited under, so renaming a key or leaving out a line breaks the link to data stored under
    // that name.
    View::VisitFields(v);
    v("moveInputArea", moveInputArea);
    v("skillButtonRootList", skillButtonRootList);
    v("presetSkillButtonList", presetSkillButtonList);
    v("offStageCharacterRoot", offStageCharacterRoot);
    v("characterIconRoot", characterIconRoot);
    v("supporterRoot", supporterRoot);
    v("damageTextRoot", damageTextRoot);
    v("stageProgress", stageProgress);
    v("waveProgress", waveProgress);
    v("playerStatusPanel", playerStatusPanel);
    v("enemyStatusPanel", enemyStatusPanel);
    v("getChestNotiGroup", getChestNotiGroup);
    v("collectedCoinText", collectedCoinText);
    v("stackedCoinText", stackedCoinText);
    v("coinRoot", coinRoot);
    v("pauseButton", pauseButton);
    v("changeTargetButton", changeTargetButton);
    v("onLockIcon", onLockIcon);
    v("unLockIcon", unLockIcon);
    v("dangerButton", dangerButton);
    v("forceKillButton", forceKillButton);
    v("rollSkillButton", rollSkillButton);
    v("potionButton", potionButton);
    v("debugRoot", debugRoot);
    v("debugOnOffIcon", debugOnOffIcon);
    v("debugOnOffButton", debugOnOffButton);
    v("tipsRoot", tipsRoot);
    v("tipsLabel", tipsLabel);
    v("moveTutorialObject", moveTutorialObject);
    v("timerLabel", timerLabel);
    v("cutInCover", cutInCover);
    v("lowHealthEffect", lowHealthEffect);
    v("victoryBGM", victoryBGM);
    v("tutorialButton", tutorialButton);
    v("tutorialView", tutorialView);
    v("parryButton", parryButton);
  }

  int potionCount = 3;
  Parameter param;
  int CurrentCharacterInstanceID = 0;
  std::map<int, Engine::Ref<SkillControlButton>> skillButtonDict;
  std::map<int, Engine::Ref<SwitchCharacterButton>> switchCharacterButtonDict;
  std::vector<Engine::Ref<SwitchCharacterButton>> switchCharacterButtonPool;
  std::vector<Engine::Ref<CharacterIcon>> supporterIconList;
  bool debugOn = false;
  int currentCollectedCoin = 0, currentWaveStackedCoin = 0, currentTotalStackedCoin = 0;
  Engine::Tweener _collectedCoinTween, _stackedCoinTween;

  // The screen manager's current view when it is the battle view.
  static GamePlay_View* Instance();
  // A non-owning pointer that may be null; SetupTutorial tests it before it reads the game
  // settings.
  Ravik::GamePlay::GamePlaySystem_Project* gpSystem() const;

  void Setup(const std::any& obj) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void OnDestroy() override;

  void SetupSkillButtons(Ravik::GamePlay::CharacterControl* characterControl, bool withAnimation);
  void OnSkillChanged(int fromSkillID, int toSkillID);
  void OnSkillPrepare(int toSkillID);
  void OnCharacterChanged(Ravik::GamePlay::CharacterBase* cc);
  void SetupOffStageCharacterIcons();
  // One icon under supporterRoot per preset of param.supportList; a tap calls that supporter in.
  void SetupSupporters();
  void SetupBossPanel(Ravik::GamePlay::CharacterBase* character);
  void HideBossPanel();
  void SetupPlayerPanel();
  void ShowStageProgress(int currentStage, int maxStage);
  void UpdateWaveStackedCoinText(int newValue);
  void UpdateTotalStackedCoin();
  void UpdateCollectedCoinText();
  void popChestNoti();
  void ShowVictoryCover(float waitTime, std::function<void()> onComplete);
  void HideVictoryCover();
  void RefreshLockIcon();
  // Undoes DisableControlArea. ShowChangeCharacterTutorial relies on the pair: it disables the
  // area before its note and enables it again when the note completes.
  void EnableControlArea();
  void DisableControlArea();
  void StartLoadScene();
  void EndLoadScene();
  void ShowLowHealthEffect();
  void HideLowHealthEffect();
  void PlaceDamageText(Engine::Transform* damageText, Engine::Vector2 startOffset, Engine::Vector2 viewportPoint);
  void DisablePauseButton();
  void EnablePauseButton();
  void RefreshTimer();
  void RegisterTimerUpdate();
  void UnregisterTimerUpdate();
  void ShowTips(const std::string& str, std::function<void()> onComplete, bool skipAnimation);
  void DismissTips(std::function<void()> onComplete, bool skipAnimation);
  void DismissAndShowTips(const std::string& str);
  void ToggleDebugOnOff(bool toOn, bool skipAnimation);
  // The scripted first battle and the battle lessons of the tutorial.
  using BattleSubStep = TutorialManager::BattleSubStep;
  using TutorialPage = TutorialView::TutorialPage;
  // Runs the lesson for the stored sub-step. It does nothing in a development setting or when the
  // tutorial step is not EnterBattle, so callers need not check first.
  void SetupTutorial();
  // Stores the sub-step and then enters as above. The new value stays stored even if the entry is
  // refused, and a later call without an argument picks it up.
  void SetupTutorial(BattleSubStep subStep);
  // Dispatches on the stored sub-step without checking the tutorial step itself, so it should be
  // reached through SetupTutorial.
  void SetupBattleTutorial();
  // Shows a page after delay seconds and calls onComplete duration seconds after that: 1 and 0.5
  // give a callback at 1.5 s. A new call kills the routine still waiting, and that routine's
  // onComplete is then dropped. With both times at zero, everything happens inside the call.
  void ShowExqInstructTutorialPause(TutorialPage page, float delay, bool unscaled, std::function<void()> onComplete,
                                    float duration);
  // The timed half of the method above. It overwrites _exqTutorialRoutine without killing the old
  // one, so the caller must have done that.
  void CoShowExqInstructTutorial(TutorialPage page, float delay, float duration, bool unscaled,
                                 std::function<void()> onComplete);
  // Shows the page with the hint and slows time to a near stop. Time stays that way on return; the
  // lesson's gesture callback has to resume it.
  void _DoShowExqInstructTutorial(TutorialPage page);
  // Also moves the stored sub-step on once the deflect lesson is complete, so calling it has an
  // effect even when no page appears.
  void ShowDeflectReadyTutorial();
  void ShowPurpleReadyTutorial();
  // Opens the narrative that tracks the purple-light tasks; ShowPurpleReadyTutorial gives the cue
  // and slows time.
  void SetupPurpleTutorial();
  void ShowSkillReadyTutorial();
  // Closes what ShowSkillReadyTutorial opened and hands the tutorial over to the purple-light
  // step.
  void EndSkillTutorial();
  // Shown once: the completed flag is set before the note opens, so a repeated cue returns at
  // once.
  void ShowChangeCharacterTutorial();
  void EnableMoveTutorialObject();
  // Passing zero for both values hides the hint at once. Otherwise the fade starts after delayTime
  // and the object is switched off 2 s later.
  void DismissMoveTutorialObject(float delayTime, float speed);
  // The page routine waiting to show its page, if any.
  Engine::Ref<RavikCommon::CoroutineReceiver> _exqTutorialRoutine;

  // Debug panel actions.
  void DebugDanger();
  void DebugForceKill();
  void DebugRollSkill();
  void DebugPotion();

  // IGamePlayPage
  void SetControlAreaEnabled(bool enabled) override { enabled ? EnableControlArea() : DisableControlArea(); }

  // The battle's events.
  void OnBossWaveStart(const Data::WaveData* waveData, const std::vector<int>& bossInstanceIDList) override;
  // The lessons do not wait for waves here; they subscribe to the event handler's
  // OnWaveStartEvent, so that they can leave after one wave.
  void OnWaveStart(const Data::WaveData* waveData, const std::vector<int>& enemyInstanceIDList) override;
  void OnSpotStart(Ravik::GamePlay::BattleSpot* spot) override;
  void OnSpotEnd(Ravik::GamePlay::BattleSpot* spot) override;
  void OnReviveAll() override;

 private:
  void StripWaveStart(const Data::WaveData* waveData);
  void ReKey(int fromSkillID, int toSkillID);
  void Unlisten();
  // May be null, so the lesson code tests it before use. Callbacks read it again through the view
  // when they run and do not keep the pointer they started with.
  Engine::Ref<Ravik::GamePlay::GamePlaySystem> system_;
  Engine::Event<Ravik::GamePlay::CharacterBase*>::Token playerChangedToken_ = 0;
  std::uint64_t timerToken_ = 0;
  bool timerRegistered_ = false;
  bool listening_ = false;
};

}  // namespace Game
