/*
 * Plays stages through a GamePlaySystem and checks what players and listeners would notice: the
 * order of spot, wave, kill and end reports, the log lines, and where characters stand. A test
 * starts one or more stages, runs frames until the log shows the navigation bake as done, then
 * enters spots, kills enemies or lets time pass. The fixture's report log is shared state, so
 * tests clear or replace it before comparing exact sequences. Two small builders assemble stage
 * data by hand for cases that need their own spots. Nothing about spots can be checked before the
 * bake has finished, because spots and spawners start from there.
 */
#include <gtest/gtest.h>

#include "engine/io/PlayerPrefs.h"
#include "tests/combat/BattlefieldFixture.h"

using namespace BattlefieldTesting;
using Lines = std::vector<std::string>;

namespace {

// Runs two stages in one go, since the move from the first battlefield to the second is part of
// what is checked. The steps depend on each other: each block starts from the state the previous
// one left.
TEST_F(BattlefieldTest, StagesPlayFromBakeToVictory) {
  // One capture spans both stages, so its counts add up. That is why the wait for the second stage
  // asks for two finished bakes instead of one.
  Engine::LogCapture log;
  ASSERT_TRUE(Start({Stage(101), Stage(102)}));
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
  for (const char* line : {"### End Bake NavMesh: ", "### End Stage Setup: ", "### GamePlaySystem.battleFieldReady: "})
    EXPECT_EQ(LinesWith(log, line), 1) << line;
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("GA_FirstTimeBakeNavMesh_Start", -1), 1);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("GA_FirstTimeBakeNavMesh_End", -1), 1);

  // Players stand at the start point; only the controlled one is shown.
  BattleField* courtyard = system_->battleField();
  ASSERT_TRUE(courtyard);
  EXPECT_EQ(courtyard->gameObject()->name(), "Courtyard");
  EXPECT_LT((system_->character->transform()->position() - courtyard->startPoint->position()).magnitude(), 0.1f);
  EXPECT_EQ(system_->character->transform()->parent(), courtyard->transform());
  EXPECT_EQ(courtyard->maxKeySpotCount, 1);
  EXPECT_TRUE(reports_.lines.empty()) << "spot 1 waits for an entry";

  EnterSpot(1);
  BattleSpot* spot = Spot(1);
  ASSERT_EQ(reports_.lines, Lines({"SpotStart:1", "Wave:3"}));
  // Taken as a copy of the wave's living enemies in spawn order, so index i can be matched against
  // the spot's i-th fixed point below.
  const auto wave1 = Living(spot);
  ASSERT_EQ(wave1.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_LT((wave1[i]->transform()->position() - spot->staticSpawnPointList[i]->position()).magnitude(), 0.1f)
        << "enemy " << i << " stands on fixed point " << i;

  KillAll(spot);
  EXPECT_EQ(reports_.Count("WaveLastKill"), 1);
  // The two waits bracket the delay: 1.4 s is still short of 1.5 s, and 1.4 + 0.2 = 1.6 s is just
  // past it.
  Seconds(1.4f);
  EXPECT_EQ(reports_.Count("Wave:4"), 0) << "the next wave waits 1.5 s";
  Seconds(0.2f);
  EXPECT_EQ(reports_.Count("Wave:4"), 1);

  // Cleared so that the next comparison can be exact. The second wave has four enemies, which
  // gives four EnemyKill lines before the lines that close the spot and the battlefield.
  reports_.lines.clear();
  KillAll(spot);
  EXPECT_EQ(reports_.lines, Lines({"EnemyKill", "EnemyKill", "EnemyKill", "EnemyKill", "SpotLastKill", "BattleFieldEnd",
                                   "SpotEnd:1"}))
      << "the key spot's end ends the battlefield before listeners hear of the spot's end";

  // Stage 102 in the Gatehouse: spot 2 starts at bake finish, spot 1 on entry.
  reports_.lines.clear();
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log, 2); }, 240));
  ASSERT_EQ(system_->battleField()->gameObject()->name(), "Gatehouse");
  EXPECT_EQ(system_->battleField()->maxKeySpotCount, 2);
  EXPECT_EQ(reports_.lines, Lines({"SpotStart:2", "Wave:5"}));
  BattleSpot* killCount = Spot(2);
  // The list is fetched before the first kill, because the spot ends at the third one and the loop
  // still has to reach the last two enemies.
  auto five = Living(killCount);
  ASSERT_EQ(five.size(), 5u);
  reports_.lines.clear();
  for (int i = 0; i < 5; ++i) KillCharacter(five[i]);
  EXPECT_EQ(reports_.lines, Lines({"EnemyKill", "EnemyKill", "EnemyKill", "SpotLastKill", "SpotEnd:2", "EnemyKill",
                                   "EnemyKill"}))
      << "the KillCount spot ends at the third Husk, once";
  // One of two key spots is complete, so the battlefield goes on; spot 1 still has to be finished.
  EXPECT_EQ(system_->battleField()->completedKeySpotCount, 1);
  EXPECT_EQ(killCount->spotEnemyKillCount, 5) << "its remaining enemies still count";

  reports_.lines.clear();
  EnterSpot(1);
  EXPECT_EQ(reports_.lines, Lines({"SpotStart:1", "Wave:2"}));
  // Nobody is killed here, so only the timer can bring the next wave. 11.8 s is below the 12 s
  // limit, and 11.8 + 0.4 = 12.2 s is beyond it.
  Seconds(11.8f);
  EXPECT_EQ(reports_.Count("Wave:4"), 0);
  Seconds(0.4f);
  EXPECT_EQ(reports_.Count("Wave:4"), 1)
      << "the timed wave moves on after 12 s with its enemies alive (three Husks and a Warden next)";
  EXPECT_EQ(LinesWith(log, "Auto Next Wave!"), 1);
  EXPECT_EQ(LinesWith(log, " / 12"), 1) << "the timer line is written once per wave";

  reports_.lines.clear();
  KillAll(Spot(1));
  // Guards the iterator arithmetic below: with fewer than four lines, end() - 4 would point before
  // the start of the vector.
  ASSERT_GE(reports_.lines.size(), 4u);
  EXPECT_EQ(Lines(reports_.lines.end() - 4, reports_.lines.end()),
            Lines({"SpotLastKill", "BattleFieldEnd", "Win", "SpotEnd:1"}))
      << "past the last stage the battle is won";
  // Extra time after the victory shows that Win is not reported a second time.
  Seconds(2);
  EXPECT_EQ(reports_.Count("Win"), 1);
}

// A stage on the Gatehouse whose spot 2 starts at bake finish.
GamePlaySystem::StagePtr GatehouseStage(std::vector<Data::SpotData> spots) {
  auto stage = std::make_shared<Data::StageData>();
  stage->id = 950;
  stage->key = "Test";
  stage->battleFieldID = 2;
  stage->spotList = std::move(spots);
  return stage;
}

// Builds a key spot in which each inner vector becomes one wave. The default end condition is
// KillAll; other types take their parameters as text, such as {"1011", "3"} for three kills of
// enemy 1011. The arguments are taken by value and moved from, so callers keep their own data.
Data::SpotData KeySpot(int id, std::vector<std::vector<Data::WaveEnemyData>> waves,
                       Data::SpotData::EndCondition::Type type = Data::SpotData::EndCondition::Type::KillAll,
                       std::vector<std::string> params = {}) {
  Data::SpotData spot;
  spot.battleFieldLinkedSpotID = id;
  spot.isKeySpot = true;
  spot.endCondition.type = type;
  spot.endCondition.parameterList = std::move(params);
  for (auto& enemies : waves) {
    Data::WaveData wave;
    wave.enemyDataList = std::move(enemies);
    spot.waveList.push_back(std::move(wave));
  }
  return spot;
}

// The count and the id are passed on unchecked, which lets cases ask for an empty wave with 0 or
// for an enemy that does not exist with 9999.
Data::WaveEnemyData Husks(int count, int id = 1011) {
  Data::WaveEnemyData e;
  e.enemyID = id;
  e.count = count;
  return e;
}

// Each case is a stage that could leave the battle waiting forever. Whatever is wrong with the
// data, spot 2 has to end once, the battle has to be won once, and the log has to name the reason
// once.
TEST_F(BattlefieldTest, SpotsThatCouldHangEndOrWarnOnce) {
  using Type = Data::SpotData::EndCondition::Type;
  struct Case {
    const char* name;
    std::vector<Data::SpotData> spots;
    const char* line;  // logged once
    bool killSpot2;    // the Husks of spot 2 are killed
  };
  const std::vector<Case> cases = {
      {"unmatched key", {KeySpot(2, {{Husks(1)}}), KeySpot(7, {{Husks(1)}})}, "key spot 7 has no battle spot", true},
      {"duplicate key", {KeySpot(2, {{Husks(1)}}), KeySpot(2, {{Husks(4)}})}, "key spot 2 is listed twice", true},
      {"no waves", {KeySpot(2, {})}, "it has no waves", false},
      {"empty wave", {KeySpot(2, {{Husks(0)}})}, "its end condition is not met", false},
      {"unknown enemy", {KeySpot(2, {{Husks(2, 9999)}})}, "its end condition is not met", false},
      {"condition None", {KeySpot(2, {{Husks(1)}}, Type::None)}, "its end condition is not met", true},
      {"malformed KillCount", {KeySpot(2, {{Husks(2)}}, Type::KillCount, {"1011"})}, "its end condition is not met", true},
      {"unreachable KillCount", {KeySpot(2, {{Husks(1)}}, Type::KillCount, {"1011", "3"})},
       "its end condition is not met", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::LogCapture log;
    // Replaces the contents but not the object, so reports from the previous case cannot add to
    // this one's counts.
    reports_ = ReportLog();
    ASSERT_TRUE(Start({GatehouseStage(c.spots)}));
    ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
    if (c.killSpot2) KillAll(Spot(2));
    Seconds(2);
    EXPECT_EQ(LinesWith(log, c.line), 1);
    EXPECT_EQ(reports_.Count("SpotEnd:2"), 1);
    EXPECT_EQ(reports_.Count("Win"), 1);
    // The loop starts a new battle per case, so the old system is ended and given two frames
    // before the next Start.
    system_->Kill();
    Frames(2);
  }
}

// The battlefield object is made beforehand and handed over in the setting, so both stages run on
// the same instance. Spot 2 has data in the first stage only, and spot 1 in the second only.
TEST_F(BattlefieldTest, AReusedBattlefieldForgetsTheLastStagesSpots) {
  Engine::GameObject* holder = world().CreateGameObject("Holder");
  auto* bf = RavikCommon::ResourcesController::CreateAddressable<BattleField>("GamePlay/BattleField/Gatehouse",
                                                                              holder->transform());
  ASSERT_TRUE(bf);
  Engine::LogCapture log;
  system_ = CreateSystem();
  // Registered before Setup so that the first stage's reports are caught. The log is not cleared
  // between the stages, so a count of 1 for SpotStart:2 covers both.
  system_->RegisterEventListener(&reports_);
  auto setting = Party({1001});
  setting->battleField = bf;
  Data::SpotData onEntry = KeySpot(1, {{Husks(1)}});
  system_->Setup(setting, {GatehouseStage({KeySpot(2, {{Husks(1)}})}), GatehouseStage({onEntry})}, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
  KillAll(Spot(2));
  EXPECT_EQ(reports_.Count("BattleFieldEnd"), 1);
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log, 2); }, 240));
  EXPECT_EQ(system_->battleField(), bf);
  EXPECT_EQ(reports_.Count("SpotStart:2"), 1) << "spot 2 has no data in the second stage and does not replay";
  EXPECT_FALSE(Spot(2)->data());
  EXPECT_EQ(system_->battleField()->maxKeySpotCount, 1);
}

// The same stage is played twice, once with the wave left alive and once with it killed at 19 s.
// The checks at 19 s and 19 + 1.2 = 20.2 s lie on either side of the losing time.
TEST_F(BattlefieldTest, ALoseTimedWaveLosesAtItsTimeUnlessClearedBefore) {
  for (const bool clearFirst : {false, true}) {
    SCOPED_TRACE(clearFirst ? "cleared 1 s before" : "left standing");
    Engine::LogCapture log;
    reports_ = ReportLog();
    ASSERT_TRUE(Start({Stage(104)}));
    ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
    EnterSpot(1);
    ASSERT_EQ(reports_.Count("Wave:2"), 1);
    Seconds(19);
    EXPECT_EQ(reports_.Count("Defeated"), 0);
    if (clearFirst) KillAll(Spot(1));
    Seconds(1.2f);
    EXPECT_EQ(reports_.Count("Defeated"), clearFirst ? 0 : 1);
    EXPECT_EQ(LinesWith(log, "Auto Lose!"), clearFirst ? 0 : 1);
    // After a clear at 19 s this is 1.2 + 0.5 = 1.7 s later, past the 1.5 s pause before the next
    // wave. In the other run it gives a second defeat the chance to show up.
    Seconds(0.5f);
    if (clearFirst) {
      EXPECT_EQ(reports_.Count("Wave:1"), 1) << "the next wave follows 1.5 s after the clear";
    }
    EXPECT_EQ(reports_.Count("Defeated"), clearFirst ? 0 : 1);
    system_->Kill();
    Frames(2);
  }
}

TEST_F(BattlefieldTest, SpawnersAndSpotEntryRules) {
  Engine::LogCapture log;
  ASSERT_TRUE(Start({Stage(101)}));
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
  // The Courtyard's spawner waits for the bake and spawns its Husk once, after the spots.
  EXPECT_EQ(system_->enemyDict.size(), 1u);
  auto* spawner = system_->battleField()->spawnerList[0].get();
  EXPECT_EQ(spawner->spawnCondition, SpawnerBase::SpawnCondition::Manual);
  EXPECT_EQ(Spot(2)->data(), nullptr) << "a spot without data in the stage is not registered";
  EXPECT_EQ(system_->battleField()->runtimeBattleSpotDict.size(), 1u);

  EnterSpot(1);
  EXPECT_EQ(reports_.Count("SpotStart:1"), 1);
  // Leaving and entering again does nothing.
  system_->character->WarpTo(system_->battleField()->startPoint->position());
  Frames(3);
  EnterSpot(1);
  EXPECT_EQ(reports_.Count("SpotStart:1"), 1);
  // One Husk from the spawner plus three from the first wave. A spot that started again on the
  // second entry would have raised this number.
  EXPECT_EQ(system_->enemyDict.size(), 4u);
}

TEST_F(BattlefieldTest, ABossWaveIsAnnouncedAsABossWaveOnlyWithTheBossIds) {
  Engine::LogCapture log;
  ASSERT_TRUE(Start({Stage(103)}));
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
  int bossEvents = 0;
  // Added before the spot is entered, because the event is raised as the wave starts and a later
  // listener would miss it.
  Spot(1)->OnBossWaveStart.AddListener([&] { ++bossEvents; });
  EnterSpot(1);
  EXPECT_EQ(reports_.lines, Lines({"SpotStart:1", "BossWave:1"}));
  EXPECT_EQ(bossEvents, 1);
  const auto living = Living(Spot(1));
  ASSERT_EQ(living.size(), 3u);
  EXPECT_TRUE(living[2]->characterData->isBoss);
  EXPECT_LT((living[2]->transform()->position() - Spot(1)->staticSpawnPointList[0]->position()).magnitude(), 0.1f)
      << "an entry's n-th enemy stands on the spot's n-th point: the boss on point 0";
  reports_.lines.clear();
  KillCharacter(living[2]);
  EXPECT_EQ(reports_.lines, Lines({"BossKill"}));
}

TEST_F(BattlefieldTest, AnAreaSpawnerCreatesItsCharactersOnThePlayersEntryOnce) {
  Engine::LogCapture log;
  ASSERT_TRUE(Start({Stage(104)}));
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
  CharacterSpawner* spawner = system_->battleField()->spawnerList[0].get();
  ASSERT_EQ(spawner->spawnCondition, SpawnerBase::SpawnCondition::OnAreaEnter);
  EXPECT_TRUE(system_->enemyDict.empty());
  // A Husk walking in spawns nothing: only player characters count.
  CharacterBase* husk = system_->battleField()->CreateEnemyInstance(1011, spawner->transform()->position(), false);
  ASSERT_TRUE(husk);
  Frames(3);
  EXPECT_EQ(system_->enemyDict.size(), 1u);
  system_->character->WarpTo(spawner->transform()->position());
  Frames(3);
  ASSERT_EQ(system_->enemyDict.size(), 2u);
  EXPECT_EQ(spawner->spawnCondition, SpawnerBase::SpawnCondition::Manual);
  // The entry with the highest key is taken as the newest enemy, which leaves out the Husk created
  // by hand above.
  const CharacterBase* spawned = system_->enemyDict.rbegin()->second.get();
  EXPECT_LT((spawned->transform()->position() - spawner->spawnPointList[0].spawnTransform->position()).magnitude(), 0.1f);
  // Walking out and back in shows that the spawner is used up: having switched itself to Manual,
  // it creates nothing on the second entry.
  system_->character->WarpTo(system_->battleField()->startPoint->position());
  Frames(3);
  system_->character->WarpTo(spawner->transform()->position());
  Frames(3);
  EXPECT_EQ(system_->enemyDict.size(), 2u);
}

}  // namespace
