#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "server/Crypto.h"
#include "server/GameRules.h"

namespace {

using namespace Korvane::Server;
using Json = nlohmann::json;

TEST(GameRules, RankFromCumulativeExperience) {
  const std::vector<int> table = {100, 200, 350, 550, 800};
  struct Case {
    std::int64_t exp;
    int rank;
  } cases[] = {{0, 1}, {99, 1}, {199, 1}, {200, 2}, {349, 2}, {350, 3}, {799, 4}, {800, 5}, {INT64_MAX, 5}, {-5, 1}};
  for (const Case& c : cases) EXPECT_EQ(Rules::RankFromExp(table, c.exp), c.rank) << c.exp;
  EXPECT_EQ(Rules::RankFromExp({}, 1000), 1);
}

TEST(GameRules, StaminaRefreshAndCap) {
  const Json setting = {{"userRankStaminaTable", {60, 62}}, {"staminaRecoverSecond", 300}};
  EXPECT_EQ(Rules::StaminaCapSeconds(setting, 1), 18000);
  EXPECT_EQ(Rules::StaminaCapSeconds(setting, 9), 62 * 300);  // clamped to the table's end
  EXPECT_EQ(Rules::StaminaCapSeconds(setting, 0), 18000);
  EXPECT_EQ(Rules::StaminaCapSeconds(Json::object(), 1), 0);
  struct Case {
    const char* name;
    Rules::Stamina in;
    std::int64_t now, seconds;
  } cases[] = {
      {"grows one per second", {100, 1000}, 1060, 160},
      {"stops at the cap", {17990, 1000}, 2000, 18000},
      {"above the cap stays", {20000, 1000}, 5000, 20000},
      {"a clock behind adds nothing", {100, 5000}, 4000, 100},
  };
  for (const Case& c : cases) {
    const auto out = Rules::Refresh(c.in, 18000, c.now);
    EXPECT_EQ(out.seconds, c.seconds) << c.name;
    EXPECT_EQ(out.lastTime, c.now) << c.name;
  }
}

TEST(GameRules, RatingsDropsAndStages) {
  const Json theater = Json::parse(R"({"mainStageID": "103", "prefixStage": "101, 102",
    "rating": {"rating": {"1": {"requirementType": 2, "requirementValue": 0},
                          "2": {"requirementType": 2, "requirementValue": 1},
                          "3": {"requirementType": 1, "requirementValue": 60}}},
    "drop": [{"dropItem": [{"id": "a"}], "ratio": 1.0, "requireTotalRating": 0},
             {"dropItem": [{"id": "b"}], "ratio": 1.0, "requireTotalRating": 2},
             {"dropItem": [{"id": "c"}], "ratio": 0.0, "requireTotalRating": 0}]})");
  EXPECT_EQ(Rules::StageCount(theater), 3);
  EXPECT_EQ(Rules::StageCount(Json::object()), 0);
  using V = std::vector<std::string>;
  EXPECT_EQ(Rules::RatingsMet(theater, {{"deadCharacterIDList", Json::array()}}, true), (V{"1", "2"}));
  EXPECT_EQ(Rules::RatingsMet(theater, {{"deadCharacterIDList", {1}}, {"clearTime", 30.0}}, true), (V{"2", "3"}));
  EXPECT_EQ(Rules::RatingsMet(theater, {{"deadCharacterIDList", {1, 2}}}, true), V{});
  EXPECT_EQ(Rules::RatingsMet(theater, Json::object(), false), V{});  // not cleared: none
  std::mt19937_64 rng(1);
  EXPECT_EQ(Rules::DrawDrops(theater, 1, rng), Json::parse(R"([{"id": "a"}])"));
  EXPECT_EQ(Rules::DrawDrops(theater, 2, rng), Json::parse(R"([{"id": "a"}, {"id": "b"}])"));
  EXPECT_EQ(Rules::MergeItems(Json::parse(R"([{"id": "a", "quantity": 2}, {"id": "b", "quantity": 1},
                                               {"id": "a", "quantity": 2147483647}])")),
            Json::parse(R"([{"id": "a", "quantity": 2147483647}, {"id": "b", "quantity": 1}])"));
}

}  // namespace

TEST(GameRules, GachaDrawsByRatio) {
  std::mt19937_64 rng(7);
  const Json gacha = {{"pool", {{{"item", {{"id", "a"}}}, {"ratio", 0}},
                                {{"item", {{"id", "b"}}}, {"ratio", 1}},
                                {{"item", {{"id", "c"}}}, {"ratio", -5}},
                                {{"item", {{"id", "d"}}}, {"ratio", 3}}}}};
  const Json drawn = Rules::DrawGacha(gacha, 400, rng);
  ASSERT_EQ(drawn.size(), 400u);
  int b = 0;
  for (const Json& e : drawn) {
    const std::string id = e["item"]["id"];
    EXPECT_TRUE(id == "b" || id == "d") << id;  // ratios of 0 or less never come
    b += id == "b";
  }
  EXPECT_GT(b, 60);
  EXPECT_LT(b, 140);
  EXPECT_TRUE(Rules::DrawGacha({{"pool", {{{"ratio", 0}}}}}, 3, rng).empty());
  EXPECT_TRUE(Rules::DrawGacha(Json::object(), 3, rng).empty());
}

TEST(GameRules, StoreReceiptsAreCheckedAgainstTheKey) {
  auto sign = [](const std::string& key, const std::string& text) { return Korvane::Server::Crypto::HmacSha256Hex(key, text); };
  const Json good = {{"productId", "com.korvane.gems_60"}, {"transactionId", "KT1"}, {"purchaseTime", 1700000000},
                     {"signature", sign("k", "com.korvane.gems_60|KT1|1700000000")}};
  auto with = [&](const char* key, Json value) {
    Json r = good;
    r[key] = std::move(value);
    return r;
  };
  struct Row {
    const char* name;
    Json receipt;
    std::string key;
    bool valid;
  } rows[] = {
      {"signed with the key", good, "k", true},
      {"another key", good, "other", false},
      {"no key", good, "", false},
      {"a changed product", with("productId", "com.korvane.gems_99"), "k", false},
      {"a changed time", with("purchaseTime", 1700000001), "k", false},
      {"no signature", with("signature", nullptr), "k", false},
      {"an empty transaction", with("transactionId", ""), "k", false},
      {"not an object", Json::array(), "k", false},
  };
  for (const Row& row : rows) {
    const Rules::Receipt r = Rules::ReadReceipt(row.receipt, row.key);
    EXPECT_EQ(r.valid, row.valid) << row.name;
  }
  EXPECT_EQ(Rules::ReadReceipt(good, "k").transactionId, "KT1");
}

// An awakening gives back a share of the levelling of each spent piece, rounded half to even.
TEST(GameRules, AwakeningRefundsAShareOfTheLevelling) {
  using Rules::LevelRefund;
  struct Row {
    const char* name;
    std::vector<int> table;
    double rate;
    int level;
    std::int64_t back;
  } rows[] = {
      {"entries 1..3 at half: 7.5 rounds to the even 8", {0, 0, 5, 10}, 0.5, 3, 8},
      {"2.5 rounds to the even 2", {0, 3, 2}, 0.5, 2, 2},
      {"3.5 rounds to the even 4; an entry past the table counts 0", {0, 7}, 0.5, 2, 4},
      {"level 1 gives nothing back", {0, 9, 9}, 0.5, 1, 0},
      {"a level at the edge of the int range stops at the table", {0, 1, 1}, 1.0, INT_MAX, 2},
      {"a rate of 0 gives nothing back", {0, 0, 5, 10}, 0.0, 3, 0},
      {"a negative rate gives nothing back", {0, 0, 5, 10}, -1.0, 3, 0},
      {"a rate that is not a number gives nothing back", {0, 0, 5, 10}, std::nan(""), 3, 0},
      {"a rate above 1 is held to the whole", {0, 0, 5, 10}, 4.0, 3, 15},
      {"negative entries count 0", {0, -50, 5}, 1.0, 2, 5},
      {"an empty table gives nothing back", {}, 0.5, 5, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(LevelRefund(row.table, row.rate, row.level), row.back) << row.name;
}
