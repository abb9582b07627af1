/*
 * Tests the tutorial's progress record and the focus that guides the player's taps. The record is
 * kept in memory and on the device under one key; clearing memory makes the next read take the
 * device copy, which the tests use to set up a state. Sub-steps live beside the record, read as
 * NONE outside their own main step, and send analytics events when they change. The second fixture
 * adds a real screen with two buttons and checks how button restriction, the darkening mask and
 * open dialogs work together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Controller/TutorialStartMoveTracker.h"
#include "Programme/UI/FocusMask.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/services/Analytics.h"
#include "tests/Programme/ScreenFixture.h"
#include "tests/support/TestWorld.h"

namespace {

using Game::TutorialManager;
using Step = Game::TutorialRecord::TutorialStep;
using Battle = TutorialManager::BattleSubStep;
using LevelUp = TutorialManager::LevelUpCharacterSubStep;
using GoStage = TutorialManager::GoStageCatalogSubStep;
using Leave = TutorialManager::LeaveStageAndStartGachaSubStep;
using AddTeam = TutorialManager::AddTeamSubStep;
using Korvane::Testing::WorldTest;

class TutorialManagerTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // No log file is written; the tests read events back from the recorded list.
    Engine::Analytics::Initialize({.logFile = {}, .writeFile = false});
    Engine::Log::SetDiagnosticsEnabled(true);
    // Connects the battle's view of the tutorial to the manager, which the IsInTutorialBattle
    // check needs.
    TutorialManager::InstallStateSource();
  }
  // A record as the device would hold it, read afresh (nothing is sent).
  static void OnDevice(const std::string& text) {
    // Store first, then clear: with a record still in memory the new text would not be read.
    Engine::PlayerPrefs::SetString(TutorialManager::PP_Key, text);
    TutorialManager::Clear();
  }
  // Keeps just the event ids, in the order they were sent, so whole lists can be compared.
  static std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const auto& e : Engine::Analytics::RecordedEvents()) out.push_back(e.eventId);
    return out;
  }
};

// The six sub-steps as one value, so that a test row also states which ones must be NONE. battle
// and purple share one enum type, so swapping them in an initialiser still compiles.
struct SubSteps {
  Battle battle, purple;
  LevelUp levelUp;
  GoStage goStage;
  Leave leave;
  AddTeam addTeam;
};
SubSteps Read() {
  // The values fill the struct by position, so their order must follow its fields.
  return {TutorialManager::CurrentBattleSubStep(),          TutorialManager::CurrentPurpleSubStep(),
          TutorialManager::CurrentLevelUpCharacterSubStep(), TutorialManager::CurrentGoStageCatalogCharacterSubStep(),
          TutorialManager::CurrentLeaveStageAndStartGachaSubStep(), TutorialManager::CurrentAddTeamSubStep()};
}
// Each field is checked on its own, so one run shows all that differ; callers add a trace to name
// the row.
void ExpectSubSteps(const SubSteps& want) {
  const SubSteps got = Read();
  EXPECT_EQ(got.battle, want.battle);
  EXPECT_EQ(got.purple, want.purple);
  EXPECT_EQ(got.levelUp, want.levelUp);
  EXPECT_EQ(got.goStage, want.goStage);
  EXPECT_EQ(got.leave, want.leave);
  EXPECT_EQ(got.addTeam, want.addTeam);
}
const SubSteps kAllNone{Battle::NONE, Battle::NONE, LevelUp::NONE, GoStage::NONE, Leave::NONE, AddTeam::NONE};

// No record means the player is past the tutorial: completed is true, the step is NONE, and the
// setters must neither create a record nor store or send anything.
TEST_F(TutorialManagerTest, WithoutARecordTheTutorialCountsAsDoneAndChangesDoNothing) {
  EXPECT_FALSE(TutorialManager::HasTutorialRecord());
  EXPECT_TRUE(TutorialManager::IsTutorialCompleted());
  EXPECT_FALSE(TutorialManager::IsInTutorial());
  EXPECT_EQ(TutorialManager::CurrentStep(), Step::NONE);
  EXPECT_FALSE(TutorialManager::isSkillTreeTutorialCompleted());
  ExpectSubSteps(kAllNone);
  TutorialManager::SetCurrentStep(Step::AddTeam);
  TutorialManager::SetTutorialCompleted(true);
  TutorialManager::SetIsSkillTreeTutorialCompleted(true);
  TutorialManager::API_UpdateTutorialRecord();
  EXPECT_FALSE(TutorialManager::HasTutorialRecord());
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey(TutorialManager::PP_Key));
  EXPECT_TRUE(Events().empty());
}

// Each main step shows its own sub-step (at its first value after a fresh start) and NONE for
// the others.
TEST_F(TutorialManagerTest, SubStepsReadOnlyInTheirOwnMainStep) {
  struct Row {
    int step;
    SubSteps want;
  };
  // Steps 1, 11, 2, 3, 4 and 6 own one sub-step each; 0, 5 and 12 own none. Steps 1 and 11 use the
  // same enum but keep separate values.
  const Row rows[] = {
      {1, {Battle::KorvaneTap_Instruct, Battle::NONE, LevelUp::NONE, GoStage::NONE, Leave::NONE, AddTeam::NONE}},
      {11, {Battle::NONE, Battle::KorvanePurpleLight, LevelUp::NONE, GoStage::NONE, Leave::NONE, AddTeam::NONE}},
      {2, {Battle::NONE, Battle::NONE, LevelUp::ClickCharacterNavi, GoStage::NONE, Leave::NONE, AddTeam::NONE}},
      {3, {Battle::NONE, Battle::NONE, LevelUp::NONE, GoStage::ClickGoBattle, Leave::NONE, AddTeam::NONE}},
      {4, {Battle::NONE, Battle::NONE, LevelUp::NONE, GoStage::NONE, Leave::StageEndMessage, AddTeam::NONE}},
      {6, {Battle::NONE, Battle::NONE, LevelUp::NONE, GoStage::NONE, Leave::NONE, AddTeam::ClickEditTeamButton}},
      {0, kAllNone},
      {5, kAllNone},
      {12, kAllNone},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.step);
    OnDevice(R"({"isCompleted":false,"step":)" + std::to_string(r.step) + "}");
    ExpectSubSteps(r.want);
  }

  // Clear puts the sub-steps back to their first values, except the purple one and the deflect
  // count; the record comes back from the device.
  TutorialManager::SetCurrentBattleSubStep(Battle::KorvaneBoss);
  // The record stands at step 12, the last row, where the sub-steps read as NONE; the setter still
  // stores its value, as step 11 shows after Clear.
  TutorialManager::SetCurrentPurpleSubStep(Battle::End);
  TutorialManager::SetCurrentLevelUpCharacterSubStep(LevelUp::End);
  TutorialManager::SetCurrentGoStageCatalogCharacterSubStep(GoStage::End);
  TutorialManager::SetCurrentLeaveStageAndStartGachaSubStep(Leave::FinishGacha);
  TutorialManager::SetCurrentAddTeamSubStep(AddTeam::End);
  TutorialManager::SetDeflectTutorialCount(1);
  TutorialManager::Clear();
  EXPECT_EQ(TutorialManager::CurrentStep(), Step::SkillTreeTutorial);
  // Rows are taken by copy here because the expected purple value is changed for step 11.
  for (Row r : rows) {
    SCOPED_TRACE(r.step);
    if (r.step == 11) r.want.purple = Battle::End;  // kept through Clear
    // isCompleted is left out this time; a missing field reads as false, so the sub-steps still
    // show.
    OnDevice(R"({"step":)" + std::to_string(r.step) + "}");
    ExpectSubSteps(r.want);
  }
  EXPECT_EQ(TutorialManager::DeflectTutorialCount(), 1);
}

TEST_F(TutorialManagerTest, SavedRecordsRoundTripAndBadOnesKeepWhatCanBeRead) {
  TutorialManager::StartTutorial();
  // Starting saves at once. The text is compared whole, so field order and the absence of spaces
  // matter too.
  EXPECT_EQ(Engine::PlayerPrefs::GetString("tutorial"),
            R"({"isCompleted":false,"step":1,"isSkillTreeTutorialCompleted":false})");
  Engine::PlayerPrefs::SetString("tutorial", R"({"isCompleted":true,"step":8,"isSkillTreeTutorialCompleted":true})");
  TutorialManager::Clear();
  TutorialManager::SaveToLoacl();  // nothing in memory yet: the device copy stays as it is
  // Reads the device copy into memory, so the save that follows has something to write and must
  // reproduce the same text.
  TutorialManager::SetupTutorial();
  TutorialManager::SaveToLoacl();
  EXPECT_EQ(Engine::PlayerPrefs::GetString("tutorial"),
            R"({"isCompleted":true,"step":8,"isSkillTreeTutorialCompleted":true})");

  struct Row {
    const char* text;
    bool kept;  // a record is read and the device copy stays
    Step step;
    bool completed, skillTree;
    const char* warning;  // nullptr: none
  };
  const char* broken = "Tutorial Record is broken! Clear...";
  // Text that is not a JSON object is dropped with a warning, its key is deleted, and the state
  // equals having no record, hence completed is true. An object is kept even when its step is
  // unusable. Step 12 implies the skill tree flag without the field being set, while step 11 does
  // not, and "12" as a string is read as the number.
  const Row rows[] = {
      {R"({"step":)", false, Step::NONE, true, false, broken},
      {"", false, Step::NONE, true, false, broken},
      {"[1,2]", false, Step::NONE, true, false, broken},
      {"\"tutorial\"", false, Step::NONE, true, false, broken},
      {R"({"isCompleted":false,"step":12})", true, Step::SkillTreeTutorial, false, true, nullptr},
      {R"({"isCompleted":false,"step":11})", true, Step::PurpleTutorial, false, false, nullptr},
      {R"({"step":"12"})", true, Step::SkillTreeTutorial, false, true, nullptr},
      {R"({"step":0,"isCompleted":true})", true, Step::NONE, true, false, nullptr},
      {R"({})", true, Step::NONE, false, false, nullptr},
      // Steps this client does not know: NONE, and the completion and flag stand.
      {R"({"isCompleted":true,"step":13,"isSkillTreeTutorialCompleted":true})", true, Step::NONE, true, true,
       "unknown step 13"},
      {R"({"isCompleted":true,"step":-1})", true, Step::NONE, true, false, "unknown step -1"},
      {R"({"isCompleted":true,"step":2147483648})", true, Step::NONE, true, false, "unknown step"},
      {R"({"isCompleted":true,"step":1e300})", true, Step::NONE, true, false, "unknown step"},
      {R"({"isCompleted":true,"step":"first"})", true, Step::NONE, true, false, "unknown step"},
      {R"({"isCompleted":true,"step":1.5})", true, Step::NONE, true, false, "unknown step"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    // A new capture for each row, opened before the record is read, so a warning from an earlier
    // row cannot satisfy this one.
    Engine::LogCapture log;
    OnDevice(r.text);
    EXPECT_EQ(TutorialManager::HasTutorialRecord(), r.kept);
    EXPECT_EQ(TutorialManager::CurrentStep(), r.step);
    EXPECT_EQ(TutorialManager::IsTutorialCompleted(), r.completed);
    EXPECT_EQ(TutorialManager::isSkillTreeTutorialCompleted(), r.skillTree);
    EXPECT_EQ(Engine::PlayerPrefs::HasKey("tutorial"), r.kept);
    // Reading does not rewrite the device copy: a step of 13 reads as NONE here but stays 13 in
    // storage.
    if (r.kept) EXPECT_EQ(Engine::PlayerPrefs::GetString("tutorial"), r.text);
    if (r.warning)
      EXPECT_TRUE(log.Contains(r.warning));
    else
      EXPECT_FALSE(log.Contains("Tutorial Record")) << "no warning";
  }

  // A new record is kept on the device and read by the battle.
  TutorialManager::StartTutorial();
  // The battle sees the new record through the installed state source, without a reload.
  EXPECT_TRUE(Ravik::GamePlay::TutorialStateSource::IsInTutorialBattle());
  TutorialManager::Clear();  // memory only: the device copy comes back
  EXPECT_EQ(TutorialManager::CurrentStep(), Step::EnterBattle);
}

TEST_F(TutorialManagerTest, SubStepChangesAreTrackedUnderTheStepBeingLeft) {
  Engine::LogCapture log;
  OnDevice(R"({"step":1})");
  // The event names the sub-step being left: going from KorvaneTap_Instruct to KorvaneTap sends
  // KorvaneTap_Instruct, and the next change sends KorvaneTap.
  TutorialManager::SetCurrentBattleSubStep(Battle::KorvaneTap);
  TutorialManager::SetCurrentBattleSubStep(Battle::KorvaneBoss);
  EXPECT_EQ(TutorialManager::CurrentBattleSubStep(), Battle::KorvaneBoss);
  OnDevice(R"({"step":11})");
  // A purple change sends two events, the sub-step being left and the same name with ":start"; the
  // log line also carries the next sub-step.
  TutorialManager::SetCurrentPurpleSubStep(Battle::End);
  EXPECT_EQ(TutorialManager::CurrentPurpleSubStep(), Battle::End);
  EXPECT_TRUE(log.Contains("[GA Design Fields] Tutorial:PurpleTutorial:KorvanePurpleLight:start | nextStep=End"));
  EXPECT_TRUE(log.Contains(" GA Log :Tutorial:EnterBattle:KorvaneTap_Instruct"));
  // Outside the tutorial only the purple "start" event goes out.
  OnDevice(R"({"step":11,"isCompleted":true})");
  // With the record completed this sends nothing. The purple change after it still sends
  // "End:start", because the purple sub-step kept End when OnDevice cleared memory.
  TutorialManager::SetCurrentBattleSubStep(Battle::End);
  TutorialManager::SetCurrentPurpleSubStep(Battle::KorvaneBoss);
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "Tutorial:EnterBattle:KorvaneTap_Instruct",
                          "Tutorial:EnterBattle:KorvaneTap",
                          "Tutorial:PurpleTutorial:KorvanePurpleLight",
                          "Tutorial:PurpleTutorial:KorvanePurpleLight:start",
                          "Tutorial:PurpleTutorial:End:start",
                      }));
}

TEST_F(TutorialManagerTest, OneOffLessonsLiveOnTheDevice) {
  struct Row {
    const char* key;
    bool (*get)();
    void (*set)(bool);
  };
  // Each lesson has a key of its own, so one loop can check that getter, setter and key belong
  // together.
  const Row rows[] = {
      {"tutorial_Daily", &TutorialManager::IsDailyTutorialCompleted, &TutorialManager::SetDailyTutorialCompleted},
      {"tutorial_PurpleDeflect", &TutorialManager::IsPurpleDeflectTutorialCompleted,
       &TutorialManager::SetPurpleDeflectTutorialCompleted},
      {"tutorial_PurpleDeflectStart", &TutorialManager::IsPurpleDeflectTutorialStarted,
       &TutorialManager::SetPurpleDeflectTutorialStarted},
      {"tutorial_SkillReady", &TutorialManager::IsSkillReadyTutorialCompleted,
       &TutorialManager::SetSkillReadyTutorialCompleted},
      {"tutorial_ChangeCharacter", &TutorialManager::IsChangeCharacterTutorialCompleted,
       &TutorialManager::SetChangeCharacterTutorialCompleted},
      {"tutorial_TeamSkillTree", &TutorialManager::IsTeamSkillTreeTutorialCompleted,
       &TutorialManager::SetTeamSkillTreeTutorialCompleted},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_FALSE(r.get());
    Engine::PlayerPrefs::SetInt(r.key, 0);  // any stored value counts
    EXPECT_TRUE(r.get());
    // Removes the value stored by hand, so the next checks prove that the setter writes it.
    Engine::PlayerPrefs::DeleteKey(r.key);
    r.set(true);
    // The default of -1 keeps a missing key apart from a stored value.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(r.key, -1), 1);
    EXPECT_TRUE(r.get());
    // Clearing must delete the key: a stored 0 would still read as completed.
    r.set(false);
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(r.key));
    EXPECT_FALSE(r.get());
  }
  Engine::LogCapture log;
  Engine::PlayerPrefs::SetInt("tutorial_PurpleDeflectStart", 1);
  // Called for its log line; the result is not needed here.
  TutorialManager::IsPurpleDeflectTutorialStarted();
  EXPECT_TRUE(log.Contains("IsPurpleDeflectTutorialStarted: true"));

  // The deflect lesson reads the battle's count, not its key: a fresh start forgets it.
  TutorialManager::SetDeflectTutorialCompleted(true);
  // The setter does write a key, but the getter below ignores it and asks whether the count has
  // reached its maximum.
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("tutorial_Deflect", -1), 1);
  EXPECT_FALSE(TutorialManager::IsDeflectTutorialCompleted());
  TutorialManager::SetDeflectTutorialCount(TutorialManager::DeflectTutorialMaxCount);
  EXPECT_TRUE(TutorialManager::IsDeflectTutorialCompleted());
  TutorialManager::SetDeflectTutorialCompleted(false);
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("tutorial_Deflect"));
}

TEST_F(TutorialManagerTest, TheMoveTrackerReportsTheFirstDragOnce) {
  OnDevice(R"({"step":1})");
  Engine::GameObject* player = world().CreateGameObject("Player");
  player->transform()->SetPosition({1, 0, 1});
  auto* tracker = world().CreateGameObject("Tracker")->AddComponent<Game::TutorialStartMoveTracker>();
  // The tracker goes away by itself after reporting; the Ref then reads as empty, where the raw
  // pointer would dangle.
  Engine::Ref<Game::TutorialStartMoveTracker> ref(tracker);
  tracker->Setup(player->transform());
  // The start is (1, 0, 1), so the offsets 0.3 and 0.4 give a distance of 0.5, and the limit
  // itself must not count.
  player->transform()->SetPosition({1.3f, 0, 1.4f});  // exactly 0.5 away: not yet
  Frames(2);
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(ref);
  // The offsets 0.3 and 0.41 give about 0.508, just past the limit.
  player->transform()->SetPosition({1.3f, 0, 1.41f});
  Frames(1);
  // A second, much longer move shows that no further event follows the first.
  player->transform()->SetPosition({5, 0, 5});
  Frames(2);
  EXPECT_EQ(Events(), (std::vector<std::string>{"Tutorial:EnterBattle:StartDrag"}));
  EXPECT_FALSE(ref);

  // A tracker whose transform has gone does nothing.
  auto* orphan = world().CreateGameObject("Tracker2")->AddComponent<Game::TutorialStartMoveTracker>();
  Engine::GameObject* gone = world().CreateGameObject("Gone");
  orphan->Setup(gone->transform());
  // The target goes before the tracker's first frame, so the tracker has to notice the lost
  // transform instead of reading its position.
  Engine::DestroyImmediate(gone);
  Frames(2);
  // Still the one event from the first tracker.
  EXPECT_EQ(Events().size(), 1u);
}

// ---- Focus on the screen root's mask, with a real template's buttons.

class TutorialFocusTest : public Korvane::Testing::ScreenTest {
 protected:
  void SetUp() override {
    // The base class creates root_, which the mask and the slider's layer are looked up from.
    ScreenTest::SetUp();
    TutorialManager::InstallStateSource();
    mask_ = root_->GetComponentInChildren<Game::FocusMask>(true);
    ASSERT_TRUE(mask_);
    Game::FocusMask::instance = mask_;  // as the scene root registers it at start
    slider_ = RavikCommon::ResourcesController::Create("UI/ItemAmountSlider", Layer("ViewLayer"));
    ASSERT_TRUE(slider_);
    Frames(1);
    plus_ = Get<RavikCommon::ButtonExBase>(slider_, "Plus");
    minus_ = Get<RavikCommon::ButtonExBase>(slider_, "Minus");
    ASSERT_TRUE(plus_ && minus_);
    // Counting callbacks show which button really took a tap, whatever the mask looks like.
    plus_->Setup([this] { ++plusClicks_; });
    minus_->Setup([this] { ++minusClicks_; });
  }
  void TearDown() override {
    // The target is static: if left set, it would keep restricting buttons in the tests that
    // follow.
    RavikCommon::ButtonExBase::RestrictTarget = nullptr;
    ScreenTest::TearDown();
  }
  // Taps both buttons, letting each one's input block pass.
  void TapBoth() {
    Tap(plus_->transform());
    Wait(0.35f);
    Tap(minus_->transform());
    Wait(0.35f);
  }
  // Tells whether the mask object is switched on; it says nothing about how dark it is.
  bool MaskShown() { return mask_->gameObject()->activeSelf(); }

  Game::FocusMask* mask_ = nullptr;
  Engine::GameObject* slider_ = nullptr;
  RavikCommon::ButtonExBase *plus_ = nullptr, *minus_ = nullptr;
  int plusClicks_ = 0, minusClicks_ = 0;
};

TEST_F(TutorialFocusTest, FocusHelpersRestrictInputAndDriveTheMask) {
  auto* plusRect = static_cast<Engine::RectTransform*>(plus_->transform());
  auto* minusRect = static_cast<Engine::RectTransform*>(minus_->transform());
  auto* amount = static_cast<Engine::RectTransform*>(Find(slider_, "Amount"));

  TutorialManager::FocusButton(plus_);
  // Gives the darkening time to reach its full alpha of 0.7 before it is compared.
  Wait(0.3f);
  EXPECT_EQ(RavikCommon::ButtonExBase::RestrictTarget.get(), plus_);
  EXPECT_TRUE(Game::FocusMask::IsLifted(plus_->gameObject()));
  EXPECT_NEAR(mask_->Mask->color().a, 0.7f, 1e-3);
  TapBoth();
  // Both buttons were tapped, but just the restricted target answered.
  EXPECT_EQ(plusClicks_, 1);
  EXPECT_EQ(minusClicks_, 0);

  // Another rectangle lifted, input still only on the target.
  TutorialManager::FocusButton(plus_, amount);
  EXPECT_TRUE(Game::FocusMask::IsLifted(amount->gameObject()));
  EXPECT_FALSE(Game::FocusMask::IsLifted(plus_->gameObject()));
  // The mask follows the lifted rectangle, while the input restriction stays with the button; the
  // two can differ.
  EXPECT_EQ(mask_->lockedTransform.get(), amount);
  EXPECT_EQ(RavikCommon::ButtonExBase::RestrictTarget.get(), plus_);

  // Unlocked: the lifted button takes taps and nothing is restricted; the other one stays
  // under the darkening.
  TutorialManager::FocusAndUnlock(minus_);
  EXPECT_FALSE(RavikCommon::ButtonExBase::RestrictTarget);
  EXPECT_TRUE(Game::FocusMask::IsLifted(minus_->gameObject()));
  TapBoth();
  // No target is set now, so it is the mask lying over the plus button that keeps its count at 1.
  EXPECT_EQ(plusClicks_, 1);
  EXPECT_EQ(minusClicks_, 1);
  // The overload for a rectangle; lifting a new one puts the earlier one back under the mask.
  TutorialManager::FocusAndUnlock(plusRect);
  EXPECT_TRUE(Game::FocusMask::IsLifted(plus_->gameObject()));
  EXPECT_FALSE(Game::FocusMask::IsLifted(minusRect->gameObject()));

  // Black screen: nothing takes input.
  TutorialManager::FocusButton(minus_);
  TutorialManager::BlockWithBlackScreen();
  // RestrictTarget is empty here as well, so the block comes from the mask, with nothing lifted
  // above it.
  EXPECT_FALSE(RavikCommon::ButtonExBase::RestrictTarget);
  EXPECT_FALSE(Game::FocusMask::IsLifted(minus_->gameObject()));
  Wait(0.3f);
  TapBoth();
  EXPECT_EQ(plusClicks_, 1);
  EXPECT_EQ(minusClicks_, 1);

  // Lost focus: the mask goes and both buttons answer.
  TutorialManager::LostFocus();
  Wait(0.3f);
  EXPECT_FALSE(MaskShown());
  TapBoth();
  EXPECT_EQ(plusClicks_, 2);
  EXPECT_EQ(minusClicks_, 2);
  // Releasing must be harmless when no focus is held, as callers may do it twice.
  TutorialManager::LostFocus();  // a second release changes nothing
  EXPECT_FALSE(MaskShown());
}

TEST_F(TutorialFocusTest, ADialogShownUnderAFocusLiftsItWhileShown) {
  using DialogSystem::DialogController;
  TutorialManager::FocusButton(plus_);
  int ok = 0;
  DialogSystem::Dialog* first = DialogController::Show("first", "OK", [&] { ++ok; });
  DialogSystem::Dialog* second = DialogController::Show("second", "OK", [&] { ++ok; });
  ASSERT_TRUE(first && second);
  // The restriction has to go as soon as a dialog shows, or the dialog's own buttons could not
  // take the tap that closes it.
  EXPECT_FALSE(RavikCommon::ButtonExBase::RestrictTarget);
  Wait(0.3f);
  EXPECT_FALSE(MaskShown());
  // The newest dialog is closed first, while the first one stays open and must hold the focus
  // back.
  Tap(second->buttonList.at(0)->transform());
  // Lets the closing finish; the focus is checked after that.
  Wait(0.5f);
  EXPECT_EQ(ok, 1);
  // One dialog is still open: the focus stays lifted.
  EXPECT_FALSE(RavikCommon::ButtonExBase::RestrictTarget);
  Tap(first->buttonList.at(0)->transform());
  Wait(0.5f);
  EXPECT_EQ(ok, 2);
  // The last one closed: the focus is back on its button.
  EXPECT_EQ(RavikCommon::ButtonExBase::RestrictTarget.get(), plus_);
  EXPECT_TRUE(MaskShown());
  EXPECT_TRUE(Game::FocusMask::IsLifted(plus_->gameObject()));
  // Plus answers and minus does not, so the restriction itself is back and not just the mask.
  TapBoth();
  EXPECT_EQ(plusClicks_, 1);
  EXPECT_EQ(minusClicks_, 0);

  // A focus lifted by someone else while the dialog is open stays lifted.
  DialogSystem::Dialog* third = DialogController::Show("third", "OK", nullptr);
  // This also drops the focus kept for later, so closing the dialog must not bring it back.
  TutorialManager::LostFocus();
  Wait(0.3f);
  Tap(third->buttonList.at(0)->transform());
  Wait(0.5f);
  EXPECT_FALSE(RavikCommon::ButtonExBase::RestrictTarget);
  EXPECT_FALSE(MaskShown());

  // Without a focus a dialog changes nothing.
  DialogSystem::Dialog* fourth = DialogController::Show("fourth", "OK", nullptr);
  Wait(0.3f);
  Tap(fourth->buttonList.at(0)->transform());
  Wait(0.5f);
  EXPECT_FALSE(RavikCommon::ButtonExBase::RestrictTarget);
  EXPECT_FALSE(MaskShown());

  // A dialog that went without closing (its scene went) holds no later one.
  TutorialManager::FocusButton(plus_);
  DialogSystem::Dialog* dropped = DialogController::Show("dropped", "OK", nullptr);
  // Destroying the object skips the normal close. If this dialog still counted as open, closing
  // the fifth would not be the last close and the focus on minus would not return.
  Engine::DestroyImmediate(dropped->gameObject());
  Frames(1);
  TutorialManager::FocusButton(minus_);
  DialogSystem::Dialog* fifth = DialogController::Show("fifth", "OK", nullptr);
  EXPECT_FALSE(RavikCommon::ButtonExBase::RestrictTarget);
  Wait(0.3f);
  Tap(fifth->buttonList.at(0)->transform());
  Wait(0.5f);
  // The focus that returns is the one placed last, on minus, not the earlier one on plus.
  EXPECT_EQ(RavikCommon::ButtonExBase::RestrictTarget.get(), minus_);
}

// A screen's tutorial hook that places its focus after a failed request's dialog showed: the
// dialog's button still takes the tap, and the focus comes once the last dialog has closed. A
// focus lifted meanwhile ends the wait.
TEST_F(TutorialFocusTest, AFocusPlacedWhileADialogIsOpenWaitsForItToClose) {
  using DialogSystem::DialogController;
  int retried = 0;
  DialogSystem::Dialog* failed = DialogController::Show("failed", "Retry", [&] { ++retried; });
  DialogSystem::Dialog* other = DialogController::Show("other", "OK", nullptr);
  ASSERT_TRUE(failed && other);
  // With dialogs open the focus is only remembered: no target is set and the mask stays hidden
  // until the last close.
  TutorialManager::FocusButton(plus_);
  EXPECT_FALSE(RavikCommon::ButtonExBase::RestrictTarget);
  Wait(0.3f);
  EXPECT_FALSE(MaskShown());
  Tap(other->buttonList.at(0)->transform());
  Wait(0.5f);
  EXPECT_FALSE(RavikCommon::ButtonExBase::RestrictTarget);  // one dialog still open
  Tap(failed->buttonList.at(0)->transform());
  Wait(0.5f);
  // The Retry tap got through, which a focus applied at once would have prevented.
  EXPECT_EQ(retried, 1);
  EXPECT_EQ(RavikCommon::ButtonExBase::RestrictTarget.get(), plus_);
  EXPECT_TRUE(MaskShown());
  TapBoth();
  EXPECT_EQ(plusClicks_, 1);
  EXPECT_EQ(minusClicks_, 0);

  DialogSystem::Dialog* again = DialogController::Show("again", "OK", nullptr);
  // The order matters: the focus is waiting when LostFocus comes, so the release must cancel the
  // wait as well as a focus already shown.
  TutorialManager::FocusButton(minus_);
  TutorialManager::LostFocus();
  Tap(again->buttonList.at(0)->transform());
  Wait(0.5f);
  EXPECT_FALSE(RavikCommon::ButtonExBase::RestrictTarget);
  EXPECT_FALSE(MaskShown());
}

TEST_F(TutorialFocusTest, TheSummonConfirmationTakesTheFocusOnItsSecondButton) {
  Engine::PlayerPrefs::SetString("tutorial", R"({"step":4})");
  TutorialManager::Clear();
  // This sub-step is readable only in main step 4, so the record is put there first.
  TutorialManager::SetCurrentLeaveStageAndStartGachaSubStep(Leave::ConfirmSummon);
  // A focus already stands on another button; the dialog must move it to its own second button
  // instead of lifting it as other dialogs do.
  TutorialManager::FocusButton(plus_);
  int clicks[2] = {0, 0};
  DialogSystem::DialogSetting setting;
  setting.AddButton("a", [&] { ++clicks[0]; });
  setting.AddButton("b", [&] { ++clicks[1]; });
  DialogSystem::Dialog* d = DialogSystem::DialogController::Show(setting);
  ASSERT_TRUE(d);
  // Showing the dialog is what moves the sub-step on from ConfirmSummon, before a button is
  // tapped.
  EXPECT_EQ(TutorialManager::CurrentLeaveStageAndStartGachaSubStep(), Leave::StartSummon);
  EXPECT_EQ(RavikCommon::ButtonExBase::RestrictTarget.get(), d->buttonList.at(1).get());
  EXPECT_TRUE(Game::FocusMask::IsLifted(d->buttonList.at(1)->gameObject()));
  Wait(0.3f);
  // The first button is tried first: it must ignore the tap and leave the dialog open, so that the
  // second can still answer.
  Tap(d->buttonList.at(0)->transform());
  // The same pause as in TapBoth, so an input block from the first tap cannot swallow the second.
  Wait(0.35f);
  Tap(d->buttonList.at(1)->transform());
  Wait(0.5f);
  EXPECT_EQ(clicks[0], 0);
  EXPECT_EQ(clicks[1], 1);
}

}  // namespace
