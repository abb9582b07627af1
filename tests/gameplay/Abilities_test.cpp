/*
 * Drives battle runs through the shared fixture and checks which abilities a run offers, what a
 * pick does to the party, and how enemies are levelled, buffed and counted. The ability tests
 * follow one loop: Roll offers rows that are still open, Pick takes one out and may open its
 * follower, and the next Roll shows the result. A test that starts a second run kills the first
 * and lets a frame pass before it starts the next. The expected ids and stats come from the game's
 * data tables, so they have to change together with those tables.
 */
#include <gtest/gtest.h>

#include <set>

#include "Programme/GamePlay/Scripts/BattleObjectControl/BattleSpot_Project.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/services/RemoteConfig.h"
#include "tests/gameplay/GamePlayFixture.h"

using namespace GamePlayTesting;

namespace {

// Keeps the order of the rows, so comparing the result with a vector checks the order of an offer
// as well as its content.
std::vector<int> Ids(const std::vector<RuntimeAbilitySystem::AbilityPtr>& rows) {
  std::vector<int> ids;
  for (const auto& r : rows) ids.push_back(r->id);
  return ids;
}

// The pointer starts out null and the callers dereference the result at once, so an id passed here
// has to exist in the table.
std::shared_ptr<Data::RuntimeAbilityData> Row(int id) {
  std::shared_ptr<Data::RuntimeAbilityData> row;
  Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>()->RuntimeAbilityDataDict().TryGetValue(id, row);
  return row;
}

std::vector<CharacterBase*> PartyOf(GamePlaySystem* s) {
  std::vector<CharacterBase*> out;
  for (const auto& [id, c] : s->playerDict) out.push_back(c.get());
  return out;
}

TEST_F(GamePlayTest, AbilityPoolRestrictionPrerequisiteAndOffers) {
  ASSERT_TRUE(StartRun({101}, RunSetting({1001})));
  RuntimeAbilitySystem solo;
  solo.Setup(PartyOf(project_));
  EXPECT_EQ(solo.primaryAbilityPool, std::vector<int>({3001, 3003})) << "3002 is Rowan's";
  EXPECT_EQ(Ids(solo.Roll(3)), std::vector<int>({3001})) << "3003 waits for 3001";
  project_->Kill();
  Frames(1);

  // Started without the party setting of the first run, this one has 3002 in its pool too.
  ASSERT_TRUE(StartRun({101}));
  RuntimeAbilitySystem& pool = *project_->runtimeAbilitySystem;
  EXPECT_EQ(pool.primaryAbilityPool, std::vector<int>({3001, 3002, 3003}));
  EXPECT_EQ(Ids(pool.Roll(3)), std::vector<int>({3001, 3002})) << "two available: both, in pool order";
  pool.Pick(*Row(3001));
  EXPECT_EQ(Ids(pool.Roll(3)), std::vector<int>({3002, 3003})) << "picked: gone; its follower opens";
  pool.Pick(*Row(3003));
  EXPECT_EQ(pool.levelSelectedDict[0], std::vector<int>({3001, 3003})) << "two picks at one level";
  pool.Pick(*Row(3002));
  EXPECT_TRUE(pool.Roll(3).empty());
  // The order is that of the picks, 3001, 3003, 3002, and not that of the pool.
  EXPECT_EQ(Ids(pool.GetPickedAbilities()), std::vector<int>({3001, 3003, 3002}));
  pool.Reset();
  EXPECT_EQ(pool.currentLevel, 0);
  EXPECT_EQ(pool.allSelectledList.size(), 3u) << "reset keeps the picks";
}

// Nothing is picked here, so each roll chooses one of the same two open rows, 3001 and 3002, and
// only the random state can change the answer.
TEST_F(GamePlayTest, ASmallerOfferIsShuffledFromTheSharedRandom) {
  ASSERT_TRUE(StartRun({101}));
  RuntimeAbilitySystem& pool = *project_->runtimeAbilitySystem;
  std::set<int> seen;
  for (int seed = 0; seed < 16; ++seed) {
    Engine::Random::InitState(seed);
    const auto first = Ids(pool.Roll(1));
    ASSERT_EQ(first.size(), 1u);
    seen.insert(first[0]);
    // The roll above draws from the shared generator, so the seed has to be set again before the
    // repeat.
    Engine::Random::InitState(seed);
    EXPECT_EQ(Ids(pool.Roll(1)), first) << "the same seed, the same offer";
  }
  // Sixteen seeds have to bring up both open rows at least once. 3003 must not appear, because
  // 3001 was never picked.
  EXPECT_EQ(seen, std::set<int>({3001, 3002}));
}

TEST_F(GamePlayTest, APickPutsTheBuffOnTheWholePartyAndNothingOnOfferStillGoesOn) {
  ASSERT_TRUE(ReadyRun({101}));
  bool done = false;
  project_->PickStageAbility_Recursive(2, [&] { done = true; });
  EXPECT_TRUE(done) << "the default host picks at once";
  for (const auto& [id, c] : project_->playerDict) {
    EXPECT_TRUE(c->BuffControl()->GetBuffEntry("Bloodlust"));
    EXPECT_TRUE(c->BuffControl()->GetBuffEntry("Adrenaline"));
  }
  EXPECT_EQ(project_->runtimeAbilitySystem->currentLevel, 2);
  // Taking 3003 by hand uses up the last row, so the call below meets an empty offer.
  project_->runtimeAbilitySystem->Pick(*Row(3003));
  // Cleared so that the flag shows the second callback and not the one from the first call.
  done = false;
  project_->PickStageAbility_Recursive(1, [&] { done = true; });
  EXPECT_TRUE(done) << "an empty offer does not hold the run";
  EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
}

TEST_F(GamePlayTest, StageBuffStacksOncePerClearedStage) {
  ASSERT_TRUE(ReadyRun({101, 102, 103}));
  for (int index : {0, 2}) {
    // The index is set directly instead of playing the stages; the enemy created next is the one
    // whose stacks are checked against it.
    project_->currentStageIndex = index;
    CharacterBase* enemy = project_->battleField()->CreateEnemyInstance(1011, Spot(1)->transform(), false);
    ASSERT_TRUE(enemy);
    dynamic_cast<BattleSpot_Project*>(Spot(1))->ProcessNewEnemy(enemy);
    BuffSystem::BuffEntry* e = enemy->BuffControl()->GetBuffEntry("StageBuff");
    // At index 0 a missing entry counts as 0 stacks, so the buff may be absent there; at index 2
    // the entry has to exist with 2 stacks.
    EXPECT_EQ(e ? e->stackCount : 0, index) << "stage index " << index;
  }
}

// The level a theater's enemies fight at.
TEST_F(GamePlayTest, EnemyLevelTable) {
  Data::TheaterData theater;
  theater.id = "T";
  theater.nameKey = "Theater/T";
  theater.enemyLv = 3;
  // The remote value is added to the theater's level 3, and the sum is then multiplied by the
  // stage step. With 2 the sum is 5, giving 5 at index 5, 10 at 6, 15 at 15 and 25, and 20 at 26.
  // With -3 the sum 0 is raised to 1, giving 1 at index 0 and 2 at index 6. A value of 0 or no
  // ready config leaves level 3 even at index 26, while unreadable text warns but still scales: 3
  // becomes 6 at index 6.
  struct Case {
    const char* remote;  // null: not ready
    int stageIndex;
    int level;
    int warnings;
  } cases[] = {
      {nullptr, 26, 3, 0},  {"0", 26, 3, 0},     {"2", 5, 5, 0},  {"2", 6, 10, 0},   {"2", 15, 15, 0},
      {"2", 25, 15, 0},     {"2", 26, 20, 0},    {"-3", 0, 1, 0}, {"-3", 6, 2, 0},   {"abc", 6, 6, 1},
      {"5000", 0, 999, 1},  {"-99999999999999999999", 0, 3, 1}, {" +2 ", 6, 10, 0}, {"+-2", 0, 3, 1},
  };
  for (const Case& c : cases) {
    // Without the reset, a value from the case before would still be there for a case that sets
    // none.
    Engine::RemoteConfig::Reset();
    if (c.remote) {
      Engine::RemoteConfig::SetValue("Theater/T_Game_diff", c.remote);
      Engine::RemoteConfig::MakeReady();
    }
    // Opened anew for each case, so the warnings of one case are not added to the next.
    Engine::LogCapture log;
    EXPECT_EQ(GamePlaySystem_Project::EnemyLevel(theater, c.stageIndex), c.level)
        << (c.remote ? c.remote : "not ready") << " at " << c.stageIndex;
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), c.warnings) << (c.remote ? c.remote : "not ready");
  }
  EXPECT_EQ(GamePlaySystem_Project::StageScaling(5), 0);
  EXPECT_EQ(GamePlaySystem_Project::StageScaling(15), 2);
  EXPECT_EQ(GamePlaySystem_Project::StageScaling(25), 2);
  EXPECT_EQ(GamePlaySystem_Project::StageScaling(35), 4);
}

TEST_F(GamePlayTest, AnEnemyOfATheaterAtLevelOneKeepsItsTableStats) {
  Theater()->enemyLv = 1;
  Theater()->enemyBuffList = {"AtkUp"};
  ASSERT_TRUE(ReadyRun({101}));
  CharacterBase* enemy = project_->battleField()->CreateEnemyInstance(1011, Spot(1)->transform(), false);
  ASSERT_TRUE(enemy);
  auto* data = dynamic_cast<Data::CharacterData*>(enemy->characterData.get());
  EXPECT_EQ(data->baseHP, 400) << "the Husk row's HP";
  EXPECT_TRUE(data->baseBuffList.empty());

  // Changed while the run goes on: the level is taken when an enemy is created, so no new run is
  // needed.
  Theater()->enemyLv = 3;
  enemy = project_->battleField()->CreateEnemyInstance(1011, Spot(1)->transform(), false);
  EXPECT_EQ(enemy->characterData->baseHP, 481)
      << "(1 + 2 x 0.1) x 400 is 480.00003 in single precision, rounded up";
  EXPECT_EQ(enemy->characterData->lv, 3);
  // The earlier cast still points at the first enemy's data, so it has to be made again for the
  // new enemy.
  data = dynamic_cast<Data::CharacterData*>(enemy->characterData.get());
  EXPECT_EQ(data->baseBuffList, std::vector<std::string>({"AtkUp"})) << "the theater's enemy buffs";
}

}  // namespace

namespace {

TEST_F(GamePlayTest, ASpotCountsOnlyItsOwnCurrentWaveAndReportsAWaveStartOncePerDevice) {
  ASSERT_TRUE(ReadyRun({102}));
  auto* killCount = dynamic_cast<BattleSpot_Project*>(Spot(2));
  auto* idle = dynamic_cast<BattleSpot_Project*>(Spot(1));
  ASSERT_TRUE(killCount && idle);
  const auto five = Living(killCount);
  ASSERT_EQ(five.size(), 5u);
  KillCharacter(five[0]);
  KillCharacter(five[1]);
  EXPECT_EQ(killCount->expCount, 2);
  EXPECT_EQ(idle->expCount, 0) << "an idle spot keeps its count";
  EXPECT_EQ(host_->waveProgress.currentCount, 2);
  EXPECT_EQ(host_->Count("UpdateWaveStackedCoinText:6"), 1) << "90 gold over 3 stages, 2 of 5 kills";
  EXPECT_EQ(EventCount("Sample_1_Stage_Stage_1_2_Wave0_Started"), 1);
  // The stored marker is 0, which is why the default is -1: it tells a marker of 0 from no marker
  // at all.
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("GA_WaveStart_Sample_1_Stage_Stage_1_2_Wave0", -1), 0);

  // The marker in PlayerPrefs outlives the run, so the second start finds it and the event count
  // stays at 1.
  project_->Kill();
  Frames(1);
  ASSERT_TRUE(ReadyRun({102}));
  EXPECT_EQ(EventCount("Sample_1_Stage_Stage_1_2_Wave0_Started"), 1) << "not again on this device";
}

}  // namespace
