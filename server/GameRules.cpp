/*
 * Works out game results and checks reported runs from JSON rows, integer tables and counters that
 * the caller passes in. It keeps no state: random draws use the caller's generator, and running
 * values such as the pick-up counter come in by reference. Loose column types are evened out first
 * by ToInt, IdColumn, Nested and Flag, and the rules then work on plain values. For a run,
 * StageSlots lists what may be fought, ReadTemplate and StageLimitOf give the bounds for a stage,
 * and RefuseReport holds the report against both. CheckSkillTree likewise applies CanPick to each
 * new pick in turn.
 */
#include "server/GameRules.h"

#include <cmath>

#include "server/Crypto.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>

namespace Korvane::Server::Rules {

namespace {
// Doubles lose their fraction, and a string is read up to its first non-digit, so "12abc" gives
// 12. The fallback covers null, booleans, objects and strings with no leading number or one too
// large.
std::int64_t ToInt(const Json& v, std::int64_t fallback = 0) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number()) return static_cast<std::int64_t>(v.get<double>());
  if (v.is_string()) {
    try {
      return std::stoll(v.get<std::string>());
    } catch (...) {
      return fallback;
    }
  }
  return fallback;
}
}  // namespace

std::vector<int> IntList(const Json& node) {
  std::vector<int> out;
  if (!node.is_array()) return out;
  // An unreadable entry becomes 0 instead of being skipped, because the tables are read by
  // position.
  for (const Json& v : node) out.push_back(static_cast<int>(std::clamp<std::int64_t>(ToInt(v), INT_MIN, INT_MAX)));
  return out;
}

// The table must be ascending, entry i holding the exp at which rank i + 1 begins. With {0, 100,
// 300}, exp 150 stops at index 2, so the rank is 2, and exp 300 gives 3. An empty table or exp
// below the first entry gives 1.
int RankFromExp(const std::vector<int>& table, std::int64_t exp) {
  if (table.empty() || exp < table.front()) return 1;
  if (exp >= table.back()) return static_cast<int>(table.size());
  return static_cast<int>(std::upper_bound(table.begin(), table.end(), exp) - table.begin());
}

std::int64_t StaminaCapSeconds(const Json& setting, int rank) {
  const std::vector<int> table = IntList(setting.value("userRankStaminaTable", Json::array()));
  const std::int64_t perPoint = std::max<std::int64_t>(ToInt(setting.value("staminaRecoverSecond", Json(0))), 0);
  if (table.empty()) return 0;
  // Rank 1 reads entry 0, and ranks beyond the table use its last entry. With {60, 62} and 300
  // seconds a point, rank 5 gives 62 * 300 = 18600.
  const int index = std::clamp(rank - 1, 0, static_cast<int>(table.size()) - 1);
  return static_cast<std::int64_t>(std::max(table[static_cast<size_t>(index)], 0)) * perPoint;
}

// Adds the time passed since lastTime, stopping at the cap: 100 seconds with a cap of 500 and 600
// passed gives 500. An amount already above the cap is kept, not cut. A clock that went backwards
// adds nothing, but lastTime still moves to now, so the same time isn't counted twice.
Stamina Refresh(Stamina s, std::int64_t capSeconds, std::int64_t now) {
  if (s.seconds < capSeconds) s.seconds = std::min(s.seconds + std::max<std::int64_t>(now - s.lastTime, 0), capSeconds);
  s.lastTime = now;
  return s;
}

// Returns the slot keys of the goals met, and none for a run that wasn't cleared. Type 1 asks for
// a clear time of at most the value, type 2 for at most that many deaths; other types are not met.
std::vector<std::string> RatingsMet(const Json& theater, const Json& record, bool cleared) {
  std::vector<std::string> met;
  if (!cleared) return met;
  const Json goals = theater.value("rating", Json::object()).value("rating", Json::object());
  if (!goals.is_object()) return met;
  // The -1 stands for a missing time and fails the clearTime >= 0 test, so a record without one
  // can't earn a time goal.
  const double clearTime = record.value("clearTime", -1.0);
  const auto deaths = static_cast<std::int64_t>(record.value("deadCharacterIDList", Json::array()).size());
  for (const auto& [slot, goal] : goals.items()) {
    if (!goal.is_object()) continue;
    const std::int64_t type = ToInt(goal.value("requirementType", Json(0)));
    const std::int64_t value = ToInt(goal.value("requirementValue", Json(0)));
    const bool ok = (type == 1 && clearTime >= 0 && clearTime <= static_cast<double>(value)) || (type == 2 && deaths <= value);
    if (ok) met.push_back(slot);
  }
  return met;
}

// Rolls for each entry on its own, so one call can yield several entries or none, and an entry
// that hits gives all its items.
Json DrawDrops(const Json& theater, int totalRating, std::mt19937_64& rng) {
  Json out = Json::array();
  const Json drops = theater.value("drop", Json::array());
  if (!drops.is_array()) return out;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const Json& entry : drops) {
    if (!entry.is_object() || ToInt(entry.value("requireTotalRating", Json(0))) > totalRating) continue;
    const double ratio = entry.value("ratio", 0.0);
    // The roll lies in [0, 1), so ratio 1 hits every time and ratio 0 not at all. Entries held
    // back by rating use up no roll.
    if (unit(rng) >= ratio) continue;
    for (const Json& item : entry.value("dropItem", Json::array())) out.push_back(item);
  }
  return out;
}

namespace {

// A whole decimal integer (an optional sign, then digits only).
bool ParseInt(std::string_view text, std::int64_t& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // from_chars accepts a minus but not a plus, so a leading plus is stepped over.
  auto [ptr, ec] = std::from_chars(text.data() + (text.front() == '+' ? 1 : 0), end, out);
  return ec == std::errc() && ptr == end;
}

// Pieces that aren't whole integers are dropped without failing the rest: "5,,x,7" gives 5 and 7.
std::vector<std::int64_t> IntsOf(std::string_view text) {
  std::vector<std::int64_t> out;
  size_t start = 0;
  // With no comma left, the piece runs to the end and start becomes size + 1, which ends the loop.
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    std::int64_t n = 0;
    if (ParseInt(text.substr(start, comma - start), n)) out.push_back(n);
    start = comma + 1;
  }
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A list column: a JSON array, or its text with the entries separated by commas.
std::vector<std::int64_t> IdColumn(const Json& v) {
  std::vector<std::int64_t> out;
  if (v.is_array()) {
    for (const Json& e : v)
      if (e.is_number_integer() || e.is_string()) out.push_back(ToInt(e, INT64_MIN));
    // INT64_MIN marks the strings ToInt couldn't read; left in, they would count as ids.
    std::erase(out, INT64_MIN);
    return out;
  }
  if (!v.is_string()) return out;
  std::string text = v.get<std::string>();
  std::erase(text, ' ');
  return IntsOf(text);
}

// A nested record held as an object (or array) or as a text of its JSON.
Json Nested(const Json& v) {
  if (v.is_string()) {
    // Parses without exceptions. Broken text becomes null, which callers turn away with their
    // is_object and is_array tests.
    Json parsed = Json::parse(v.get<std::string>(), nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
  }
  return v;
}

// Of the strings, just "true" counts as set; null, arrays and objects are false.
bool Flag(const Json& v) { return v.is_boolean() ? v.get<bool>() : v.is_number() ? v.get<double>() != 0 : v == "true"; }

}  // namespace

// Lists the stages of a run in playing order, each slot holding the ids that may fill it. Prefix
// "101,<201,202>,[301,302]" with main stage 900 gives five slots: {101}, {201,202}, {301,302}
// twice under group 0, and {900}. Group -1 means the slot shares its ids with no other.
std::vector<StageSlot> StageSlots(const Json& theater) {
  std::vector<StageSlot> slots;
  if (!theater.is_object()) return slots;
  // Reads a column as text without spaces. An integer is written out in decimal, so a lone id may
  // be stored either way.
  auto text = [&](const char* key) {
    const Json v = theater.value(key, Json());
    std::string t = v.is_string() ? v.get<std::string>() : v.is_number_integer() ? std::to_string(v.get<std::int64_t>()) : "";
    std::erase(t, ' ');
    return t;
  };
  // Tokens split at commas outside brackets, the main stage last.
  std::vector<std::string> tokens;
  std::string current;
  bool inside = false;
  for (char c : text("prefixStage")) {
    // Commas inside brackets belong to the token. A flag is enough because brackets are not
    // expected to nest: the first closing one ends it.
    if (c == '<' || c == '[' || c == '(') inside = true;
    if (c == ',' && !inside) {
      if (!current.empty()) tokens.push_back(std::move(current));
      current.clear();
      continue;
    }
    current.push_back(c);
    if (c == '>' || c == ']' || c == ')') inside = false;
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  if (const std::string main = text("mainStageID"); !main.empty()) tokens.push_back(main);

  int groups = 0;
  for (std::string token : tokens) {
    // front and back need a non-empty token, which holds because empty pieces were not pushed
    // above.
    const char first = token.front(), last = token.back();
    const bool random = first == '<' && last == '>', shuffled = first == '[' && last == ']',
               ab = first == '(' && last == ')';
    // Drops the bracket at each end, so "<201,202>" becomes "201,202" for IntsOf.
    if (!token.empty() && !IsDigit(token.front())) token.erase(0, 1);
    if (!token.empty() && !IsDigit(token.back())) token.pop_back();
    if (!random && !shuffled && !ab) {
      std::int64_t id = 0;
      if (ParseInt(token, id)) slots.push_back({{id}, -1});
      continue;
    }
    std::vector<std::int64_t> ids = IntsOf(token);
    if (ids.empty()) continue;
    if (ab && ids.size() > 3) ids.resize(3);  // the remote group "A", "B" or "C"
    if (!shuffled) {
      slots.push_back({std::move(ids), -1});
      continue;
    }
    // One slot per member, each with the full list and the same group number. RefuseReport uses
    // that number to strike off members as they are fought.
    for (size_t i = 0; i < ids.size(); ++i) slots.push_back({ids, groups});
    ++groups;
  }
  return slots;
}

// Alternatives in <> or () count as one stage, while every member of a [] group counts.
int StageCount(const Json& theater) { return static_cast<int>(StageSlots(theater).size()); }

// Gives the most enemies and bosses a stage can offer, and the least time its key spots need.
// Spawn points from the field add to the enemies but not to the bosses. Spots, waves and entries
// may each be an object or JSON text, hence Nested at every level.
StageLimit StageLimitOf(const Json& stageRow, const FieldTemplates& field) {
  StageLimit limit;
  limit.enemies = std::max<std::int64_t>(field.spawnPoints, 0);
  const Json spots = stageRow.is_object() ? Nested(stageRow.value("spotList", Json())) : Json();
  if (!spots.is_array()) return limit;
  for (const Json& spotText : spots) {
    const Json spot = Nested(spotText);
    if (!spot.is_object()) continue;
    const Json waveList = Nested(spot.value("waveList", Json()));
    std::vector<Json> waves;
    if (waveList.is_array())
      for (const Json& w : waveList)
        if (Json wave = Nested(w); wave.is_object()) waves.push_back(std::move(wave));
    // Each wave's enemies, and the kills of the counted kind up to it.
    const Json condition = Nested(spot.value("endCondition", Json()));
    std::int64_t type = condition.is_object() ? ToInt(condition.value("type", Json(0))) : 0;
    if (type < -1 || type > 1) type = 0;
    std::int64_t countedId = 0, countedKills = 0;
    const Json params = condition.is_object() ? condition.value("param", Json::array()) : Json::array();
    // The parameters are an enemy id and a kill count, as numbers or strings; dump gives a
    // number's text so that ParseInt handles both.
    const bool countable = type == 1 && params.is_array() && params.size() >= 2 &&
                           ParseInt(params[0].is_string() ? params[0].get<std::string>() : params[0].dump(), countedId) &&
                           ParseInt(params[1].is_string() ? params[1].get<std::string>() : params[1].dump(), countedKills);
    size_t lastWave = waves.empty() ? 0 : waves.size() - 1;  // the wave whose kills end the spot
    std::int64_t counted = 0;
    bool reached = false;
    for (size_t w = 0; w < waves.size(); ++w) {
      const Json entries = Nested(waves[w].value("waveEnemy", Json()));
      if (!entries.is_array()) continue;
      for (const Json& e : entries) {
        const Json entry = Nested(e);
        if (!entry.is_object()) continue;
        const std::int64_t count = std::clamp<std::int64_t>(ToInt(entry.value("count", Json(0))), 0, INT32_MAX);
        limit.enemies += count;
        if (Flag(entry.value("isBoss", Json(false)))) limit.bosses += count;
        if (countable && ToInt(entry.value("enemyID", Json(0))) == countedId) counted += count;
      }
      // Finds the earliest wave by which enough counted enemies exist. With 5 in each of three
      // waves and 8 needed, the total is 10 after wave 1, so lastWave is 1. The loop goes on,
      // since later waves still add to the enemy limit.
      if (countable && !reached && counted >= countedKills) {
        reached = true;
        lastWave = w;
      }
    }
    // Tested after the waves are counted: enemies of other spots can be killed too, but only key
    // spots hold up the stage.
    if (!Flag(spot.value("isKeySpot", Json(false)))) continue;
    limit.keySpots = true;
    if (type == -1 || (type == 1 && !countable)) continue;  // never ends by kills
    double seconds = 0;
    // Sums the waits before the last wave that matters, which itself adds no time. A positive
    // autoEndTime can shorten a wait but not stretch it beyond kNextWaveSeconds.
    for (size_t w = 0; w < lastWave; ++w) {
      const double autoEnd = waves[w].value("autoEndTime", 0.0);
      seconds += autoEnd > 0 ? std::min(autoEnd, kNextWaveSeconds) : kNextWaveSeconds;
    }
    // The longest key spot counts, not their sum: 20 and 30 seconds give 30.
    limit.seconds = std::max(limit.seconds, seconds);
  }
  if (field.endPortal) {  // the player may walk out before any key spot ends
    limit.seconds = 0;
    limit.keySpots = false;
  }
  return limit;
}

// Walks the whole tree, since matching nodes can sit at any depth. Results are added to out, so
// several trees can be read into one FieldTemplates, and a fresh count needs a fresh one.
void ReadTemplate(const Json& tree, FieldTemplates& out) {
  if (tree.is_object()) {
    const Json type = tree.value("type", Json());
    if (type == "Ravik.GamePlay.CharacterSpawner") {
      const Json fields = tree.value("fields", Json::object());
      const Json points = fields.is_object() ? fields.value("spawnPointList", Json::array()) : Json::array();
      if (points.is_array()) out.spawnPoints += static_cast<std::int64_t>(points.size());
    }
    if (type == "Ravik.GamePlay.StageEndPortal") out.endPortal = true;
    for (const auto& [key, value] : tree.items()) ReadTemplate(value, out);
  } else if (tree.is_array()) {
    for (const Json& v : tree) ReadTemplate(v, out);
  }
}

// Returns an empty string when the report is possible, otherwise the reason for refusing it.
// Completed stages are matched to the slots in order while their limits are added up, then kills
// and time are compared with the totals.
std::string RefuseReport(const std::vector<StageSlot>& slots, const std::map<std::int64_t, StageLimit>& stages,
                         const Report& report) {
  const std::vector<std::int64_t>& done = report.completed;
  if (done.size() > slots.size()) return "StageNotInTheater";
  // The members of each shuffled group not fought yet.
  std::map<int, std::vector<std::int64_t>> left;
  // Slots of one group carry the same list, so the first is enough to fill the pool.
  for (const StageSlot& slot : slots)
    if (slot.group >= 0) left.try_emplace(slot.group, slot.ids);
  auto candidates = [&](const StageSlot& slot) { return slot.group >= 0 ? left[slot.group] : slot.ids; };
  auto limitOf = [&](std::int64_t id) {
    auto it = stages.find(id);
    return it == stages.end() ? StageLimit{} : it->second;
  };
  std::int64_t enemies = 0, bosses = 0;
  double seconds = 0;
  for (size_t i = 0; i < done.size(); ++i) {
    std::vector<std::int64_t> may = candidates(slots[i]);
    auto at = std::find(may.begin(), may.end(), done[i]);
    if (at == may.end()) return "StageNotInTheater";
    if (slots[i].group >= 0) {
      auto& pool = left[slots[i].group];
      // Removes one occurrence, so a shuffled stage can't be reported more often than its group
      // lists it. The search succeeds because may was copied from this pool.
      pool.erase(std::find(pool.begin(), pool.end(), done[i]));
    }
    const StageLimit limit = limitOf(done[i]);
    enemies += limit.enemies;
    bosses += limit.bosses;
    seconds += limit.seconds;
    // Ending and loading time lies between stages, so three completed stages add it twice and the
    // last adds none.
    if (i + 1 < done.size()) seconds += (limit.keySpots ? kBattlefieldEndSeconds : 0) + kStageLoadSeconds;
  }
  // A run that stopped short may have fought in the next stage too.
  if (done.size() < slots.size()) {
    // Which stage was under way isn't known, so the highest count among the candidates is allowed,
    // taken separately for enemies and bosses. No time is added for it.
    std::int64_t moreEnemies = 0, moreBosses = 0;
    for (std::int64_t id : candidates(slots[done.size()])) {
      moreEnemies = std::max(moreEnemies, limitOf(id).enemies);
      moreBosses = std::max(moreBosses, limitOf(id).bosses);
    }
    enemies += moreEnemies;
    bosses += moreBosses;
  }
  if (report.kills > enemies || report.bossKills > bosses || report.bossKills > report.kills) return "KillsOutOfReach";
  // Rounding down favours the player: a bound of 12.7 accepts 12 and refuses 11. A negative
  // elapsed skips the test.
  if (report.elapsed >= 0 && static_cast<double>(report.elapsed) < std::floor(seconds)) return "ReportTooEarly";
  return {};
}

// Counts that are missing or not integers score 0. The caps keep the result at 1,100,000 or less,
// well within int. 37 kills and 2 bosses give 370 + 200 = 570, which DailyGrade rates 2.
int DailyScore(const Json& record) {
  const std::int64_t kills = std::clamp<std::int64_t>(record.value("enemyKillCount", Json(0)).is_number_integer()
                                                          ? record["enemyKillCount"].get<std::int64_t>()
                                                          : 0,
                                                      0, 100000);
  const std::int64_t bosses = std::clamp<std::int64_t>(record.value("bossKillCount", Json(0)).is_number_integer()
                                                           ? record["bossKillCount"].get<std::int64_t>()
                                                           : 0,
                                                       0, 1000);
  return static_cast<int>(kills * 10 + bosses * 100);
}

int DailyGrade(int score) { return score >= 600 ? 3 : score >= 300 ? 2 : score >= 100 ? 1 : 0; }

// Adds up entries with the same id. The first one keeps its place and its other fields, so
// quantities 2 and 3 of one id leave a single entry of 5. Non-objects are dropped.
Json MergeItems(const Json& items) {
  Json out = Json::array();
  for (const Json& item : items) {
    if (!item.is_object()) continue;
    const std::string id = item.value("id", std::string());
    auto same = std::find_if(out.begin(), out.end(), [&](const Json& o) { return o.value("id", std::string()) == id; });
    // Entries without an id stay separate, as nothing shows that they are the same item.
    if (same == out.end() || id.empty()) {
      out.push_back(item);
      continue;
    }
    const std::int64_t sum = ToInt((*same)["quantity"]) + ToInt(item.value("quantity", Json(0)));
    (*same)["quantity"] = std::clamp<std::int64_t>(sum, 0, INT_MAX);
  }
  return out;
}

// table[i] is the cost of reaching level i: with {0, 10, 20, 30}, going from 1 to 3 costs 20 + 30
// = 50. Levels past the table add nothing.
std::int64_t LevelStepCost(const std::vector<int>& table, int from, int to) {
  std::int64_t sum = 0;
  // The 64-bit counter keeps from + 1 from overflowing when from is INT_MAX.
  for (std::int64_t i = std::max(from, 0) + std::int64_t{1}; i <= to && i < static_cast<std::int64_t>(table.size()); ++i)
    sum = std::min<std::int64_t>(sum + std::max(table[static_cast<size_t>(i)], 0), INT_MAX);
  return sum;
}

}  // namespace Korvane::Server::Rules

namespace Korvane::Server::Rules {

// Here the step out of a level reads table[level - 1], unlike LevelStepCost, and levels past the
// end repeat the last entry. With {10, 20, 30}, going from 2 to 5 costs 20 + 30 + 30 = 80.
std::int64_t LevelUpGold(const std::vector<int>& table, int from, int to) {
  if (table.empty()) return 0;
  std::int64_t sum = 0;
  for (int level = std::max(from, 1); level < to; ++level) {
    const size_t index = std::min<size_t>(static_cast<size_t>(level - 1), table.size() - 1);
    sum = std::min<std::int64_t>(sum + std::max(table[index], 0), INT_MAX);
  }
  return sum;
}

// The step out of a level reads table[level], and a level without an entry refuses the whole
// request instead of being free. With {0, 10, 20}, 1 to 3 costs 30, while 1 to 4 gives no value.
// Equal levels cost 0.
std::optional<std::int64_t> CharacterLevelUpGold(const std::vector<int>& table, int from, int to) {
  std::int64_t sum = 0;
  for (int level = from; level < to; ++level) {
    if (level < 1 || level >= static_cast<int>(table.size())) return std::nullopt;
    sum = std::min<std::int64_t>(sum + std::max(table[static_cast<size_t>(level)], 0), INT_MAX);
  }
  return sum;
}

// Values 4 to 10 have fixed rules. For the rest, r itself goes into the rule, so 3 gives {2, 3,
// true}.
AwakeRule AwakeRuleOf(int r) {
  if (r == 4) return {1, 4, false};
  if (r == 5) return {2, 4, false};
  if (r == 6) return {1, 6, true};
  if (r >= 7 && r <= 9) return {1, 7, false};
  if (r == 10) return {2, 7, true};
  return {2, r, true};
}

// The grade counts from 0 and is held to the ends of the list; without a list the limit is level
// 1.
int LevelClamp(const Json& setting, int grade, const char* key) {
  const std::vector<int> clamps = IntList(setting.value(key, Json::array()));
  if (clamps.empty()) return 1;
  return clamps[static_cast<size_t>(std::clamp(grade, 0, static_cast<int>(clamps.size()) - 1))];
}

// Goes the opposite way to RankFromExp on the same kind of table: with {0, 100, 300}, level 3
// gives 300, as does any higher level.
std::int64_t ExpOfLevel(const std::vector<int>& table, int level) {
  if (level <= 1 || table.empty()) return 0;
  return table[static_cast<size_t>(std::min<int>(level, static_cast<int>(table.size())) - 1)];
}

std::int64_t LevelRefund(const std::vector<int>& table, double rate, int level) {
  // Written as a negation so that a NaN rate is refused too.
  if (level <= 1 || !(rate > 0)) return 0;
  std::int64_t sum = 0;
  for (size_t i = 1; i <= static_cast<size_t>(level) && i < table.size(); ++i) sum += std::max(table[i], 0);
  // The rate is capped at 1, so a refund can't exceed the sum. In the default rounding mode halves
  // go to the even number: {0, 10, 15} at level 2 and rate 0.5 gives 12.5, refunded as 12.
  return static_cast<std::int64_t>(std::nearbyint(std::min(rate, 1.0) * static_cast<double>(sum)));
}

}  // namespace Korvane::Server::Rules

namespace Korvane::Server::Rules {

namespace {

// One entry of the pool by ratio among those `allowed`; -1 when none has a positive ratio.
int PickEntry(const Json& pool, std::mt19937_64& rng, bool pickUpOnly) {
  std::vector<double> weights;
  double total = 0;
  for (const Json& entry : pool) {
    double w = entry.is_object() ? std::max(entry.value("ratio", 0.0), 0.0) : 0.0;
    // The entry keeps its place with weight 0, so an index into weights is also an index into the
    // pool.
    if (pickUpOnly && !(entry.is_object() && entry.value("isPickUp", false))) w = 0;
    weights.push_back(w);
    total += w;
  }
  // Also catches an empty pool, for which weights.size() - 1 below would wrap around.
  if (total <= 0) return -1;
  std::uniform_real_distribution<double> pick(0.0, total);
  double r = pick(rng);
  size_t chosen = weights.size() - 1;
  for (size_t k = 0; k < weights.size(); ++k) {
    // r is reduced by each weight passed. With weights 1 and 3 and r = 2.5, the first leaves 1.5,
    // which is under 3, so index 1 is chosen.
    if (weights[k] > 0 && r < weights[k]) {
      chosen = k;
      break;
    }
    r -= weights[k];
  }
  while (weights[chosen] <= 0) --chosen;  // rounding at the end lands on the last positive entry
  return static_cast<int>(chosen);
}

}  // namespace

// Starts the pick-up count at 0 and discards it, so the guarantee works within this one call.
Json DrawGacha(const Json& gacha, int count, std::mt19937_64& rng) {
  int sincePickUp = 0;
  return DrawGacha(gacha, count, rng, sincePickUp);
}

// sincePickUp carries the draws since the last pick-up from call to call, so the caller has to
// keep it. A pool with nothing to draw gives an empty array.
Json DrawGacha(const Json& gacha, int count, std::mt19937_64& rng, int& sincePickUp) {
  Json out = Json::array();
  const Json pool = gacha.value("pool", Json::array());
  if (!pool.is_array()) return out;
  const std::int64_t guarantee = gacha.value("minGuarantee", std::int64_t{0});
  for (int i = 0; i < count; ++i) {
    int chosen = -1;
    // With a guarantee of 10, nine misses make 9 + 1 reach it, so the tenth draw is limited to
    // pick-up entries. If none of those has a positive ratio, the normal draw below takes over.
    if (guarantee > 0 && sincePickUp + 1 >= guarantee) chosen = PickEntry(pool, rng, true);
    if (chosen < 0) chosen = PickEntry(pool, rng, false);
    if (chosen < 0) return Json::array();
    const Json& entry = pool[static_cast<size_t>(chosen)];
    // The cap stops the counter from overflowing when pick-ups stay away.
    sincePickUp = entry.value("isPickUp", false) ? 0 : std::min(sincePickUp + 1, 1 << 30);
    out.push_back(entry);
  }
  return out;
}

// The ids are filled in before the signature is compared, so callers must look at valid before
// using them. An empty key or a field of the wrong type returns early, before any signature is
// compared.
Receipt ReadReceipt(const Json& receipt, const std::string& key) {
  Receipt r;
  if (!receipt.is_object() || key.empty()) return r;
  const Json product = receipt.value("productId", Json()), transaction = receipt.value("transactionId", Json()),
             time = receipt.value("purchaseTime", Json()), signature = receipt.value("signature", Json());
  if (!product.is_string() || !transaction.is_string() || !time.is_number_integer() || !signature.is_string()) return r;
  r.productId = product.get<std::string>();
  r.transactionId = transaction.get<std::string>();
  if (r.transactionId.empty()) return r;
  // The signed text has a fixed order and separator, for example "p1|t7|1700". The signer must
  // build the same text and send the HMAC in lower-case hex.
  const std::string text = r.productId + "|" + r.transactionId + "|" + std::to_string(time.get<std::int64_t>());
  r.valid = Crypto::ConstantTimeEqual(Crypto::HmacSha256Hex(key, text), signature.get<std::string>());
  return r;
}

}  // namespace Korvane::Server::Rules

namespace Korvane::Server::Rules {

namespace {

// The pointer refers into the table, so it lasts only as long as the table is left unchanged. The
// INT64_MIN fallback keeps a row without an id from passing for id 0.
const Json* NodeOf(const Json& table, std::int64_t id) {
  if (!table.is_array()) return nullptr;
  for (const Json& row : table)
    if (row.is_object() && ToInt(row.value("id", Json()), INT64_MIN) == id) return &row;
  return nullptr;
}

std::int64_t NodeInt(const Json& node, const char* key) { return ToInt(node.value(key, Json(0))); }

bool Holds(const std::vector<std::int64_t>& list, std::int64_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

// The order of the tests decides which reason is reported when several apply: rank, then level,
// then parents, then exclusions.
Pick CanPick(const Json& table, const std::vector<std::int64_t>& picked, std::int64_t id, std::int64_t rank) {
  const Json* node = NodeOf(table, id);
  if (!node) return Pick::NoSuchNode;
  const std::int64_t required = NodeInt(*node, "requiredLv");
  if (rank < required) return Pick::ExceedsRank;
  // An id appears in picked once for each level taken. A maxLevel that is missing or below 1
  // counts as 1.
  if (std::count(picked.begin(), picked.end(), id) >= std::max<std::int64_t>(NodeInt(*node, "maxLevel"), 1))
    return Pick::Complete;
  const std::vector<std::int64_t> parents = IdColumn(node->value("parentNodeList", Json()));
  // One picked parent is enough, and a node without parents is a starting point.
  if (!parents.empty() && std::none_of(parents.begin(), parents.end(), [&](std::int64_t p) { return Holds(picked, p); }))
    return Pick::NoParentPicked;
  // Every other row whose group holds this node: another picked id in that group clashes.
  for (const Json& other : table) {
    if (!other.is_object() || ToInt(other.value("id", Json()), INT64_MIN) == id) continue;
    const std::vector<std::int64_t> group = IdColumn(other.value("exclusiveGroup", Json()));
    // If another row's group lists 1 and 2 and 1 is picked, 2 is refused. Leaving out the id
    // itself lets a node gain further levels.
    if (Holds(group, id) &&
        std::any_of(group.begin(), group.end(), [&](std::int64_t g) { return g != id && Holds(picked, g); }))
      return Pick::Exclusive;
  }
  return Pick::CanPick;
}

// Tests the new picks one after another, each against the stored ones plus those before it, so a
// parent has to come before its child in wanted. points sums the cost of the new picks and is
// meaningful only when the answer is CanPick.
Pick CheckSkillTree(const Json& table, const std::vector<std::int64_t>& stored, const std::vector<std::int64_t>& wanted,
                    std::int64_t rank, std::int64_t& points) {
  points = 0;
  // The stored picks must open the new list in the same order, so nothing can be dropped or
  // rearranged.
  if (wanted.size() < stored.size() || !std::equal(stored.begin(), stored.end(), wanted.begin())) return Pick::Removed;
  std::vector<std::int64_t> picked = stored;
  for (size_t i = stored.size(); i < wanted.size(); ++i) {
    const std::int64_t id = wanted[i];
    if (const Pick p = CanPick(table, picked, id, rank); p != Pick::CanPick) return p;
    // The row exists here, as CanPick answers NoSuchNode for an unknown id.
    const Json& node = *NodeOf(table, id);
    points = std::min<std::int64_t>(points + std::max<std::int64_t>(NodeInt(node, "pointCost"), 0), INT32_MAX);
    picked.push_back(id);
  }
  // Stored and new picks together may not outnumber the rank: at rank 5 with 4 stored, one more
  // passes and two do not. A request that adds nothing skips this test, so a stored tree is
  // accepted even at a lower rank.
  if (wanted.size() > stored.size() && static_cast<std::int64_t>(wanted.size()) > std::max<std::int64_t>(rank, 0)) {
    points = 0;
    return Pick::NoPoints;
  }
  return Pick::CanPick;
}

}  // namespace Korvane::Server::Rules
