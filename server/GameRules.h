#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <random>
#include <optional>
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

// One place of a theater's stage list in fight order and the stage ids that may stand there: a
// single id; one of a random pick "<a,b>"; one of an A/B pick "(a,b,c)" (the remote group picks
// one of the first three); or, for each member of a shuffled group "[a,b]", any member
// (`group` >= 0 names the group: each member stands once).
struct StageSlot {
  std::vector<std::int64_t> ids;
  int group = -1;
};
std::vector<StageSlot> StageSlots(const Json& theater);

// What a stage can spawn and the least time its clear takes.
struct StageLimit {
  std::int64_t enemies = 0;  // every wave entry's count and every spawn point of its templates
  std::int64_t bosses = 0;   // the counts of the boss entries
  double seconds = 0;        // the slowest key spot's waits between waves
  bool keySpots = false;     // cleared only by its key spots (the wait after a battlefield's end follows)
};
// What the templates of a stage's battlefield (its object template and the scene it loads) hold:
// the character spawners' spawn points, and whether a stage end portal lets the player leave
// before the key spots end.
struct FieldTemplates {
  std::int64_t spawnPoints = 0;
  bool endPortal = false;
};
// Adds what a template's object tree holds.
void ReadTemplate(const Json& objectTree, FieldTemplates& out);
// The battle's own waits: the next wave follows the last kill of a wave after 1.5 s (or the
// wave's auto-end time, when shorter); a battlefield's end waits 2 s before the way on; each
// later stage's set-up fades the loading cover in for 0.4 s.
constexpr double kNextWaveSeconds = 1.5, kBattlefieldEndSeconds = 2.0, kStageLoadSeconds = 0.4;
// A row of the stage table on its battlefield; with an end portal the stage takes no time.
StageLimit StageLimitOf(const Json& stageRow, const FieldTemplates& field);

// Why a reported run cannot have happened, or empty: the completed stages must be the first
// stages of the theater in fight order; the kills (and boss kills, at most the kills) at most
// what the completed stages and the one under way can spawn; `elapsed` (seconds since the battle
// was issued; below 0 when unknown) at least the whole seconds the completed stages take with
// the waits between them. Stages the table lacks spawn nothing and take no time.
struct Report {
  std::vector<std::int64_t> completed;
  std::int64_t kills = 0, bossKills = 0, elapsed = -1;
};
std::string RefuseReport(const std::vector<StageSlot>& slots, const std::map<std::int64_t, StageLimit>& stages,
                         const Report& report);

// The team skill tree's pick test: whether `id` can be picked now by a player of `rank` who has
// picked `picked` (node ids in buying order, one per level). The node table is the shipped
// table's rows. Unknown ids are never pickable.
enum class Pick { CanPick, ExceedsRank, Complete, NoParentPicked, Exclusive, NoSuchNode, Removed, NoPoints };
Pick CanPick(const Json& table, const std::vector<std::int64_t>& picked, std::int64_t id, std::int64_t rank);
// A node is complete when its picked levels reach its `maxLevel`; its own pick never clashes with
// its exclusive group.
// A new picked list checked against the stored one: it keeps the stored entries as its start
// (else `Removed`), holds at most one entry per rank (else `NoPoints`) and every added entry passes
// the pick test against the entries before it. The added levels' `pointCost` (their gold price)
// sum in `points`.
Pick CheckSkillTree(const Json& table, const std::vector<std::int64_t>& stored, const std::vector<std::int64_t>& wanted,
                    std::int64_t rank, std::int64_t& points);

// A daily run's score and grade (0 to 3) from its record.
int DailyScore(const Json& record);
int DailyGrade(int score);

// Sums a list of items into one by id (quantities saturate at the int range).
Json MergeItems(const Json& items);

// `count` pool entries of a banner, each drawn by its ratio (entries of ratio 0 or less never;
// none from a pool without a positive ratio).
Json DrawGacha(const Json& gacha, int count, std::mt19937_64& rng);
// The same, keeping the pity: `sincePickUp` counts draws since the last pick-up entry; when the
// gacha's `minGuarantee` (> 0) would be reached, that draw is among the pick-up entries.
Json DrawGacha(const Json& gacha, int count, std::mt19937_64& rng, int& sincePickUp);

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
// Gold to raise a character from `from` to `to`: the table's entry of each level passed, indexed
// by the current level. None when a level passed is below 1 or past the table: refused.
std::optional<std::int64_t> CharacterLevelUpGold(const std::vector<int>& table, int from, int to);
// The highest level a grade allows: the clamp list's entry of the grade (clamped to the list).
int LevelClamp(const Json& setting, int grade, const char* key = "characterLevelClamp");
// Pieces an awakening spends besides the base, and whether they must be copies (the same kind) or
// may be any piece of the same type: 4 one of type at 4, 5 two of type at 4, 6 one copy at 6, 7-9
// one of type at 7, 10 two copies at 7, any other rarity two copies at it.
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
// The one-level-at-a-time price of raising a piece from `from` to `to`: the table's entries
// from + 1 .. to (an entry past the table or below 0 counting 0), saturating at the int range.
std::int64_t LevelStepCost(const std::vector<int>& table, int from, int to);

}  // namespace Korvane::Server::Rules
