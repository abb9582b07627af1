// Frames of the game's steady battle (its benchmark's scene) allocate nothing once warmed up:
// 100 lances hitting among 40 enemies on the crowd, damage numbers, the run's record, the
// camera and the party; then the same with the enemies running their trees (walking, attacking,
// staggered), once every enemy has done each of these (its first time fills its lists).
// It registers the game's classes, which stay registered for the tests after it (the shipped
// templates then build the game's controls), so it runs last in this binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleRecord.h"
#include "engine/core/Log.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/gameplay/SteadyBattle.h"
#include "tests/support/TestWorld.h"

namespace {

using Korvane::Testing::CountAllocations;
using Ravik::GamePlay::CharacterBase;
using SteadyBattleTesting::SteadyBattle;

class BattleFrameAllocationTest : public Korvane::Testing::WorldTest {
 protected:
  // Allocations over `frames` frames, with the battle's log lines off.
  long AllocationsOver(int frames) {
    CountAllocations counter;
    Frames(frames);
    return counter.count();
  }
  void SetUp() override {
    WorldTest::SetUp();
    Engine::Log::SetDiagnosticsEnabled(false);
  }
  void TearDown() override {
    Engine::Log::SetDiagnosticsEnabled(true);
    WorldTest::TearDown();
  }
};

TEST_F(BattleFrameAllocationTest, LancesHittingAmongTheCrowdAllocateNothing) {
  SteadyBattle::Options options;
  options.enemyTrees = false;
  SteadyBattle battle(world(), options);
  ASSERT_TRUE(battle.system);
  ASSERT_EQ(battle.enemies.size(), 40u);
  ASSERT_EQ(battle.lances.size(), 100u);
  ASSERT_EQ(battle.system->playerDict.size(), 3u);
  Frames(600);  // warm up: every pool and list at size
  ASSERT_TRUE(battle.system->battleRecord);
  const int dealt = battle.system->battleRecord->totalDamageApplied;
  const long allocations = AllocationsOver(300);
  EXPECT_GT(battle.system->battleRecord->totalDamageApplied, dealt) << "the lances kept hitting";
  EXPECT_EQ(allocations, 0);
}

TEST_F(BattleFrameAllocationTest, EnemiesRunningTheirTreesAllocateNothingOnceWarm) {
  SteadyBattle battle(world(), {});
  ASSERT_TRUE(battle.system);
  ASSERT_TRUE(battle.system->battleRecord);
  Frames(3600);  // a minute of battle: every enemy has walked, attacked and been staggered
  const int received = battle.system->battleRecord->damageReceived;
  const int dealt = battle.system->battleRecord->totalDamageApplied;
  const long allocations = AllocationsOver(600);
  EXPECT_GT(battle.system->battleRecord->damageReceived, received) << "the enemies kept attacking";
  EXPECT_GT(battle.system->battleRecord->totalDamageApplied, dealt) << "the lances kept hitting";
  EXPECT_EQ(allocations, 0);
}

// The same at the other crowd sizes of the battle bench: each size first meets some things at
// its own time (a turn toward the target, a box touching more hurt boxes than before), so each
// warms up and is counted on its own.
class BattleFrameAllocationByCrowdTest : public BattleFrameAllocationTest,
                                         public ::testing::WithParamInterface<int> {};

TEST_P(BattleFrameAllocationByCrowdTest, EnemiesRunningTheirTreesAllocateNothingOnceWarm) {
  SteadyBattle::Options options;
  options.enemies = GetParam();
  SteadyBattle battle(world(), options);
  ASSERT_TRUE(battle.system);
  ASSERT_TRUE(battle.system->battleRecord);
  ASSERT_EQ(battle.enemies.size(), static_cast<size_t>(GetParam()));
  Frames(SteadyBattleTesting::WarmUpFrames(GetParam()));
  std::vector<Engine::Vector3> before;
  for (CharacterBase* e : battle.enemies) before.push_back(e->transform()->position());
  const int dealt = battle.system->battleRecord->totalDamageApplied;
  const long allocations = AllocationsOver(1500);
  int walked = 0;
  for (size_t i = 0; i < battle.enemies.size(); ++i)
    walked += Engine::Vector3::Distance(battle.enemies[i]->transform()->position(), before[i]) > 1.0f;
  EXPECT_GT(walked, 0) << "the enemies kept following the player";
  EXPECT_GT(battle.system->battleRecord->totalDamageApplied, dealt) << "the lances kept hitting";
  EXPECT_EQ(allocations, 0);
}

INSTANTIATE_TEST_SUITE_P(Crowds, BattleFrameAllocationByCrowdTest, ::testing::Values(10, 20, 80),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Enemies"; });

}  // namespace
