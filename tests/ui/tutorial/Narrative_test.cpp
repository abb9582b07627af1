/*
 * Opens the narrative view with different parameters, drives it by taps, waits and battle or input
 * events, and checks when it moves on, completes and closes. A test fills a Param with a
 * collection of entries, opens the view, fires something and reads the current index, the labels
 * and its own completion counters. Outside a battle taps move the entries on; in a battle
 * time-outs and end-condition events do so too, while tracked tasks count beside them. Pause and
 * time scale are static state that outlives a view, so tests check the pause after a close and
 * reset the time scale between cases. Completion can run before the view is gone, which is why a
 * wait precedes most checks for a closed view.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Programme/UI/ScreenCovers.h"
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "tests/ui/tutorial/TutorialFixture.h"

namespace {

using Game::Narrative_View;
using EC = Narrative_View::EndCondition;
using Korvane::Testing::MiniBattle;
using Ravik::GamePlay::TimeScaleController;

class NarrativeTest : public Korvane::Testing::TutorialScreenTest {
 protected:
  // Open() is static and gives null once no narrative is open, so this also holds when a view was
  // refused from the start.
  bool Closed() { return Narrative_View::Open() == nullptr; }
  // Reads the button's own active flag, not that of its parents. A shown button may still refuse
  // taps, which is what interactable tells.
  bool ButtonShown(Narrative_View* view) { return view->button->gameObject()->activeSelf(); }
  std::string Label(Narrative_View* view) { return view->contentLabel->text(); }
  std::string T(const char* term) { return Game::Translate::T(term); }
};

// Outside a battle the button waits 0.3 s of real time; each tap moves one entry on, running the
// old entry's dismissal before the new one's show; past the last the view closes and completes.
TEST_F(NarrativeTest, MenusAdvanceByTapsAfterThePreDelay) {
  std::vector<std::string> calls;
  // The test keeps its own pointer to the collection, so it can read currentIndex while the view
  // advances it.
  auto collection = std::make_shared<Game::NarrativeCollection>();
  for (int i = 0; i < 3; ++i)
    collection->AddEntry(T(i == 0 ? "Tutorial/Page_Tap" : i == 1 ? "Tutorial/Page_Parry" : "Tutorial/Page_Evade"),
                         [&calls, i] { calls.push_back("show" + std::to_string(i)); },
                         [&calls, i] { calls.push_back("dismiss" + std::to_string(i)); });
  int completed = 0;
  Narrative_View::Param param;
  param.collection = collection;
  param.OnComplete = [&] { ++completed; };
  Narrative_View* view = OpenNarrative(param);
  ASSERT_TRUE(view);
  Engine::Time::SetTimeScale(0);  // real time, not game time, opens the button
  EXPECT_EQ(Label(view), "Tap the screen to attack");
  EXPECT_TRUE(ButtonShown(view));
  EXPECT_FALSE(view->button->interactable);
  // 0.25 s is still inside the 0.3 s delay; the further 0.1 s below brings it to 0.35 s and opens
  // the button.
  Wait(0.25f);
  EXPECT_FALSE(view->button->interactable);
  Tap(view->button->transform());
  EXPECT_EQ(collection->currentIndex, 0) << "a tap before the delay is not taken";
  Wait(0.1f);
  EXPECT_TRUE(view->button->interactable);

  Tap(view->button->transform());
  EXPECT_EQ(collection->currentIndex, 1);
  EXPECT_EQ(Label(view), "Tap as the attack lands to parry");
  EXPECT_EQ(calls, (std::vector<std::string>{"show0", "dismiss0", "show1"}));
  // Longer than the 0.3 s delay, so the next tap is taken whether or not the new entry waits
  // again.
  Wait(0.4f);
  Tap(view->button->transform());
  Wait(0.4f);
  // Two taps have led to the third and last entry, which is still showing; only the tap that
  // leaves it completes the view.
  EXPECT_EQ(completed, 0);
  Tap(view->button->transform());
  EXPECT_EQ(completed, 1);
  Wait(0.5f);
  EXPECT_TRUE(Closed());
  EXPECT_EQ(calls.back(), "dismiss2");
  // Checked again after the close, so a second completion run by the closing itself would show up
  // here.
  EXPECT_EQ(completed, 1);
}

// The portrait is the speaker's character icon: a picture by its address (the tutorial's
// speaker 2001 shares Kaede's), shown as one sprite over the picture.
TEST_F(NarrativeTest, TheSpeakersPortraitIsItsCharactersPicture) {
  auto collection = std::make_shared<Game::NarrativeCollection>();
  // Both callbacks are left empty, so showing an entry must work without them.
  collection->AddEntry(T("Tutorial/Page_Tap"), {}, {});
  Narrative_View::Param param;
  param.collection = collection;
  Narrative_View* view = OpenNarrative(param);
  ASSERT_TRUE(view && view->speakerIcon);
  const std::string sprite = view->speakerIcon->sprite();
  EXPECT_NE(sprite.find("Icons/Character/Kaede"), std::string::npos) << sprite;
  // The address alone could name a picture that does not exist; this makes sure it resolves to a
  // sprite.
  EXPECT_TRUE(Engine::Sprites::Find(sprite)) << sprite;
}

// A missing parameter or collection is an error and is logged once. A collection without entries
// is a valid set-up with nothing to show, so it closes silently.
TEST_F(NarrativeTest, RefusedOrEmptySetUpsCloseAtOnceUnpaused) {
  struct Case {
    const char* name;
    std::any param;
    bool logsError;
  } cases[] = {
      {"no param", std::any(), true},
      {"no collection", std::any(Narrative_View::Param{}), true},
      {"no entries", [] {
         Narrative_View::Param p;
         p.collection = std::make_shared<Game::NarrativeCollection>();
         // Asks for a pause so that the check below means something: a view that paused before
         // finding the collection empty would leave the game stopped.
         p.pauseGame = true;
         return std::any(p);
       }(), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::LogCapture log;
    // Shown directly rather than through OpenNarrative, because the first case passes an empty
    // std::any, which is no Param at all.
    RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier(205), c.param, false);
    Wait(0.5f);
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(TimeScaleController::IsGamePaused);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), c.logsError ? 1 : 0);
  }
  int completed = 0;
  Narrative_View::Param p;
  p.collection = std::make_shared<Game::NarrativeCollection>();
  p.OnComplete = [&] { ++completed; };
  // An empty collection still counts as played: its completion runs within the opening call,
  // before any wait, so a caller that continues from OnComplete is not left hanging.
  OpenNarrative(p);
  EXPECT_EQ(completed, 1);
}

// The dialogue pop-up's parameter plays its lines, paused, through the same view.
TEST_F(NarrativeTest, DialogueLinesPlayPausedAndResumeAtTheEnd) {
  int finished = 0;
  Game::NarrativePopUpParam lines;
  // The middle number is the height index. 7 lies outside the list of heights and becomes 0, while
  // 1 is used as it is, so the two lines stand at different heights.
  lines.lines = {{T("Dialogue/KillBoss_1"), 7, 1001}, {T("Dialogue/KillBoss_2"), 1, 1002}};
  lines.pauseGame = true;
  lines.OnComplete = [&] { ++finished; };
  RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier(205), std::any(lines), false);
  Narrative_View* view = Narrative_View::Open();
  ASSERT_TRUE(view);
  EXPECT_TRUE(TimeScaleController::IsGamePaused);
  EXPECT_EQ(Label(view), "Down it goes.");
  EXPECT_EQ(view->collection->entryList[0].popUpYPosIndex, 0) << "a height index outside the list reads 0";
  EXPECT_EQ(view->narrativePopUpRectTrans->anchoredPosition().y, view->popUpYPosList[0]);
  // The game is paused here, yet the button opens, because its delay runs on real time.
  Wait(0.4f);
  Tap(view->button->transform());
  EXPECT_EQ(Label(view), "Well fought. Let's move on.");
  EXPECT_EQ(view->narrativePopUpRectTrans->anchoredPosition().y, view->popUpYPosList[1]);
  Wait(0.4f);
  Tap(view->button->transform());
  // The last tap completes and resumes at once; neither waits for the view to finish closing.
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(TimeScaleController::IsGamePaused);
}

// In a running battle each entry moves on by itself after its time-out; the first entry keeps
// its button, later ones hide it. An entry's time-out ends with it: a tap that moves on early
// leaves the next entry its own full time.
TEST_F(NarrativeTest, BattleTimeOutsBelongToTheirEntry) {
  Battle();
  Narrative_View::Param param;
  param.collection = Lines({"Tutorial/Page_Tap", "Tutorial/Page_Parry", "Tutorial/Page_Evade"});
  int completed = 0;
  param.OnComplete = [&] { ++completed; };
  Narrative_View* view = OpenNarrative(param);
  ASSERT_TRUE(view);
  EXPECT_TRUE(ButtonShown(view));
  // Checked before any time has passed: in a running battle the button takes taps from the start,
  // without the delay used in menus.
  EXPECT_TRUE(view->button->interactable);
  Wait(3.0f);
  Tap(view->button->transform());
  EXPECT_EQ(view->collection->currentIndex, 1);
  EXPECT_FALSE(ButtonShown(view));
  Wait(1.5f);  // the first entry's time-out would have come due now
  EXPECT_EQ(view->collection->currentIndex, 1);
  // Together with the 1.5 s above, the second entry has now had 4.1 s of its own and has moved on.
  // The third entry gets the same 4.1 s below. A time-out counted from the opening of the view
  // would have come too early for both.
  Wait(2.6f);
  EXPECT_EQ(view->collection->currentIndex, 2);
  Wait(4.1f);
  EXPECT_EQ(completed, 1);
  Wait(0.2f);
  EXPECT_TRUE(Closed());
}

// Which battle and input events advance a view as its own end condition.
TEST_F(NarrativeTest, EndConditionsAdvanceOnTheirOwnEvents) {
  // Each case fires one event at a view that waits for one condition and says whether the first
  // entry gives way to the second. targetSkillID matters to the skill cases: 0 accepts any skill
  // start, while 77 accepts only that skill. The other cases pass -1.
  struct Case {
    const char* name;
    EC condition;
    int targetSkillID;
    std::function<void(MiniBattle&)> fire;
    bool advances;
  } cases[] = {
      {"wave start", EC::OnWaveStartEvent, -1, [](MiniBattle& b) { b.handler->OnWaveStart(nullptr, {}); }, true},
      {"boss wave start", EC::OnBossFightBegin, -1, [](MiniBattle& b) { b.handler->OnBossWaveStart(nullptr, {}); }, true},
      {"boss fight begin ignores a plain wave", EC::OnBossFightBegin, -1,
       [](MiniBattle& b) { b.handler->OnWaveStart(nullptr, {}); }, false},
      {"boss kill", EC::OnBossFightEnd, -1, [](MiniBattle& b) { b.handler->OnBossKill(b.enemy); }, true},
      {"enemy kill", EC::OnKillEnemy, -1, [](MiniBattle& b) { b.handler->OnEnemyKill(b.enemy); }, true},
      {"hit on an enemy", EC::OnDamageDealed, -1, [](MiniBattle& b) { b.Hit(b.enemy); }, true},
      {"hit on the player character", EC::OnDamageDealed, -1, [](MiniBattle& b) { b.Hit(b.me); }, false},
      {"hit on a scene object", EC::OnDamageDealed, -1, [](MiniBattle& b) { b.Hit(nullptr, {"Block"}); }, false},
      {"block", EC::OnBlock, -1, [](MiniBattle& b) { b.Hit(b.enemy, {"Heavy", "Block"}); }, true},
      {"untagged hit is no block", EC::OnBlock, -1, [](MiniBattle& b) { b.Hit(b.enemy, {"Heavy"}); }, false},
      {"parry", EC::OnParry, -1, [](MiniBattle& b) { b.Hit(b.ally, {"DeflectPrefect"}); }, true},
      {"evade", EC::OnEvadeBlock, -1, [](MiniBattle& b) { b.Hit(b.enemy, {"Evade"}); }, true},
      {"posture break", EC::OnBreakPosture, -1,
       [](MiniBattle& b) {
         // The type of the interrupt state decides the outcome: PostureBreak advances and Stagger
         // does not, though both arrive through the same handler call. The state is a local,
         // passed by pointer for the length of the call.
         Ravik::GamePlay::Character::Interrupt::PostureBreak breakState;
         b.handler->OnInterruptControlTrigger(b.enemy, &breakState);
       },
       true},
      {"a stagger is no posture break", EC::OnBreakPosture, -1,
       [](MiniBattle& b) {
         Ravik::GamePlay::Character::Interrupt::Stagger stagger;
         b.handler->OnInterruptControlTrigger(b.enemy, &stagger);
       },
       false},
      {"swipe in a freeze", EC::OnSwipeFreezed, -1,
       [](MiniBattle& b) {
         // The listener looks at the time scale when the swipe arrives, so it must be lowered
         // first. At 0.1 the swipe counts; at 1, in the next case, it does not.
         Engine::Time::SetTimeScale(0.1f);
         b.input->OnSwipe.Invoke(0.3f);
       },
       true},
      {"swipe at full speed", EC::OnSwipeFreezed, -1, [](MiniBattle& b) { b.input->OnSwipe.Invoke(0.3f); }, false},
      {"hold in a freeze has no own listener", EC::OnHoldFreezed, -1,
       [](MiniBattle& b) {
         // As an end condition this event does nothing, even in a freeze. As a tracked task the
         // same event does count, as the next test shows.
         Engine::Time::SetTimeScale(0.1f);
         b.input->OnHoldTrigger.Invoke();
       },
       false},
      {"any skill start", EC::OnUseSkill, 0,
       [](MiniBattle& b) { b.ally->BuffControl()->OnTriggerEvent.Invoke(1); }, true},
      {"another trigger code", EC::OnUseSkill, 0,
       [](MiniBattle& b) { b.me->BuffControl()->OnTriggerEvent.Invoke(2); }, false},
      {"the target skill", EC::OnUseSkill, 77,
       [](MiniBattle& b) {
         // The event carries only the trigger code, 1 for a skill start. Which skill it was is
         // read from lastSkillID, so that has to be set before the event is fired.
         b.me->lastSkillID = 77;
         b.me->BuffControl()->OnTriggerEvent.Invoke(1);
       },
       true},
      {"another skill", EC::OnUseSkill, 77,
       [](MiniBattle& b) {
         b.me->lastSkillID = 5;
         b.me->BuffControl()->OnTriggerEvent.Invoke(1);
       },
       false},
      {"an enemy's skill", EC::OnUseSkill, 0,
       [](MiniBattle& b) { b.enemy->BuffControl()->OnTriggerEvent.Invoke(1); }, false},
      {"manual step", EC::Manual, -1, [](MiniBattle&) { Narrative_View::CompleteStep(EC::Manual); }, true},
      {"another step", EC::Manual, -1, [](MiniBattle&) { Narrative_View::CompleteStep(EC::OnParry); }, false},
  };
  // Two characters are brought in because the cases fire on the ally as well as on the player
  // character. All cases share this battle, so a listener left behind by one view would still be
  // there for the next.
  MiniBattle& battle = Battle("Sample_1", {1001, 1002});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The freeze cases leave the time scale low. Without the reset the "swipe at full speed" case,
    // which follows one of them, would run in a freeze and advance.
    Engine::Time::SetTimeScale(1);
    Narrative_View::Param param;
    param.collection = Lines({"Tutorial/Page_Tap", "Tutorial/Page_Parry"});
    param.endCondition = c.condition;
    param.targetSkillID = c.targetSkillID;
    // With the time-out out of reach and the button disabled, only the fired event can move the
    // entry on.
    param.timeOut = 9999;
    param.disableButton = true;
    Narrative_View* view = OpenNarrative(param);
    ASSERT_TRUE(view);
    if (c.condition == EC::Manual) EXPECT_FALSE(ButtonShown(view));
    c.fire(battle);
    EXPECT_EQ(view->collection->currentIndex, c.advances ? 1 : 0);
    // The view stays open after its event, whether it advanced or not. It has to be gone before
    // the next case opens its own, hence the wait and the assertion.
    Narrative_View::DismissAll();
    Wait(0.1f);
    ASSERT_TRUE(Closed());
  }
  // Every listener went with its view.
  EXPECT_EQ(battle.handler->OnResolveDamageInfoEvent.Count(), 0u);
  EXPECT_EQ(battle.handler->OnWaveStartEvent.Count(), 0u);
  EXPECT_EQ(battle.input->OnSwipe.Count(), 0u);
  EXPECT_EQ(battle.me->BuffControl()->OnTriggerEvent.Count(), 0u);
}

// Which events count a tracked task; a task runs its completion once, at its finish count, and
// reads grey from then on.
TEST_F(NarrativeTest, TrackedTasksCountTheirEvents) {
  // Tasks listen to a different set of events than end conditions do. Boss kill, enemy kill and a
  // plain hit advance a view in the test above but never count for a task, while the freeze-bound
  // hold counts only here.
  struct Case {
    const char* name;
    EC key;
    std::function<void(MiniBattle&)> fire;
    bool counts;
  } cases[] = {
      {"wave start", EC::OnWaveStartEvent, [](MiniBattle& b) { b.handler->OnWaveStart(nullptr, {}); }, true},
      {"boss wave", EC::OnBossFightBegin, [](MiniBattle& b) { b.handler->OnBossWaveStart(nullptr, {}); }, true},
      {"boss kill has no task listener", EC::OnBossFightEnd, [](MiniBattle& b) { b.handler->OnBossKill(b.enemy); }, false},
      {"kill has no task listener", EC::OnKillEnemy, [](MiniBattle& b) { b.handler->OnEnemyKill(b.enemy); }, false},
      {"hit has no task listener", EC::OnDamageDealed, [](MiniBattle& b) { b.Hit(b.enemy); }, false},
      {"block", EC::OnBlock, [](MiniBattle& b) { b.Hit(b.enemy, {"Block"}); }, true},
      {"parry", EC::OnParry, [](MiniBattle& b) { b.Hit(b.enemy, {"DeflectPrefect"}); }, true},
      {"evade", EC::OnEvadeBlock, [](MiniBattle& b) { b.Hit(b.enemy, {"Evade"}); }, true},
      {"hold trigger", EC::OnHold, [](MiniBattle& b) { b.input->OnHoldTrigger.Invoke(); }, true},
      {"hold in a freeze", EC::OnHoldFreezed,
       [](MiniBattle& b) {
         Engine::Time::SetTimeScale(0.05f);
         b.input->OnHoldTrigger.Invoke();
       },
       true},
      {"hold at full speed", EC::OnHoldFreezed, [](MiniBattle& b) { b.input->OnHoldTrigger.Invoke(); }, false},
      {"drag in a freeze", EC::OnDragFreezed,
       [](MiniBattle& b) {
         Engine::Time::SetTimeScale(0.05f);
         b.input->OnDrag.Invoke(Ravik::InputSystem::DragEventData{}, false);
       },
       true},
      {"swipe counts as a drag", EC::OnDragFreezed,
       [](MiniBattle& b) {
         // One swipe serves two keys: it counts for the drag task here and for the swipe task
         // further down.
         Engine::Time::SetTimeScale(0.05f);
         b.input->OnSwipe.Invoke(0.5f);
       },
       true},
      {"touch start in a freeze", EC::OnClickFreezed,
       [](MiniBattle& b) {
         Engine::Time::SetTimeScale(0.05f);
         b.input->OnStartUI.Invoke(Engine::Vector2{});
       },
       true},
      {"swipe in a freeze", EC::OnSwipeFreezed,
       [](MiniBattle& b) {
         // Close to full stop is not required: 0.49 is still taken as a freeze, just like the 0.05
         // of the other cases.
         Engine::Time::SetTimeScale(0.49f);
         b.input->OnSwipe.Invoke(0.5f);
       },
       true},
      {"any skill for a task id below 0", EC::OnUseSkill,
       [](MiniBattle& b) { b.me->BuffControl()->OnTriggerEvent.Invoke(1); }, true},
  };
  MiniBattle& battle = Battle("Sample_1", {1001, 1002});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Time::SetTimeScale(1);
    int taskDone = 0;
    Narrative_View::Param param;
    param.collection = Lines({"Tutorial/Page_Tap"});
    // None of the events below is the manual step, so the view stays on its only entry and just
    // the task reacts. If the entry moved on, the view would close before the second firing and
    // the label check.
    param.endCondition = EC::Manual;
    param.finishCount = 1;
    Narrative_View::Param::TaskTrackingData task;
    // Only a displayed task gets a line among the sub-labels, and the label check below needs one.
    task.display = true;
    task.OnComplete = [&] { ++taskDone; };
    param.taskTrackingDataList.TryAdd(c.key, task);
    Narrative_View* view = OpenNarrative(param);
    ASSERT_TRUE(view);
    c.fire(battle);
    // The count is kept in the view's own parameter, so it is read there and not from the local
    // task.
    const int count = view->param.taskTrackingDataList.Find(c.key)->currentCount;
    EXPECT_EQ(count, c.counts ? 1 : 0);
    EXPECT_EQ(taskDone, c.counts ? 1 : 0);
    // The same event again, now past the finish count of 1. The label below must still read 1 / 1,
    // not 2 / 1.
    c.fire(battle);
    EXPECT_EQ(taskDone, c.counts ? 1 : 0) << "the completion runs once";
    const std::string name = Game::Translate::T("Tutorial/" + std::string(Narrative_View::ConditionName(c.key)));
    // A task without an override takes its name from the translation of "Tutorial/" plus the
    // condition's name. Once finished, the whole line is wrapped in the grey tag, count included.
    EXPECT_EQ(view->subContentLabel[0]->text(), c.counts ? "<color=grey>" + name + ": 1 / 1</color>" : name + ": 0 / 1");
    Narrative_View::DismissAll();
    Wait(0.1f);
  }
}

// finishCount 3 with parries: the label counts, the third parry plays the finish animation and
// moves on; the sub-tasks list the displayed ones, with their counts.
TEST_F(NarrativeTest, CountedNarrativeWithTasks) {
  MiniBattle& battle = Battle();
  int completed = 0, evaded = 0;
  Narrative_View::Param param;
  param.collection = Lines({"Tutorial/Page_Parry"});
  param.endCondition = EC::OnParry;
  // This is the count of the narrative itself. The tracked parry task below has its own count of
  // 2, so one parry raises both: after the first they read 1 / 3 and 1 / 2.
  param.finishCount = 3;
  param.finishAnimation = true;
  param.disableButton = true;
  param.timeOut = 9999;
  param.OnComplete = [&] { ++completed; };
  Narrative_View::Param::TaskTrackingData evade;
  evade.display = true;
  evade.OnComplete = [&] { ++evaded; };
  param.taskTrackingDataList.TryAdd(EC::OnEvadeBlock, evade);
  Narrative_View::Param::TaskTrackingData hidden;  // not listed
  param.taskTrackingDataList.TryAdd(EC::OnBlock, hidden);
  Narrative_View::Param::TaskTrackingData renamed;
  renamed.display = true;
  renamed.finishCount = 2;
  // Replaces the name that would come from the condition, so the line reads "Tap the parry
  // button".
  renamed.overrideDisplayName = "TutorialPanel_ClickParryButton";
  param.taskTrackingDataList.TryAdd(EC::OnParry, renamed);
  Narrative_View* view = OpenNarrative(param);
  ASSERT_TRUE(view);

  EXPECT_EQ(Label(view), "Tap as the attack lands to parry 0 / 3");
  EXPECT_TRUE(view->contentLabel->transform()->parent()->gameObject()->activeSelf());
  EXPECT_EQ(view->subContentLabel[0]->text(), "Evade the purple light: 0 / 1");
  // The hidden block task was added between the two displayed ones but takes up no line, so the
  // parry task follows directly at index 1 and the third line stays switched off.
  EXPECT_EQ(view->subContentLabel[1]->text(), "Tap the parry button: 0 / 2");
  EXPECT_FALSE(view->subContentLabel[2]->transform()->parent()->gameObject()->activeSelf());

  battle.Hit(battle.enemy, {"DeflectPrefect"});
  EXPECT_EQ(Label(view), "Tap as the attack lands to parry 1 / 3");
  EXPECT_EQ(view->subContentLabel[1]->text(), "Tap the parry button: 1 / 2");
  battle.Hit(battle.enemy, {"Evade"});
  EXPECT_EQ(evaded, 1);
  EXPECT_EQ(view->subContentLabel[0]->text(), "<color=grey>Evade the purple light: 1 / 1</color>");
  battle.Hit(battle.enemy, {"DeflectPrefect"});
  // Third parry: the narrative reaches 3 / 3, while its task, finished by the second one, stays at
  // 2 / 2.
  battle.Hit(battle.enemy, {"DeflectPrefect"});
  EXPECT_EQ(Label(view), "Tap as the attack lands to parry 3 / 3");
  EXPECT_EQ(view->subContentLabel[1]->text(), "<color=grey>Tap the parry button: 2 / 2</color>");
  EXPECT_TRUE(view->finishImage->gameObject()->activeSelf());
  battle.Hit(battle.enemy, {"DeflectPrefect"});
  EXPECT_EQ(Label(view), "Tap as the attack lands to parry 3 / 3") << "counted out: further parries are ignored";
  EXPECT_EQ(completed, 0) << "the finish animation plays first";
  // The finish animation holds the completion back for more than 2 s and no longer than 3.2 s. The
  // battle's own time-out cannot be what ends it, as that is set to 9999.
  Wait(2.0f);
  EXPECT_EQ(completed, 0);
  Wait(1.2f);
  EXPECT_EQ(completed, 1);
}

// A paused narrative pauses at set-up and resumes at its close; DismissAll closes it with its
// completion. The static task count and step do nothing without an open narrative.
TEST_F(NarrativeTest, PauseAndStatics) {
  // No narrative is open yet, so these four calls have nothing to work on. There is no expectation
  // to check; getting through them is the test.
  Narrative_View::CompleteStep(EC::Manual);
  Narrative_View::OnCompleteTaskTrackingData(EC::OnParry);
  Narrative_View::DismissAll();
  Game::NarrativeCollection::UpdateContent();

  Battle();
  int completed = 0;
  Narrative_View::Param param;
  param.collection = Lines({"Tutorial/Page_Skill", "Tutorial/Page_Hold_Talk"});
  param.pauseGame = true;
  param.OnComplete = [&] { ++completed; };
  Narrative_View* view = OpenNarrative(param);
  ASSERT_TRUE(view);
  EXPECT_TRUE(TimeScaleController::IsGamePaused);
  // A paused battle makes the button wait, unlike a running one, where it takes taps at once.
  EXPECT_FALSE(view->button->interactable);
  // Well over the 4.1 s within which an entry of a running battle moves on by itself.
  Wait(5.0f);
  EXPECT_EQ(view->collection->currentIndex, 0) << "no time-out while paused";
  EXPECT_TRUE(view->button->interactable);
  Narrative_View::OnCompleteTaskTrackingData(EC::OnParry);  // not tracked: nothing
  // The first of two entries is still showing. Dismissing skips the second one, yet the completion
  // runs, once, and the pause is lifted in the same call.
  Narrative_View::DismissAll();
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(TimeScaleController::IsGamePaused);
  Wait(0.2f);
  EXPECT_TRUE(Closed());
}

TEST_F(NarrativeTest, TheLoadingCoverClosesTheOpenNarrative) {
  // The search includes inactive objects, since the cover may be switched off while nothing is
  // loading.
  auto* cover = root_->GetComponentInChildren<Game::KorvaneLoadingCover>(true);
  ASSERT_TRUE(cover);
  int completed = 0;
  Narrative_View::Param param;
  param.collection = Lines({"Tutorial/Page_Skill"});
  param.pauseGame = true;
  param.OnComplete = [&] { ++completed; };
  ASSERT_TRUE(OpenNarrative(param));
  // Completion and resume happen within this call, before any frame passes. The pause is static,
  // so one left set here would last beyond the view.
  cover->FadeIn({}, 0);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(TimeScaleController::IsGamePaused);
  Wait(0.3f);
  EXPECT_TRUE(Closed());
}

// No battle is started here, so there are no player characters whose skill events could be
// listened to. The view opens all the same and reports the missing battle in the log.
TEST_F(NarrativeTest, SkillListenersNeedAProjectBattle) {
  // Has to exist before the view opens, because the message is written during set-up.
  Engine::LogCapture log;
  Narrative_View::Param param;
  param.collection = Lines({"Tutorial/Page_Skill"});
  param.endCondition = EC::OnUseSkill;
  ASSERT_TRUE(OpenNarrative(param));
  EXPECT_TRUE(log.Contains(
      "Narrative_View: GamePlaySystem instance is not a GamePlaySystem_Project or has no playerDict; cannot subscribe "
      "to OnUseSkill player events."));
}

// The hold condition advances on a 0.2 s hold of the button, not on a tap.
TEST_F(NarrativeTest, HoldConditionNeedsAHold) {
  Narrative_View::Param param;
  param.collection = Lines({"Tutorial/Page_Hold_Talk", "Tutorial/Page_Tap"});
  param.endCondition = EC::OnHold;
  Narrative_View* view = OpenNarrative(param);
  ASSERT_TRUE(view);
  // Lets the 0.3 s delay pass first, so that the tap is ignored because of the hold condition and
  // not because the button was still closed.
  Wait(0.4f);
  Tap(view->button->transform());
  Wait(0.4f);
  EXPECT_EQ(view->collection->currentIndex, 0);
  const Engine::Vector2 at = Centre(view->button->transform());
  // Pressed and kept down: 0.3 s is more than the 0.2 s a hold needs, and the entry moves on while
  // the finger is still on the button.
  Now().TouchDown(1, at);
  Wait(0.3f);
  EXPECT_EQ(view->collection->currentIndex, 1);
  // Lifted only after the check, so the release cannot be what advanced the entry. The extra frame
  // lets the release be handled before the test ends.
  Now().TouchUp(1, at);
  Frames(1);
}

}  // namespace
