/*
 * Keeps the battle HUD in step with the running battle. Setup binds the view to the current
 * GamePlaySystem, subscribes to its events and builds the skill, switch and supporter buttons;
 * later events and host requests update those parts one by one. Two id-keyed maps, of skill
 * buttons and of switch buttons, must be re-keyed whenever a skill or the character on stage
 * changes, and CurrentCharacterInstanceID remembers who was on stage before. Unlisten undoes the
 * subscription and runs before a new Setup, on Dismiss and on destruction. Widgets are mostly
 * optional and tested before use.
 */
#include "Programme/ViewController/Battle/GamePlay_View.h"

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/AudioController_FMod.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "Programme/UI/CutInCover.h"
#include "Programme/UI/GamePlay/GamePlayInputWidgets.h"
#include "Programme/UI/GamePlay/GamePlayProgressWidgets.h"
#include "Programme/UI/GamePlay/GamePlaySkillWidgets.h"
#include "Programme/UI/GamePlay/GamePlayStatusWidgets.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "Programme/UI/ProgressBars.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControlStates.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/Input/InputController.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

using Ravik::GamePlay::CharacterBase;
using Ravik::GamePlay::CharacterControl;
using Ravik::GamePlay::GamePlaySystem;
using Ravik::GamePlay::GamePlaySystem_Project;
using SubStep = TutorialManager::BattleSubStep;

namespace {
// Switches the whole game object, not just the component. A null widget is ignored, so callers
// pass optional ones unchecked.
void SetShown(Engine::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}
void SetShown(Engine::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
CharacterControl* AsControl(CharacterBase* c) { return dynamic_cast<CharacterControl*>(c); }
// Steps are compared by number: in the tutorial step 5 still holds the coin counters, step 6 does
// not.
bool CoinsFrozen() {
  return TutorialManager::IsInTutorial() && static_cast<int>(TutorialManager::CurrentStep()) < 6;
}
}  // namespace

GamePlay_View* GamePlay_View::Instance() { return RavikCommon::ViewController::GetCurrentView<GamePlay_View>(); }

// Null when the battle is not the project's own type, so callers test the result.
GamePlaySystem_Project* GamePlay_View::gpSystem() const { return dynamic_cast<GamePlaySystem_Project*>(system_.get()); }

void GamePlay_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Parameter>(&obj))
    param = *given;
  else
    param = Parameter{};
  // Must come before system_ is replaced, because it unsubscribes from the old battle with the old
  // token.
  Unlisten();
  system_ = GamePlaySystem::GetInstance();
  GamePlaySystem* battle = system_.get();
  if (battle) {
    battle->RegisterEventListener(this);
    Engine::Ref<GamePlay_View> self(this);
    playerChangedToken_ = battle->OnPlayerChanged.Subscribe([self](CharacterBase* cc) {
      if (self) self->OnCharacterChanged(cc);
    });
    listening_ = true;
    // OnCharacterChanged reads this to learn who left the stage, so it has to be right before the
    // first change arrives. Zero means no character.
    CurrentCharacterInstanceID = battle->character ? battle->character->instanceID : 0;
    // The hook outlives this view, so it captures nothing and asks for the current view when
    // called.
    GamePlaySystem::disableBattleViewControlArea = [] {
      if (GamePlay_View* view = Instance()) view->DisableControlArea();
    };
  }
  if (moveInputArea) moveInputArea->Setup();
  // Made once and kept when Setup runs again.
  if (!tutorialView) tutorialView = Engine::Ref<TutorialView>(RavikCommon::ResourcesController::Create<TutorialView>("UI/TutorialView", transform()));
  SetupSkillButtons(battle ? AsControl(battle->character.get()) : nullptr, false);
  if (stageProgress && battle) stageProgress->Setup(battle->stageDataList());
  if (waveProgress) waveProgress->Setup();
  RefreshTimer();
  RegisterTimerUpdate();
  SetupPlayerPanel();
  // The off-stage members' buttons, so that a player can switch from the HUD.
  SetupOffStageCharacterIcons();
  // The supporters' icons, so that a player can call one in from the HUD.
  SetupSupporters();
  HideBossPanel();
  SetShown(coinRoot.get(), false);
  HideVictoryCover();
  ToggleDebugOnOff(debugOn, true);
  Engine::Ref<GamePlay_View> self(this);
  // Binds a member function to an optional button; the action is skipped when the view is gone by
  // the time of the tap.
  auto wire = [&](RavikCommon::ButtonEx* button, void (GamePlay_View::*action)()) {
    if (button)
      button->Setup([self, action] {
        if (self) (self.get()->*action)();
      });
  };
  if (pauseButton)
    pauseButton->Setup([self] {
      if (!self) return;
      self->DismissMoveTutorialObject(0, 0);
      // 1005 is GamePlayPause_View::kViewId; that view pauses the battle in its own Setup.
      RavikCommon::ViewController::ShowPopupView(1005, std::any{}, true);
    });
  if (tutorialButton)
    tutorialButton->Setup([self] {
      GamePlaySystem_Project* run = self ? self->gpSystem() : nullptr;
      if (run && run->character) run->ShowCharacterTutorial(run->character->instanceID, true);
    });
  if (changeTargetButton)
    changeTargetButton->Setup([self] {
      if (!self || !self->system_) return;
      if (auto* c = AsControl(self->system_->character.get())) c->ToggleAimingLock();
      // The icon is read from the character's lock flag, so the refresh has to follow the toggle.
      self->RefreshLockIcon();
    });
  wire(dangerButton.get(), &GamePlay_View::DebugDanger);
  wire(forceKillButton.get(), &GamePlay_View::DebugForceKill);
  wire(rollSkillButton.get(), &GamePlay_View::DebugRollSkill);
  wire(potionButton.get(), &GamePlay_View::DebugPotion);
  if (TutorialManager::IsInTutorial() && static_cast<int>(TutorialManager::CurrentStep()) <= 1)
    SetShown(parryButton.get(), false);
  // Puts the tips box at its hidden position without a slide, so that nothing shows at the start.
  DismissTips(nullptr, true);
  if (lowHealthEffect && lowHealthEffect->lowHealthEffect) SetShown(lowHealthEffect->lowHealthEffect.get(), false);
  if (Engine::IsDevelopmentBuild()) {
    SetShown(debugRoot.get(), true);
    if (debugOnOffButton)
      debugOnOffButton->Setup([self] {
        if (!self) return;
        // Flipped first, so the slide goes towards the new state.
        self->debugOn = !self->debugOn;
        self->ToggleDebugOnOff(self->debugOn, false);
      });
  } else {
    SetShown(debugRoot.get(), false);
  }
}

void GamePlay_View::Unlisten() {
  // The flag makes repeated calls harmless: Dismiss and OnDestroy may both come here, and the
  // token is used only while it is valid. If the battle is already gone, only the flag is cleared.
  if (!listening_) return;
  if (GamePlaySystem* battle = system_.get()) {
    battle->OnPlayerChanged.Unsubscribe(playerChangedToken_);
    battle->UnRegisterEventListener(this);
  }
  listening_ = false;
}

void GamePlay_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) {
  if (auto* input = Ravik::InputSystem::InputController::GetInstance()) input->RemoveInputArea();
  // Stops battle events from changing a HUD that is on its way out. The clock's subscription stays
  // until OnDestroy.
  Unlisten();
  View::Dismiss(std::move(onComplete), nextViewID);
}

void GamePlay_View::OnDestroy() {
  // Also covers a view that is destroyed without having been dismissed. Both calls do nothing if
  // their work is already done.
  UnregisterTimerUpdate();
  Unlisten();
  View::OnDestroy();
}

// ------------------------------------------------------------------ skill buttons

void GamePlay_View::SetupSkillButtons(CharacterControl* characterControl, bool withAnimation) {
  // Hides the presets first, so those beyond the new character's skill count stay hidden.
  for (auto& button : presetSkillButtonList) SetShown(button.get(), false);
  skillButtonDict.clear();
  if (!characterControl) return;
  // The skills come from the view's parameter, keyed by the character's instance id, not from the
  // character itself. A character without an entry gets no buttons.
  auto entry = param.characterSkillMap.find(characterControl->instanceID);
  if (entry == param.characterSkillMap.end()) return;
  const std::vector<int>& skills = entry->second;
  // The index picks both the preset button and the root. With 4 skills, 3 presets and 5 roots, the
  // first three reuse presets and the fourth is created under root 3; a sixth skill would find no
  // root, so the loop warns and stops.
  for (size_t i = 0; i < skills.size(); ++i) {
    if (i >= skillButtonRootList.size()) {
      Engine::Log::Warning("Too Much skill to setup in GamePlay_View!");
      break;
    }
    SkillControlButton* button = i < presetSkillButtonList.size() ? presetSkillButtonList[i].get() : nullptr;
    if (button) {
      SetShown(button, true);
    } else if ((button = SkillControlButton::CreateInstance(skillButtonRootList[i].get()))) {
      button->FitScaleToParet();
    } else {
      continue;
    }
    if (withAnimation)
      button->SetupWithAnimation(characterControl, skills[i]);
    else
      button->Setup(characterControl, skills[i]);
    // The id is the key by which ReKey later finds the button when the skill is replaced.
    skillButtonDict[skills[i]] = button;
  }
}

void GamePlay_View::ReKey(int fromSkillID, int toSkillID) {
  auto it = skillButtonDict.find(fromSkillID);
  if (it == skillButtonDict.end()) return;
  for (auto& [id, button] : skillButtonDict) RavikCommon::EditorDebug::Log("Skill button " + std::to_string(id));
  RavikCommon::EditorDebug::Log("Skill button " + std::to_string(fromSkillID) + " -> " + std::to_string(toSkillID));
  // Copied before the erase, which invalidates the iterator. The same button then serves the new
  // skill under the new key, for the character now on stage.
  Engine::Ref<SkillControlButton> button = it->second;
  skillButtonDict.erase(it);
  if (button) button->Setup(system_ ? AsControl(system_->character.get()) : nullptr, toSkillID);
  skillButtonDict[toSkillID] = button;
}

void GamePlay_View::OnSkillChanged(int fromSkillID, int toSkillID) { ReKey(fromSkillID, toSkillID); }

void GamePlay_View::OnSkillPrepare(int toSkillID) {
  // Without a button there is no first entry to take; begin() of an empty map must not be
  // dereferenced.
  if (skillButtonDict.empty()) return;
  // Whatever skill the first entry of the map holds is replaced by the prepared one.
  ReKey(skillButtonDict.begin()->first, toSkillID);
}

// ------------------------------------------------------------------ character change

void GamePlay_View::OnCharacterChanged(CharacterBase* cc) {
  if (!cc) return;
  GamePlaySystem* battle = system_.get();
  // The incoming character's button now has to offer the one who left. With 1 on stage and 2 and 3
  // beside it, a change to 2 sets button 2 to character 1 and files it under 1, leaving keys 1 and
  // 3. A character without a button skips the swap.
  auto found = switchCharacterButtonDict.find(cc->instanceID);
  if (found != switchCharacterButtonDict.end() && battle) {
    Engine::Ref<SwitchCharacterButton> button = found->second;
    switchCharacterButtonDict.erase(found);
    auto previous = battle->playerDict.find(CurrentCharacterInstanceID);
    CharacterControl* left = previous != battle->playerDict.end() ? AsControl(previous->second.get()) : nullptr;
    if (button) button->Setup(left);
    switchCharacterButtonDict[CurrentCharacterInstanceID] = button;
  }
  // Updated only after the swap above, which still needs the old id.
  CurrentCharacterInstanceID = cc->instanceID;
  if (moveInputArea) moveInputArea->character = AsControl(cc);
  SetupPlayerPanel();
  SetupSkillButtons(AsControl(cc), true);
  for (auto& [id, button] : skillButtonDict)
    if (button) button->character = AsControl(cc);
}

void GamePlay_View::SetupPlayerPanel() {
  if (!playerStatusPanel || !system_) return;
  playerStatusPanel->Setup(system_->character.get());
  playerStatusPanel->ForceRefresh();
}

void GamePlay_View::SetupOffStageCharacterIcons() {
  // Buttons from an earlier set-up are hidden and pooled for reuse instead of being destroyed.
  for (auto& [id, button] : switchCharacterButtonDict) {
    SetShown(button.get(), false);
    switchCharacterButtonPool.push_back(button);
  }
  switchCharacterButtonDict.clear();
  GamePlaySystem* battle = system_.get();
  if (!battle) return;
  for (auto& [id, player] : battle->playerDict) {
    CharacterControl* character = AsControl(player.get());
    // The character on stage gets no switch button.
    if (!character || player.get() == battle->character.get()) continue;
    // The number of buttons placed so far is the next slot. Once the off-stage roots are used up,
    // the shared icon root becomes the parent, which is handed only to a newly made button.
    const size_t n = switchCharacterButtonDict.size();
    Engine::Transform* parent = n < offStageCharacterRoot.size() ? static_cast<Engine::Transform*>(offStageCharacterRoot[n].get())
                                                                 : static_cast<Engine::Transform*>(characterIconRoot.get());
    if (switchCharacterButtonPool.empty())
      if (SwitchCharacterButton* made = SwitchCharacterButton::CreateInstance(parent, true))
        switchCharacterButtonPool.emplace_back(made);
    if (switchCharacterButtonPool.empty()) break;
    Engine::Ref<SwitchCharacterButton> button = switchCharacterButtonPool.front();
    switchCharacterButtonPool.erase(switchCharacterButtonPool.begin());
    if (!button) continue;
    SetShown(button.get(), true);
    button->Setup(character);
    button->FitScaleToParent();
    switchCharacterButtonDict[id] = button;
  }
  // The shared root appears from the third button on: a party of three has two off stage and keeps
  // it hidden, a party of four shows it.
  SetShown(characterIconRoot.get(), switchCharacterButtonDict.size() > 2);
}

void GamePlay_View::SetupSupporters() {
  // Without this, a second Setup would add a second row of icons.
  for (auto& icon : supporterIconList)
    if (icon) icon->gameObject()->world().Destroy(icon->gameObject());
  supporterIconList.clear();
  if (!supporterRoot) return;
  Engine::Ref<GamePlay_View> self(this);
  for (const auto& preset : param.supportList) {
    CharacterIcon* icon = CharacterIcon::CreateInstance(supporterRoot.get());
    if (!icon) break;
    // Copied as plain values, because the tap comes long after the loop and param may have been
    // replaced by then.
    const int characterID = preset.characterID, skillID = preset.skillID;
    icon->Setup(
        [self, characterID, skillID] {
          if (GamePlaySystem_Project* run = self ? self->gpSystem() : nullptr) run->PlaySupporterSkill(characterID, skillID);
        },
        std::to_string(characterID));
    icon->FitScaleToParent();
    supporterIconList.emplace_back(icon);
  }
}

// ------------------------------------------------------------------ boss panel and events

void GamePlay_View::HideBossPanel() {
  // The stage strip and the boss panel take turns: the strip returns when the panel goes, and
  // SetupBossPanel hides it again.
  if (stageProgress) stageProgress->Show();
  SetShown(enemyStatusPanel.get(), false);
}

void GamePlay_View::SetupBossPanel(CharacterBase* character) {
  if (enemyStatusPanel) enemyStatusPanel->Setup(character);
  if (stageProgress) stageProgress->ForceHide();
  // Gives movement back in case DisableControlArea had taken it away before the boss appeared.
  EnableControlArea();
}

void GamePlay_View::StripWaveStart(const Data::WaveData* waveData) {
  int index = 0;
  // A hidden strip is left alone, and so is a wave the strip does not know; only a found index is
  // passed on.
  if (stageProgress && stageProgress->gameObject()->activeInHierarchy() && stageProgress->TryGetWaveIndex(waveData, index))
    stageProgress->OnWaveStart(index);
}

void GamePlay_View::OnBossWaveStart(const Data::WaveData* waveData, const std::vector<int>& bossInstanceIDList) {
  StripWaveStart(waveData);
  // The panel follows the first boss of the list alone. If that id is not among the battle's
  // enemies, the panel stays as it was.
  if (bossInstanceIDList.empty() || !enemyStatusPanel || !system_) return;
  auto boss = system_->enemyDict.find(bossInstanceIDList[0]);
  if (boss == system_->enemyDict.end()) return;
  SetShown(enemyStatusPanel.get(), true);
  enemyStatusPanel->Setup(boss->second.get());
}

void GamePlay_View::OnWaveStart(const Data::WaveData* waveData, const std::vector<int>&) {
  StripWaveStart(waveData);
  // A wave moves the tutorial on only while it waits in this sub-step; otherwise the wave only
  // touches the strip.
  if (TutorialManager::CurrentBattleSubStep() == SubStep::BeatAllEnemy) SetupTutorial();
}

void GamePlay_View::OnSpotStart(Ravik::GamePlay::BattleSpot*) {
  if (TutorialManager::CurrentBattleSubStep() == SubStep::End) DismissAndShowTips(Translate::T("Tutorial/Battle_BeatTheEnemy"));
}

void GamePlay_View::OnSpotEnd(Ravik::GamePlay::BattleSpot*) {
  if (TutorialManager::CurrentBattleSubStep() == SubStep::PickAbility) SetupTutorial();
}

void GamePlay_View::OnReviveAll() {
  // Revived members off stage would otherwise keep the mark of the dead on their icons.
  for (auto& [id, button] : switchCharacterButtonDict)
    if (button && button->characterIcon) button->characterIcon->DisableDie();
}

void GamePlay_View::ShowStageProgress(int currentStage, int maxStage) {
  if (stageProgress) stageProgress->Show(currentStage, maxStage, true);
}

// ------------------------------------------------------------------ clock and coins

void GamePlay_View::RefreshTimer() {
  if (system_ && timerLabel) timerLabel->SetText(Common::TimeText(system_->battleTimeCount));
}

void GamePlay_View::RegisterTimerUpdate() {
  GameBase* root = GameBase::Instance();
  // The flag keeps a repeated Setup from registering the clock twice. Without a root nothing is
  // marked, so a later Setup can try again.
  if (!root || timerRegistered_) return;
  Engine::Ref<GamePlay_View> self(this);
  timerToken_ = root->RegisterPerSecondEvent([self] {
    if (self) self->RefreshTimer();
  });
  timerRegistered_ = true;
}

void GamePlay_View::UnregisterTimerUpdate() {
  if (!timerRegistered_) return;
  if (GameBase* root = GameBase::Instance()) root->UnregisterPerSecondEvent(timerToken_);
  timerRegistered_ = false;
}

void GamePlay_View::UpdateWaveStackedCoinText(int newValue) {
  if (CoinsFrozen()) return;
  // The label shows stacked plus wave coins. newValue replaces the wave count and is not added to
  // it: with 30 stacked and 10 in the wave, a value of 25 counts from 40 to 55 and ends at
  // "(+55)".
  const int from = currentTotalStackedCoin + currentWaveStackedCoin;
  currentWaveStackedCoin = newValue;
  SetShown(stackedCoinText.get(), true);
  // A count still running would overwrite a label that does not change now.
  _stackedCoinTween.Kill();
  if (stackedCoinText)
    StatNumberTweenUtil::PlayIntTween(stackedCoinText.get(), from, currentTotalStackedCoin + currentWaveStackedCoin,
                                      "(+{0})", _stackedCoinTween, 0.45f, Engine::Ease::EaseOutQuad, true);
}

void GamePlay_View::UpdateTotalStackedCoin() {
  // The sum of the two counters does not change, so the label needs no refresh. The wave count
  // must return to zero, or the next update would count these coins twice.
  currentTotalStackedCoin += currentWaveStackedCoin;
  currentWaveStackedCoin = 0;
}

void GamePlay_View::UpdateCollectedCoinText() {
  if (CoinsFrozen()) return;
  // Collects both counters: 100 collected, 30 stacked and 25 in the wave give 155.
  const int stacked = currentTotalStackedCoin + currentWaveStackedCoin;
  const int from = currentCollectedCoin;
  currentCollectedCoin += stacked;
  _collectedCoinTween.Kill();
  if (collectedCoinText)
    StatNumberTweenUtil::PlayIntTween(collectedCoinText.get(), from, currentCollectedCoin, "{0}", _collectedCoinTween,
                                      0.45f, Engine::Ease::EaseOutQuad, true);
  // Cleared before the call below, which computes its start from these two fields and so runs from
  // 0 to 0.
  currentTotalStackedCoin = 0;
  currentWaveStackedCoin = 0;
  UpdateWaveStackedCoinText(0);
}

void GamePlay_View::popChestNoti() {
  GamePlaySystem* battle = system_.get();
  if (!battle) return;
  // Looks at the stage before the current one, clamped to the first.
  const int index = std::max(0, battle->currentStageIndex - 1);
  const auto& stages = battle->stageDataList();
  // Odd indices pop the notice outright; even ones need a boss stage. With currentStageIndex 3 the
  // index is 2 and that stage must have a boss; with 4 the index is 3 and no stage is read, so
  // only the even branch needs the bounds check.
  if (index % 2 == 0) {
    if (index >= static_cast<int>(stages.size()) || !stages[index] || !stages[index]->HasBoss()) return;
  }
  if (battle->gameSetting && battle->gameSetting->theaterID == "Tutorial") return;
  Engine::CanvasGroup* group = getChestNotiGroup.get();
  if (!group) return;
  Engine::Transform* t = group->transform();
  Engine::Vector3 p = t->localPosition();
  // Starts 200 to the left, slides to the middle in 0.3 s, holds for 1.5 s and leaves to the right
  // in 0.3 s, 2.1 s in all. The joined fades run beside the slides and are shorter.
  p.x = -200;
  t->SetLocalPosition(p);
  Engine::Sequence s = Engine::Sequence::Create();
  s.Append(Engine::Tween::LocalMoveX(t, 0, 0.3f).SetEase(Engine::Ease::EaseOutSine))
      .Join(Engine::UITween::Fade(group, 1.0f, 0.2f))
      .AppendInterval(1.5f)
      .Append(Engine::Tween::LocalMoveX(t, 200, 0.3f).SetEase(Engine::Ease::EaseInSine))
      .Join(Engine::UITween::Fade(group, 0.0f, 0.2f))
      .SetUpdate(true)
      .SetTarget(group->gameObject());
}

// ------------------------------------------------------------------ covers, effects, tips

void GamePlay_View::ShowVictoryCover(float waitTime, std::function<void()> onComplete) {
  // An empty name leaves the current music playing.
  if (!victoryBGM.empty())
    if (auto* audio = AudioController_FMod::Instance()) audio->PlayBGM(0, std::any(victoryBGM));
  // Still calls back, so that the battle's flow goes on without a banner; waitTime does not apply
  // then.
  if (!cutInCover) {
    if (onComplete) onComplete();
    return;
  }
  SetShown(cutInCover.get(), true);
  cutInCover->Setup(Translate::T("UI/victory"));
  cutInCover->Show(waitTime, std::move(onComplete));
}

void GamePlay_View::HideVictoryCover() { SetShown(cutInCover.get(), false); }

void GamePlay_View::RefreshLockIcon() {
  if (!changeTargetButton || !system_) return;
  // Prefers the button's target graphic and falls back to an Image on the button itself when that
  // graphic is missing or of another kind.
  auto* image = dynamic_cast<Engine::Image*>(changeTargetButton->targetGraphic.get());
  if (!image) image = changeTargetButton->GetComponent<Engine::Image>();
  if (image) image->SetSprite(system_->character && system_->character->isAimingLockOn ? onLockIcon : unLockIcon);
}

void GamePlay_View::EnableControlArea() {
  if (moveInputArea) moveInputArea->SetEnabled(true);
}

void GamePlay_View::DisableControlArea() {
  if (!moveInputArea) return;
  moveInputArea->SetEnabled(false);
  // Called by hand after disabling, so that a drag still held comes to an end as well.
  moveInputArea->OnEnd({0, 0});
}

void GamePlay_View::StartLoadScene() { DisableControlArea(); }

void GamePlay_View::EndLoadScene() {
  EnableControlArea();
  Engine::Ref<GamePlay_View> self(this);
  // Control returns at once while the tutorial waits half a second. The Ref is tested when the
  // delay ends, as the view may have closed meanwhile.
  Engine::Tween::DelayedCall(0.5f, [self] {
    if (self) self->SetupTutorial();
  }, false).SetTarget(gameObject());
}

void GamePlay_View::ShowLowHealthEffect() {
  if (lowHealthEffect) lowHealthEffect->StartEffect();
}

void GamePlay_View::HideLowHealthEffect() {
  if (lowHealthEffect) lowHealthEffect->StopEffect();
}

void GamePlay_View::PlaceDamageText(Engine::Transform* damageText, Engine::Vector2 startOffset,
                                    Engine::Vector2 viewportPoint) {
  if (!damageText || !damageTextRoot) return;
  damageText->SetParent(damageTextRoot.get(), false);
  // Viewport points run from 0 to 1 with 0.5 in the middle, so they are shifted by half and scaled
  // by the root's size. On a 1920 by 1080 root the point (0.75, 0.5) with offset (0, 40) lands at
  // (480, 40), measured from the centre.
  const Engine::Rect r = damageTextRoot->rect();
  const Engine::Vector3 at{startOffset.x + (viewportPoint.x - 0.5f) * r.width,
                           (viewportPoint.y - 0.5f) * r.height + startOffset.y, 0};
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(damageText))
    rt->SetAnchoredPosition3D(at);
  else
    damageText->SetLocalPosition(at);
  damageText->SetLocalScale({1, 1, 1});
}

void GamePlay_View::DisablePauseButton() {
  if (pauseButton) pauseButton->interactable = false;
}

void GamePlay_View::EnablePauseButton() {
  if (pauseButton) pauseButton->interactable = true;
}

void GamePlay_View::ShowTips(const std::string& str, std::function<void()> onComplete, bool skipAnimation) {
  if (tipsLabel) {
    tipsLabel->SetText(str);
    // Rebuilds the layout at once, so that the box already fits the new text when it slides in.
    if (auto* parent = dynamic_cast<Engine::RectTransform*>(tipsLabel->transform()->parent()))
      Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
  }
  if (!tipsRoot) {
    // A missing box must not swallow the callback, as callers may chain their next step on it.
    if (onComplete) onComplete();
    return;
  }
  if (skipAnimation) {
    if (onComplete) onComplete();
    tipsRoot->SetAnchoredPosition({0, tipsRoot->anchoredPosition().y});
    return;
  }
  Engine::Tween::AnchorPosX(tipsRoot.get(), 0, 0.2f).OnComplete(std::move(onComplete));
}

void GamePlay_View::DismissTips(std::function<void()> onComplete, bool skipAnimation) {
  if (!tipsRoot) {
    if (onComplete) onComplete();
    return;
  }
  if (skipAnimation) {
    if (onComplete) onComplete();
    tipsRoot->SetAnchoredPosition({TipsOffX, tipsRoot->anchoredPosition().y});
    return;
  }
  Engine::Tween::AnchorPosX(tipsRoot.get(), TipsOffX, 0.2f).OnComplete(std::move(onComplete));
}

void GamePlay_View::DismissAndShowTips(const std::string& str) {
  Engine::Ref<GamePlay_View> self(this);
  // The text is changed only after the old tip has slid out. str is copied because the slide
  // outlasts this call.
  DismissTips([self, str] {
    if (self) self->ShowTips(str, nullptr, false);
  }, false);
}


void GamePlay_View::ToggleDebugOnOff(bool toOn, bool skipAnimation) {
  // Open means an icon angle of -90 and x at 0; closed means 90 and x at 260, to the side.
  const float angle = toOn ? -90.0f : 90.0f, x = toOn ? 0.0f : 260.0f;
  if (skipAnimation) {
    if (debugOnOffIcon) debugOnOffIcon->transform()->SetLocalEulerAngles({0, 0, angle});
    if (debugRoot) debugRoot->SetAnchoredPosition({x, debugRoot->anchoredPosition().y});
    return;
  }
  if (debugOnOffIcon) Engine::Tween::LocalRotate(debugOnOffIcon->transform(), {0, 0, angle}, 0.25f);
  if (debugRoot) Engine::Tween::AnchorPosX(debugRoot.get(), x, 0.5f);
}

// ------------------------------------------------------------------ debug panel

void GamePlay_View::DebugDanger() {
  GamePlaySystem* battle = system_.get();
  CharacterBase* c = battle ? battle->character.get() : nullptr;
  if (!c || !dynamic_cast<CharacterBase*>(c->aimingTarget.get()) || !battle->battleSystem) return;
  // The fixed count ends the loop even if aiming keeps returning the same target. The target is
  // read again each round, since the last hit or AimNextTarget may have changed it or left none.
  for (int round = 0; round < 30; ++round) {
    if (auto* target = dynamic_cast<CharacterBase*>(c->aimingTarget.get()))
      battle->battleSystem->SimpleResolveBattle(c, target, 999999, false);
    c->AimNextTarget();
  }
}

void GamePlay_View::DebugForceKill() {
  GamePlaySystem* battle = system_.get();
  CharacterBase* c = battle ? battle->character.get() : nullptr;
  auto* target = c ? dynamic_cast<CharacterBase*>(c->aimingTarget.get()) : nullptr;
  if (target && battle->battleSystem) battle->battleSystem->SimpleResolveBattle(c, target, 99999, false);
}

void GamePlay_View::DebugRollSkill() {
  if (GamePlaySystem_Project* run = gpSystem()) run->PickRuntimeAbility(nullptr);
}

void GamePlay_View::DebugPotion() {
  GamePlaySystem* battle = system_.get();
  auto* c = battle ? AsControl(battle->character.get()) : nullptr;
  // Refused when the character is dead or no potion is left; the state test below also refuses
  // when there is no current state, as the name is then empty.
  if (!c || c->IsDead() || potionCount <= 0) return;
  auto* state = c->CurrentState();
  const std::string_view name = state ? std::string_view(state->StateName()) : std::string_view();
  if (name != Ravik::GamePlay::CharacterState::StateName_Idle && name != Ravik::GamePlay::CharacterState::StateName_Move)
    return;
  c->ForceSkillAttack(19, true);
  // Counted even if the button is missing. Going from 1 to 0 turns the label red and switches the
  // button off.
  --potionCount;
  if (!potionButton) return;
  if (Engine::Text* label = potionButton->Label()) {
    label->SetText(std::to_string(potionCount));
    if (potionCount <= 0) label->SetColor({1, 0, 0, 1});
  }
  if (potionCount <= 0) potionButton->interactable = false;
}

}  // namespace Game
