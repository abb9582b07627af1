/*
 * Sends the mission and mission pass requests directly, without any view, and checks the answer
 * handed to the callback, the client's mission record and the balances. Steps within a test build
 * on each other: scores, gems and claimed rewards carry over, so moving a step changes the numbers
 * expected after it. Rewards are claimed a second time to show that they are paid once.
 */
#include "Programme/API/Mission/MissionRequests.h"
#include "tests/server/SignedInClient.h"

namespace {

using namespace Korvane::Testing;
using ClientMission = SignedInClient;

TEST_F(ClientMission, TasksProgressFromTheServersEventsAndAreClaimedOnce) {
  auto user = Game::RuntimeData::UserData();
  ASSERT_TRUE(user->missionRecordDict.count("Daily"));
  // A refused request never reaches its callback, so answered tells a refusal apart from an answer
  // with an empty list; both give 0 items.
  struct Row {
    const char* name;
    std::function<void(API::RecordItemsCallback)> send;
    bool answered;
    int items, score;
  };
  auto claim = [this](std::string task) {
    return [this, task](API::RecordItemsCallback cb) { Send<API::API_ClaimMissionTask>("Daily", task, cb); };
  };
  auto claimAll = [this](API::RecordItemsCallback cb) { Send<API::API_ClaimAllMissionTask>("Daily", cb); };
  // Every report needs a battle id of its own, so each round joins first and reports under the id
  // it got.
  auto battles = [this](int n) {
    for (int i = 0; i < n; ++i) {
      const std::string b = Join("Sample_1");
      Send<API::API_BattleReport>(Record("Sample_1", b, 3), [](auto) {});
    }
  };
  // The rows run in this order on one record. The first claim brings the score to 20, and the
  // other three must leave it there.
  Row rows[] = {
      {"the day's sign-in completes the login task", claim("t_login"), true, 1, 20},
      {"a claimed task is refused", claim("t_login"), false, 0, 20},
      {"a task short of its count is refused", claim("t_battle"), false, 0, 20},
      {"claim-all of nothing claimable answers an empty list", claimAll, true, 0, 20},
  };
  for (const Row& row : rows) {
    bool called = false;
    API::Items got;
    row.send([&](Data::MissionRecordDataPtr record, API::Items items) {
      called = true;
      got = std::move(items);
      EXPECT_TRUE(record) << row.name;
    });
    for (auto* d : OpenDialogs()) Press(d, 0);
    EXPECT_EQ(called, row.answered) << row.name;
    EXPECT_EQ(got.size(), static_cast<size_t>(row.items)) << row.name;
    EXPECT_EQ(user->missionRecordDict["Daily"]->totalScore, row.score) << row.name;
    ExpectBalancesMatch(row.name);
  }
  // Three cleared battles complete the battle task.
  battles(3);
  API::Items got;
  Send<API::API_ClaimAllMissionTask>("Daily", [&](auto, API::Items items) { got = items; });
  // The battle task adds 40 to the 20 from the sign-in, and 60 is just enough for the third score
  // reward.
  EXPECT_EQ(user->missionRecordDict["Daily"]->totalScore, 60);
  std::vector<std::string> rewards;
  const int gold = user->gold;
  Send<API::API_ClaimAllMissionScoreReward>("Daily", [&](auto, std::vector<std::string> ids) { rewards = ids; });
  EXPECT_EQ(rewards, (std::vector<std::string>{"r20", "r40", "r60"}));
  EXPECT_EQ(user->gold, gold + 500);
  // The placeholder shows that the callback ran: an empty list afterwards must come from the
  // answer, while a refusal would have left "x" in place.
  rewards = {"x"};
  Send<API::API_ClaimAllMissionScoreReward>("Daily", [&](auto, std::vector<std::string> ids) { rewards = ids; });
  EXPECT_TRUE(rewards.empty());  // once
  ExpectBalancesMatch("after the score rewards");
}

TEST_F(ClientMission, PassLevelsJoinsAndLevelRewardsAreClaimedOnce) {
  auto user = Game::RuntimeData::UserData();
  ASSERT_TRUE(user->missionRecordDict.count("season_1")) << "the sign-in brings the pass record";
  EXPECT_EQ(user->missionRecordDict["season_1"]->missionPassClassList, std::vector<int>{0});
  // Set in the database and in the client's copy alike, because the closing balance check compares
  // the two.
  Exec("UPDATE accounts SET gem_paid = 1200 WHERE id = '" + acc_.id + "'");
  user->gem_Paid = 1200;
  std::vector<std::string> ids = {"x"};
  auto claimRewards = [&] { Send<API::API_ClaimAllMissionPassReward>("season_1", [&](auto, auto got) { ids = got; }); };
  claimRewards();
  EXPECT_TRUE(ids.empty()) << "level 0 reaches no reward";

  bool levelled = false;
  Send<API::API_LevelUpMissionPass>("season_1", [&] { levelled = true; });
  ASSERT_TRUE(levelled);
  // One level is bought for 100 paid gems, 1200 down to 1100, and adds 100 points.
  EXPECT_EQ(user->missionRecordDict["season_1"]->totalScore, 100);
  EXPECT_EQ(user->gem_Paid, 1100);
  const int gold = user->gold;
  claimRewards();
  EXPECT_EQ(ids, std::vector<std::string>{"b1"}) << "the VIP reward waits for the join";
  EXPECT_EQ(user->gold, gold + 300);
  claimRewards();
  EXPECT_TRUE(ids.empty()) << "once";

  const int freeGems = user->gem_Free;
  Send<API::API_JoinMissionPassVIP>("season_1", [&](auto record, auto got) {
    ids = got;
    EXPECT_TRUE(record && record->OwnsPassClass(1));
  });
  // Joining also hands out the VIP reward of the level already reached, so no separate claim
  // follows.
  EXPECT_EQ(ids, std::vector<std::string>{"v1"});
  EXPECT_EQ(user->gem_Paid, 1100 - 980);
  EXPECT_EQ(user->gem_Free, freeGems + 50);  // the level reward is free gems
  ids = {"x"};
  Send<API::API_JoinMissionPassVIP>("season_1", [&](auto, auto got) { ids = got; });
  for (auto* d : OpenDialogs()) Press(d, 0);
  EXPECT_EQ(ids, std::vector<std::string>{"x"}) << "a second join is refused";
  ExpectBalancesMatch("after the pass");

  bool refreshed = false;
  // Dropped from the client so that the record, with both claimed rewards, can come back only
  // through the request below.
  user->missionRecordDict.erase("season_1");
  Send<API::API_GetMissionRecord>([&] { refreshed = true; });
  ASSERT_TRUE(refreshed);
  ASSERT_TRUE(user->missionRecordDict.count("season_1"));
  EXPECT_EQ(user->missionRecordDict["season_1"]->claimedReward, (std::vector<std::string>{"b1", "v1"}));
}

}  // namespace
