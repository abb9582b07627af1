/*
 * Checks the record of a battle as JSON, as a stored preference and across processes and runs.
 * Sample supplies a filled record that is not yet cleared, which tests encode, store or complete
 * as they need. Picks and completed stages write the record to storage at once, while counters
 * change memory only and reach storage with a later save. The last test goes through a real run
 * start, which puts its own record in place of the stored one but sets a cleared one aside.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleRecord.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "tests/gameplay/GamePlayFixture.h"
#include "tests/support/TestWorld.h"

using namespace Ravik::GamePlay;

namespace {

using RecordTest = Korvane::Testing::WorldTest;

BattleRecord Sample() {
  BattleRecord r;
  r.theaterID = "Sample_1";
  r.battleID = "B-7";
  r.completedStageIDList = {101, 102};
  // Two of three stages are done, so the record is not cleared; a third completed id is enough to
  // change that.
  r.totalStageAmount = 3;
  r.midBossStageIndexList = {2};
  r.rewardRuntimeAbilityDict.TryAdd(101, BattleRecord::RewardRuntimeAbilityRecord(101, {3001, 3003}));
  // A negative key with an empty list has to survive the round trip just like an ordinary entry.
  r.rewardRuntimeAbilityDict.TryAdd(-5, BattleRecord::RewardRuntimeAbilityRecord(-5, {}));
  r.usedCharacterIDList = {1001, 1002};
  r.deadCharacterIDList = {1002, 1002};
  r.maxDamageApplied = 40;
  r.totalDamageApplied = 300;
  r.damageReceived = 25;
  r.bonusActionCount = 2;
  r.enemyKillCount = 9;
  r.bossKillCount = 1;
  r.isTimeAttack = true;
  return r;
}

TEST_F(RecordTest, RoundTripKeepsEveryFieldAndTheRewardKeysAsIntegers) {
  const BattleRecord r = Sample();
  const std::string text = BattleRecord::EncodeToJson(r).ToString();
  const auto back = BattleRecord::DecodeFromJson(text);
  ASSERT_TRUE(back);
  // Encoding the decoded record again and comparing the texts covers every encoded field at once,
  // without naming each one.
  EXPECT_EQ(BattleRecord::EncodeToJson(*back).ToString(), text);
  EXPECT_EQ(back->theaterID, "Sample_1");
  EXPECT_EQ(back->deadCharacterIDList, std::vector<int>({1002, 1002}));
  ASSERT_TRUE(back->rewardRuntimeAbilityDict.Find(-5));
  EXPECT_EQ(back->rewardRuntimeAbilityDict.Find(101)->runtimeAbilityIDList, std::vector<int>({3001, 3003}));
  // The sample never sets the clear time, so this is the default of a new record carried through
  // the text.
  EXPECT_EQ(back->clearTime, -1.0f);
  EXPECT_TRUE(back->isTimeAttack);
  EXPECT_FALSE(back->IsCleared());
}

TEST_F(RecordTest, PicksAtOneStageShareAnEntryAndEachPickSaves) {
  BattleRecord r;
  r.RecordRewardRuntimeAbility(101, {3001});
  EXPECT_TRUE(Engine::PlayerPrefs::HasKey(BattleRecord::PlayerPrefKey));
  r.RecordRewardRuntimeAbility(102, {3002});
  r.RecordRewardRuntimeAbility(101, {3003});
  // Three picks at two stages make two entries: the later pick at 101 is appended to the list
  // already there.
  ASSERT_EQ(r.rewardRuntimeAbilityDict.Count(), 2u);
  EXPECT_EQ(r.rewardRuntimeAbilityDict.Find(101)->runtimeAbilityIDList, std::vector<int>({3001, 3003}));
  const auto stored = BattleRecord::LoadFromLocal();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->rewardRuntimeAbilityDict.Find(101)->runtimeAbilityIDList, std::vector<int>({3001, 3003}));
  // Counters only change memory.
  r.RecordEnemyKill();
  EXPECT_EQ(BattleRecord::LoadFromLocal()->enemyKillCount, 0);
}

TEST_F(RecordTest, EmptyObjectAndBadInputs) {
  const auto empty = BattleRecord::DecodeFromJson("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->theaterID, "");
  EXPECT_TRUE(empty->completedStageIDList.empty());
  // A field missing from the text reads as 0, not as the -1 that a new record starts with.
  EXPECT_EQ(empty->clearTime, 0.0f);
  EXPECT_FALSE(empty->isTimeAttack);
  EXPECT_TRUE(empty->IsCleared()) << "no stages: zero entries are enough";

  Engine::LogCapture log;
  // Only the first entry is kept. x1 is not a number, 0101 reads as 101 again, and 99999999999
  // does not fit an int, which makes the three warnings.
  const auto skipped = BattleRecord::DecodeFromJson(
      R"({"rewardRuntimeAbilityList": {"101": {"stageID": 101, "runtimeAbilityIDList": [1]},
          "x1": {"stageID": 7, "runtimeAbilityIDList": [2]}, "0101": {"stageID": 101, "runtimeAbilityIDList": [3]},
          "99999999999": {"stageID": 1, "runtimeAbilityIDList": []}}, "enemyKillCount": 4})");
  ASSERT_TRUE(skipped) << "a bad or repeated reward key skips that entry only";
  EXPECT_EQ(skipped->rewardRuntimeAbilityDict.Count(), 1u);
  EXPECT_EQ(skipped->rewardRuntimeAbilityDict.Find(101)->runtimeAbilityIDList, std::vector<int>({1}));
  EXPECT_EQ(skipped->enemyKillCount, 4);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 3);

  // The text breaks off in the middle of a value, so loading has to give nothing rather than a
  // half-filled record.
  Engine::PlayerPrefs::SetString(BattleRecord::PlayerPrefKey, "{\"theaterID\": ");
  EXPECT_FALSE(BattleRecord::LoadFromLocal());
  EXPECT_TRUE(Engine::PlayerPrefs::HasKey(BattleRecord::PlayerPrefKey)) << "the stored text stays";
  EXPECT_FALSE(BattleRecord::DecodeFromJson("[1, 2]"));
}

// A process that ends without saving keeps what the stage clear saved.
TEST_F(RecordTest, AChildThatExitsAfterAStageClearLeavesThatStageReadable) {
  ASSERT_TRUE(Engine::PlayerPrefs::Save());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    BattleRecord r;
    r.totalStageAmount = 3;
    r.SaveToLocal();
    // This call saves by itself, so the stage is stored before the kill below is counted.
    r.RecordCompletedStage(101);
    r.RecordEnemyKill();  // in memory only
    // Ends the child without exit handlers or static destructors, so no late save can hide a
    // missing one, and the child does not run on into the remaining tests.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The parent's preferences in memory date from before the child ran, so they are dropped to make
  // the load read what the child stored.
  Engine::PlayerPrefs::ResetForTests();
  const auto stored = BattleRecord::LoadFromLocal();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->completedStageIDList, std::vector<int>({101}));
  EXPECT_EQ(stored->enemyKillCount, 0);
}

TEST_F(RecordTest, CountersSaturate) {
  BattleRecord r;
  r.RecordDamageDealed(INT_MAX);
  r.RecordDamageDealed(5);
  // Adding 5 to INT_MAX would overflow a signed int, which is undefined, so the total has to stop
  // at the limit.
  EXPECT_EQ(r.totalDamageApplied, INT_MAX);
  EXPECT_EQ(r.maxDamageApplied, INT_MAX);
}

}  // namespace

namespace GamePlayTesting {
namespace {

TEST_F(GamePlayTest, AClearedUnreportedRecordSurvivesTheNextSetup) {
  BattleRecord cleared = Sample();
  // The sample asks for three stages, so the third id makes the record cleared.
  cleared.completedStageIDList = {101, 102, 103};
  cleared.SaveToLocal();
  ASSERT_TRUE(StartRun({101}));
  const auto unreported = BattleRecord::LoadUnreported();
  ASSERT_TRUE(unreported);
  EXPECT_EQ(unreported->battleID, "B-7");
  EXPECT_EQ(BattleRecord::LoadFromLocal()->battleID, "B-1") << "the new run's record";

  // An uncleared one is simply replaced.
  BattleRecord::DeleteUnreported();
  project_->Kill();
  Frames(1);
  // The stored record now belongs to the killed run, which completed no stage, so nothing is set
  // aside this time.
  ASSERT_TRUE(StartRun({101}));
  EXPECT_FALSE(BattleRecord::LoadUnreported()) << "the stored record of the last run was not cleared";
}

}  // namespace
}  // namespace GamePlayTesting
