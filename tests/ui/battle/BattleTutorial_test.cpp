// The battle view's lessons: the scripted first battle step by step, the deflect and
// purple-light lessons, the one-off change-character note and the gesture hint.
#include <gtest/gtest.h>

#include <cmath>

#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "Programme/ViewController/Tutorial/TutorialView.h"
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"
#include "engine/core/Time.h"
#include "tests/ui/tutorial/TutorialFixture.h"

namespace {

using Game::GamePlay_View;
using Game::Narrative_View;
using Game::TutorialManager;
using Sub = TutorialManager::BattleSubStep;
using Korvane::Testing::MiniBattle;

class BattleTutorialTest : public Korvane::Testing::TutorialScreenTest {
 protected:
  GamePlay_View* Show(MiniBattle& battle) {
    Game::GamePlayViewParameter param;
    for (const auto& [id, player] : battle.system->playerDict) param.characterSkillMap[id] = {0};
    RavikCommon::ViewController::Show(RavikCommon::ViewIdentifier::GamePlay_View, std::any(param));
    Frames(2);
    GamePlay_View* view = GamePlay_View::Instance();
    if (view) view->tutorialView->HideTutorialPages();
    return view;
  }
  static bool PageShown(GamePlay_View* view, Game::TutorialView::TutorialPage page) {
    Engine::GameObject* go = view->tutorialView->PageObject(page);
    return go && go->activeSelf();
  }
  static bool Hint(GamePlay_View* view) { return view->moveTutorialObject->activeSelf(); }
  // The open line without its counter.
  static std::string NarrativeText() {
    Narrative_View* n = Narrative_View::Open();
    std::string text = n && n->contentLabel ? n->contentLabel->text() : std::string("(none)");
    if (auto counter = text.find(" 0 / "); counter != std::string::npos) text.resize(counter);
    return text;
  }
  static void Interrupt(MiniBattle& battle, Ravik::GamePlay::InterruptControlBase* interrupt) {
    battle.handler->OnInterruptControlTriggerEvent(battle.enemy, interrupt);
  }
  static void WaveStart(MiniBattle& battle) { battle.handler->OnWaveStartEvent(nullptr, {}); }
};

// From the start value: the attack page 1 s of real time after the call, with time nearly
// frozen; the tap armed 0.5 s after the page; the tap lesson's line until a posture break; the
// finisher page; the next wave; the hold page and its hold; the deflect lesson's break line;
// the next wave; the kill-all line whose four kills move the tutorial to its next step.
TEST_F(BattleTutorialTest, TheFirstBattleRunsFromTheAttackPageToTheNextStep) {
  MiniBattle& battle = Battle();
  TutorialManager::StartTutorial();
  TutorialManager::SetCurrentBattleSubStep(Sub::KorvaneTap_Instruct);
  GamePlay_View* view = Show(battle);
  ASSERT_TRUE(view && view->tutorialView && view->moveInputArea && view->moveTutorialObject);
  using Page = Game::TutorialView::TutorialPage;

  view->SetupTutorial();
  Wait(0.9f);
  EXPECT_FALSE(PageShown(view, Page::Attack_Talk));
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
  Wait(0.15f);
  ASSERT_TRUE(PageShown(view, Page::Attack_Talk));
  EXPECT_TRUE(Hint(view));
  EXPECT_NEAR(Engine::Time::timeScale(), 0.001f, 1e-6);
  Wait(0.3f);
  EXPECT_FALSE(view->moveInputArea->ExtraOneOffOnTapCallback) << "armed 0.5 s after the page";
  Wait(0.25f);
  ASSERT_TRUE(view->moveInputArea->ExtraOneOffOnTapCallback);
  view->moveInputArea->ExtraOneOffOnTapCallback();
  EXPECT_EQ(TutorialManager::CurrentBattleSubStep(), Sub::KorvaneTap);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
  EXPECT_TRUE(PageShown(view, Page::Tap));
  Frames(2);
  EXPECT_EQ(NarrativeText(), Game::Translate::T("Tutorial/TutorialPanel_ClickToAttack"));

  // Three hits close the tap lesson's line; only a posture break moves the lesson on, once.
  for (int hit = 0; hit < 3; ++hit) battle.Hit(battle.enemy);
  Wait(0.5f);
  EXPECT_EQ(Narrative_View::Open(), nullptr);
  Ravik::GamePlay::Character::Interrupt::PostureBreak postureBreak;
  Ravik::GamePlay::Character::Interrupt::PostureBreakExtend other;
  Interrupt(battle, &other);
  EXPECT_EQ(TutorialManager::CurrentBattleSubStep(), Sub::KorvaneTap);
  Interrupt(battle, &postureBreak);
  EXPECT_EQ(TutorialManager::CurrentBattleSubStep(), Sub::KorvaneExq_Instruct);
  Wait(0.25f);
  EXPECT_TRUE(PageShown(view, Page::Exq_Talk));
  Wait(0.35f);
  WaveStart(battle);
  EXPECT_EQ(TutorialManager::CurrentBattleSubStep(), Sub::KorvaneDeflect_Instruct);
  Interrupt(battle, &postureBreak);  // the tap lesson's handler has left
  EXPECT_EQ(TutorialManager::CurrentBattleSubStep(), Sub::KorvaneDeflect_Instruct);

  Wait(0.65f);
  EXPECT_TRUE(PageShown(view, Page::Hold_Talk));
  Wait(0.15f);
  ASSERT_TRUE(view->moveInputArea->ExtraOneOffOnHoldCallback);
  EXPECT_EQ(TutorialManager::DeflectTutorialCount(), 0);
  view->moveInputArea->ExtraOneOffOnHoldCallback();
  EXPECT_EQ(TutorialManager::CurrentBattleSubStep(), Sub::KorvaneDeflect);
  Wait(0.3f);
  EXPECT_EQ(NarrativeText(), Game::Translate::T("Tutorial/TutorialPanel_Break"));
  WaveStart(battle);
  EXPECT_EQ(TutorialManager::CurrentBattleSubStep(), Sub::KorvaneBeatAllEnemy);
  Interrupt(battle, &postureBreak);  // the break closes the deflect lesson's line
  Wait(0.5f);
  EXPECT_TRUE(PageShown(view, Page::KillAll_Talk));
  EXPECT_NEAR(Engine::Time::timeScale(), 0.001f, 1e-6);
  ASSERT_TRUE(view->moveInputArea->ExtraOneOffOnTapCallback);
  view->moveInputArea->ExtraOneOffOnTapCallback();
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
  Wait(3.5f);  // the break line's finish plays out
  EXPECT_EQ(NarrativeText(), Game::Translate::T("Tutorial/TutorialPanel_KillThemAll"));
  for (int kill = 0; kill < 4; ++kill) {
    EXPECT_EQ(TutorialManager::CurrentStep(), TutorialManager::TutorialStep::EnterBattle) << kill;
    battle.handler->OnEnemyKillEvent(battle.enemy);
    Wait(0.1f);
  }
  Wait(3.5f);
  EXPECT_EQ(TutorialManager::CurrentStep(), TutorialManager::TutorialStep::LeaveStageAndStartGacha);
  EXPECT_EQ(TutorialManager::CurrentLeaveStageAndStartGachaSubStep(),
            TutorialManager::LeaveStageAndStartGachaSubStep::StartSummon);
}

// No lesson in a development battle or outside the first battle's step.
TEST_F(BattleTutorialTest, ADevelopmentBattleOrAnotherStepShowsNoLesson) {
  MiniBattle& battle = Battle();
  TutorialManager::StartTutorial();
  GamePlay_View* view = Show(battle);
  ASSERT_TRUE(view);
  const struct {
    bool development;
    TutorialManager::TutorialStep step;
  } cases[] = {{true, TutorialManager::TutorialStep::EnterBattle}, {false, TutorialManager::TutorialStep::SkillTutorial}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.development ? "development" : "another step");
    battle.system->gameSetting->isDevelopment = c.development;
    TutorialManager::SetCurrentStep(c.step);
    TutorialManager::SetCurrentBattleSubStep(Sub::KorvaneTap_Instruct);
    view->SetupTutorial();
    Wait(2.0f);
    EXPECT_FALSE(PageShown(view, Game::TutorialView::TutorialPage::Attack_Talk));
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(view->moveInputArea->ExtraOneOffOnTapCallback);
  }
}

// The deflect event slows time and shows the parry page while no deflect is counted; once one
// is, it only moves the sub-step on, up to the boss line. "Shielded" keeps the slowdown off.
TEST_F(BattleTutorialTest, TheDeflectLessonSlowsTimeUntilADeflectIsCounted) {
  MiniBattle& battle = Battle();
  TutorialManager::StartTutorial();
  TutorialManager::SetCurrentBattleSubStep(Sub::KorvaneDeflect);
  TutorialManager::SetDeflectTutorialCount(0);
  GamePlay_View* view = Show(battle);
  ASSERT_TRUE(view);

  battle.me->BuffControl()->AddBuff("Shielded", nullptr, 1);
  view->ShowDeflectReadyTutorial();
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
  battle.me->BuffControl()->RemoveBuff("Shielded");
  Frames(1);

  view->ShowDeflectReadyTutorial();
  EXPECT_NEAR(Engine::Time::timeScale(), 0.05f, 1e-6);
  EXPECT_TRUE(PageShown(view, Game::TutorialView::TutorialPage::Parry));
  EXPECT_TRUE(view->tutorialView->TutorialFocus->activeSelf());
  EXPECT_TRUE(Hint(view));
  Ravik::GamePlay::TimeScaleController::ResumeGame();

  TutorialManager::SetDeflectTutorialCount(1);
  view->ShowDeflectReadyTutorial();
  EXPECT_EQ(TutorialManager::CurrentBattleSubStep(), Sub::KorvaneBeatAllEnemy);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
  // Every enemy of the first battle gives the cue: later ones move on to the boss line and stop
  // there, never into values the first battle has no lesson for (20 is the purple light's).
  view->ShowDeflectReadyTutorial();
  EXPECT_EQ(TutorialManager::CurrentBattleSubStep(), Sub::KorvaneBoss);
  for (int i = 0; i < 4; ++i) view->ShowDeflectReadyTutorial();
  EXPECT_EQ(TutorialManager::CurrentBattleSubStep(), Sub::KorvaneBoss);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
  // Outside the first battle's step the sub-step reads NONE and its kept value stays as it is.
  TutorialManager::SetCurrentStep(TutorialManager::TutorialStep::PurpleTutorial);
  view->ShowDeflectReadyTutorial();
  TutorialManager::SetCurrentStep(TutorialManager::TutorialStep::EnterBattle);
  EXPECT_EQ(TutorialManager::CurrentBattleSubStep(), Sub::KorvaneBoss);
}

// The purple-light event protects the aimed enemy; with "Shielded" it forces no skill and keeps
// time running, without it it slows time and shields the player.
TEST_F(BattleTutorialTest, ThePurpleLightLessonProtectsTheTargetAndSlowsTimeUnlessShielded) {
  MiniBattle& battle = Battle();
  battle.me->aimingTarget = Engine::Ref<Ravik::GamePlay::EntityBase>(battle.enemy);
  TutorialManager::StartTutorial();
  TutorialManager::SetCurrentStep(TutorialManager::TutorialStep::PurpleTutorial);
  TutorialManager::SetCurrentPurpleSubStep(Sub::KorvanePurpleLight);
  TutorialManager::SetPurpleDeflectTutorialCompleted(false);
  GamePlay_View* view = Show(battle);
  ASSERT_TRUE(view);
  auto* myBuffs = battle.me->BuffControl();
  auto* enemyBuffs = battle.enemy->BuffControl();
  for (bool shielded : {true, false}) {
    SCOPED_TRACE(shielded ? "shielded" : "not shielded");
    if (shielded) myBuffs->AddBuff("Shielded", nullptr, 1);
    view->ShowPurpleReadyTutorial();
    EXPECT_TRUE(TutorialManager::IsPurpleDeflectTutorialStarted());
    EXPECT_TRUE(enemyBuffs->GetBuffEntry("BreakProtect"));
    EXPECT_TRUE(enemyBuffs->GetBuffEntry("TutorialDieRecover"));
    EXPECT_EQ(myBuffs->GetBuffEntry("ShieldTutorialBuff") != nullptr, !shielded);
    EXPECT_NEAR(Engine::Time::timeScale(), shielded ? 1.0f : 0.05f, 1e-6);
    EXPECT_EQ(PageShown(view, Game::TutorialView::TutorialPage::Evade), !shielded);
    Ravik::GamePlay::TimeScaleController::ResumeGame();
    for (const char* key : {"BreakProtect", "TutorialDieRecover"}) enemyBuffs->RemoveBuff(key);
    myBuffs->RemoveBuff("Shielded");
    Frames(1);
  }
}

// The skill lesson: the ready skill's page under the focus in its step only, ended by the
// skill's use, which moves the tutorial to the purple-light step.
TEST_F(BattleTutorialTest, TheSkillLessonShowsInItsStepAndItsEndMovesToThePurpleStep) {
  MiniBattle& battle = Battle();
  TutorialManager::StartTutorial();
  TutorialManager::SetSkillReadyTutorialCompleted(false);
  GamePlay_View* view = Show(battle);
  ASSERT_TRUE(view);
  using Page = Game::TutorialView::TutorialPage;
  view->ShowSkillReadyTutorial();  // still the first battle's step
  EXPECT_FALSE(PageShown(view, Page::Skill));
  view->EndSkillTutorial();
  EXPECT_EQ(TutorialManager::CurrentStep(), TutorialManager::TutorialStep::EnterBattle);

  TutorialManager::SetCurrentStep(TutorialManager::TutorialStep::SkillTutorial);
  view->ShowSkillReadyTutorial();
  EXPECT_TRUE(PageShown(view, Page::Skill));
  EXPECT_TRUE(view->tutorialView->TutorialFocus->activeSelf());
  Ravik::GamePlay::TimeScaleController::SetTimeScale(0.001f);
  view->EndSkillTutorial();
  EXPECT_TRUE(TutorialManager::IsSkillReadyTutorialCompleted());
  EXPECT_FALSE(view->tutorialView->TutorialFocus->activeSelf());
  EXPECT_EQ(TutorialManager::CurrentStep(), TutorialManager::TutorialStep::PurpleTutorial);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
  view->ShowSkillReadyTutorial();  // completed: not again
  EXPECT_FALSE(view->tutorialView->TutorialFocus->activeSelf());
}

// The change-character note pauses the game once per device and gives the touch area back when
// closed; a later battle shows nothing.
TEST_F(BattleTutorialTest, TheChangeCharacterNoteShowsOncePerDevice) {
  MiniBattle& battle = Battle("Sample_1", {1001, 1002});
  GamePlay_View* view = Show(battle);
  ASSERT_TRUE(view);
  TutorialManager::SetChangeCharacterTutorialCompleted(false);
  view->ShowChangeCharacterTutorial();
  Frames(2);
  EXPECT_TRUE(TutorialManager::IsChangeCharacterTutorialCompleted());
  EXPECT_EQ(NarrativeText(), Game::Translate::T("Tutorial/Battle_ChangeCharacter"));
  EXPECT_FALSE(view->moveInputArea->enabled());
  Narrative_View* note = Narrative_View::Open();
  ASSERT_TRUE(note && note->button);
  Wait(0.5f);
  Tap(note->button->transform());
  Wait(1.0f);
  EXPECT_TRUE(view->moveInputArea->enabled());
  EXPECT_EQ(Narrative_View::Open(), nullptr);

  view->ShowChangeCharacterTutorial();
  Frames(2);
  EXPECT_EQ(Narrative_View::Open(), nullptr);
}

// The pause button takes the gesture hint away at once.
TEST_F(BattleTutorialTest, PauseHidesTheGestureHintAtOnce) {
  MiniBattle& battle = Battle();
  GamePlay_View* view = Show(battle);
  ASSERT_TRUE(view && view->pauseButton);
  view->EnableMoveTutorialObject();
  ASSERT_TRUE(Hint(view));
  Tap(view->pauseButton->transform());
  EXPECT_FALSE(Hint(view));
}

}  // namespace
