#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// The server's game rules as plain functions over its content, so each can be tested by a
// table of cases without a database.
namespace Korvane::Server::Rules {

using Json = nlohmann::json;

// The rank of a total experience by the cumulative table (entry L-1 <= exp < entry L gives L;
// below the first entry 1; from the last entry on, the table's length). 1 for an empty table.
int RankFromExp(const std::vector<int>& table, std::int64_t exp);
std::vector<int> IntList(const Json& node);

struct Stamina {
  std::int64_t seconds = 0;   // stored stamina, one point per `perPoint` seconds
  std::int64_t lastTime = 0;  // Unix second of the last refresh
};
// The stamina cap of a rank in seconds: the rank's points (table clamped to its ends) times
// the seconds per point.
std::int64_t StaminaCapSeconds(const Json& setting, int rank);
// Brought up to `now`: below the cap it grows one per second up to the cap; at or above the
// cap (bought beyond it) it stays. The time moves to now in both cases; a clock behind the
// stored time adds nothing.
Stamina Refresh(Stamina s, std::int64_t capSeconds, std::int64_t now);

// The ratings a reported run meets: every goal of the theater's rating table whose
// requirement the record satisfies (1: clear time at most the value, 2: deaths at most the
// value). A run that did not clear every stage meets none.
std::vector<std::string> RatingsMet(const Json& theater, const Json& record, bool cleared);
// Items of the drop table whose total-rating requirement is met, each drawn by its ratio.
Json DrawDrops(const Json& theater, int totalRating, std::mt19937_64& rng);
// The stage count of a theater: its prefix stages and its main stage.
int StageCount(const Json& theater);

// A daily run's score and grade (0 to 3) from its record.
int DailyScore(const Json& record);
int DailyGrade(int score);

// Sums a list of items into one by id (quantities saturate at the int range).
Json MergeItems(const Json& items);

// `count` pool entries of a banner, each drawn by its ratio (entries of ratio 0 or less never;
// none from a pool without a positive ratio).
Json DrawGacha(const Json& gacha, int count, std::mt19937_64& rng);

// A store receipt: {"productId", "transactionId", "purchaseTime", "signature"}, the signature the
// hex HMAC-SHA256 under the key of "<productId>|<transactionId>|<purchaseTime>".
struct Receipt {
  bool valid = false;
  std::string productId, transactionId;
};
Receipt ReadReceipt(const Json& receipt, const std::string& key);

}  // namespace Korvane::Server::Rules

namespace Korvane::Server::Rules {

// Gold to raise a level from `from` to `to`: the table's entry of each level passed (the last
// entry repeating past the table), saturating at the int range.
std::int64_t LevelUpGold(const std::vector<int>& table, int from, int to);
// The highest level a grade allows: the clamp list's entry of the grade (clamped to the list).
int LevelClamp(const Json& setting, int grade, const char* key = "characterLevelClamp");
// Pieces an awakening spends at a rarity, and whether they must be copies (the same kind) or may
// be any piece of the same type: 4-5 two of type at 4, 6 two copies at 6, 7 two of type at 7,
// 8-9 one of type at 7, 10 two copies at 7, any other rarity three copies at it.
struct AwakeRule {
  int count = 3;
  int rarity = 0;
  bool copies = true;
};
AwakeRule AwakeRuleOf(int rarity);
// The experience that starts a level by the cumulative table (0 for level 1 and below).
std::int64_t ExpOfLevel(const std::vector<int>& table, int level);
// What an awakening gives back of the levelling of a piece it spends: `rate` (a share, held to
// 0..1) times the table's entries 1..level, an entry past the table or below 0 counting 0,
// rounded half to even. Nothing at level 1 and below.
std::int64_t LevelRefund(const std::vector<int>& table, double rate, int level);

}  // namespace Korvane::Server::Rules
