/*
 * Calls the functions in Rules directly with small tables and JSON made by hand, with no running
 * server, and compares the numbers or verdicts they return. Most tests walk a table of rows whose
 * name is printed on a mismatch, so a new case is a new row. Some functions feed others:
 * ReadTemplate fills the field data that StageLimitOf adds to a stage, and RefuseReport judges a
 * report by slots from StageSlots and by such stage limits. The functions that draw at random take
 * a generator that the test seeds.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "server/Crypto.h"
#include "server/GameRules.h"

namespace {

using namespace Korvane::Server;
using Json = nlohmann::json;

// The rank is the position, counted from 1, of the last entry the experience has reached, and at
// least 1. So 99 and 199 are both rank 1, 200 reaches the second entry and gives 2, and 799 stops
// at the fourth, 550. Past the end the rank stays at the table's length.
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
  // An entry is a rank's cap in points and a point takes 300 seconds, so rank 1 holds 60 x 300 =
  // 18000. Ranks outside the table use its nearest end, and settings without the table give a cap
  // of 0.
  const Json setting = {{"userRankStaminaTable", {60, 62}}, {"staminaRecoverSecond", 300}};
  EXPECT_EQ(Rules::StaminaCapSeconds(setting, 1), 18000);
  EXPECT_EQ(Rules::StaminaCapSeconds(setting, 9), 62 * 300);  // clamped to the table's end
  EXPECT_EQ(Rules::StaminaCapSeconds(setting, 0), 18000);
  EXPECT_EQ(Rules::StaminaCapSeconds(Json::object(), 1), 0);
  // A pair is the stored seconds and the time they were counted at. 17990 at 1000 would be 18990
  // at 2000 but is cut to 18000, while a value already above the cap is left alone. The time moves
  // to now in every row, even back from 5000 to 4000.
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
  // With nobody dead, ratings 1 and 2 are met, but 3 is not, as the record holds no clear time.
  // One death rules out 1 but not 2, and 30 seconds is within the 60 of rating 3.
  EXPECT_EQ(Rules::RatingsMet(theater, {{"deadCharacterIDList", Json::array()}}, true), (V{"1", "2"}));
  EXPECT_EQ(Rules::RatingsMet(theater, {{"deadCharacterIDList", {1}}, {"clearTime", 30.0}}, true), (V{"2", "3"}));
  EXPECT_EQ(Rules::RatingsMet(theater, {{"deadCharacterIDList", {1, 2}}}, true), V{});
  EXPECT_EQ(Rules::RatingsMet(theater, Json::object(), false), V{});  // not cleared: none
  std::mt19937_64 rng(1);
  EXPECT_EQ(Rules::DrawDrops(theater, 1, rng), Json::parse(R"([{"id": "a"}])"));
  EXPECT_EQ(Rules::DrawDrops(theater, 2, rng), Json::parse(R"([{"id": "a"}, {"id": "b"}])"));
  // The two entries of a become one at the place of the first, and 2 + 2147483647 is held at the
  // int maximum instead of wrapping to a negative number.
  EXPECT_EQ(Rules::MergeItems(Json::parse(R"([{"id": "a", "quantity": 2}, {"id": "b", "quantity": 1},
                                               {"id": "a", "quantity": 2147483647}])")),
            Json::parse(R"([{"id": "a", "quantity": 2147483647}, {"id": "b", "quantity": 1}])"));
}

}  // namespace

TEST(GameRules, GachaDrawsByRatio) {
  std::mt19937_64 rng(7);
  // Only the ratios 1 and 3 count, so b should come in a quarter of the draws, about 100 of 400.
  // Adding in the -5 would make the total -1.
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
  // One standard deviation here is about 8.7 draws, so 60 and 140 lie more than four away from
  // 100: the bounds catch a wrong weighting, not bad luck.
  EXPECT_GT(b, 60);
  EXPECT_LT(b, 140);
  EXPECT_TRUE(Rules::DrawGacha({{"pool", {{{"ratio", 0}}}}}, 3, rng).empty());
  EXPECT_TRUE(Rules::DrawGacha(Json::object(), 3, rng).empty());
}

TEST(GameRules, StoreReceiptsAreCheckedAgainstTheKey) {
  auto sign = [](const std::string& key, const std::string& text) { return Korvane::Server::Crypto::HmacSha256Hex(key, text); };
  const Json good = {{"productId", "com.korvane.gems_60"}, {"transactionId", "KT1"}, {"purchaseTime", 1700000000},
                     {"signature", sign("k", "com.korvane.gems_60|KT1|1700000000")}};
  // Changes one field of a copy and keeps the signature made for the original product, transaction
  // and time, so a changed product or time no longer matches it. A null signature has to be
  // refused without throwing.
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
  // The refund is the sum of entries 1 to level, times the rate: (3 + 2) x 0.5 = 2.5 becomes 2,
  // where rounding half up would give 3. Level 1 is a case of its own and gives 0 although entry 1
  // holds 9. NaN needs its own care because every ordered comparison with it is false. The INT_MAX
  // row shows that the sum must end with the table, not run on to the level.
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

// The one-level price: the entries of the levels reached, from + 1 .. to.
TEST(GameRules, LevelStepsCostTheEntriesOfTheLevelsReached) {
  using Rules::LevelStepCost;
  // From 1 to 3 adds entries 2 and 3, 50 + 80 = 130; the entry of the starting level is not
  // charged again. A start of -7 counts from entry 1, 4 + 5 = 9. The cost is 64 bits wide here,
  // yet two entries of INT_MAX still give INT_MAX.
  struct Row {
    const char* name;
    std::vector<int> table;
    int from, to;
    std::int64_t cost;
  } rows[] = {
      {"level 1 to 2 costs entry 2", {0, 0, 50, 80, 120}, 1, 2, 50},
      {"level 1 to 3 costs entries 2 and 3", {0, 0, 50, 80, 120}, 1, 3, 130},
      {"no level reached costs nothing", {0, 0, 50}, 2, 2, 0},
      {"a target below the level costs nothing", {0, 0, 50}, 2, 1, 0},
      {"levels past the table count 0", {0, 0, 50}, 1, 9, 50},
      {"negative entries count 0", {0, 0, -5, 7}, 1, 3, 7},
      {"a level at the edge of the int range stops at the table", {0, 1, 1}, 0, INT_MAX, 2},
      {"a negative level starts at entry 1", {0, 4, 5}, -7, 2, 9},
      {"the sum saturates at the int range", {0, INT_MAX, INT_MAX}, 0, 2, INT_MAX},
  };
  for (const Row& row : rows) EXPECT_EQ(LevelStepCost(row.table, row.from, row.to), row.cost) << row.name;
}

namespace {

using Ids = std::vector<std::int64_t>;

Ids SlotIds(const Rules::StageSlot& s) { return s.ids; }

// The stage expression: single ids, random picks, shuffled groups and A/B picks, in fight order.
TEST(GameRules, TheaterStageSlotsFollowTheStageExpression) {
  // A slot lists the stages that may stand at one place in the fight order. <1002,1003> is one
  // slot with two choices; [2001,2002] is two slots that both allow either stage and share group
  // 0; the round brackets give one slot and keep the first three of their four ids. Slots outside
  // square brackets have group -1, and the main stage comes last.
  struct Row {
    const char* name;
    const char* prefix;
    const char* main;
    std::vector<Ids> slots;
    std::vector<int> groups;
  } rows[] = {
      {"singles with blanks", "101, 102", "103", {{101}, {102}, {103}}, {-1, -1, -1}},
      {"every kind of token", "1001,<1002,1003>,[2001,2002],(3001,3002,3003,3004)", "1010",
       {{1001}, {1002, 1003}, {2001, 2002}, {2001, 2002}, {3001, 3002, 3003}, {1010}}, {-1, -1, 0, 0, -1, -1}},
      {"empty brackets give nothing, [5] gives 5", "<>,(),[5]", "9", {{5}, {9}}, {0, -1}},
      {"one stray character at either end is dropped", "S12,12;", "7", {{12}, {12}, {7}}, {-1, -1, -1}},
      {"commas inside brackets do not split", "<1,2>,3", "4", {{1, 2}, {3}, {4}}, {-1, -1, -1}},
      {"pieces that are not integers are skipped", "<1,x,2>,abc", "4", {{1, 2}, {4}}, {-1, -1}},
      {"no main stage", "", "", {}, {}},
  };
  for (const Row& row : rows) {
    const auto slots = Rules::StageSlots({{"prefixStage", row.prefix}, {"mainStageID", row.main}});
    std::vector<Ids> ids;
    std::vector<int> groups;
    for (const auto& s : slots) {
      ids.push_back(SlotIds(s));
      groups.push_back(s.group);
    }
    EXPECT_EQ(ids, row.slots) << row.name;
    EXPECT_EQ(groups, row.groups) << row.name;
  }
}

// What a stage row can spawn and the waits its key spots need, with the spawn points of its
// battlefield added to the enemies.
TEST(GameRules, StageLimitsCountSpawnsAndTheWaitsBetweenWaves) {
  // Lists as vectors: a braced list of one JSON value is a copy under some compilers, an array under others.
  auto wave = [](std::vector<Json> enemies, double autoEnd = -1) {
    return Json{{"waveEnemy", Json(std::move(enemies))}, {"autoEndTime", autoEnd}};
  };
  auto enemy = [](int id, int count, bool boss = false) {
    return Json{{"enemyID", id}, {"count", count}, {"isBoss", boss}};
  };
  auto spot = [](Json condition, std::vector<Json> waves, bool key = true) {
    return Json{{"endCondition", condition}, {"waveList", Json(std::move(waves))}, {"isKeySpot", key}};
  };
  const Json killAll = {{"type", "0"}};
  // Waits count between waves only, 1.5 s each or the wave's own end time if sooner, so three
  // waves give 3.0. In the kill-count row enemy 7 must die three times: 2 + 1 reaches that in the
  // second wave, so one wait is enough, but the third wave's 9 still count as enemies. The spot
  // that is not key adds its three enemies, but not its 3.0 s.
  struct Row {
    const char* name;
    Json spots;
    std::int64_t enemies, bosses;
    double seconds;
    bool keySpots;
  } rows[] = {
      {"three waves to kill all: two waits", Json::array({spot(killAll, {wave({enemy(1, 2)}), wave({enemy(1, 3)}),
                                                                            wave({enemy(2, 1, true)})})}),
       6 + 4, 1, 3.0, true},
      {"a wave that ends sooner by itself", Json::array({spot(killAll, {wave({enemy(1, 2)}, 0.5), wave({enemy(1, 1)})})}),
       3 + 4, 0, 0.5, true},
      {"an auto-end later than the wait", Json::array({spot(killAll, {wave({enemy(1, 2)}, 12), wave({enemy(1, 1)})})}),
       3 + 4, 0, 1.5, true},
      {"a kill count met in the second of three waves",
       Json::array({spot({{"type", "1"}, {"param", {"7", "3"}}}, {wave({enemy(7, 2)}), wave({enemy(7, 1)}), wave({enemy(7, 9)})})}),
       12 + 4, 0, 1.5, true},
      {"the slowest key spot; a spot that is not key only spawns",
       Json::array({spot(killAll, {wave({enemy(1, 1)}), wave({enemy(1, 1)})}),
                    spot(killAll, {wave({enemy(1, 1)}), wave({enemy(1, 1)}), wave({enemy(1, 1)})}, false)}),
       5 + 4, 0, 1.5, true},
      {"a spot that never ends by kills waits for nothing", Json::array({spot({{"type", "-1"}}, {wave({enemy(1, 1)}), wave({enemy(1, 1)})})}),
       2 + 4, 0, 0, true},
      {"the spot list held as its JSON text, counts below 0 spawn nothing",
       Json(Json::array({spot(killAll, {wave({enemy(1, -3)}), wave({enemy(1, 2)})})}).dump()), 2 + 4, 0, 1.5, true},
      {"no spots: the spawn points only", Json::array(), 4, 0, 0, false},
  };
  for (const Row& row : rows) {
    const Rules::StageLimit l = Rules::StageLimitOf({{"id", 1}, {"spotList", row.spots}}, {4, false});
    EXPECT_EQ(l.enemies, row.enemies) << row.name;
    EXPECT_EQ(l.bosses, row.bosses) << row.name;
    EXPECT_DOUBLE_EQ(l.seconds, row.seconds) << row.name;
    EXPECT_EQ(l.keySpots, row.keySpots) << row.name;
  }
  // A battlefield's templates: spawners anywhere in the tree; an end portal lets the player out
  // before the key spots end, so the stage spawns as much and takes no time.
  const Json tree = Json::parse(R"({"children": [{"components": [{"type": "Ravik.GamePlay.CharacterSpawner",
      "fields": {"spawnPointList": [{"spawnCharacterID": 1}, {"spawnCharacterID": 2}]}}],
      "children": [{"components": [{"type": "Ravik.GamePlay.CharacterSpawner", "fields": {"spawnPointList": [{}]}},
                                   {"type": "Engine.BoxCollider", "fields": {"spawnPointList": [{}]}}]}]}]})");
  Rules::FieldTemplates field;
  Rules::ReadTemplate(tree, field);
  // Two points come from the outer spawner and one from the nested one. The collider has the same
  // field but is of another type, so its point is left out.
  EXPECT_EQ(field.spawnPoints, 3);
  EXPECT_FALSE(field.endPortal);
  Rules::ReadTemplate(Json::parse(R"({"components": [{"type": "Ravik.GamePlay.StageEndPortal"}]})"), field);
  EXPECT_TRUE(field.endPortal);
  // Without the portal this spot would take 1.5 s. The enemies still count: 2 + 1 from the waves
  // and 3 from the field read above.
  const Rules::StageLimit portal = Rules::StageLimitOf(
      {{"spotList", Json::array({spot(killAll, {wave({enemy(1, 2)}), wave({enemy(1, 1)})})})}}, field);
  EXPECT_EQ(portal.enemies, 3 + 3);
  EXPECT_EQ(portal.seconds, 0);
  EXPECT_FALSE(portal.keySpots);
}

// A report is checked against the theater's stages, what they can spawn and the least they take:
// stages A (8 enemies, 1.5 s of waits), B (11, 1.5 s), C (4 with 1 boss, no waits), all cleared by
// key spots, so a full clear takes 1.5 + 1.5 + 2 x (2 + 0.4) = 7.8 s, 7 whole seconds.
TEST(GameRules, AReportMustFitTheTheatersStagesSpawnsAndTime) {
  const auto slots = Rules::StageSlots({{"prefixStage", "1,2"}, {"mainStageID", "3"}});
  const std::map<std::int64_t, Rules::StageLimit> stages = {
      {1, {8, 0, 1.5, true}}, {2, {11, 0, 1.5, true}}, {3, {4, 1, 0, true}}};
  // A report holds the cleared stages, kills, boss kills and seconds since the battle was issued.
  // The kill bound covers the cleared stages and the next one, where the run may have stopped: 8 +
  // 11 = 19 after stage 1 alone, 8 + 11 + 4 = 23 for all three. Rows refused for their stages or
  // kills have a time that meets the floor, so it cannot be the reason.
  struct Row {
    const char* name;
    Rules::Report report;
    const char* refusal;
  } rows[] = {
      {"the full clear at the bound and the floor", {{1, 2, 3}, 23, 1, 7}, ""},
      {"a stage of another theater", {{101, 102, 103}, 0, 0, 100}, "StageNotInTheater"},
      {"a stage twice", {{1, 1, 1}, 0, 0, 100}, "StageNotInTheater"},
      {"out of order", {{2, 1, 3}, 0, 0, 100}, "StageNotInTheater"},
      {"more stages than the theater has", {{1, 2, 3, 3}, 0, 0, 100}, "StageNotInTheater"},
      {"one kill past the bound", {{1, 2, 3}, 24, 1, 100}, "KillsOutOfReach"},
      {"a second boss", {{1, 2, 3}, 23, 2, 100}, "KillsOutOfReach"},
      {"a boss kill is a kill", {{1, 2, 3}, 0, 1, 100}, "KillsOutOfReach"},
      {"one second short of the floor", {{1, 2, 3}, 23, 1, 6}, "ReportTooEarly"},
      {"at once", {{1, 2, 3}, 0, 0, 0}, "ReportTooEarly"},
      {"no issue time (the tutorial): no floor", {{1, 2, 3}, 0, 0, -1}, ""},
      {"a stop in stage 2 may count its kills", {{1}, 19, 0, 1}, ""},
      {"one past stage 1 and 2", {{1}, 20, 0, 1}, "KillsOutOfReach"},
      {"stage 1 alone takes its 1.5 s", {{1}, 0, 0, 0}, "ReportTooEarly"},
      {"nothing cleared, stage 1's kills", {{}, 8, 0, 0}, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(Rules::RefuseReport(slots, stages, row.report), row.refusal) << row.name;

  // A shuffled group: each member once, in any order; a stop inside it may count any member left.
  const auto shuffled = Rules::StageSlots({{"prefixStage", "[1,2]"}, {"mainStageID", "3"}});
  // -1 leaves the time out, so only order and kills decide. Having cleared 2, the run can be in
  // the group's other stage: 11 + 8 = 19 is allowed and 20 is not.
  EXPECT_EQ(Rules::RefuseReport(shuffled, stages, {{2, 1, 3}, 0, 0, -1}), "");
  EXPECT_EQ(Rules::RefuseReport(shuffled, stages, {{2, 2}, 0, 0, -1}), "StageNotInTheater");
  EXPECT_EQ(Rules::RefuseReport(shuffled, stages, {{2}, 11 + 8, 0, -1}), "");
  EXPECT_EQ(Rules::RefuseReport(shuffled, stages, {{2}, 11 + 9, 0, -1}), "KillsOutOfReach");
}

// The team skill tree's pick test, on the cases of its rules.
TEST(GameRules, SkillTreePicksFollowRankParentsGroupsAndLevels) {
  // Node 12 holds its numbers as text, and only parent 2 is left of its list. Nodes 10 and 11
  // write their group with and without a blank, and both must read the same.
  const Json table = Json::parse(R"([
    {"id": 1, "requiredLv": 1, "maxLevel": 3, "pointCost": 1, "parentNodeList": "", "exclusiveGroup": ""},
    {"id": 2, "requiredLv": 3, "maxLevel": 1, "pointCost": 2, "parentNodeList": "1", "exclusiveGroup": ""},
    {"id": 5, "requiredLv": 6, "maxLevel": 1, "pointCost": 1, "parentNodeList": "", "exclusiveGroup": ""},
    {"id": 10, "requiredLv": 1, "maxLevel": 2, "pointCost": 5, "parentNodeList": "1", "exclusiveGroup": "10, 11"},
    {"id": 11, "requiredLv": 1, "maxLevel": 2, "pointCost": 5, "parentNodeList": "1", "exclusiveGroup": "10,11"},
    {"id": "12", "requiredLv": "2", "maxLevel": "2", "pointCost": "3", "parentNodeList": "2,,x", "exclusiveGroup": ""}])");
  using P = Rules::Pick;
  // A node's level is the number of times its id stands in the picked list, so three 1s fill node
  // 1. CanPick does not limit the levels by rank: node 12 is a third level at rank 2. That limit
  // belongs to CheckSkillTree.
  struct Row {
    const char* name;
    Ids picked;
    std::int64_t id, rank;
    P result;
  } rows[] = {
      {"a root within the rank", {}, 1, 5, P::CanPick},
      {"a root at the rank", {}, 5, 6, P::CanPick},
      {"a required rank above the rank comes first", {}, 5, 5, P::ExceedsRank},
      {"a child without its parent", {}, 2, 5, P::NoParentPicked},
      {"a child after its parent", {1}, 2, 5, P::CanPick},
      {"required rank 3 at one level: complete once bought", {1, 2}, 2, 3, P::Complete},
      {"required rank 1 of 3 levels: pickable again", {1}, 1, 1, P::CanPick},
      {"the other of an exclusive pair", {1, 10}, 11, 5, P::Exclusive},
      {"the picked one of the pair never clashes with itself", {1, 10}, 10, 5, P::CanPick},
      {"a node at its levels is complete whatever its required rank", {1, 1, 1}, 1, 5, P::Complete},
      {"a pair with neither picked", {1}, 10, 5, P::CanPick},
      {"columns held as text; empty and bad entries dropped", {1, 2}, 12, 2, P::CanPick},
      {"a node the table lacks", {}, 99, 5, P::NoSuchNode},
  };
  for (const Row& row : rows) EXPECT_EQ(Rules::CanPick(table, row.picked, row.id, row.rank), row.result) << row.name;

  // The wanted list must begin with the stored one unchanged, so {1, 2} followed by {2, 1, 1} is
  // Removed though no entry is missing. Added entries are judged in order, which is why {1, 2}
  // passes and {2, 1} does not. The limit by rank comes after the pick rules: at rank 1 two levels
  // are NoPoints, but four are Complete. Points are the cost of the added entries, 1 + 2 = 3 in
  // the first row.
  struct Save {
    const char* name;
    Ids stored, wanted;
    std::int64_t rank;
    P result;
    std::int64_t points;
  } saves[] = {
      {"a parent and its child in one save, in that order", {}, {1, 2}, 5, P::CanPick, 3},
      {"the child before its parent", {}, {2, 1}, 5, P::NoParentPicked, 0},
      {"below the child's rank", {}, {1, 2}, 2, P::ExceedsRank, 0},
      {"both of an exclusive pair in one save", {1}, {1, 10, 11}, 5, P::Exclusive, 0},
      {"a node up to its levels", {}, {1, 1, 1}, 3, P::CanPick, 3},
      {"more levels than ranks", {}, {1, 1}, 1, P::NoPoints, 0},
      {"a level past them", {}, {1, 1, 1, 1}, 1, P::Complete, 0},
      {"only the added entries cost", {1, 1}, {1, 1, 1}, 3, P::CanPick, 1},
      {"the same list again costs nothing", {1}, {1}, 1, P::CanPick, 0},
      {"a stored entry dropped", {1, 1}, {1}, 1, P::Removed, 0},
      {"the stored entries reordered", {1, 2}, {2, 1, 1}, 5, P::Removed, 0},
      {"an unknown node", {}, {99}, 5, P::NoSuchNode, 0},
  };
  for (const Save& s : saves) {
    // Starts at a value no row expects, so an allowed save that leaves the points unset is
    // noticed. After a refusal the points are not compared.
    std::int64_t points = -1;
    EXPECT_EQ(Rules::CheckSkillTree(table, s.stored, s.wanted, s.rank, points), s.result) << s.name;
    if (s.result == P::CanPick) EXPECT_EQ(points, s.points) << s.name;
  }
}

}  // namespace
