/*
 * Tests the stage expressions of a theater, from splitting them into tokens to the final list of
 * stage ids. A plain token gives one id, "<...>" picks one at random, "[...]" gives its whole
 * group shuffled, and "(...)" picks by the stage set. The first tests call the static functions
 * with the stage set passed in; the fixture tests go through SetupRuntime and StageSet, which take
 * the set from the remote configuration.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Programme/Data/TheaterData.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/services/RemoteConfig.h"
#include "tests/support/TestWorld.h"

using Data::TheaterData;
using Engine::RandomSource;

namespace {

using Ids = std::vector<int>;

// Empty pieces give no token, so "" and ",," both split to nothing. Brackets stay in the token,
// because the resolver needs them to tell the kinds of group apart.
TEST(TheaterStageGroup, TokensSplitAtCommasOutsideBrackets) {
  struct Case {
    const char* expression;
    std::vector<std::string> tokens;
  } cases[] = {
      {"", {}},
      {",,", {}},
      {"1001,,1002,", {"1001", "1002"}},
      {"<1,2>,3", {"<1,2>", "3"}},
      {"1001,<1002,1003>,[2001,2002,2003],(3001,3002)", {"1001", "<1002,1003>", "[2001,2002,2003]", "(3001,3002)"}},
      // A closing bracket ends the group wherever it stands; an unclosed one runs to the end.
      {"<1,2,3", {"<1,2,3"}},
      {"1>,2", {"1>", "2"}},
      {"<1,[2,3]>,4", {"<1,[2,3]>", "4"}},
  };
  for (const Case& c : cases) EXPECT_EQ(TheaterData::SplitStageTokens(c.expression), c.tokens) << c.expression;
}

// Expressions without random parts resolve the same with any seed.
TEST(TheaterStageGroup, FixedExpressionsResolve) {
  // Random groups appear here only with at most one id, so they have a single outcome. Repeated
  // ids are kept, as "S12,12;" shows, and other characters around the digits are ignored.
  struct Case {
    const char* prefix;
    const char* main;
    // A takes the first id of a "(...)" group, B the second and C the third; anything else, lower
    // case included, takes the first. Unreadable pieces are dropped before counting, so B picks
    // 3003 from "(x,3002,,3003)".
    const char* stageSet;
    Ids ids;
    // An empty main stage does not warn here, while one without digits does.
    bool warns;
  } cases[] = {
      {"", "1010", "B", {1010}, false},
      {"1001, 1002", "1010", "B", {1001, 1002, 1010}, false},
      {" 1 0 0 1 ,1002", "1010", "B", {1001, 1002, 1010}, false},
      {"<>,()", "5", "B", {5}, false},
      {"[]", "5", "B", {5}, false},
      {"[5]", "6", "B", {5, 6}, false},
      {"<7>", "6", "B", {7, 6}, false},
      {"S12,12;", "1", "B", {12, 12, 1}, false},
      {"", " 1010 ", "B", {1010}, false},
      // A/B/C groups by the remote group; the index is capped at the group's last id.
      {"(3001,3002)", "1", "A", {3001, 1}, false},
      {"(3001,3002)", "1", "B", {3002, 1}, false},
      {"(3001,3002)", "1", "C", {3002, 1}, false},
      {"(3001)", "1", "C", {3001, 1}, false},
      {"(3001,3002,3003)", "1", "A", {3001, 1}, false},
      {"(3001,3002,3003)", "1", "B", {3002, 1}, false},
      {"(3001,3002,3003)", "1", "C", {3003, 1}, false},
      {"(3001,3002,3003)", "1", "c", {3001, 1}, false},
      {"(3001,3002,3003)", "1", "", {3001, 1}, false},
      {"(3001,3002,3003)", "1", "D", {3001, 1}, false},
      // Pieces of a group that are not ids are skipped.
      {"(x,3002,,3003)", "1", "B", {3003, 1}, false},
      // Tokens that do not read are skipped with a warning; the rest still counts.
      {"abc,1002", "1010", "B", {1002, 1010}, true},
      {"1001,SS", "1010", "B", {1001, 1010}, true},
      {"<1,2", "1010", "B", {1010}, true},
      {"1001", "main", "B", {1001}, true},
      {"1001", "", "B", {1001}, false},
  };
  for (const Case& c : cases) {
    Engine::LogCapture log;
    RandomSource random(7);
    EXPECT_EQ(TheaterData::ResolveStageIDs(c.prefix, c.main, random, c.stageSet), c.ids)
        << "prefix \"" << c.prefix << "\" main \"" << c.main << "\" set " << c.stageSet;
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning) > 0, c.warns) << c.prefix << " / " << c.main;
  }
}

TEST(TheaterStageGroup, RandomPickAndShuffleDrawFromTheirGroup) {
  std::set<int> picks;
  std::set<Ids> orders;
  // Each seed must keep the fixed layout: one picked id, three shuffled ids, then the main stage.
  for (int seed = 0; seed < 40; ++seed) {
    RandomSource random(seed);
    const Ids ids = TheaterData::ResolveStageIDs("<1002,1003>,[2001,2002,2003]", "1010", random, "B");
    ASSERT_EQ(ids.size(), 5u);
    picks.insert(ids[0]);
    Ids group(ids.begin() + 1, ids.begin() + 4);
    orders.insert(group);
    std::sort(group.begin(), group.end());
    // After sorting, the group must be complete, so the shuffle neither loses nor doubles an id.
    EXPECT_EQ(group, (Ids{2001, 2002, 2003}));
    EXPECT_EQ(ids[4], 1010);
  }
  EXPECT_EQ(picks, (std::set<int>{1002, 1003}));
  // Three ids have six orders; seeing more than two over forty seeds shows that the seed really
  // changes the order.
  EXPECT_GT(orders.size(), 2u);

  // The same seed gives the same stages.
  RandomSource a(11), b(11);
  // Each call gets its own source with the same seed; with a shared one, the second call would
  // carry on from the draws of the first.
  EXPECT_EQ(TheaterData::ResolveStageIDs("<1,2,3,4>,[5,6,7,8]", "9", a, "B"),
            TheaterData::ResolveStageIDs("<1,2,3,4>,[5,6,7,8]", "9", b, "B"));
}

// Every stage has a row.
class AnyStage : public Data::TheaterSource {
 public:
  std::shared_ptr<Data::StageData> FindStage(int stageID) const override {
    auto stage = std::make_shared<Data::StageData>();
    stage->id = stageID;
    return stage;
  }
};

class TheaterStageSet : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // With a row for every id, the row count must equal the id count.
    Data::TheaterSource::Set(std::make_shared<AnyStage>());
  }
};

// The worked example, with the group read from the remote configuration.
TEST_F(TheaterStageSet, WorkedExampleForEachRemoteGroup) {
  struct Case {
    const char* remote;  // null: no value
    // The group has two ids, so C's third place is capped to the second. Without a value the set
    // is B, while the unknown "a" takes the first id.
    int groupPick;
  } cases[] = {{"A", 3001}, {"B", 3002}, {"C", 3002}, {nullptr, 3002}, {"a", 3001}};
  for (const Case& c : cases) {
    // Without the reset, the case without a value would still see the "C" set before it.
    Engine::RemoteConfig::Reset();
    if (c.remote) Engine::RemoteConfig::SetValue("StageSet", c.remote);
    Engine::RemoteConfig::MakeReady();
    TheaterData theater;
    theater.prefixStage = "1001,<1002,1003>,[2001,2002,2003],(3001,3002)";
    theater.mainStage = "1010";
    RandomSource random(3);
    // Both stage fields must be set before this call, which builds the ids and rows from them.
    theater.SetupRuntime(random);
    const Ids& ids = theater.StageIDList();
    // One plain id, one pick, three shuffled, one by stage set and the main stage make seven.
    ASSERT_EQ(ids.size(), 7u) << (c.remote ? c.remote : "none");
    EXPECT_EQ(theater.StageDataList().size(), 7u);
    EXPECT_EQ(ids[0], 1001);
    EXPECT_TRUE(ids[1] == 1002 || ids[1] == 1003);
    EXPECT_EQ(std::set<int>(ids.begin() + 2, ids.begin() + 5), (std::set<int>{2001, 2002, 2003}));
    EXPECT_EQ(ids[5], c.groupPick) << (c.remote ? c.remote : "none");
    EXPECT_EQ(ids[6], 1010);
  }
}

TEST_F(TheaterStageSet, NotReadyConfigurationReadsGroupB) {
  Engine::RemoteConfig::SetValue("StageSet", "A");  // present but not ready
  EXPECT_EQ(TheaterData::StageSet(), "B");
  Engine::RemoteConfig::MakeReady();
  EXPECT_EQ(TheaterData::StageSet(), "A");
}

TEST_F(TheaterStageSet, SetupStoresPrefixWithoutBlanksAndWarnsWithoutMainStage) {
  TheaterData theater;
  theater.id = "T1";
  theater.prefixStage = "1001, 1002";
  Engine::LogCapture log;
  RandomSource random(1);
  theater.SetupRuntime(random);
  EXPECT_EQ(theater.prefixStage, "1001,1002");
  // A missing main stage costs only its own entry; the prefix stages still resolve.
  EXPECT_EQ(theater.StageIDList(), (Ids{1001, 1002}));
  EXPECT_TRUE(log.Contains("Theater T1 has no main stage"));
}

}  // namespace
