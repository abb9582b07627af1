/*
 * Plays runs on the game's own classes and checks how one step hands over to the next. Entering a
 * spot starts its waves, a cleared or timed-out wave can ask for an ability pick, and the pick
 * releases the next wave or the portal, which leads to the next stage and at last to victory. With
 * holdPicks set, the scripted host keeps an offer open until Pick answers it, so the paused state
 * between the two can be examined. Each step builds on the state left by the one before, so the
 * order within a test matters.
 */
#include "combat/GamePlay/Scripts/Battlefield/AnalyticsTracking.h"
#include <gtest/gtest.h>

#include "Programme/GamePlay/Scripts/BattleObjectControl/BattlePortal.h"
#include "Programme/GamePlay/Scripts/BattleObjectControl/BattleSpot_Project.h"
#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleSystem_Project.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlayEventHandler_Project.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/services/RemoteConfig.h"
#include "engine/physics/Collider.h"
#include "tests/gameplay/GamePlayFixture.h"

using namespace GamePlayTesting;

namespace {

TEST_F(GamePlayTest, TheResTwoRigMakesTheGamesClasses) {
  // Capturing starts before the run does, so that messages logged while its systems are being
  // created are included in the check at the end.
  Engine::LogCapture log;
  GamePlaySystem_Project* run = StartRun({101});
  ASSERT_TRUE(run);
  // A dynamic_cast gives null when only a base class was created, so these checks prove the
  // concrete type and not just that something exists.
  EXPECT_TRUE(dynamic_cast<BattleSystem_Project*>(run->battleSystem.get()));
  EXPECT_TRUE(dynamic_cast<GamePlayOption_Project*>(run->option()));
  EXPECT_TRUE(dynamic_cast<GamePlayEventHandler_Project*>(run->eventHandler()));
  EXPECT_TRUE(dynamic_cast<CameraSystem_Project*>(run->cameraSystem()));
  EXPECT_TRUE(run->CameraController());
  EXPECT_TRUE(run->runtimeAbilitySystem);
  ASSERT_TRUE(run->battleRecord);
  // The saved text must equal the record in memory, which shows that a run saves its record as
  // soon as it starts.
  EXPECT_EQ(Engine::PlayerPrefs::GetString(BattleRecord::PlayerPrefKey),
            BattleRecord::EncodeToJson(*run->battleRecord).ToString());
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("unknown"), std::string::npos) << line.text;
}

// Gives null for a null spot or one of another class, so the result has to be checked before use.
BattleSpot_Project* ProjectSpot(BattleSpot* spot) { return dynamic_cast<BattleSpot_Project*>(spot); }

// A character without buff control and one without the entry both count as 0 stacks, so callers
// can compare numbers without checking for null.
int StackOf(CharacterBase* c, const std::string& key) {
  BuffSystem::BuffEntry* e = c->BuffControl() ? c->BuffControl()->GetBuffEntry(key) : nullptr;
  return e ? e->stackCount : 0;
}

// The sample theater end to end: waves with a pick between them, each stage's clear saved, a
// pick 2 s after the clear, the portal on the navigation mesh, the next stage through it, and
// victory with the report and the result screen.
TEST_F(GamePlayTest, SampleTheaterPlaysFromFirstWaveToVictory) {
  // Has to come before the enemies are created, because the remote difficulty goes into the HP
  // checked below.
  Engine::RemoteConfig::Initialize();  // the shipped difficulty: +1
  // Offers now collect in pendingPicks until Pick answers them.
  host_->holdPicks = true;
  Engine::LogCapture log;
  ASSERT_TRUE(ReadyRun());
  GamePlaySystem_Project* run = project_;
  EXPECT_EQ(host_->Count("ShowStageProgress:1/3"), 1);

  // Stage 101: the Courtyard's spot 1, two waves.
  EnterSpot(1);
  BattleSpot_Project* spot = ProjectSpot(Spot(1));
  ASSERT_TRUE(spot);
  auto wave1 = Living(spot);
  ASSERT_EQ(wave1.size(), 3u);
  auto* husk = dynamic_cast<Data::CharacterData*>(wave1[0]->characterData.get());
  ASSERT_TRUE(husk);
  // Two levels are in play. The data keeps the theater's level 3, while the HP is worked out at 3
  // + 1 = 4, which is three growth steps above level 1: 1.3 x 400 = 520.
  EXPECT_EQ(husk->lv, 3) << "the theater's level, not the adjusted one";
  EXPECT_EQ(husk->baseHP, 520) << "level 3 + the remote 1: (1 + 3 x 0.1) x the row's 400";
  EXPECT_EQ(StackOf(wave1[0], "StageBuff"), 0);
  EXPECT_EQ(host_->waveProgress.currentWave, 1);
  EXPECT_EQ(host_->waveProgress.maxCount, 3);

  KillAll(spot);
  EXPECT_EQ(host_->waveProgress.currentCount, 3);
  Seconds(1.6f);
  ASSERT_EQ(host_->pendingPicks.size(), 1u) << "a pick before the second wave";
  EXPECT_EQ(Engine::Time::timeScale(), 0.0f) << "the pick pauses the game";
  EXPECT_EQ(reports_.Count("Wave:4"), 0);
  host_->Pick(3001);
  EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(reports_.Count("Wave:4"), 1);
  EXPECT_EQ(host_->waveProgress.currentWave, 2);
  // The picked ability reaches all the players of the run, not only the one on stage.
  for (const auto& [id, player] : run->playerDict) EXPECT_EQ(StackOf(player.get(), "Bloodlust"), 1);

  KillAll(spot);
  ASSERT_EQ(run->battleRecord->completedStageIDList, std::vector<int>({101}));
  EXPECT_NE(Engine::PlayerPrefs::GetString(BattleRecord::PlayerPrefKey).find("\"completedStageIDList\":[101]"),
            std::string::npos)
      << "the stage clear is saved";
  // The pause button stays off from the clear until the pick is made; its return is checked after
  // the pick below.
  EXPECT_EQ(host_->Count("DisablePauseButton"), 1);
  Seconds(1.9f);
  EXPECT_TRUE(host_->pendingPicks.empty()) << "the pick waits 2 s";
  Seconds(0.2f);
  ASSERT_EQ(host_->pendingPicks.size(), 1u);
  // The offer alone opens no portal; it appears only once the pick is answered.
  EXPECT_TRUE(run->portalList.empty());
  host_->Pick(3003);  // Last Stand opened by Bloodlust
  ASSERT_EQ(run->portalList.size(), 1u);
  BattlePortal* portal = run->portalList.front().get();
  EXPECT_EQ(host_->Count("AdvanceStageProgress:0"), 1);
  EXPECT_EQ(host_->Count("EnablePauseButton"), 1);
  const Engine::Vector3 end = run->battleField()->endPointList.front()->position();
  Engine::NavMeshHit hit;
  // The end point may lie off the mesh, so the expected place is worked out in the same way, as
  // the mesh position found within 5 units of it.
  ASSERT_TRUE(Engine::NavMesh::SamplePosition(end, hit, 5, Engine::NavMesh::AllAreas));
  EXPECT_LT((portal->transform()->position() - hit.position).magnitude(), 0.01f) << "snapped to the navmesh";
  for (const auto& [id, player] : run->playerDict) EXPECT_EQ(player->aimingTarget.get(), portal);
  EXPECT_FALSE(portal->IsColliderEnabled()) << "closed for its delay";
  auto rewards = run->battleRecord->rewardRuntimeAbilityDict.Find(101);
  ASSERT_TRUE(rewards);
  EXPECT_EQ(rewards->runtimeAbilityIDList, std::vector<int>({3001, 3003})) << "both picks under the cleared stage";

  // Through the portal to 102 on the Gatehouse.
  host_->holdPicks = false;
  // The player is placed on the portal while it is still closed, and the wait lets its delay run
  // out. A second finished bake in the log then marks the new field as ready, with 240 frames as
  // the limit.
  run->character->WarpTo(portal->transform()->position());
  Seconds(1.6f);
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log, 2); }, 240)) << "the player walked into the portal";
  EXPECT_EQ(run->battleField()->gameObject()->name(), "Gatehouse");
  EXPECT_TRUE(run->portalList.empty()) << "the old portal is gone";
  EXPECT_EQ(host_->Count("FadeInLoadingCover"), 1);
  // Furthest first-battle progress: stage 1's first wave (1 + 10) is above the portal before it (3).
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("FirstTimeBattle_Sample_1", -1), 11);
  AnalyticsTracking::FirstTimeBattleTracking(AnalyticsTracking::FirstBattleEvent::EnterDoor, 0);  // 3 + 10 x 0
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("FirstTimeBattle_Sample_1", -1), 11) << "a lower progress keeps the furthest";
  EXPECT_EQ(host_->Count("ShowStageProgress:2/3"), 1);
  BattleSpot* killCount = Spot(2);
  for (CharacterBase* c : Living(killCount)) {
    EXPECT_EQ(StackOf(c, "StageBuff"), 1) << "one stage cleared";
    KillCharacter(c);
  }
  EnterSpot(1);
  // Waves arrive over time, so each pass kills whoever is alive and leaves 2 s for the next ones;
  // picks are no longer held. The limit of 40 passes stops a stuck stage from hanging the test.
  // The index moves to 2 on the clear, before the player takes the portal.
  for (int i = 0; i < 40 && run->currentStageIndex == 1; ++i) {
    KillAll(Spot(1));
    Seconds(2);
  }
  ASSERT_EQ(run->currentStageIndex, 2);
  Seconds(0.5f);
  ASSERT_EQ(run->portalList.size(), 1u);
  run->character->WarpTo(run->portalList.front()->transform()->position());
  Seconds(1.6f);
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log, 3); }, 240));

  // Stage 103, the boss, and victory.
  const std::shared_ptr<BattleRecord> kept = run->battleRecord;
  EnterSpot(1);
  // The stack check sits inside a loop over living enemies and would pass unnoticed if there were
  // none; this flag proves that it ran.
  bool sawStack = false;
  for (int i = 0; i < 40 && reports_.Count("Win") == 0; ++i) {
    for (CharacterBase* c : Living(Spot(1))) {
      EXPECT_EQ(StackOf(c, "StageBuff"), 2) << "two stages cleared";
      sawStack = true;
    }
    KillAll(Spot(1));
    Seconds(0.5f);
  }
  EXPECT_TRUE(sawStack);
  ASSERT_EQ(reports_.Count("Win"), 1);
  EXPECT_TRUE(run->portalList.empty()) << "the last stage's clear opens no portal";
  const BattleRecord& record = *kept;
  EXPECT_EQ(record.completedStageIDList, std::vector<int>({101, 102, 103}));
  EXPECT_TRUE(record.IsCleared());
  EXPECT_EQ(record.bossKillCount, 1);
  EXPECT_GT(record.enemyKillCount, 10);
  ASSERT_EQ(host_->reportBodies.size(), 1u);
  const Engine::JSONNode body = Engine::JSONNode::Parse(host_->reportBodies.front());
  // Comparing whole lists checks the order of the keys as well as their names, and fails on an
  // extra or missing one.
  EXPECT_EQ(body.Keys(), std::vector<std::string>({"theaterID", "battleID", "completedStageIDList", "totalStageAmount",
                                                   "midBossStageIndexList", "rewardRuntimeAbilityList",
                                                   "usedCharacterIDList", "deadCharacterIDList", "clearTime",
                                                   "isTimeAttack", "maxDamageApplied", "totalDamageApplied",
                                                   "damageReceived", "bonusActionCount", "enemyKillCount",
                                                   "bossKillCount"}));
  EXPECT_EQ(body["theaterID"].Value(), "Sample_1");
  // Indices start at 0, so 2 is the third stage, 103.
  EXPECT_EQ(body["midBossStageIndexList"].ToString(), "[2]");
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey(BattleRecord::PlayerPrefKey)) << "the report deleted it";

  Seconds(2.1f);
  EXPECT_EQ(host_->Count("ShowVictoryCover"), 1);
  EXPECT_EQ(host_->Count("ShowGameVictoryResult:Sample_1"), 1);
  EXPECT_EQ(host_->Count("BackGameMenu"), 1);
  EXPECT_EQ(host_->Count("SetLastBattleWin:true"), 1);
  EXPECT_FALSE(GamePlaySystem::GetInstance()) << "killed on the way back";
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("GA_BattleWin_Sample_1", -1), 1);
  EXPECT_EQ(EventCount("Sample_1_BattleWin"), 1);
  EXPECT_EQ(EventCount("Sample_1_PlayedCount"), 1) << "the first stage's spot counts its first wave";
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("GA_PlayedCount_Sample_1", -1), 2);
}

// A timed wave whose next wave waits for an ability pick asks for that pick once: the game stays
// paused on one offer, however many frames pass before the player answers it.
TEST_F(GamePlayTest, ATimedWaveAsksForOnePickWhileItsOfferWaits) {
  Engine::LogCapture log;
  ASSERT_TRUE(ReadyRun({102}));
  host_->holdPicks = true;
  EnterSpot(1);
  ASSERT_EQ(reports_.Count("Wave:2"), 1);
  // No enemy is killed in this test, so only the timer can end the wave.
  Seconds(12.5f);
  ASSERT_EQ(host_->pendingPicks.size(), 1u) << "the timed wave's end asks for a pick";
  // The offer stays unanswered for three more seconds of frames; asking again on each of them
  // would pile up offers.
  Seconds(3);
  EXPECT_EQ(host_->pendingPicks.size(), 1u) << "one offer, not one a frame";
  // A single log line shows that the timer itself fired once, and that no repeated request was
  // merely dropped later.
  EXPECT_EQ(LinesWith(log, "Auto Next Wave!"), 1);
  EXPECT_EQ(reports_.Count("Wave:4"), 0);
  host_->Pick(3001);
  // The wave starts within the Pick call, with no further frame needed.
  EXPECT_EQ(reports_.Count("Wave:4"), 1) << "the next wave once the pick is made";
  EXPECT_TRUE(host_->pendingPicks.empty());
}

}  // namespace
