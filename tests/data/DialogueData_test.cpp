/*
 * Follows one dialogue row from table text to the screen: decoding its cells, encoding them back,
 * drawing a row for a theater and party, and handing its lines to a pop-up. The decoding and
 * drawing tests use plain rows and seeded random sources, so they need no world. The show tests
 * run in a test world where SetUp installs a recording host and a small English term table before
 * a row is shown. They then move time by hand with Advance, read what the host recorded and call
 * the stored completion themselves to stand for the player closing the pop-up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Programme/Data/CharacterTheaterDialogueData.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/localization/Localization.h"
#include "engine/math/Random.h"
#include "tests/support/TestWorld.h"

using Data::CharacterTheaterDialogueData;
using Data::CharacterTheaterDialogueDataPtr;
using Timing = Data::CharacterTheaterDialogueData::TriggerTiming;

namespace {

// Cells may arrive as text or as numbers, and both must give the same field. A timing is matched
// by its exact name or read as a number. An unmatched name such as "bossappear" or "Boss" falls
// back to NONE, while the number 7 is kept even though no name is tied to it.
TEST(DialogueRow, ReadsCellsTimingAndLines) {
  struct Case {
    const char* row;
    // The lambdas take auto&, which deduces a const row through this signature, so a check can
    // read the row but not change it.
    std::function<void(const CharacterTheaterDialogueData&)> check;
  } cases[] = {
      {R"({"triggerTiming": "BossAppear"})", [](auto& d) { EXPECT_EQ(d.triggerTiming, Timing::BossAppear); }},
      {R"({"triggerTiming": "bossappear"})", [](auto& d) { EXPECT_EQ(d.triggerTiming, Timing::NONE); }},
      {R"({"triggerTiming": "3"})", [](auto& d) { EXPECT_EQ(d.triggerTiming, Timing::KillBoss); }},
      {R"({"triggerTiming": 1})", [](auto& d) { EXPECT_EQ(d.triggerTiming, Timing::AfterFirstBonusRoom); }},
      {R"({"triggerTiming": "7"})", [](auto& d) { EXPECT_EQ(static_cast<int>(d.triggerTiming), 7); }},
      {R"({"triggerTiming": "Boss"})", [](auto& d) { EXPECT_EQ(d.triggerTiming, Timing::NONE); }},
      {R"({"id": "12", "weight": 3})",
       [](auto& d) {
         EXPECT_EQ(d.id, 12);
         EXPECT_EQ(d.weight, 3);
       }},
      {R"({"characterIDs": "2001, ,2002"})",
       [](auto& d) {
         // The blank entry between the commas is dropped rather than read as 0, which would put a
         // character nobody has into the list.
         EXPECT_EQ(d.characterIDs, (std::vector<int>{2001, 2002}));
       }},
      {R"({"theaterKeys": "T1, T2,,"})",
       [](auto& d) {
         // The space before T2 is trimmed and the two empty entries at the end are dropped.
         EXPECT_EQ(d.theaterKeys, (std::vector<std::string>{"T1", "T2"}));
       }},
      {R"({"upperSwap": "5,x,6"})",
       [](auto& d) {
         // An entry that is no number is skipped and its neighbours survive, so "5,x,6" gives two
         // ids.
         EXPECT_EQ(d.upperSwap, (std::vector<int>{5, 6}));
       }},
      {R"({"id": 1})",
       [](auto& d) { EXPECT_TRUE(d.theaterKeys.empty() && d.characterIDs.empty() && d.dialogues.empty()); }},
      {R"({"dialogues": [{"characterID": "2001", "dialogueKey": "Dlg/A"}, {"characterID": 2002, "dialogueKey": "Dlg/B"}]})",
       [](auto& d) {
         // A failed ASSERT returns from this lambda only: it keeps the indexing below in bounds,
         // and the loop still goes on to the next case.
         ASSERT_EQ(d.dialogues.size(), 2u);
         EXPECT_EQ(d.dialogues[0].characterID, 2001);
         EXPECT_EQ(d.dialogues[1].dialogueKey, "Dlg/B");
       }},
      {R"({"dialogues": "[{\"characterID\": 3, \"dialogueKey\": \"Dlg/C\"}]"})",
       [](auto& d) {
         // Here the list is a string cell that itself holds JSON text; it must decode like a real
         // array.
         ASSERT_EQ(d.dialogues.size(), 1u);
         EXPECT_EQ(d.dialogues[0].characterID, 3);
       }},
      {R"({"dialogues": "not json"})", [](auto& d) { EXPECT_TRUE(d.dialogues.empty()); }},
  };
  for (const Case& c : cases) {
    // The checks run inside lambdas that don't know their input, so the trace adds the row text to
    // a failure message.
    SCOPED_TRACE(c.row);
    // The decoded row is a temporary that lives until the end of this statement, long enough for
    // the check that gets a reference to it.
    c.check(*CharacterTheaterDialogueData::DecodeFromJson(c.row));
  }
}

TEST(DialogueRow, RoundTrips) {
  CharacterTheaterDialogueData row;
  row.id = 7;
  row.triggerTiming = Timing::KillBoss;
  row.theaterKeys = {"T1", "T2"};
  row.characterIDs = {2001, 2002};
  row.weight = 4;
  row.upperSwap = {8};
  row.dialogues = {{2001, "Dlg/A"}, {2002, "Dlg/B"}};
  const std::string written = CharacterTheaterDialogueData::EncodeToJson(row);
  const Engine::JSONNode json = Engine::JSONNode::Parse(written);
  // The int id is written as a quoted string, the timing by name and the id list as one
  // comma-joined cell, while the dialogues stay a real array with quoted ids inside.
  EXPECT_TRUE(json["id"].IsString());
  EXPECT_EQ(json["triggerTiming"].Value(), "KillBoss");
  EXPECT_EQ(json["characterIDs"].Value(), "2001,2002");
  EXPECT_TRUE(json["dialogues"].IsArray());
  EXPECT_TRUE(json["dialogues"][0]["characterID"].IsString());

  auto again = CharacterTheaterDialogueData::DecodeFromJson(written);
  // Comparing the two texts covers every field the encoder writes, including those without a check
  // of their own here.
  EXPECT_EQ(CharacterTheaterDialogueData::EncodeToJson(*again), written);
  EXPECT_EQ(again->dialogues.size(), 2u);
  EXPECT_EQ(again->upperSwap, row.upperSwap);

  // An empty row and an undefined timing read back as they were.
  CharacterTheaterDialogueData empty;
  empty.triggerTiming = static_cast<Timing>(9);
  const std::string emptyText = CharacterTheaterDialogueData::EncodeToJson(empty);
  EXPECT_EQ(CharacterTheaterDialogueData::EncodeToJson(*CharacterTheaterDialogueData::DecodeFromJson(emptyText)),
            emptyText);
}

// An aggregate, so a case can be written in braces. The field order is what gives {1, 1, {"T2"},
// {}, {2}} its meaning: id, weight, theaters, characters, swaps.
struct RowShape {
  int id;
  int weight;
  std::vector<std::string> theaterKeys;
  std::vector<int> characterIDs;
  std::vector<int> upperSwap;
};

// Sets only the fields of a RowShape; timing and dialogues keep the defaults of a new row.
std::vector<CharacterTheaterDialogueDataPtr> MakeRows(const std::vector<RowShape>& shapes) {
  std::vector<CharacterTheaterDialogueDataPtr> rows;
  for (const RowShape& shape : shapes) {
    auto row = std::make_shared<CharacterTheaterDialogueData>();
    row->id = shape.id;
    row->weight = shape.weight;
    row->theaterKeys = shape.theaterKeys;
    row->characterIDs = shape.characterIDs;
    row->upperSwap = shape.upperSwap;
    rows.push_back(row);
  }
  return rows;
}

// The ids a draw can end on over many seeds (0 for no pick).
std::set<int> Outcomes(const std::vector<CharacterTheaterDialogueDataPtr>& rows, const std::vector<int>& party) {
  std::set<int> outcomes;
  // The seeds are fixed, so the result is the same on each run, and 40 draws make it very unlikely
  // that one of two equally weighted rows never comes up.
  for (int seed = 0; seed < 40; ++seed) {
    Engine::RandomSource random(seed);
    auto picked = CharacterTheaterDialogueData::PickDialogue(rows, "T1", party, random);
    // 0 stands for an empty pick, so no row in the cases may use 0 as its id.
    outcomes.insert(picked ? picked->id : 0);
  }
  return outcomes;
}

// An empty theater or character list sets no condition, but one listed character missing from the
// party rules the row out. Weight zero or below gives no tickets in the first draw, yet such a row
// can still be reached through a swap. A swap target that is unknown or may not play leaves the
// row already drawn in place.
TEST(DialogueDraw, EligibilityWeightsAndSwaps) {
  const std::vector<int> party{2001, 2002};
  struct Case {
    const char* name;
    std::vector<RowShape> rows;
    std::set<int> outcomes;
  } cases[] = {
      {"no rows", {}, {0}},
      {"other theater", {{1, 1, {"T2"}, {}, {}}}, {0}},
      {"this theater", {{1, 1, {"T2", "T1"}, {}, {}}}, {1}},
      {"party has everyone", {{1, 1, {}, {2001, 2002}, {}}}, {1}},
      {"a character is missing", {{1, 1, {}, {2001, 3001}, {}}}, {0}},
      {"no tickets", {{1, 0, {}, {}, {}}, {2, -1, {}, {}, {}}}, {0}},
      {"two rows", {{1, 1, {}, {}, {}}, {2, 1, {}, {}, {}}}, {1, 2}},
      {"swap to a row without tickets", {{1, 1, {}, {}, {2}}, {2, 0, {}, {}, {}}}, {2}},
      {"swap to a row that may not play", {{1, 1, {}, {}, {2}}, {2, 1, {"T2"}, {}, {}}}, {1}},
      {"swap to an unknown row", {{1, 1, {}, {}, {99}}}, {1}},
      {"chain", {{1, 1, {}, {}, {2}}, {2, 0, {}, {}, {3}}, {3, 0, {}, {}, {}}}, {3}},
      {"swap among several", {{1, 1, {}, {}, {2, 2, 3}}, {2, 0, {}, {}, {}}, {3, 0, {}, {}, {}}}, {2, 3}},
      // Swap lists that point in a circle end once every row of the circle has been drawn.
      {"circle", {{1, 1, {}, {}, {2}}, {2, 1, {}, {}, {1}}}, {1, 2}},
      {"itself", {{1, 1, {}, {}, {1}}}, {1}},
  };
  // Whole sets are compared, so an outcome that should not occur fails a case just as a missing
  // one does.
  for (const Case& c : cases) EXPECT_EQ(Outcomes(MakeRows(c.rows), party), c.outcomes) << c.name;
}

TEST(DialogueDraw, TicketsFollowWeight) {
  auto rows = MakeRows({{1, 1, {}, {}, {}}, {2, 3, {}, {}, {}}});
  // One source serves all 400 draws; a new source with the same seed for each draw would repeat a
  // single pick.
  Engine::RandomSource random(42);
  int heavy = 0;
  for (int i = 0; i < 400; ++i)
    if (CharacterTheaterDialogueData::PickDialogue(rows, "T1", {}, random)->id == 2) ++heavy;
  // Row 2 holds 3 of 4 tickets, so about 300 of 400 picks are expected. The bounds lie more than
  // five standard deviations (about 8.7 each) away on either side.
  EXPECT_GT(heavy, 250);
  EXPECT_LT(heavy, 350);
}

// The draw over running totals picks, seed for seed, what one list entry per ticket picked.
TEST(DialogueDraw, RunningTotalsKeepTheSeededPicksAndBearTableExtremes) {
  // The running totals are 2, 2, 7 and 8: row 1 owns tickets 0 and 1, row 2 none, row 3 tickets 2
  // to 6 and row 4 ticket 7.
  auto rows = MakeRows({{1, 2, {}, {}, {}}, {2, 0, {}, {}, {}}, {3, 5, {}, {}, {}}, {4, 1, {}, {}, {}}});
  const std::vector<int> tickets{1, 1, 3, 3, 3, 3, 3, 4};
  for (int seed = 0; seed < 64; ++seed) {
    // Two sources with the same seed yield the same numbers, so one can index the written-out list
    // while the other drives the draw.
    Engine::RandomSource reference(seed), random(seed);
    // The bound passed is the list size, so this relies on Range leaving out its upper end: 0 to 7
    // for 8 tickets.
    const int expected = tickets[static_cast<size_t>(reference.Range(0, static_cast<int>(tickets.size())))];
    EXPECT_EQ(CharacterTheaterDialogueData::PickDialogue(rows, "T1", {}, random)->id, expected) << seed;
  }

  // Weights at the top of the int range draw without a list of tickets, beyond an int in total.
  auto heavy = MakeRows({{1, std::numeric_limits<int>::max(), {}, {}, {}},
                         {2, std::numeric_limits<int>::max(), {}, {}, {}},
                         {3, 1, {}, {}, {}}});
  // The three weights add up to 4,294,967,295, about twice what an int holds, so a total kept in
  // an int would overflow.
  std::map<int, int> seen;
  Engine::RandomSource random(7);
  for (int i = 0; i < 200; ++i) ++seen[CharacterTheaterDialogueData::PickDialogue(heavy, "T1", {}, random)->id];
  // Each of the two heavy rows holds almost half of the tickets, about 100 picks of 200, so 60 is
  // a loose lower bound.
  EXPECT_GT(seen[1], 60);
  EXPECT_GT(seen[2], 60);
  // Row 3 has one ticket in more than four billion and will hardly be seen; reading seen[3] then
  // simply adds a 0.
  EXPECT_EQ(seen[1] + seen[2] + seen[3], 200);
}

// A battle that records what the pop-up was asked to show.
class Host : public Data::DialogueHost {
 public:
  struct Shown {
    std::vector<Data::NarrativeLine> lines;
    bool pauseGame;
    // Kept instead of run, so a test decides when the pop-up closes and can look at the state
    // before that.
    std::function<void()> onComplete;
  };
  bool battle = true;
  // Mutable because ShowNarrative is const in the interface but has to record its call here.
  mutable std::vector<Shown> shown;

  bool HasBattle() const override { return battle; }
  void ShowNarrative(std::vector<Data::NarrativeLine> lines, bool pauseGame,
                     std::function<void()> onComplete) const override {
    shown.push_back({std::move(lines), pauseGame, std::move(onComplete)});
  }
};

class DialogueShow : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    host_ = std::make_shared<Host>();
    // The test keeps its own pointer to the installed host, and a new one replaces it before each
    // test, so no recorded call carries over.
    Data::DialogueHost::Set(host_);
    // Rows hold only term keys; these two texts are what the shown lines must contain after the
    // lookup.
    Engine::Localization::LoadLanguageJson("en", R"({"terms": {"Dlg/A": "Hold the line!", "Dlg/B": "Behind you!"}})");
  }
  CharacterTheaterDialogueData Row(Timing timing) {
    CharacterTheaterDialogueData row;
    row.triggerTiming = timing;
    row.dialogues = {{2001, "Dlg/A"}, {2002, "Dlg/B"}};
    return row;
  }
  std::shared_ptr<Host> host_;
};

TEST_F(DialogueShow, BossMomentsShowAtOncePausedAndFinishOnClose) {
  for (Timing timing : {Timing::BossAppear, Timing::KillBoss}) {
    // Both timings share one host, so the first round's record must go before the size check.
    host_->shown.clear();
    int finished = 0;
    Row(timing).ShowDialogue([&] { ++finished; });
    ASSERT_EQ(host_->shown.size(), 1u);
    const Host::Shown& shown = host_->shown[0];
    EXPECT_TRUE(shown.pauseGame);
    ASSERT_EQ(shown.lines.size(), 2u);
    EXPECT_EQ(shown.lines[0].content, "Hold the line!");
    EXPECT_EQ(shown.lines[1].speakerID, 2002);
    EXPECT_EQ(shown.lines[1].popUpYPosIndex, 0);
    // Showing alone must not finish: the caller goes on only once the pop-up reports that it
    // closed.
    EXPECT_EQ(finished, 0);
    shown.onComplete();
    EXPECT_EQ(finished, 1);
  }
  // No finish action: the pop-up still closes cleanly.
  host_->shown.clear();
  Row(Timing::BossAppear).ShowDialogue(nullptr);
  ASSERT_EQ(host_->shown.size(), 1u);
  // Calling an empty std::function throws, so this also proves that the host gets a callable
  // completion when the caller passes none.
  host_->shown[0].onComplete();
}

TEST_F(DialogueShow, BonusRoomWaitsTwoSecondsOfGameTime) {
  int finished = 0;
  // The row is a temporary destroyed at the end of this statement, so the delayed show cannot lean
  // on the row object still being there two seconds later.
  Row(Timing::AfterFirstBonusRoom).ShowDialogue([&] { ++finished; });
  Engine::Time::SetTimeScale(0);
  // Three seconds are longer than the whole wait, so a wait counted in real time would already
  // have shown the lines.
  world().Advance(3.0f, 0.1f);  // paused: no game time passes
  EXPECT_TRUE(host_->shown.empty());
  Engine::Time::SetTimeScale(1);
  world().Advance(1.5f, 0.1f);
  EXPECT_TRUE(host_->shown.empty());
  // Game time is now 1.5 + 0.7 = 2.2 seconds; the 0.2 beyond the wait leaves room for the 0.1
  // steps.
  world().Advance(0.7f, 0.1f);
  ASSERT_EQ(host_->shown.size(), 1u);
  EXPECT_FALSE(host_->shown[0].pauseGame);
  EXPECT_EQ(host_->shown[0].lines.size(), 2u);
  host_->shown[0].onComplete();
  EXPECT_EQ(finished, 1);
}

// Whenever nothing is shown the caller still goes on, at once.
TEST_F(DialogueShow, NothingShownStillFinishes) {
  struct Case {
    const char* name;
    Timing timing;
    bool battle;
  } cases[] = {
      {"no timing", Timing::NONE, true},
      {"unknown timing", static_cast<Timing>(7), true},
      {"boss without a battle", Timing::BossAppear, false},
      {"bonus room without a battle", Timing::AfterFirstBonusRoom, false},
  };
  for (const Case& c : cases) {
    host_->battle = c.battle;
    host_->shown.clear();
    int finished = 0;
    Row(c.timing).ShowDialogue([&] { ++finished; });
    // No time is advanced between the call and this check, so the action must have run inside
    // ShowDialogue, exactly once.
    EXPECT_EQ(finished, 1) << c.name;
    EXPECT_TRUE(host_->shown.empty()) << c.name;
  }
  Row(Timing::NONE).ShowDialogue(nullptr);  // no action: nothing to run
}

// The battle is looked at again when the wait ends, not just when it starts. The wait passes its
// two seconds at 1.0 + 1.5 = 2.5, and the caller must still be let go once.
TEST_F(DialogueShow, BattleGoneDuringTheWaitFinishesWithoutShowing) {
  int finished = 0;
  Row(Timing::AfterFirstBonusRoom).ShowDialogue([&] { ++finished; });
  world().Advance(1.0f, 0.1f);
  host_->battle = false;
  world().Advance(1.5f, 0.1f);
  EXPECT_TRUE(host_->shown.empty());
  EXPECT_EQ(finished, 1);
}

}  // namespace
