/*
 * Checks how a run ends and what each ending leaves behind: the delayed defeat offer, the quick
 * confirm, the daily theater, giving up, a failed report, and the development and tutorial
 * victories. The later tests cover the battle record's counters, the growth of a development run
 * and the pause around the character tutorial. A test puts the user data, tutorial state or run
 * setting in place before ReadyRun, then calls an ending on project_ and lets Seconds or Frames
 * carry the delayed steps. Results are read from the scripted host's calls, the lines in reports_
 * and the saved PlayerPrefs.
 */
#include <gtest/gtest.h>

#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "tests/gameplay/GamePlayFixture.h"

using namespace GamePlayTesting;

namespace {

// Adds the two conditions the defeat tests branch on: what the user can still pay for a revive,
// and whether the theater is a daily one.
class RunEndTest : public GamePlayTest {
 protected:
  // The whole amount goes to gem_Paid and gem_Free is zeroed, so the total is exactly the number
  // given; a leftover free balance would turn the case of 49 gems against a cost of 50 into a
  // payable one.
  void Revives(int ad, int gemRevives, int gems) {
    Data::UserDataPtr user = Game::RuntimeData::UserData();
    user->SetReviveCount_Ad(ad);
    user->SetReviveCount_Gem(gemRevives);
    user->gem_Paid = gems;
    user->gem_Free = 0;
  }
  // Changes the theater rather than a run, so one call before the loop covers all three runs of
  // the daily test.
  void SetDaily() { Theater()->isDaily = true; }
};

// Whether the delayed offer opens the revive view or goes straight to the confirmed defeat.
TEST_F(RunEndTest, DefeatOffersAReviveOnlyWhenOneCanBePaid) {
  // The rows separate the two ways to pay. An ad revive needs no gems, while a gem revive needs
  // both a revive left and enough gems: 50 and 49 sit on either side of the cost, and 500 gems
  // without a revive left still give no offer.
  struct Case {
    int ad, gemRevives, gems;
    bool offer;
    const char* why;
  } cases[] = {
      {1, 0, 0, true, "an ad revive left"},
      {0, 1, 50, true, "gems equal to the cost and a gem revive left"},
      {0, 1, 49, false, "one gem short"},
      {0, 0, 500, false, "no gem revive left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Revives(c.ad, c.gemRevives, c.gems);
    // The host outlives the run of each case, so its calls and report bodies are emptied here;
    // otherwise the counts below would include those of the case before.
    host_->calls.clear();
    host_->reportBodies.clear();
    ASSERT_TRUE(ReadyRun({101}));
    project_->BattleDefeated();
    EXPECT_EQ(reports_.Count("Defeated"), 1);
    // Emptied once the defeat is counted, so that the next case again expects exactly one.
    reports_.lines.clear();
    Seconds(1.9f);
    EXPECT_EQ(host_->Count("ShowDefeat"), 0) << "the offer waits 2 s";
    // 1.9 + 0.2 = 2.1 s, just past the wait, so the two checks together pin the delay between 1.9
    // and 2.1 s.
    Seconds(0.2f);
    EXPECT_EQ(host_->Count("ShowDefeatReviveView"), c.offer ? 1 : 0);
    EXPECT_EQ(host_->Count("ShowDefeatView"), c.offer ? 0 : 1);
    EXPECT_EQ(host_->reportBodies.size(), c.offer ? 0u : 1u) << "the confirmed defeat is reported first";
    if (c.offer) {
      EXPECT_EQ(host_->lastRevive.currStage, 0);
      EXPECT_EQ(host_->lastRevive.stages, 1);
      // Calling the stored callback takes the place of the player's press on the revive button.
      host_->lastRevive.onRevive();
      EXPECT_TRUE(project_->battleTimeCountRecording) << "revived, the run goes on";
      // The fallback of -1 tells a key that was never written from a stored value.
      EXPECT_EQ(Engine::PlayerPrefs::GetInt("GA_FirstRevive_Sample_1", -1), 1);
    } else {
      host_->lastDefeat.onConfirmDefeat();
      EXPECT_EQ(host_->Count("BackGameMenu"), 1);
      EXPECT_EQ(Engine::PlayerPrefs::GetInt("GA_GameOver_BackToMain", -1), 1);
      EXPECT_EQ(Engine::PlayerPrefs::GetInt("GA_BattleConfirmDefeat_Sample_1", -1), 1);
    }
    // A revived run is still alive and has to be killed before the next case starts its own; after
    // a confirmed defeat there may be no instance left, hence the check. The frame that follows
    // lets the kill finish.
    if (GamePlaySystem::GetInstance()) project_->Kill();
    Frames(1);
  }
}

// The record is checked before the call too, so its absence afterwards is the work of the quick
// path. No time passes between the call and the checks: the return to the menu and the end of the
// run happen within it, without the 2 s wait of a normal defeat.
TEST_F(RunEndTest, QuickConfirmDeletesTheRecordWithoutAReport) {
  Revives(0, 0, 0);
  ASSERT_TRUE(ReadyRun({101}));
  ASSERT_TRUE(Engine::PlayerPrefs::HasKey(BattleRecord::PlayerPrefKey));
  project_->BattleDefeatUIQuick();
  EXPECT_TRUE(host_->reportBodies.empty());
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey(BattleRecord::PlayerPrefKey));
  EXPECT_EQ(host_->Count("BackGameMenu"), 1);
  EXPECT_FALSE(GamePlaySystem::GetInstance());
}

// Each path is an ending that would otherwise be a loss. In a daily theater each must give one
// win, one battle report and no defeat.
TEST_F(RunEndTest, ADailyTheaterWinsOnDefeatTimeOutAndQuickDefeat) {
  SetDaily();
  for (int path = 0; path < 3; ++path) {
    SCOPED_TRACE(path);
    host_->calls.clear();
    reports_.lines.clear();
    ASSERT_TRUE(ReadyRun({101}));
    project_->battleTimeCount = 30;
    if (path == 0) project_->BattleDefeated();
    if (path == 1) project_->BattleTimeIsUp();
    if (path == 2) project_->BattleDefeatUIQuick();
    EXPECT_EQ(reports_.Count("Win"), 1);
    EXPECT_EQ(reports_.Count("Defeated"), 0);
    EXPECT_EQ(host_->Count("SendBattleReport"), 1);
    // Longer than the 2 s a defeat offer waits, so an offer wrongly scheduled by one of the paths
    // would have shown by now.
    Seconds(2.5f);
    EXPECT_EQ(host_->Count("ShowDefeat"), 0);
    EXPECT_EQ(host_->Count("BackGameMenu"), 1);
    Frames(1);
  }
}

// An ad revive is left and the defeat has already started the 2 s wait, so the offer would open if
// the give-up, which comes inside that wait, did not stop it.
TEST_F(RunEndTest, GivingUpLeavesWithoutAReportAndSuppressesTheOffer) {
  Revives(1, 0, 0);
  ASSERT_TRUE(ReadyRun({101}));
  project_->BattleDefeated();
  project_->GiveUp();
  EXPECT_TRUE(project_->isGiveUp);
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey(BattleRecord::PlayerPrefKey));
  EXPECT_EQ(host_->Count("BackGameMenu"), 1);
  Seconds(2.5f);
  EXPECT_EQ(host_->Count("ShowDefeat"), 0) << "gone: no offer";
  EXPECT_TRUE(host_->reportBodies.empty());
}

// At the tutorial's battle step a give-up does nothing, so a defeat after it still ends.
TEST_F(RunEndTest, AGiveUpAtTutorialStepOneStillEnds) {
  tutorial_->inTutorial = true;
  tutorial_->step = 1;
  Revives(0, 0, 0);
  ASSERT_TRUE(ReadyRun({101}));
  project_->GiveUp();
  // The flag has to stay false: the defeat below must still reach its view, which a real give-up
  // suppresses.
  EXPECT_FALSE(project_->isGiveUp);
  EXPECT_EQ(host_->Count("BackGameMenu"), 0);
  project_->BattleDefeated();
  Seconds(2.1f);
  EXPECT_EQ(host_->Count("ShowDefeatView"), 1);
}

// A successful report deletes the saved record; a failed one must leave it in place, although the
// run itself still returns to the menu.
TEST_F(RunEndTest, AFailedReportGoesOnWithNoResultAndKeepsTheRecord) {
  host_->failReports = true;
  ASSERT_TRUE(ReadyRun({101}));
  project_->BattleWin();
  Seconds(2.1f);
  EXPECT_EQ(host_->Count("BackGameMenu"), 1) << "no result: straight back";
  EXPECT_EQ(host_->Count("ShowGameVictoryResult"), 0);
  EXPECT_TRUE(Engine::PlayerPrefs::HasKey(BattleRecord::PlayerPrefKey));
}

// No report is sent here, so nothing else would delete the record; the victory does it at once,
// before a frame has run.
TEST_F(RunEndTest, ADevelopmentVictoryDeletesTheRecordAndShowsTheTestEnd) {
  auto setting = RunSetting();
  setting->isDevelopment = true;
  ASSERT_TRUE(ReadyRun({101}, setting));
  project_->BattleWin();
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey(BattleRecord::PlayerPrefKey));
  EXPECT_TRUE(host_->reportBodies.empty());
  Seconds(2.4f);
  EXPECT_EQ(host_->Count("ShowTestBuildGameEnd"), 1);
}

TEST_F(RunEndTest, TheTutorialVictoryMovesTheStepAndSendsItsGuardsOnce) {
  tutorial_->inTutorial = true;
  tutorial_->step = 1;
  auto setting = RunSetting();
  setting->battleID = "tutorial";
  ASSERT_TRUE(ReadyRun({101}, setting));
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("GA_tutorialStarted", -1), 1);
  project_->BattleWin();
  EXPECT_EQ(host_->Count("SetTutorialStep:4"), 1);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("GA_TutorialPlayerHPRemain", -1), 1);
  Frames(2);  // the tutorial waits 0 s
  EXPECT_EQ(host_->Count("ShowGameVictoryResult"), 0);
  EXPECT_EQ(host_->Count("BackGameMenu"), 1);
  EXPECT_EQ(EventCount("VictoryView_First_Started"), 1);
  EXPECT_EQ(EventCount("VictoryView_First_Ended"), 1);
  EXPECT_EQ(EventCount("Tutorial_SceneLoaded"), 1);

  // The second run meets the PlayerPrefs guards written by the first, so the event counts stay at
  // 1 although the tutorial is started and won again.
  ASSERT_TRUE(ReadyRun({101}, setting));
  project_->BattleWin();
  Frames(2);
  EXPECT_EQ(EventCount("VictoryView_First_Started"), 1) << "once per device";
  EXPECT_EQ(EventCount("Tutorial_SceneLoaded"), 1);
}

}  // namespace

namespace {

TEST_F(RunEndTest, TheRecordCountsThePlayerSidesHitsKillsAndDeaths) {
  ASSERT_TRUE(ReadyRun({101}));
  CharacterBase* player = project_->character.get();
  EnterSpot(1);
  CharacterBase* enemy = Living(Spot(1)).front();
  BattleRecord& record = *project_->battleRecord;

  DamageInfo dealt;
  dealt.attacker = player;
  dealt.victimBase = enemy;
  // The largest hit comes in the middle, so keeping only the first or last value would fail: the
  // maximum is 70 and the total 30 + 70 + 10 = 110.
  for (int damage : {30, 70, 10}) {
    dealt.damage = damage;
    project_->OnDamageDealed(&dealt);
  }
  // The damage is still 10 from the loop; counting this enemy hit would raise the total to 120.
  dealt.attacker = enemy;
  project_->OnDamageDealed(&dealt);  // not the player side
  EXPECT_EQ(record.maxDamageApplied, 70);
  EXPECT_EQ(record.totalDamageApplied, 110);

  DamageInfo taken;
  taken.attacker = enemy;
  taken.victimBase = player;
  taken.damage = 25;
  project_->ResolveDamageInfoReport(&taken);
  // A hit of 0 damage with an immunity level counts as one bonus action and leaves damageReceived
  // at 25.
  taken.damage = 0;
  taken.immunityLevel = 2;
  project_->ResolveDamageInfoReport(&taken);
  taken.immunityLevel = 0;
  project_->ResolveDamageInfoReport(&taken);  // nothing taken, nothing absorbed
  EXPECT_EQ(record.damageReceived, 25);
  EXPECT_EQ(record.bonusActionCount, 1);

  KillCharacter(enemy);
  EXPECT_EQ(record.enemyKillCount, 1);
  EXPECT_EQ(record.bossKillCount, 0);
  project_->OnPlayerCharacterDie(player);
  EXPECT_EQ(record.deadCharacterIDList, std::vector<int>({player->characterData->id}));
  EXPECT_EQ(BattleRecord::LoadFromLocal()->enemyKillCount, 0) << "counters are saved with the next save only";
}

TEST_F(RunEndTest, ADevelopmentRunLevelsItsCharactersWithItsOwnGrowth) {
  auto setting = RunSetting({1001});
  setting->isDevelopment = true;
  setting->playerCharacterLV = 10;
  setting->enemyLV = 1;  // 1 or less: table stats
  setting->characterHpGrow = 0.5f;
  setting->characterAtkGrow = 0.25f;
  setting->characterDefGrow = 0;
  ASSERT_TRUE(ReadyRun({101}, setting));
  std::shared_ptr<Data::CharacterData> kaede, husk;
  // The rows are read after the run has started and must still hold the table's values, so the
  // growth did not write into them. Checking them first also makes a changed table fail here, not
  // in the growth results.
  auto db = Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>();
  db->TryGetCharacterData(1001, kaede);
  db->TryGetCharacterData(1011, husk);
  // The table's rows: Kaede 1200 HP, 120 attack, 60 defence; the Husk 400 HP.
  ASSERT_EQ(kaede->baseHP, 1200);
  ASSERT_EQ(kaede->baseAttack, 120);
  ASSERT_EQ(kaede->baseDefence, 60);
  ASSERT_EQ(husk->baseHP, 400);
  const auto& data = *project_->character->characterData;
  EXPECT_EQ(data.baseHP, 6600) << "(1 + (10 - 1) x 0.5) x 1200";
  EXPECT_EQ(data.baseAttack, 390) << "(1 + (10 - 1) x 0.25) x 120";
  EXPECT_EQ(data.baseDefence, 60) << "no defence growth";
  EXPECT_EQ(data.lv, 10);
  EnterSpot(1);
  EXPECT_EQ(Living(Spot(1)).front()->characterData->baseHP, 400) << "enemy level 1: the table's HP";
}

TEST_F(RunEndTest, TheCharacterTutorialPausesAndItsCloseResumes) {
  ASSERT_TRUE(ReadyRun({101}));
  host_->calls.clear();
  project_->ShowCurrentCharacterTutorial(true);
  // The lists are compared whole, so order matters: the pause comes before the video, and the
  // resume comes from its close.
  EXPECT_EQ(host_->calls, std::vector<std::string>({"PauseGame", "ShowTutorialVideo", "ResumePauseGame"}));
  host_->calls.clear();
  project_->ShowCharacterTutorial(9999, true);
  EXPECT_EQ(host_->calls, std::vector<std::string>({"PauseGame"})) << "no such member: only the pause";
  // With no video opened there is no close to resume the game, so the test ends the pause itself.
  host_->ResumePauseGame();
}

}  // namespace
