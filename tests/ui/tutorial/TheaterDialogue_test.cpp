/*
 * Checks which story lines Narrative_View shows for a trigger timing and when the caller's
 * callback runs. The tests build a battle from a theater ID and a party, call CheckDisplayDialogue
 * and read the open view's label. Which lines appear depends on the enable flag, the theater, the
 * timing, the party and the swap links between table rows. SetUp publishes an enabled dialogue
 * setting, so it has to run before the check is called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Programme/Data/GameSettingData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "engine/core/Log.h"
#include "tests/ui/tutorial/TutorialFixture.h"

namespace {

using Game::Narrative_View;
using Timing = Data::CharacterTheaterDialogueData::TriggerTiming;

// The shipped dialogue table's tutorial rows: 4 (any party, the only one with tickets) swaps to
// 5 (the tutorial's hero, 2001), which swaps to 6 once Rowan (1002) is in the party.
class TheaterDialogueTest : public Korvane::Testing::TutorialScreenTest {
 protected:
  void SetUp() override {
    TutorialScreenTest::SetUp();
    // The fixture keeps its own pointer to the published setting, so a test can flip the flag on
    // the object that RuntimeData holds.
    setting_ = std::make_shared<Data::GameSettingData>();
    setting_->enableCharacterDialogue = true;
    Game::RuntimeData::GetInstance().setting = setting_;
  }
  // Gathers the lines in the order they appear, letting the time-outs close them instead of
  // tapping. A two-line chain is read at 2.2 s and 6.3 s, and at 10.4 s no view is left, which
  // ends the loop. The callback holds calledBack by reference, so the caller's flag has to outlive
  // the dialogue.
  std::vector<std::string> Shown(Timing timing, bool& calledBack) {
    calledBack = false;
    Narrative_View::CheckDisplayDialogue(timing, [&calledBack] { calledBack = true; });
    std::vector<std::string> lines;
    Wait(2.2f);  // the bonus room's lines come 2 s of game time later
    // The cap of ten turns a dialogue that keeps reopening into a failed comparison instead of a
    // hang.
    for (int guard = 0; guard < 10; ++guard) {
      Narrative_View* view = Narrative_View::Open();
      if (!view) break;
      lines.push_back(view->contentLabel->text());
      EXPECT_FALSE(calledBack) << "the callback waits for the close";
      Wait(4.1f);  // each line's time-out in the running battle
    }
    return lines;
  }
  std::string T(const char* term) { return Game::Translate::T(term); }
  std::shared_ptr<Data::GameSettingData> setting_;
};

TEST_F(TheaterDialogueTest, NothingEligibleOnlyRunsTheCallback) {
  struct Case {
    const char* name;
    bool enabled;
    const char* theater;
    Timing timing;
  } cases[] = {
      {"setting off", false, "Tutorial", Timing::AfterFirstBonusRoom},
      {"rows of another theater", true, "Sample_1", Timing::AfterFirstBonusRoom},
      {"a timing without rows", true, "Tutorial", static_cast<Timing>(7)},
      {"rows that need other characters", true, "Sample_1", Timing::KillBoss},
  };
  // One battle serves the whole table of cases: the flag and the theater are changed in place
  // while the party stays at 2001.
  Battle("Tutorial", {2001});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    setting_->enableCharacterDialogue = c.enabled;
    battle_.system->gameSetting->theaterID = c.theater;
    bool calledBack = false;
    EXPECT_TRUE(Shown(c.timing, calledBack).empty());
    EXPECT_TRUE(calledBack);
  }
  // The last case left the flag on and the theater at Sample_1, so this timing again has no line
  // to show and the null callback is met on that path.
  Narrative_View::CheckDisplayDialogue(Timing::AfterFirstBonusRoom, nullptr);  // no callback: fine
}

TEST_F(TheaterDialogueTest, SwapChainsFollowTheParty) {
  struct Case {
    const char* name;
    std::vector<int> party;
    std::vector<std::string> lines;
  } cases[] = {
      {"the tutorial's hero alone", {2001},
       {"Another room cleared. Keep going.", "The gate ahead is open. Move!"}},
      {"with Rowan", {2001, 1002}, {"Rowan! Over here, there's loot.", "Loot first, questions later."}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Battle("Tutorial", c.party);
    // Repeating the check in one battle shows that the chain ends at the same row on each draw and
    // that a finished dialogue does not block the next.
    for (int draw = 0; draw < 3; ++draw) {
      bool calledBack = false;
      EXPECT_EQ(Shown(Timing::AfterFirstBonusRoom, calledBack), c.lines);
      EXPECT_TRUE(calledBack);
    }
    // Battle overwrites the pointers in battle_ without removing the old objects, so the old
    // system is destroyed while its pointer is still at hand.
    battle_.system->gameObject()->SetActive(false);
    Engine::Destroy(battle_.system->gameObject());
    Frames(1);
  }
}

// A swap list that leads back to a row the chain passed stops there, once, with one warning.
TEST_F(TheaterDialogueTest, ACycleStopsWithOneWarning) {
  Battle("Tutorial", {2001, 1002});
  auto db = Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>();
  // The write goes through the row pointer into the table itself, making the chain 4, 5, 6, 4.
  // Rowan has to be in the party, or the chain would end at 5 and miss the cycle.
  for (const auto& row : *db->CharacterTheaterDialogueDataDict().Find(Timing::AfterFirstBonusRoom))
    if (row->id == 6) row->upperSwap = {4};
  Engine::LogCapture log;
  bool calledBack = false;
  EXPECT_EQ(Shown(Timing::AfterFirstBonusRoom, calledBack),
            (std::vector<std::string>{"Rowan! Over here, there's loot.", "Loot first, questions later."}));
  EXPECT_TRUE(calledBack);
  int chainWarnings = 0;
  // The comparison adds 1 for a line that holds the text, so this counts log lines and not
  // occurrences.
  for (const auto& line : log.Lines()) chainWarnings += line.text.find("upperSwap chain") != std::string::npos;
  EXPECT_EQ(chainWarnings, 1);
  EXPECT_TRUE(log.Contains("comes back to dialogue 4; it stops at dialogue 6"));
}

// Boss moments show at once with the game paused, and resume it at the close.
TEST_F(TheaterDialogueTest, BossAppearShowsPaused) {
  Battle("Sample_1", {1001});
  bool calledBack = false;
  Narrative_View::CheckDisplayDialogue(Timing::BossAppear, [&] { calledBack = true; });
  // Two frames are enough here because this timing has no 2 s delay like the bonus room's.
  Frames(2);
  Narrative_View* view = Narrative_View::Open();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->contentLabel->text(), "That one is strong. Stay sharp!");
  EXPECT_TRUE(Ravik::GamePlay::TimeScaleController::IsGamePaused);
  Wait(0.4f);
  Tap(view->button->transform());
  // Both results are read straight after the tap with no further wait, so the close has to run the
  // callback and lift the pause together.
  EXPECT_TRUE(calledBack);
  EXPECT_FALSE(Ravik::GamePlay::TimeScaleController::IsGamePaused);
}

}  // namespace
