/*
 * Runs the client's account requests against the test server and checks that the two agree on what
 * was spent and gained. Where a test needs a certain starting state, it sets it twice, in the
 * server's tables with Exec and in the client's runtime data, since no request carries that change
 * across. Outcomes are read from each request's callback: a refused request leaves it uncalled, so
 * the flags and marker values set beforehand stay as they were. Any dialogs a refusal opens are
 * pressed away before the test goes on.
 */
#include "Programme/API/Mission/MissionRequests.h"
#include "tests/server/SignedInClient.h"

namespace {

using namespace Korvane::Testing;
using Korvane::Server::Fault;
using ClientAccount = SignedInClient;

// The rows run in order on one account and build on each other. The stone row is refused because
// of the ad row before it, although the account holds 100 stone. The first gem recovery takes 50
// of the 120 gems, and the 70 left are below the second price.
TEST_F(ClientAccount, StaminaRecoveriesFollowTheirAllowancesAndPrices) {
  auto user = Game::RuntimeData::UserData();
  Exec("UPDATE accounts SET stone = 100, gem_paid = 120 WHERE id = '" + acc_.id + "'");
  user->stone = 100;
  user->gem_Paid = 120;
  struct Row {
    const char* name;
    std::function<void(std::function<void()>)> send;
    bool answered;
    int staminaPoints;  // gained
  };
  auto ad = [this](auto cb) { Send<API::API_RecoverStaminaAd>(cb); };
  auto stone = [this](auto cb) { Send<API::API_RecoverStaminaStone>(cb); };
  auto gem = [this](auto cb) { Send<API::API_RecoverStaminaGem>(cb); };
  Row rows[] = {
      {"an ad recovery", ad, true, 60},
      {"the stone recovery shares the ad allowance", stone, false, 0},
      {"a gem recovery at the first price", gem, true, 60},
      {"the second price is more than is left", gem, false, 0},
  };
  const int adLeft = user->staminaAdRecoverCount;
  for (const Row& row : rows) {
    const int before = user->stamina;
    bool done = false;
    row.send([&] { done = true; });
    for (auto* d : OpenDialogs()) Press(d, 0);
    EXPECT_EQ(done, row.answered) << row.name;
    // Stamina is stored at 300 units a point, so a gain of 60 points shows here as 18000.
    if (done) EXPECT_EQ(user->stamina - before, row.staminaPoints * 300) << row.name;
    ExpectBalancesMatch(row.name);
  }
  // One less and not two: the refused stone recovery took nothing from the allowance it shares.
  EXPECT_EQ(user->staminaAdRecoverCount, adLeft - 1);
  EXPECT_EQ(user->staminaGemRecoveredCount, 1);
  EXPECT_EQ(user->gem_Paid, 70);
}

TEST_F(ClientAccount, AGiftIsClaimedOnceThroughFaultsAndReplays) {
  auto user = Game::RuntimeData::UserData();
  ASSERT_EQ(user->gifts, (std::vector<std::string>{"gift_event", "gift_welcome"}));
  // One gift in the box: the event gift leaves it first.
  Exec("DELETE FROM gifts WHERE gift_id = 'gift_event' AND account_id = '" + acc_.id + "'");
  // Cut by hand to match the row just deleted, as no request has told the client about it.
  user->gifts = {"gift_welcome"};
  const int gold = user->gold;
  // The first answer is lost after the commit and a 503 follows: the replay brings the same
  // answer, and the gift is credited once.
  server_->AddFault("/claimGift", Fault{.kind = Fault::Kind::LostAfterCommit});
  // The time scale stays at 0 until the retry has settled, so the lost answer, the dialog and the
  // replay all have to work while scaled time stands still.
  Engine::Time::SetTimeScale(0);
  int claimed = 0;
  // Built and requested by hand instead of through Send, because the retry button has to be
  // pressed between two settles. The counter shows a callback that runs twice, which a flag would
  // hide.
  auto api = std::make_shared<API::API_ClaimGift>("gift_welcome", [&](std::string, API::Items) { ++claimed; });
  api->Request(true);
  ASSERT_TRUE(Settle());
  for (auto* d : OpenDialogs()) Press(d, 1);  // the connection dialog's retry
  ASSERT_TRUE(Settle());
  Engine::Time::SetTimeScale(1);
  EXPECT_EQ(claimed, 1);
  const auto log = ServerLog();
  // Both texts must be on the same log line. That shows the retry was answered as a replay and not
  // handled as a second claim.
  EXPECT_NE(std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.find("/claimGift") != std::string::npos && l.find("(replayed)") != std::string::npos; }), log.end());
  EXPECT_TRUE(user->gifts.empty());
  EXPECT_EQ(user->gold, gold + 1000);
  ExpectBalancesMatch("after the claim");
  Rows rows(accountFile());
  EXPECT_EQ(rows.Int("SELECT COUNT(*) FROM gifts WHERE account_id = ?", acc_.id), 0);
  // Claiming it again is refused; claim-all of an empty box credits nothing.
  Send<API::API_ClaimGift>("gift_welcome", [&](std::string, API::Items) { ++claimed; });
  for (auto* d : OpenDialogs()) Press(d, 0);
  // Starts with one null entry, so finding it empty below proves that the callback ran and
  // delivered an empty list.
  API::Items all{Data::ItemDataPtr()};
  Send<API::API_ClaimAllGift>([&](API::Items items) { all = items; });
  EXPECT_EQ(claimed, 1);
  EXPECT_TRUE(all.empty());
  ExpectBalancesMatch("after the refused claims");
}

TEST_F(ClientAccount, AdStoneSkillTreeAndTheTestSwitch) {
  auto user = Game::RuntimeData::UserData();
  bool done = false;
  Send<API::API_WatchAdGetStone>([&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(user->stone, 10);
  EXPECT_EQ(user->watchAdGetStoneCount, 1);
  // The clock the test controls is not moved after this, so the second request falls inside the
  // 600 seconds and is refused.
  EXPECT_EQ(user->nextWatchAdGetStoneTime, now_.load() + 600);
  done = false;
  Send<API::API_WatchAdGetStone>([&] { done = true; });  // too early
  for (auto* d : OpenDialogs()) Press(d, 0);
  EXPECT_FALSE(done);

  // Skill tree: the server's price of the added nodes; another price is refused, and so are more
  // levels than the rank-1 account has points.
  TeamSetDataPtr team;
  // One level of node 1 costs 100, as the accepted request below shows, so an offer of 150 is
  // refused. The pointer stays null until a request is accepted, which lets the same variable
  // serve all three.
  Send<API::API_SetTeamSkillTree>("0", std::vector<int>{1}, 150, [&](TeamSetDataPtr t) { team = t; });
  for (auto* d : OpenDialogs()) Press(d, 0);
  EXPECT_FALSE(team);
  // A node is listed once per level, so this asks for two levels of node 1.
  Send<API::API_SetTeamSkillTree>("0", std::vector<int>{1, 1}, 200, [&](TeamSetDataPtr t) { team = t; });
  for (auto* d : OpenDialogs()) Press(d, 0);
  EXPECT_FALSE(team);
  const int gold = user->gold;
  Send<API::API_SetTeamSkillTree>("0", std::vector<int>{1}, 100, [&](TeamSetDataPtr t) { team = t; });
  ASSERT_TRUE(team);
  EXPECT_EQ(team->skillTreeIDList, (std::vector<int>{1}));
  EXPECT_EQ(team->SlotID(), "0");
  EXPECT_EQ(gold - user->gold, 100);
  ExpectBalancesMatch("after the skill tree");

  // The marker -1 survives only if the callback never runs.
  int total = -1;
  Send<API::API_AddTestGem>([&](int t) { total = t; });
  for (auto* d : OpenDialogs()) Press(d, 0);
  EXPECT_EQ(total, -1);  // off without the test switch
  done = false;
  Send<API::API_GetTimestamp>([&] { done = true; });
  EXPECT_TRUE(done);
}

TEST_F(ClientAccount, AContainerGivesItsOwnEntryOfThePickOnce) {
  const std::string contents =
      R"({"pickOne": true, "item": [{"id": "3_0", "itemType": 3, "subID": 0, "quantity": 30, "info": ""},)"
      R"( {"id": "2_0", "itemType": 2, "subID": 0, "quantity": 500, "info": ""}]})";
  // The container must exist on both sides under the same id, 17_1, made of its type and sub id.
  // json_quote stores the contents as a JSON string; the client's copy below holds the plain text.
  Exec("INSERT INTO inventory(account_id, item_id, item_type, sub_id, quantity, info) VALUES('" + acc_.id +
       "', '17_1', 17, 1, 1, json_quote('" + contents + "'))");
  auto container = std::make_shared<Data::ItemData>(Data::ItemData::ItemTypeEnum::ItemContainer_Unique, 1, 1, 1);
  container->id = "17_1";
  container->info = contents;
  Game::RuntimeData::Inventory()->AddItem(container);
  auto user = Game::RuntimeData::UserData();
  const int stone = user->stone;
  // The pick claims 9999 stone; the container holds 30.
  auto pick = std::make_shared<Data::ItemData>(Data::ItemData::ItemTypeEnum::Stone, 0, 9999, 1);
  pick->id = "3_0";
  API::Items got;
  // The pick only names the entry, by its id 3_0. The amount comes from the container's own
  // contents, so 30 is credited and the 9999 is ignored.
  Send<API::API_ClaimItemContainer>(container, pick, [&](API::Items items) { got = items; });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(user->stone, stone + 30);
  // Emptied first, otherwise the items of the first claim would look like an answer to the second.
  got.clear();
  Send<API::API_ClaimItemContainer>(container, pick, [&](API::Items items) { got = items; });  // used up
  for (auto* d : OpenDialogs()) Press(d, 0);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(user->stone, stone + 30);
  ExpectBalancesMatch("after the container");
}

}  // namespace
