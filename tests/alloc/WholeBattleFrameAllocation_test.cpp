// Frames of the game's steady battle (its benchmark's scene) allocate nothing once warmed up:
// 100 lances hitting among 40 enemies on the crowd, damage numbers, the run's record, the
// camera and the party. The enemies stand here (their trees off): their attacks' starts and
// ends still allocate in this scene (the benchmark counts them in its allocations per frame).
// It registers the game's classes, which stay registered for the tests after it (the shipped
// templates then build the game's controls), so it runs last in this binary.
#include <gtest/gtest.h>

#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleRecord.h"
#include "engine/core/Log.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/gameplay/SteadyBattle.h"
#include "tests/support/TestWorld.h"

namespace {

using Korvane::Testing::CountAllocations;
using SteadyBattleTesting::SteadyBattle;

class BattleFrameAllocationTest : public Korvane::Testing::WorldTest {};

TEST_F(BattleFrameAllocationTest, LancesHittingAmongTheCrowdAllocateNothing) {
  Engine::Log::SetDiagnosticsEnabled(false);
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
  long allocations = 0;
  {
    CountAllocations counter;
    Frames(300);
    allocations = counter.count();
  }
  Engine::Log::SetDiagnosticsEnabled(true);
  EXPECT_GT(battle.system->battleRecord->totalDamageApplied, dealt) << "the lances kept hitting";
  EXPECT_EQ(allocations, 0);
}

}  // namespace
