/*
 * Sends a signed-in client's battle requests to a local server and compares the answer object, the
 * runtime user data and the account's stored balances. Join returns the battle id that Record puts
 * into a report, so a report that should be answered needs a join of its own first. A refusal
 * shows as a success callback that does not run, and its dialogs are pressed away before going on.
 * Where a test writes balances with Exec, it sets the same values on the runtime user, because
 * ExpectBalancesMatch compares the two. One test skips the server and hands JSON text straight to
 * a request's callback.
 */
#include <optional>

#include "tests/server/SignedInClient.h"

namespace {

using namespace Korvane::Testing;
using ClientBattle = SignedInClient;
using ResultPtr = std::shared_ptr<Data::GamePlayResultData>;

TEST_F(ClientBattle, EnterReportAndSweepFollowTheServersRules) {
  auto user = Game::RuntimeData::UserData();
  const int stamina0 = user->stamina;
  const std::string battle = Join("Sample_1");
  ASSERT_FALSE(battle.empty());
  // Stamina is kept in units of 1/300 point, so an entry price of 6 points takes 6 x 300 = 1800
  // units.
  EXPECT_EQ(user->stamina, stamina0 - 6 * 300);
  EXPECT_EQ(events_, (std::vector<std::string>{"stamina " + std::to_string(user->stamina)}));
  ExpectBalancesMatch("after entering");

  struct Row {
    const char* name;
    std::string battleID;
    int stages;
    std::vector<int> dead;
    // False means the callback must not run; the loop then skips the remaining columns, and the
    // totals after it show whether a refused row paid anything.
    bool answered;
    std::vector<std::string> newRatings;
    int gold;
  };
  const int gold0 = user->gold, stone0 = user->stone;
  Row rows[] = {
      {"a cleared run without deaths meets both ratings", battle, 3, {}, true, {"1", "2"}, 90},
      {"the same battle again is refused", battle, 3, {}, false, {}, 0},
      {"a battle the server never issued is refused", "b-forged", 3, {}, false, {}, 0},
  };
  for (const Row& row : rows) {
    // A fresh pointer for each row: with one shared by the whole loop, the first answer would make
    // the refused rows look answered.
    ResultPtr result;
    Send<API::API_BattleReport>(Record("Sample_1", row.battleID, row.stages, row.dead), [&](ResultPtr r) { result = r; });
    for (auto* d : OpenDialogs()) Press(d, 0);
    ASSERT_EQ(result != nullptr, row.answered) << row.name;
    if (!result) continue;
    EXPECT_EQ(result->newCompletedRating, row.newRatings) << row.name;
    EXPECT_EQ(result->gold, row.gold) << row.name;
    EXPECT_EQ(result->previousRankEXP, 0) << row.name;
    EXPECT_EQ(result->rankEXP, 120) << row.name;
    EXPECT_EQ(result->rank, 1) << row.name;
    // Rank first (no pop-up), then stamina; rating rewards and drops before the gold gain.
    ASSERT_GE(events_.size(), 3u) << row.name;
    EXPECT_EQ(events_[0], "rank 1 20") << row.name;
    EXPECT_EQ(events_[1].rfind("stamina ", 0), 0u) << row.name;
    EXPECT_EQ(events_.back(), "gold 90") << row.name;
    ASSERT_EQ(result->dropItemList.size(), 2u) << row.name;  // both ratings unlock the second drop
  }
  // The answer reports 90 gold for the run; the other 50, like the 5 stone, comes from the newly
  // met ratings. A refused row that paid after all would raise these sums.
  EXPECT_EQ(user->gold, gold0 + 50 + 90);
  EXPECT_EQ(user->stone, stone0 + 5);
  EXPECT_EQ(Owned("7_1001"), 2);
  EXPECT_EQ(Owned("7_1002"), 1);
  ASSERT_TRUE(user->theaterClearRecordDict.count("Sample_1"));
  EXPECT_EQ(user->theaterClearRecordDict["Sample_1"]->ratingRecord, (std::vector<std::string>{"1", "2"}));
  ExpectBalancesMatch("after the reports");

  // Sweeps: the drops of every run come merged, the stamina of every run is spent.
  ResultPtr sweep;
  const int staminaBefore = Game::RuntimeData::UserData()->stamina;
  Send<API::API_SweepTheater>("Sample_1", 2, [&](ResultPtr r) { sweep = r; });
  ASSERT_TRUE(sweep);
  EXPECT_EQ(Owned("7_1001"), 6);
  EXPECT_EQ(sweep->allCompletedRating, (std::vector<std::string>{"1", "2"}));
  // An upper bound with 5 units of slack, not an equality: 2 runs x 6 points x 300 units = 3600
  // units are due, but stamina can move between the two readings.
  EXPECT_LE(user->stamina, staminaBefore - 12 * 300 + 5);
  ExpectBalancesMatch("after the sweep");
  for (int count : {0, 11, -1}) {
    // Cleared each time because the accepted sweep above, with a count of 2, left its answer here.
    sweep = nullptr;
    Send<API::API_SweepTheater>("Sample_1", count, [&](ResultPtr r) { sweep = r; });
    for (auto* d : OpenDialogs()) Press(d, 0);
    EXPECT_FALSE(sweep) << count;
  }
  ExpectBalancesMatch("after refused sweeps");
}

TEST_F(ClientBattle, ClearedRecordsStayAndDailyCountersFollowTheAnswer) {
  auto user = Game::RuntimeData::UserData();
  std::string b = Join("Sample_1");
  Send<API::API_BattleReport>(Record("Sample_1", b, 3), [](ResultPtr) {});
  // A run that cleared nothing replaces the un-clear record only.
  b = Join("Sample_1");
  ResultPtr r;
  // One stage of three: 30 gold against the 90 of a full run, and no drops, while the clear record
  // of the first run has to stay.
  Send<API::API_BattleReport>(Record("Sample_1", b, 1), [&](ResultPtr x) { r = x; });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->gold, 30);
  EXPECT_EQ(r->dropItemList.size(), 0u);
  ASSERT_TRUE(user->theaterClearRecordDict.count("Sample_1"));
  EXPECT_EQ(r->battleCount, 0);  // no daily: the result's daily values are 0
  EXPECT_EQ(r->score, 0);

  // Read before entering, so the drop of one checked below covers entering and reporting together.
  const int joins = user->dailyMissionJoinCount;
  b = Join("Daily_Ember");
  ASSERT_FALSE(b.empty());
  BattleRecord daily = Record("Daily_Ember", b, 2);
  daily.enemyKillCount = 12;
  Send<API::API_BattleReport>(daily, [&](ResultPtr x) { r = x; });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->battleCount, joins - 1);
  EXPECT_EQ(user->dailyMissionJoinCount, joins - 1);
  EXPECT_EQ(r->score, 120);
  EXPECT_EQ(r->resultGrade, 1);
  ASSERT_TRUE(user->dailyMissionRecordDict.count("Daily_Ember"));
  EXPECT_EQ(user->dailyMissionRecordDict["Daily_Ember"]->score, 120);
  // The daily sweep works on the daily record alone and has no ratings.
  Send<API::API_SweepTheater>("Daily_Ember", 1, [&](ResultPtr x) { r = x; });
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->allCompletedRating.empty());
  EXPECT_EQ(r->score, 120);
  ExpectBalancesMatch("after the daily runs");
}

TEST_F(ClientBattle, RevivesUseTheirAllowancesAndRerollsCostStone) {
  auto user = Game::RuntimeData::UserData();
  user->SetReviveCount_Ad(1);
  user->SetReviveCount_Gem(1);
  bool done = false;
  Send<API::API_ReviveAd>([&] { done = true; });
  EXPECT_FALSE(done);  // no battle under way
  for (auto* d : OpenDialogs()) Press(d, 0);
  Join("Sample_1");
  Send<API::API_ReviveAd>([&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(user->ReviveCount_Ad(), 0);
  done = false;
  Exec("UPDATE accounts SET stone = 30, gem_paid = 60 WHERE id = '" + acc_.id + "'");
  Send<API::API_ReviveStone>([&] { done = true; });  // the ad and stone revives share one allowance
  EXPECT_FALSE(done);
  for (auto* d : OpenDialogs()) Press(d, 0);
  // Exec wrote only the account row; the runtime copy needs the same 30 and 60 for the balances to
  // agree below.
  user->stone = 30;
  user->gem_Paid = 60;
  Send<API::API_ReviveGem>([&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(user->ReviveCount_Gem(), 0);
  EXPECT_EQ(user->gem_Paid, 10);
  EXPECT_EQ(events_, (std::vector<std::string>{"gemP -50"}));
  bool failed = false;
  done = false;
  Send<API::API_RerollStone>([&] { done = true; }, [&] { failed = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(user->stone, 20);
  ExpectBalancesMatch("after the revives");
  Exec("UPDATE accounts SET stone = 5 WHERE id = '" + acc_.id + "'");
  user->stone = 5;
  done = false;
  Send<API::API_RerollStone>([&] { done = true; }, [&] { failed = true; });
  EXPECT_FALSE(done);
  EXPECT_TRUE(failed);
  for (auto* d : OpenDialogs()) Press(d, 0);
}

TEST_F(ClientBattle, TheaterListBecomesTheRuntimeTable) {
  // Stays empty when no answer comes, which a plain 0 could not tell from an empty table.
  std::optional<size_t> count;
  Send<API::API_TheaterList>([&](const API::API_TheaterList::Table& t) { count = t.Count(); }, [] {});
  ASSERT_TRUE(count);
  EXPECT_EQ(*count, 9u);  // Sample_1, Daily_Ember, the stage catalog's four, the three home chapters
  Data::TheaterDataPtr t;
  ASSERT_TRUE(Game::RuntimeData::GetInstance().theaterDict.TryGetValue("Sample_1", t));
  EXPECT_EQ(t->StageIDList(), (std::vector<int>{101, 102, 103}));
  EXPECT_NE(std::find(log_.begin(), log_.end(), "Loaded Theater List"), log_.end());
}

// Answers fed straight to the request: totals only when present and numeric.
class Fed : public API::API_ReviveGem {
 public:
  using API_ReviveGem::API_ReviveGem;
  using API_ReviveGem::OnApiCallback;
};

TEST_F(ClientBattle, GemTotalsApplyOnlyWhenPresentAndNumeric) {
  auto user = Game::RuntimeData::UserData();
  struct Row {
    const char* answer;
    int paid, free;
  } rows[] = {
      {R"({"code":0,"data":{"gemP":40,"gemF":7}})", 40, 7},
      {R"({"code":0,"data":{"gemP":15}})", 15, 7},
      {R"({"code":0,"data":{"gemP":"lots","gemF":null}})", 15, 7},
      {R"({"code":0,"data":{}})", 15, 7},
  };
  // The rows build on each other: after 40 and 7, the second answer replaces only the paid total,
  // and the last two must leave 15 and 7 in place.
  for (const Row& row : rows) {
    auto api = std::make_shared<Fed>([] {});
    api->OnApiCallback(row.answer);
    EXPECT_EQ(user->gem_Paid, row.paid) << row.answer;
    EXPECT_EQ(user->gem_Free, row.free) << row.answer;
  }
}

}  // namespace
