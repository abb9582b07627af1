// The battle view's lessons: the scripted first battle, the deflect and purple-light lessons,
// the skill lesson and the change-character note.
#include <memory>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/UIComponent/UIAnimationHelpers.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/GamePlay/Scripts/BattleObjectControl/StageObjects.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "Programme/ViewController/Tutorial/Narrative_View.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleSpot.h"
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "combat/Input/InputController.h"
#include "engine/ui/UIAnimation.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"

namespace Game {

using Ravik::GamePlay::CharacterBase;
using Ravik::GamePlay::TimeScaleController;
using Step = TutorialManager::TutorialStep;
using Condition = Narrative_View::EndCondition;

namespace {

// Game time at a twentieth of normal speed, for cues the player must answer while the action still
// moves: 0.2 s of game time lasts 4 s.
constexpr float kSlowMotion = 0.05f;
// Used while an instruction page is up. At this scale a wait of 0.5 s in game time would last 500
// s, which is why the page routines are asked to run unscaled.
constexpr float kNearFreeze = 0.001f;
constexpr int kSpeaker = 2001;
constexpr int kPurpleSkill = 2003004;
// Set to 1 by SetupPurpleTutorial before it checks whether the lesson applies.
constexpr const char* kPurpleFirstOnKey = "PurpleTutorialViewFirstOn";

// Accepts null, so lessons can toggle the hint without testing whether the template has one.
void Shown(Engine::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}

// An instruction line: one entry, the tutorial speaker, no button, shown until its condition.
Narrative_View::Param Instruction(const char* term, Condition condition, int finishCount) {
  Narrative_View::Param p;
  auto collection = std::make_shared<NarrativeCollection>();
  collection->AddEntry(Translate::T(term), {}, {}, 0, kSpeaker);
  p.collection = collection;
  p.disableButton = true;
  p.timeOut = 9999;
  p.endCondition = condition;
  p.finishCount = finishCount;
  return p;
}

// A plain narrative of one line (the default parameter).
Narrative_View::Param Line(const char* term) {
  // End condition, timeout and button keep their defaults, so the caller sets only extras such as
  // pauseGame.
  Narrative_View::Param p;
  auto collection = std::make_shared<NarrativeCollection>();
  collection->AddEntry(Translate::T(term), {}, {}, 0, kSpeaker);
  p.collection = collection;
  return p;
}

// The parameter is moved into a std::any, so the receiver has to cast it back to exactly
// Narrative_View::Param.
void ShowNarrative(Narrative_View::Param p) {
  RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier(Narrative_View::kViewId), std::any(std::move(p)), true);
}


// Does nothing for a null character or one without a buff control, so callers can pass a failed
// target lookup straight in.
void RemoveBuff(CharacterBase* c, std::string_view key) {
  if (auto* buffs = c ? c->BuffControl() : nullptr) buffs->RemoveBuff(key);
}
void AddBuff(CharacterBase* c, std::string_view key) {
  if (auto* buffs = c ? c->BuffControl() : nullptr) buffs->AddBuff(key, nullptr, 1);
}
// A null character counts as not having the buff. A caller that goes on to use the character must
// test it separately, as ShowPurpleReadyTutorial does.
bool HasBuff(CharacterBase* c, std::string_view key) {
  auto* buffs = c ? c->BuffControl() : nullptr;
  return buffs && buffs->GetBuffEntry(key) != nullptr;
}

void ResumeGame() { TimeScaleController::ResumeGame(); }

void SetBattleSubStep(TutorialManager::BattleSubStep s) { TutorialManager::SetCurrentBattleSubStep(s); }
// A plain increment with no upper bound. It relies on the sub-steps having consecutive values, and
// the caller must stop before the last one it wants.
TutorialManager::BattleSubStep NextOf(TutorialManager::BattleSubStep s) {
  return static_cast<TutorialManager::BattleSubStep>(static_cast<int>(s) + 1);
}

}  // namespace

// ------------------------------------------------------------------ the script

void GamePlay_View::SetupTutorial() {
  auto* run = gpSystem();
  // A missing system or setting does not stop the lesson; only a setting that is present and
  // marked as development does.
  if (run && run->gameSetting && run->gameSetting->isDevelopment) return;
  if (TutorialManager::CurrentStep() != Step::EnterBattle) return;
  SetupBattleTutorial();
}

void GamePlay_View::SetupTutorial(BattleSubStep subStep) {
  // Stored before the checks in SetupTutorial, so the progress is kept even when no lesson starts
  // now.
  TutorialManager::SetCurrentBattleSubStep(subStep);
  SetupTutorial();
}

void GamePlay_View::SetupBattleTutorial() {
  // The callbacks below run long after this call has returned, so they hold a Ref to the view and
  // test it before using it.
  Engine::Ref<GamePlay_View> self(this);
  auto* battle = system_.get();
  auto* handler = battle ? battle->eventHandler() : nullptr;
  // Looks up the battlefield when it is called, not when it is built. A missing system, an empty
  // spot list or a null first spot makes it do nothing.
  auto startFirstSpot = [self] {
    auto* field = self && self->system_ ? self->system_->battleField() : nullptr;
    if (field && !field->battleSpotList.empty() && field->battleSpotList[0]) field->battleSpotList[0]->StartSpotBattle();
  };
  // A handler that runs once at the next wave start and then leaves.
  auto atNextWave = [self, handler](BattleSubStep next) {
    if (!handler) return;
    // Subscribe returns the token only after the callback has been built, so the callback holds a
    // shared cell that is filled in afterwards and read when the wave starts.
    auto token = std::make_shared<std::uint64_t>(0);
    Engine::Ref<Ravik::GamePlay::GamePlayEventHandlerBase> events(handler);
    *token = handler->OnWaveStartEvent.Subscribe([self, events, token, next](const Data::WaveData*, const std::vector<int>&) {
      // Unsubscribes before entering the next sub-step. If it stayed subscribed, every later wave
      // would throw the lesson back to this same sub-step.
      if (events) events->OnWaveStartEvent.Unsubscribe(*token);
      if (self) self->SetupTutorial(next);
    });
  };
  // Set by the deflect case alone; it postpones the tail until that lesson's wait is over.
  bool deflectWait = false;
  switch (TutorialManager::CurrentBattleSubStep()) {
    case BattleSubStep::KorvaneTap_Instruct:
      // The first spot starts at once and the page follows 1 s later, so the fight is already
      // under way when time nearly stops.
      startFirstSpot();
      ShowExqInstructTutorialPause(TutorialPage::Attack_Talk, 1, true, [self] {
        if (!self || !self->moveInputArea) return;
        // Installed only after the page has been up for 0.5 s, so a tap made before that does not
        // skip the instruction. A tap stores KorvaneTap, starts that lesson and then lets time run
        // again.
        self->moveInputArea->ExtraOneOffOnTapCallback = [self] {
          if (self) self->SetupTutorial(BattleSubStep::KorvaneTap);
          ResumeGame();
        };
      }, 0.5f);
      break;
    case BattleSubStep::KorvaneTap: {
      Shown(moveTutorialObject.get(), true);
      if (tutorialView) tutorialView->ShowTutorialPage(TutorialPage::Tap);
      auto p = Instruction("Tutorial/TutorialPanel_ClickToAttack", Condition::OnDamageDealed, 3);
      p.finishAnimation = false;
      p.startAnimation = true;
      // Three hits only clear the page and the hint. The sub-step moves on through the
      // posture-break subscription below, however many hits that takes.
      p.OnComplete = [self] {
        if (!self) return;
        if (self->tutorialView) self->tutorialView->HideTutorialPages();
        Shown(self->moveTutorialObject.get(), false);
      };
      ShowNarrative(std::move(p));
      if (handler) {
        auto token = std::make_shared<std::uint64_t>(0);
        Engine::Ref<Ravik::GamePlay::GamePlayEventHandlerBase> events(handler);
        *token = handler->OnInterruptControlTriggerEvent.Subscribe(
            [self, events, token](CharacterBase*, Ravik::GamePlay::InterruptControlBase* interrupt) {
              // Other interrupts return before the unsubscribe, so the handler stays in place
              // until a posture break arrives.
              if (!dynamic_cast<Ravik::GamePlay::Character::Interrupt::PostureBreak*>(interrupt)) return;
              if (events) events->OnInterruptControlTriggerEvent.Unsubscribe(*token);
              if (self) self->SetupTutorial(BattleSubStep::KorvaneExq_Instruct);
            });
      }
      break;
    }
    case BattleSubStep::KorvaneExq_Instruct:
      // The page appears after 0.2 s and the callback runs 0.3 s later, 0.5 s in all.
      ShowExqInstructTutorialPause(TutorialPage::Exq_Talk, 0.2f, true, [self, atNextWave] {
        if (!self) return;
        if (self->moveInputArea)
          self->moveInputArea->ExtraOneOffOnTapCallback = [self] {
            if (self) Shown(self->moveTutorialObject.get(), false);
            ResumeGame();
          };
        // Subscribed as soon as the page time is over, not inside the tap callback, so the next
        // wave moves the lesson on whether or not the tap callback has run.
        atNextWave(BattleSubStep::KorvaneDeflect_Instruct);
      }, 0.3f);
      break;
    case BattleSubStep::KorvaneDeflect_Instruct:
      ShowExqInstructTutorialPause(TutorialPage::Hold_Talk, 0.6f, true, [self] {
        // The guard count starts from zero here; the hold and parry tasks of the next sub-step
        // each add one.
        TutorialManager::SetDeflectTutorialCount(0);
        if (!self || !self->moveInputArea) return;
        self->moveInputArea->ExtraOneOffOnHoldCallback = [self] {
          // KorvaneDeflect switches the hint on, so the hint is hidden last; in the opposite order
          // it would stay visible. ResumeGame comes after the new sub-step has been set up.
          if (self) self->SetupTutorial(BattleSubStep::KorvaneDeflect);
          ResumeGame();
          if (self) Shown(self->moveTutorialObject.get(), false);
        };
      }, 0.1f);
      break;
    case BattleSubStep::KorvaneDeflect:
      Shown(moveTutorialObject.get(), true);
      deflectWait = true;
      break;
    case BattleSubStep::KorvaneBeatAllEnemy: {
      // With a duration of 0 the callback runs in the same call that shows the page, 0.3 s from
      // now, so a tap counts as soon as the page is visible. The narrative below does not wait for
      // the page.
      ShowExqInstructTutorialPause(TutorialPage::KillAll_Talk, 0.3f, true, [self] {
        if (!self || !self->moveInputArea) return;
        self->moveInputArea->ExtraOneOffOnTapCallback = [self] {
          if (self) Shown(self->moveTutorialObject.get(), false);
          ResumeGame();
        };
      }, 0);
      auto p = Instruction("Tutorial/TutorialPanel_KillThemAll", Condition::OnKillEnemy, 4);
      p.finishAnimation = true;
      p.startAnimation = true;
      // The fourth kill ends the battle part: the step leaves EnterBattle, and from then on
      // SetupTutorial refuses to start a lesson.
      p.OnComplete = [self] {
        TutorialManager::SetCurrentStep(Step::LeaveStageAndStartGacha);
        TutorialManager::SetCurrentLeaveStageAndStartGachaSubStep(TutorialManager::LeaveStageAndStartGachaSubStep::StartSummon);
        if (self) Shown(self->moveTutorialObject.get(), false);
      };
      ShowNarrative(std::move(p));
      break;
    }
    // The same ending as the sub-step before, but after one kill and without a page or a tap to
    // wait for.
    case BattleSubStep::KorvaneBoss: {
      auto p = Instruction("Tutorial/TutorialPanel_KillThemAll", Condition::OnKillEnemy, 1);
      p.finishAnimation = true;
      p.startAnimation = true;
      p.OnComplete = [] {
        TutorialManager::SetCurrentStep(Step::LeaveStageAndStartGacha);
        TutorialManager::SetCurrentLeaveStageAndStartGachaSubStep(TutorialManager::LeaveStageAndStartGachaSubStep::StartSummon);
      };
      ShowNarrative(std::move(p));
      break;
    }
    // DragMessage, TapMessage, BeatAllEnemy and PickAbility have no case here; the tail below
    // handles them.
    default:
      break;
  }

  // The tail runs after the dispatch, or after the deflect lesson's wait.
  auto tail = [self, startFirstSpot] {
    if (!self) return;
    // Reads the stored sub-step again, because after the deflect wait it may no longer be the one
    // dispatched above.
    switch (TutorialManager::CurrentBattleSubStep()) {
      case BattleSubStep::DragMessage:
        // Stored before the drag happens, so the SetupTutorial call at the end of the chain
        // continues with TapMessage. After a drag, 1.5 s pass before the spot starts and the
        // decorations leave, and another 1 s before the hint is dismissed: 2.5 s in total.
        SetBattleSubStep(BattleSubStep::TapMessage);
        Shown(self->moveTutorialObject.get(), true);
        if (self->moveInputArea)
          self->moveInputArea->ExtraOneOffOnDragCallback = [self, startFirstSpot] {
            RavikCommon::CoroutineReceiver::Register([self, startFirstSpot] {
              if (!self) return;
              self->DismissTips(nullptr, false);
              startFirstSpot();
              // A copy: dismissing takes a decoration off the list.
              auto decorations = Ravik::GamePlay::StageDecoration::GetActiveStageDecorationList();
              for (auto& d : decorations)
                if (d) d->Dismiss();
              RavikCommon::CoroutineReceiver::Register([self] {
                if (!self) return;
                self->DismissMoveTutorialObject(0, 0.65f);
                self->SetupTutorial();
              }, 1.0f);
            }, 1.5f);
          };
        break;
      case BattleSubStep::TapMessage: {
        startFirstSpot();
        Shown(self->moveTutorialObject.get(), true);
        auto p = Instruction("Tutorial/TutorialPanel_ClickToAttack", Condition::OnDamageDealed, 3);
        p.finishAnimation = true;
        p.OnComplete = [self] {
          // Steps on from whatever sub-step is stored when the line completes, then enters again
          // so the follow-up runs at once.
          SetBattleSubStep(NextOf(TutorialManager::CurrentBattleSubStep()));
          if (self) self->SetupTutorial();
        };
        ShowNarrative(std::move(p));
        break;
      }
      case BattleSubStep::BeatAllEnemy:
        // Only stored here. The ability note opens the next time SetupTutorial is called, not in
        // this pass.
        SetBattleSubStep(BattleSubStep::PickAbility);
        self->DismissAndShowTips(Translate::T("Tutorial/Battle_BeatTheEnemy"));
        break;
      case BattleSubStep::PickAbility: {
        // Stored before the note opens, so another SetupTutorial call while it is up does not open
        // a second one.
        SetBattleSubStep(BattleSubStep::PickAbilityEnd);
        auto p = Line("Tutorial/Battle_PickAbility");
        p.pauseGame = true;
        p.OnComplete = [] {};
        RavikCommon::ViewController::ShowPopupViewInDialogLayer(RavikCommon::ViewIdentifier(Narrative_View::kViewId),
                                                                std::any(std::move(p)), true);
        break;
      }
      default:
        // The Korvane sub-steps end up here too. Writing End means the next pass no longer matches
        // this condition, so the step is not set again.
        if (TutorialManager::CurrentGoStageCatalogCharacterSubStep() == TutorialManager::GoStageCatalogSubStep::StartStage) {
          TutorialManager::SetCurrentGoStageCatalogCharacterSubStep(TutorialManager::GoStageCatalogSubStep::End);
          TutorialManager::SetCurrentStep(Step::LeaveStageAndStartGacha);
        }
        break;
    }
  };

  if (!deflectWait) {
    tail();
    return;
  }
  // The deflect lesson: after 0.2 s of game time, the next wave's handler and the break line
  // with its tracked tasks.
  RavikCommon::CoroutineReceiver::Register([self, atNextWave, tail] {
    if (!self) return;
    // Subscribed after the wait, so the next wave start from this point on leads to
    // KorvaneBeatAllEnemy.
    atNextWave(BattleSubStep::KorvaneBeatAllEnemy);
    // One posture break ends the whole line. The hold, damage and parry tasks added below are
    // tracked beside it and have their own callbacks.
    auto p = Instruction("Tutorial/TutorialPanel_Break", Condition::OnBreakPosture, 1);
    p.preDelay = 0.1f;
    p.finishAnimation = true;
    p.OnComplete = [self] {
      if (self && self->tutorialView) self->tutorialView->SetTutorialFocus(false);
    };
    Narrative_View::Param::TaskTrackingData hold;
    hold.OnComplete = [self] {
      // Counted before the view is tested, so the progress is kept even if the view has gone. From
      // the 0 set by the instruction step, one completed hold and one completed parry task make 2.
      TutorialManager::SetDeflectTutorialCount(TutorialManager::DeflectTutorialCount() + 1);
      if (!self) return;
      if (self->tutorialView) self->tutorialView->SetTutorialFocus(false);
      ResumeGame();
      self->DismissMoveTutorialObject(0, 0.65f);
    };
    p.taskTrackingDataList.TryAdd(Condition::OnHoldFreezed, hold);
    Narrative_View::Param::TaskTrackingData damage;
    // A hit only drops the focus; it neither counts towards the guard nor resumes time.
    damage.OnComplete = [self] {
      if (self && self->tutorialView) self->tutorialView->SetTutorialFocus(false);
    };
    p.taskTrackingDataList.TryAdd(Condition::OnDamageDealed, damage);
    Narrative_View::Param::TaskTrackingData parry;
    // The parry task completes after three parries and is the one marked for display.
    parry.finishCount = 3;
    parry.display = true;
    parry.overrideDisplayName = Ravik::InputSystem::InputController::EnableOldTouchMode ? "" : "TutorialPanel_ClickParryButton";
    parry.OnComplete = [self] {
      if (!self) return;
      if (self->tutorialView) self->tutorialView->SetTutorialFocus(false);
      self->DismissMoveTutorialObject(0, 0.65f);
      TutorialManager::SetDeflectTutorialCount(TutorialManager::DeflectTutorialCount() + 1);
      CharacterBase* me = self->system_ ? self->system_->character.get() : nullptr;
      RemoveBuff(me, "ShieldTutorialBuff");
      // The aimed target may be missing or not a character, in which case the cast gives null and
      // only the player's shield buff has been removed.
      auto* target = me ? dynamic_cast<CharacterBase*>(me->aimingTarget.get()) : nullptr;
      if (!target) return;
      // BreakProtect is taken off before the break is forced, so the break meets a target without
      // that buff. The line waits for a posture break, and this supplies one after the parries
      // instead of leaving it to further fighting.
      RemoveBuff(target, "BreakProtect");
      auto it = target->accumulateStatusDict.find("Posture");
      if (it != target->accumulateStatusDict.end())
        if (auto* posture = dynamic_cast<Ravik::GamePlay::Character::AccumulateStatus::Posture*>(it->second.get())) posture->ForceTriggerBreak();
    };
    p.taskTrackingDataList.TryAdd(Condition::OnParry, parry);
    ShowNarrative(std::move(p));
    tail();
  }, 0.2f);
}

// ------------------------------------------------------------------ instruction pages

void GamePlay_View::ShowExqInstructTutorialPause(TutorialPage page, float delay, bool unscaled,
                                                 std::function<void()> onComplete, float duration) {
  // Covers both waits, since the same handle holds the delay routine first and the page-time
  // routine later. Without the kill, an old page could appear over the new one and install its
  // callback.
  if (_exqTutorialRoutine) _exqTutorialRoutine->Kill();
  _exqTutorialRoutine = nullptr;
  // With nothing to wait for, the page and the callback run before this method returns and no
  // routine is stored.
  if (delay <= 0 && duration <= 0) {
    _DoShowExqInstructTutorial(page);
    if (onComplete) onComplete();
    return;
  }
  CoShowExqInstructTutorial(page, delay, duration, unscaled, std::move(onComplete));
}

void GamePlay_View::CoShowExqInstructTutorial(TutorialPage page, float delay, float duration, bool unscaled,
                                              std::function<void()> onComplete) {
  Engine::Ref<GamePlay_View> self(this);
  auto finish = [self, onComplete] {
    if (!self) return;
    // Cleared before onComplete runs, because onComplete may start another page and store its own
    // routine, which clearing afterwards would lose.
    self->_exqTutorialRoutine = nullptr;
    if (onComplete) onComplete();
  };
  auto show = [self, page, duration, unscaled, finish] {
    if (!self) return;
    self->_DoShowExqInstructTutorial(page);
    // The page time starts counting when the page appears. For example, 0.6 and 0.1 show it at 0.6
    // s and finish at 0.7 s, while a duration of 0 finishes immediately.
    if (duration > 0)
      self->_exqTutorialRoutine =
          Engine::Ref<RavikCommon::CoroutineReceiver>(RavikCommon::CoroutineReceiver::Register(finish, duration, unscaled));
    else
      finish();
  };
  if (delay > 0)
    _exqTutorialRoutine = Engine::Ref<RavikCommon::CoroutineReceiver>(RavikCommon::CoroutineReceiver::Register(show, delay, unscaled));
  else
    show();
}

void GamePlay_View::_DoShowExqInstructTutorial(TutorialPage page) {
  // Not undone here or when the page time ends; time stays at this scale until a lesson callback
  // calls ResumeGame.
  TimeScaleController::SetTimeScale(kNearFreeze, false);
  Shown(moveTutorialObject.get(), true);
  if (tutorialView) tutorialView->ShowTutorialPage(page);
}

// ------------------------------------------------------------------ lessons

void GamePlay_View::ShowDeflectReadyTutorial() {
  if (!TutorialManager::IsInTutorial()) return;
  // Once the guard is counted each later cue moves the lesson on, up to the boss line: the first
  // battle has no sub-step past it (20 is the purple-light lesson's).
  const BattleSubStep now = TutorialManager::CurrentBattleSubStep();
  // Only stores the next sub-step; no lesson is started from here. The completed test below then
  // returns, so a finished lesson moves on without showing its page again.
  if (TutorialManager::IsDeflectTutorialCompleted() && now >= BattleSubStep::KorvaneTap_Instruct && now < BattleSubStep::KorvaneBoss)
    SetBattleSubStep(NextOf(now));
  CharacterBase* me = system_ ? system_->character.get() : nullptr;
  // The cue is skipped when the lesson is done, when another sub-step is active, or when the
  // player already has the Shielded buff. A missing player counts as unshielded, and the page is
  // still shown.
  if (TutorialManager::IsDeflectTutorialCompleted() || TutorialManager::CurrentBattleSubStep() != BattleSubStep::KorvaneDeflect ||
      HasBuff(me, "Shielded"))
    return;
  if (tutorialView) {
    tutorialView->ShowTutorialPage(TutorialPage::Parry);
    tutorialView->SetTutorialFocus(true);
  }
  EnableMoveTutorialObject();
  // The game keeps moving slowly so the player can answer the cue; the hold task of the deflect
  // line resumes normal time.
  TimeScaleController::SetTimeScale(kSlowMotion, false);
}

void GamePlay_View::SetupPurpleTutorial() {
  // Written before the sub-step check, so the key is set even when the lesson does not start.
  Engine::PlayerPrefs::SetInt(kPurpleFirstOnKey, 1);
  if (TutorialManager::CurrentPurpleSubStep() != BattleSubStep::KorvanePurpleLight) return;
  Engine::Ref<GamePlay_View> self(this);
  // Finds the aimed target at the moment it is called. The two buffs are those
  // ShowPurpleReadyTutorial adds, and a missing target is passed on as null, which RemoveBuff
  // ignores.
  auto clearTarget = [self] {
    CharacterBase* me = self && self->system_ ? self->system_->character.get() : nullptr;
    auto* target = me ? dynamic_cast<CharacterBase*>(me->aimingTarget.get()) : nullptr;
    RemoveBuff(target, "BreakProtect");
    RemoveBuff(target, "TutorialDieRecover");
  };
  auto p = Instruction("Tutorial/TutorialPanel_Break", Condition::OnBreakPosture, 1);
  // The line itself waits for a posture break but is not displayed; the evade task below is
  // displayed instead.
  p.display = false;
  p.finishAnimation = true;
  p.startAnimation = true;
  Narrative_View::Param::TaskTrackingData evade;
  evade.display = true;
  evade.OnComplete = [self, clearTarget] {
    if (self && self->tutorialView) self->tutorialView->SetTutorialFocus(false);
    // Moving past KorvanePurpleLight means neither this method nor ShowPurpleReadyTutorial can
    // start the lesson again from the purple sub-step.
    TutorialManager::SetCurrentPurpleSubStep(NextOf(TutorialManager::CurrentPurpleSubStep()));
    if (self) self->DismissMoveTutorialObject(0, 0.65f);
    clearTarget();
    TutorialManager::SetPurpleDeflectTutorialCompleted(true);
  };
  p.taskTrackingDataList.TryAdd(Condition::OnEvadeBlock, evade);
  Narrative_View::Param::TaskTrackingData freed;
  // Entered for both the drag and the swipe condition, so either gesture takes off the shield buff
  // added by the cue and ends the slow motion.
  freed.OnComplete = [self] {
    if (!self) return;
    if (self->tutorialView) self->tutorialView->SetTutorialFocus(false);
    RemoveBuff(self->system_ ? self->system_->character.get() : nullptr, "ShieldTutorialBuff");
    ResumeGame();
  };
  p.taskTrackingDataList.TryAdd(Condition::OnDragFreezed, freed);
  p.taskTrackingDataList.TryAdd(Condition::OnSwipeFreezed, freed);
  // The posture break closes the tutorial as a whole. The target's buffs and the purple flag are
  // handled again here because the break can come without the evade task having completed.
  p.OnComplete = [clearTarget] {
    SetBattleSubStep(NextOf(TutorialManager::CurrentBattleSubStep()));
    TutorialManager::SetCurrentStep(Step::NONE);
    clearTarget();
    TutorialManager::SetPurpleDeflectTutorialCompleted(true);
    TutorialManager::SetTutorialCompleted(true);
  };
  ShowNarrative(std::move(p));
}

void GamePlay_View::ShowPurpleReadyTutorial() {
  // Set before any check, so the flag records that the cue came, not that its page was shown.
  TutorialManager::SetPurpleDeflectTutorialStarted(true);
  // Once the lesson is complete, a call moves the battle sub-step on by one and returns just
  // below.
  if (TutorialManager::IsPurpleDeflectTutorialCompleted()) SetBattleSubStep(NextOf(TutorialManager::CurrentBattleSubStep()));
  if (TutorialManager::IsPurpleDeflectTutorialCompleted() ||
      TutorialManager::CurrentPurpleSubStep() != BattleSubStep::KorvanePurpleLight)
    return;
  CharacterBase* me = system_ ? system_->character.get() : nullptr;
  if (auto* target = me ? dynamic_cast<CharacterBase*>(me->aimingTarget.get()) : nullptr) {
    // Added ahead of the player checks, so the target carries both buffs even when the page is not
    // shown. The purple narrative's callbacks take them off.
    AddBuff(target, "BreakProtect");
    AddBuff(target, "TutorialDieRecover");
  }
  // The null test must stand on its own: HasBuff reports false for a missing player, and the next
  // line calls through the pointer.
  if (!me || HasBuff(me, "Shielded")) return;
  me->ForceSkillAttack(kPurpleSkill, true);
  if (tutorialView) {
    tutorialView->ShowTutorialPage(TutorialPage::Evade);
    tutorialView->SetTutorialFocus(true);
  }
  EnableMoveTutorialObject();
  // Stays on until the drag or swipe task removes it, which is also where normal time returns.
  AddBuff(me, "ShieldTutorialBuff");
  TimeScaleController::SetTimeScale(kSlowMotion, false);
}

void GamePlay_View::ShowSkillReadyTutorial() {
  // All three conditions must allow the cue. It changes no progress and no time scale, so it may
  // be repeated until EndSkillTutorial sets the completed flag.
  if (!TutorialManager::IsInTutorial() || TutorialManager::CurrentStep() != Step::SkillTutorial ||
      TutorialManager::IsSkillReadyTutorialCompleted())
    return;
  if (tutorialView) {
    tutorialView->ShowTutorialPage(TutorialPage::Skill);
    tutorialView->SetTutorialFocus(true);
  }
}

void GamePlay_View::EndSkillTutorial() {
  if (!TutorialManager::IsInTutorial() || TutorialManager::CurrentStep() != Step::SkillTutorial) return;
  TutorialManager::SetSkillReadyTutorialCompleted(true);
  if (tutorialView) tutorialView->SetTutorialFocus(false);
  DismissMoveTutorialObject(0, 0.65f);
  // Leaving SkillTutorial makes a second call return at the top. The battle sub-step goes back to
  // NONE so the purple-light step does not inherit one from the first battle.
  TutorialManager::SetCurrentStep(Step::PurpleTutorial);
  TutorialManager::SetCurrentBattleSubStep(BattleSubStep::NONE);
  ResumeGame();
}

void GamePlay_View::ShowChangeCharacterTutorial() {
  if (TutorialManager::IsChangeCharacterTutorialCompleted()) return;
  // Set before the note opens, so a second character change while it is up does not open another.
  TutorialManager::SetChangeCharacterTutorialCompleted(true);
  DisableControlArea();
  Engine::Ref<GamePlay_View> self(this);
  auto p = Line("Tutorial/Battle_ChangeCharacter");
  p.pauseGame = true;
  // The control area was disabled above, and this callback is what gives input back; a note that
  // never completed would leave it off.
  p.OnComplete = [self] {
    if (self) self->EnableControlArea();
  };
  ShowNarrative(std::move(p));
}

// ------------------------------------------------------------------ gesture hint

void GamePlay_View::EnableMoveTutorialObject() {
  Engine::GameObject* hint = moveTutorialObject.get();
  // A hint that is already visible is left alone, so repeated cues do not restart its fade.
  if (!hint || hint->activeInHierarchy()) return;
  hint->SetActive(true);
  // Without a clip player the hint simply appears with no fade.
  if (auto* anim = hint->GetComponent<Engine::UIClipPlayer>()) RavikCommon::GameAnimation::PlayFadeAnim(anim, true, 4);
}

void GamePlay_View::DismissMoveTutorialObject(float delayTime, float speed) {
  Engine::GameObject* hint = moveTutorialObject.get();
  // Nothing is done for a hint that is not visible, and in that case the tutorial pages are not
  // hidden either.
  if (!hint || !hint->activeInHierarchy()) return;
  auto* anim = hint->GetComponent<Engine::UIClipPlayer>();
  if (anim) {
    if (tutorialView) tutorialView->HideTutorialPages();
    // The lessons pass 0 and 0.65, so the fade plays at -0.65 with no added delay and the object
    // goes off 2 s later. Passing 0 and 0 skips the fade and falls through to the last line.
    if (delayTime != 0 || speed != 0) {
      // Separate Refs are captured because the hint may be gone when the delay or the 2 s have
      // passed; each is tested before use.
      Engine::Ref<Engine::GameObject> object(hint);
      Engine::Ref<Engine::UIClipPlayer> clip(anim);
      RavikCommon::CoroutineReceiver::Register([object, clip, speed] {
        if (clip) RavikCommon::GameAnimation::PlayFadeAnim(clip.get(), 3, -speed);
        RavikCommon::CoroutineReceiver::Register([object] {
          if (object) object->SetActive(false);
        }, 2.0f);
      }, delayTime);
      return;
    }
  }
  // Reached when the hint has no clip player or when both arguments are zero, and hides it
  // immediately.
  hint->SetActive(false);
}

}  // namespace Game
