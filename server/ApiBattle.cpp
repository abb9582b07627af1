// The battle requests: entering a theater, reporting and sweeping it, the revives, the
// stone reroll and the theater list.
#include <algorithm>
#include <charconv>
#include <climits>
#include <fstream>
#include <random>

#include "server/Api.h"
#include "server/Crypto.h"
#include "server/GameRules.h"

namespace Korvane::Server {

namespace {

// Upper bound for the count of one sweep request; SweepTheater loops once per run for its drop
// draws, so this also bounds that work.
constexpr int kMaxSweep = 10;
constexpr size_t kMaxListed = 64;  // stage and character lists of a record

// ChangeCurrency and Balance splice the name into their SQL, since a column name cannot be bound
// as a parameter. This list is what keeps that to known columns; a new currency has to be added
// here, or Balance reads 0 and ChangeCurrency refuses it.
bool IsCurrency(const char* c) {
  const std::string_view v(c);
  return v == "gold" || v == "gem_paid" || v == "gem_free" || v == "stone";
}

// Starts from an explicit array so that an empty list is written as [] and not as null.
Json StringArray(const std::vector<std::string>& v) {
  Json out = Json::array();
  for (const auto& s : v) out.push_back(s);
  return out;
}

// Parses with exceptions off: text that is not JSON, or not an array, gives an empty list, and
// elements that are not strings are dropped.
std::vector<std::string> ReadStrings(const std::string& text) {
  std::vector<std::string> out;
  Json j = Json::parse(text, nullptr, false);
  if (j.is_array())
    for (const Json& v : j)
      if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

// A table's integer column, held as a number or as its text; `fallback` otherwise.
std::int64_t RowInt(const Json& row, const char* key, std::int64_t fallback) {
  auto it = row.find(key);
  if (it == row.end()) return fallback;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_string()) {
    const std::string& t = it->get_ref<const std::string&>();
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text has to be the number: "12" gives 12, while "12a", an empty text or a value
    // beyond 64 bits gives the fallback.
    if (ec == std::errc() && ptr == t.data() + t.size()) return v;
  }
  return fallback;
}

std::string RowText(const Json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Builds the stage limits in three steps: the catalog maps an address to a file, each battlefield
// row collects the templates behind its two addresses, and each stage row is joined to its
// battlefield by id. A false return comes with `error` set by the shape check or left to
// ReadJsonFile.
bool ServerContent::LoadStages(const std::string& contentRoot, std::string& error) {
  // Entries are added only in the last loop, after every step that can fail, so a failed load
  // leaves the map empty and not half filled.
  stages.clear();
  const std::string tables = contentRoot + "/tables/";
  // The defaults already have the shapes checked below, so a battlefield table or catalog that
  // does not exist passes as an empty one.
  Json rows, fields = Json::array(), catalog = Json::object();
  // A file that cannot be opened counts as success and leaves `out` at its default; one that opens
  // must also be read without error.
  auto optional = [&](const std::string& file, Json& out) { return !std::ifstream(file).good() || ReadJsonFile(file, out, error); };
  // Content without a stage table is accepted: the load succeeds with no stage limits.
  if (!std::ifstream(tables + "StageDataDB.json").good()) return true;
  if (!ReadJsonFile(tables + "StageDataDB.json", rows, error) || !optional(tables + "BattlefieldDataDB.json", fields) ||
      !optional(contentRoot + "/catalog.json", catalog))
    return false;
  // A catalog that is not an object turns into null here, which the shape check below then
  // refuses; calling value() on it would throw.
  const Json assets = catalog.is_object() ? catalog.value("assets", Json::object()) : Json();
  if (!rows.is_array() || !fields.is_array() || !assets.is_object()) {
    error = "the stage table, the battlefield table or the catalog has the wrong shape";
    return false;
  }
  // What the template at a catalog address holds; nothing for an address the catalog lacks.
  auto read = [&](const std::string& address, Rules::FieldTemplates& out) {
    auto it = assets.find(address);
    const std::string file = it != assets.end() && it->is_object() ? RowText(*it, "file") : std::string();
    if (file.empty()) return true;
    Json tree;
    if (!ReadJsonFile(contentRoot + "/" + file, tree, error)) return false;
    Rules::ReadTemplate(tree, out);
    return true;
  };
  std::map<std::int64_t, Rules::FieldTemplates> byField;  // by battlefield id: its template and the scene it loads
  for (const Json& f : fields) {
    if (!f.is_object()) continue;
    // Both addresses are read into the same entry. A row without an id is filed under -1 while the
    // stage lookup falls back to 0, so a stage that names no battlefield does not pick up a
    // battlefield that has no id.
    Rules::FieldTemplates& held = byField[RowInt(f, "id", -1)];
    if (!read(RowText(f, "resourcePath"), held) || !read(RowText(f, "loadSceneName"), held)) return false;
  }
  for (const Json& row : rows) {
    if (!row.is_object()) continue;
    auto field = byField.find(RowInt(row, "battleFieldID", 0));
    // A stage whose battlefield is unknown is still entered, with empty templates. When two rows
    // share an id, the later one wins.
    stages[RowInt(row, "id", 0)] = Rules::StageLimitOf(row, field == byField.end() ? Rules::FieldTemplates{} : field->second);
  }
  return true;
}

// Gives the fallback for a setting that is missing or not an integer. The clamp comes before the
// cast so that a value too large for an int stays at the limit and does not wrap, perhaps to a
// negative one.
int Api::SettingInt(const char* key, int fallback) const {
  auto it = content_.setting.find(key);
  if (it == content_.setting.end() || !it->is_number_integer()) return fallback;
  return static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), INT_MIN, INT_MAX));
}

// Scans in order and gives the first theater with this id, or null. The pointer leads into
// content_.theaters, so it holds only as long as that array is not changed.
const Json* Api::FindTheater(const std::string& id) const {
  for (const Json& t : content_.theaters)
    if (t.is_object() && t.value("id", std::string()) == id) return &t;
  return nullptr;
}

// An unknown currency and an account without a row both read as 0, so the result cannot tell them
// from an empty balance.
std::int64_t Api::Balance(const std::string& account, const char* currency) {
  if (!IsCurrency(currency)) return 0;
  auto s = db_.Prepare(std::string("SELECT ") + currency + " FROM accounts WHERE id = ?1");
  return s.Bind(1, account).Step() ? s.Int(0) : 0;
}

// The one path here for gold, gem and stone changes: it checks the balance, writes the new one and
// adds a ledger row. False means nothing was written, either because the name is unknown or
// because the balance would fall below zero. A delta of 0 succeeds without a ledger row.
bool Api::ChangeCurrency(const std::string& account, const std::string& path, const char* currency, std::int64_t delta,
                         std::int64_t now) {
  if (std::string_view(currency) == "gem_free" && delta < 0) currency = "gem_paid";  // every gem cost is paid gems
  if (!IsCurrency(currency) || delta == 0) return delta == 0;
  const std::int64_t balance = Balance(account, currency);
  if (balance + delta < 0) return false;
  // Gains stop at the 32-bit maximum. The ledger gets the change that was really made: a balance
  // of 2147483600 plus 100 becomes 2147483647, and the row says 47.
  const std::int64_t next = std::min<std::int64_t>(balance + delta, INT32_MAX);
  // The column is one of the fixed names checked above; the values are bound.
  db_.Prepare(std::string("UPDATE accounts SET ") + currency + " = ?2 WHERE id = ?1").Bind(1, account).Bind(2, next).Run();
  db_.Prepare("INSERT INTO ledger(account_id, path, currency, delta, at) VALUES(?1, ?2, ?3, ?4, ?5)")
      .Bind(1, account).Bind(2, path).Bind(3, currency).Bind(4, next - balance).Bind(5, now)
      .Run();
  return true;
}

// Takes one use of a daily allowance, or returns false once the count has reached the limit. The
// date is part of the key, so a new date starts from no row and nothing has to be reset. A limit
// of 0 refuses the first use already.
bool Api::UseAllowance(const std::string& account, const char* kind, std::int64_t limit, std::int64_t now) {
  if (AllowanceUsed(account, kind, now) >= limit) return false;
  // The first use of the date inserts a row with 1; later ones hit the conflict and add 1 to it.
  db_.Prepare("INSERT INTO allowances(account_id, kind, date, used) VALUES(?1, ?2, ?3, 1) "
              "ON CONFLICT(account_id, kind, date) DO UPDATE SET used = used + 1")
      .Bind(1, account).Bind(2, kind).Bind(3, DateText(now))
      .Run();
  return true;
}

std::int64_t Api::AllowanceUsed(const std::string& account, const char* kind, std::int64_t now) {
  auto s = db_.Prepare("SELECT used FROM allowances WHERE account_id = ?1 AND kind = ?2 AND date = ?3");
  return s.Bind(1, account).Bind(2, kind).Bind(3, DateText(now)).Step() ? s.Int(0) : 0;
}

// Brings the stored stamina forward to `now`, saves it and returns it, counted in seconds. Callers
// subtract a cost from the returned value, so this has to run before the cost is compared; the cap
// follows the account's rank at the time of the call.
Api::StaminaState Api::RefreshStamina(const std::string& account, std::int64_t now) {
  auto a = db_.Prepare("SELECT stamina, last_stamina_time, rank FROM accounts WHERE id = ?1");
  a.Bind(1, account).Step();
  const Rules::Stamina s =
      Rules::Refresh({a.Int(0), a.Int(1)}, Rules::StaminaCapSeconds(content_.setting, a.Int32(2)), now);
  db_.Prepare("UPDATE accounts SET stamina = ?2, last_stamina_time = ?3 WHERE id = ?1")
      .Bind(1, account).Bind(2, s.seconds).Bind(3, s.lastTime)
      .Run();
  return {s.seconds, s.lastTime};
}

Json Api::AddRankExp(const std::string& account, std::int64_t exp) {
  auto a = db_.Prepare("SELECT rank, rank_exp FROM accounts WHERE id = ?1");
  a.Bind(1, account).Step();
  const int fromRank = a.Int32(0);
  const std::int64_t total = std::clamp<std::int64_t>(a.Int(1) + std::max<std::int64_t>(exp, 0), 0, INT32_MAX);
  // The rank is looked up from the total experience and not counted up from the old one, so a
  // single gain can pass several ranks. A negative gain was turned into 0 above, so the total does
  // not shrink.
  const int rank = Rules::RankFromExp(Rules::IntList(content_.setting.value("userRankExpTable", Json::array())), total);
  db_.Prepare("UPDATE accounts SET rank = ?2, rank_exp = ?3 WHERE id = ?1").Bind(1, account).Bind(2, rank).Bind(3, total).Run();
  // BattleReport and SweepTheater take this object as the start of their reply and add their own
  // fields to it.
  return {{"rank", rank}, {"rankEXP", total}, {"isRankUp", rank > fromRank}};
}

// ---------------------------------------------------------------- requests

Reply Api::EnterBattle(const Session& s, const Json& body, std::int64_t now) {
  std::string theaterID;
  if (!Str(body, "theaterID", 64, theaterID)) return Reply::Fail(kBadRequest, "BadRequest");
  const Json* theater = FindTheater(theaterID);
  if (!theater) return Reply::Fail(kFail, "NoSuchTheater");
  auto a = db_.Prepare("SELECT rank FROM accounts WHERE id = ?1");
  a.Bind(1, s.account).Step();
  if (a.Int32(0) < theater->value("rankRequire", 0)) return Reply::Fail(kFail, "RankTooLow");
  if (theater->value("isDaily", false) &&
      !UseAllowance(s.account, "dailyBattle", SettingInt("daily_dailyMissionCount", 0), now))
    return Reply::Fail(kFail, "NoDailyBattleLeft");
  StaminaState st = RefreshStamina(s.account, now);
  // Theaters price stamina in points and accounts hold seconds, so the points are multiplied by
  // the seconds one point takes to recover: 5 points at 300 seconds cost 1500. Negative settings
  // count as 0, so a cost cannot add stamina.
  const std::int64_t cost =
      static_cast<std::int64_t>(std::max(theater->value("stamina", 0), 0)) * std::max(SettingInt("staminaRecoverSecond", 0), 0);
  if (st.seconds < cost) return Reply::Fail(kFail, "NotEnoughStamina");
  st.seconds -= cost;
  // Only the amount is written; RefreshStamina has just stored the matching last_stamina_time.
  db_.Prepare("UPDATE accounts SET stamina = ?2 WHERE id = ?1").Bind(1, s.account).Bind(2, st.seconds).Run();
  // The "b-" prefix keeps an issued id apart from the fixed id "tutorial", which BattleReport
  // handles without a row in battles.
  const std::string battleID = "b-" + Crypto::RandomHex(12);
  db_.Prepare("INSERT INTO battles(battle_id, account_id, theater_id, issued) VALUES(?1, ?2, ?3, ?4)")
      .Bind(1, battleID).Bind(2, s.account).Bind(3, theaterID).Bind(4, now)
      .Run();
  return Reply::Ok({{"battleID", battleID}, {"stamina", st.seconds}, {"lastStaminaTime", st.lastTime}});
}

// Works in a fixed order: check the request's shape, find the battle and see that it is still
// open, refuse an impossible run, close the battle, and only then store progress and pay rewards.
// A refusal therefore comes before the first write.
Reply Api::BattleReport(const Session& s, const Json& body, std::int64_t now) {
  std::string theaterID, battleID;
  const Json* rec = nullptr;
  if (!Str(body, "theaterID", 64, theaterID) || !Object(body, "battleRecord", rec))
    return Reply::Fail(kBadRequest, "BadRequest");
  const Json& record = *rec;
  std::vector<std::int64_t> completed, dead;
  std::int64_t kills = 0, bossKills = 0;
  // Read here to check its type; RatingsMet and DailyScore are handed the record itself.
  double clearTime = -1;
  // Starts as the request's theater so that a record without its own theaterID passes the
  // comparison below; a record that names another theater is refused.
  std::string recordTheater = theaterID;
  if (!Str(record, "battleID", 64, battleID) || !Str(record, "theaterID", 64, recordTheater, Need::Optional) ||
      recordTheater != theaterID ||
      !IntList(record, "completedStageIDList", kMaxListed, completed, Need::Optional) ||
      !IntList(record, "deadCharacterIDList", kMaxListed, dead, Need::Optional) ||
      !Number(record, "clearTime", clearTime, Need::Optional) || !Int(record, "enemyKillCount", kills, Need::Optional) ||
      !Int(record, "bossKillCount", bossKills, Need::Optional) || kills < 0 || bossKills < 0)
    return Reply::Fail(kBadRequest, "BadRequest");
  const Json* theater = FindTheater(theaterID);
  if (!theater) return Reply::Fail(kFail, "NoSuchTheater");

  // Only a battle this server issued to this account, once; the tutorial's once per account.
  std::int64_t elapsed = -1;  // the tutorial is played without an issued battle
  if (battleID == "tutorial") {
    auto t = db_.Prepare("SELECT tutorial_reported FROM accounts WHERE id = ?1");
    t.Bind(1, s.account).Step();
    if (t.Int(0) != 0) return Reply::Fail(kFail, "BattleAlreadyReported");
  } else {
    auto b = db_.Prepare("SELECT theater_id, reported, issued FROM battles WHERE battle_id = ?1 AND account_id = ?2");
    // The account is part of the query, so another account's battle gets the same UnknownBattle
    // answer as an id that does not exist.
    if (!b.Bind(1, battleID).Bind(2, s.account).Step() || b.Text(0) != theaterID) return Reply::Fail(kFail, "UnknownBattle");
    if (b.Int(1) != 0) return Reply::Fail(kFail, "BattleAlreadyReported");
    // Held at 0 if the clock has gone back, so -1 stays reserved for the tutorial, which has no
    // issue time.
    elapsed = std::max<std::int64_t>(now - b.Int(2), 0);
  }
  // A run that cannot have happened is refused and the battle stays open for its true report.
  const std::vector<Rules::StageSlot> slots = Rules::StageSlots(*theater);
  const std::string refusal = Rules::RefuseReport(slots, content_.stages, {completed, kills, bossKills, elapsed});
  if (!refusal.empty()) return Reply::Fail(kFail, refusal);
  // Closed before any reward is credited, so a second report of the same battle stops at
  // BattleAlreadyReported above.
  if (battleID == "tutorial")
    db_.Prepare("UPDATE accounts SET tutorial_reported = 1 WHERE id = ?1").Bind(1, s.account).Run();
  else
    db_.Prepare("UPDATE battles SET reported = 1 WHERE battle_id = ?1").Bind(1, battleID).Run();

  const int stages = static_cast<int>(slots.size());
  const int done = static_cast<int>(completed.size());  // the theater's first stages, checked above
  // A theater without stages does not count as cleared, though 0 of 0 stages would otherwise
  // match.
  const bool cleared = stages > 0 && done >= stages;

  auto old = db_.Prepare("SELECT ratings, completed_count FROM theater_records WHERE account_id = ?1 AND theater_id = ?2");
  std::vector<std::string> all;
  std::int64_t completedCount = 0;
  if (old.Bind(1, s.account).Bind(2, theaterID).Step()) {
    all = ReadStrings(old.Text(0));
    completedCount = old.Int(1);
  }
  // `fresh` collects the ratings met for the first time in this run, while `all` joins them to the
  // stored ones. Rewards follow `fresh`, so a rating pays once per account and theater.
  std::vector<std::string> fresh;
  Json ratingReward = Json::array();
  const Json goals = theater->value("rating", Json::object()).value("rating", Json::object());
  for (const std::string& slot : Rules::RatingsMet(*theater, record, cleared)) {
    // With "1" stored and "1" and "2" met now, "1" is skipped and only "2" is added and rewarded.
    if (std::find(all.begin(), all.end(), slot) != all.end()) continue;
    fresh.push_back(slot);
    all.push_back(slot);
    // `goals` is const, and operator[] on a const object needs the key to exist, so RatingsMet has
    // to return names found in the theater's rating goals.
    for (const Json& item : goals[slot].value("rewardItem", Json::array())) ratingReward.push_back(item);
  }
  if (cleared) completedCount = std::min<std::int64_t>(completedCount + 1, INT32_MAX);
  // The stored ratings can simply be replaced because `all` already contains the old ones.
  // Progress keeps the higher value: 5 stages on record and 3 now stay 5.
  db_.Prepare("INSERT INTO theater_records(account_id, theater_id, ratings, completed_count, best_progress) "
              "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(account_id, theater_id) DO UPDATE SET ratings = excluded.ratings, "
              "completed_count = excluded.completed_count, best_progress = MAX(best_progress, excluded.best_progress)")
      .Bind(1, s.account).Bind(2, theaterID).Bind(3, StringArray(all).dump()).Bind(4, completedCount).Bind(5, done)
      .Run();
  TheaterTaskProgress(s.account, theaterID, done, now);

  // Drawn after the rating loop, so ratings gained in this run already count towards the draw. A
  // partial run draws nothing.
  const Json drops = cleared ? Rules::DrawDrops(*theater, static_cast<int>(all.size()), rng_) : Json::array();
  for (const Json& item : ratingReward) Credit(s.account, item);
  for (const Json& item : drops) Credit(s.account, item);
  // Gold is paid in proportion to the stages done, multiplying before dividing: 1000 gold with 2
  // of 3 stages gives 2000 / 3 = 666. The test on `stages` keeps out a division by zero.
  const std::int64_t gold = stages > 0 ? static_cast<std::int64_t>(std::max(theater->value("gold", 0), 0)) * done / stages : 0;
  ChangeCurrency(s.account, path_, "gold", gold, now);

  MissionEvent(s.account, 2, 1, now);  // joined a battle
  if (cleared) MissionEvent(s.account, 17, 1, now, theaterID);
  MissionEvent(s.account, 4, kills, now);
  Json data = AddRankExp(s.account, cleared ? theater->value("exp", 0) : 0);
  // Comes after AddRankExp so that the refresh uses the cap of the rank just reached.
  const StaminaState st = RefreshStamina(s.account, now);
  data["stamina"] = st.seconds;
  data["lastStaminaTime"] = st.lastTime;
  data["allCompletedRating"] = StringArray(all);
  data["newCompletedRating"] = StringArray(fresh);
  // Read back because the higher of the old and new progress was chosen inside the SQL statement.
  auto best = db_.Prepare("SELECT best_progress FROM theater_records WHERE account_id = ?1 AND theater_id = ?2");
  const std::int64_t bestProgress = best.Bind(1, s.account).Bind(2, theaterID).Step() ? best.Int(0) : done;
  data["battleRecord"] = {{"theaterID", theaterID}, {"ratingRecord", StringArray(all)}, {"completedCount", completedCount},
                          {"bestProgress", bestProgress}};
  data["ratingRewardItem"] = ratingReward;
  data["dropItem"] = drops;
  data["gold"] = gold;
  if (theater->value("isDaily", false)) {
    // Score and grade each keep their own best in the table, but the reply carries this run's
    // figures: with 800 stored and 500 now, the row stays at 800 and the client sees 500.
    const int score = Rules::DailyScore(record);
    const int grade = Rules::DailyGrade(score);
    db_.Prepare("INSERT INTO daily_records(account_id, theater_id, score, grade) VALUES(?1, ?2, ?3, ?4) "
                "ON CONFLICT(account_id, theater_id) DO UPDATE SET score = MAX(score, excluded.score), "
                "grade = MAX(grade, excluded.grade)")
        .Bind(1, s.account).Bind(2, theaterID).Bind(3, score).Bind(4, grade)
        .Run();
    // Held at 0 in case more battles were used than the setting now allows.
    const std::int64_t left = std::max<std::int64_t>(SettingInt("daily_dailyMissionCount", 0) - AllowanceUsed(s.account, "dailyBattle", now), 0);
    data["daily"] = {{"battleCount", left}, {"score", score}, {"resultGrade", grade}};
  }
  return Reply::Ok(std::move(data));
}

// Gives the drops and rank experience of `count` runs without a battle. It creates no battle row,
// leaves the theater's records as they are and does not pay the theater's "gold" field.
Reply Api::SweepTheater(const Session& s, const Json& body, std::int64_t now) {
  std::string theaterID;
  std::int64_t count = 0;
  if (!Str(body, "theaterID", 64, theaterID) || !Int(body, "count", count) || count < 1 || count > kMaxSweep)
    return Reply::Fail(kBadRequest, "BadRequest");
  const Json* theater = FindTheater(theaterID);
  if (!theater) return Reply::Fail(kFail, "NoSuchTheater");
  const bool daily = theater->value("isDaily", false);

  // Stays empty for a daily theater, so its drops are drawn with a rating count of 0.
  std::vector<std::string> ratings;
  if (daily) {
    // The row is written by BattleReport, so a daily theater has to be fought and reported before
    // it can be swept.
    auto d = db_.Prepare("SELECT score FROM daily_records WHERE account_id = ?1 AND theater_id = ?2");
    if (!d.Bind(1, s.account).Bind(2, theaterID).Step()) return Reply::Fail(kFail, "NotCleared");
    for (std::int64_t i = 0; i < count; ++i)
      if (!UseAllowance(s.account, "dailyBattle", SettingInt("daily_dailyMissionCount", 0), now))
        return Reply::Fail(kFail, "NoDailyBattleLeft");
  } else {
    // A normal sweep needs every rating of the theater.
    if (!theater->value("canSweep", false)) return Reply::Fail(kFail, "CannotSweep");
    // The condition on completed_count leaves out a record that holds partial runs only.
    auto r = db_.Prepare("SELECT ratings FROM theater_records WHERE account_id = ?1 AND theater_id = ?2 AND completed_count > 0");
    if (!r.Bind(1, s.account).Bind(2, theaterID).Step()) return Reply::Fail(kFail, "NotCleared");
    ratings = ReadStrings(r.Text(0));
    const size_t goals = theater->value("rating", Json::object()).value("rating", Json::object()).size();
    // Comparing sizes is enough because BattleReport stores each rating name once: 2 ratings
    // against 3 goals is refused.
    if (ratings.size() < goals) return Reply::Fail(kFail, "NotAllRatings");
  }
  StaminaState st = RefreshStamina(s.account, now);
  // `count` is 64-bit and comes first, so the whole product is computed in 64 bits: 10 runs of 5
  // points at 300 seconds cost 15000.
  const std::int64_t cost = count * std::max(theater->value("stamina", 0), 0) * std::max(SettingInt("staminaRecoverSecond", 0), 0);
  if (st.seconds < cost) return Reply::Fail(kFail, "NotEnoughStamina");
  st.seconds -= cost;
  db_.Prepare("UPDATE accounts SET stamina = ?2 WHERE id = ?1").Bind(1, s.account).Bind(2, st.seconds).Run();

  Json drops = Json::array();
  // Every run gets its own draw; the results are merged afterwards, and the merged list is both
  // credited and sent.
  for (std::int64_t i = 0; i < count; ++i)
    for (const Json& item : Rules::DrawDrops(*theater, static_cast<int>(ratings.size()), rng_)) drops.push_back(item);
  drops = Rules::MergeItems(drops);
  for (const Json& item : drops) Credit(s.account, item);
  // The experience of the runs is added in one call, so isRankUp compares the rank before the
  // sweep with the rank after it.
  Json data = AddRankExp(s.account, count * std::max(theater->value("exp", 0), 0));
  data["stamina"] = st.seconds;
  data["lastStaminaTime"] = st.lastTime;
  data["dropItem"] = drops;
  if (daily) {
    // A sweep earns no new score, so the reply shows the stored best.
    auto d = db_.Prepare("SELECT score, grade FROM daily_records WHERE account_id = ?1 AND theater_id = ?2");
    d.Bind(1, s.account).Bind(2, theaterID).Step();
    const std::int64_t left = std::max<std::int64_t>(SettingInt("daily_dailyMissionCount", 0) - AllowanceUsed(s.account, "dailyBattle", now), 0);
    data["daily"] = {{"battleCount", left}, {"score", d.Int(0)}, {"resultGrade", d.Int(1)}};
  }
  return Reply::Ok(std::move(data));
}

// kind: "Ad", "Gem" or "Stone". The ad and stone revives share one allowance per battle.
Reply Api::Revive(const Session& s, const std::string& kind, std::int64_t now) {
  // The request names no battle, so the account's newest unreported one is taken; rowid decides
  // between battles issued at the same time.
  auto b = db_.Prepare("SELECT battle_id, revive_ad_used, revive_gem_used FROM battles WHERE account_id = ?1 AND "
                       "reported = 0 ORDER BY issued DESC, rowid DESC LIMIT 1");
  if (!b.Bind(1, s.account).Step()) return Reply::Fail(kFail, "NoBattle");
  const std::string battleID = b.Text(0);
  const bool gem = kind == "Gem";
  const std::int64_t used = gem ? b.Int(2) : b.Int(1);
  // A missing setting reads as 0 and so allows no revive of that kind.
  if (used >= SettingInt(gem ? "reviveCount_Gem" : "reviveCount_Ad", 0)) return Reply::Fail(kFail, "NoReviveLeft");
  Json data = Json::object();
  if (gem) {
    // The cost is held at 0 or more before the sign is turned, so a negative setting cannot hand
    // out gems. A cost of 0 passes without a ledger row.
    if (!ChangeCurrency(s.account, path_, "gem_paid", -std::max(SettingInt("reviveGemCost", 0), 0), now))
      return Reply::Fail(kFail, "NotEnoughGem");
    data = {{"gemP", Balance(s.account, "gem_paid")}, {"gemF", Balance(s.account, "gem_free")}};
  } else if (kind == "Stone") {
    if (!ChangeCurrency(s.account, path_, "stone", -std::max(SettingInt("reviveStoneCost", 0), 0), now))
      return Reply::Fail(kFail, "NotEnoughStone");
    data = {{"stone", Balance(s.account, "stone")}};
  }
  // Counted on the battle's own row and only once the payment has gone through, so a refused
  // payment uses up no revive and a new battle has its own counts.
  db_.Prepare(gem ? "UPDATE battles SET revive_gem_used = revive_gem_used + 1 WHERE battle_id = ?1"
                  : "UPDATE battles SET revive_ad_used = revive_ad_used + 1 WHERE battle_id = ?1")
      .Bind(1, battleID)
      .Run();
  return Reply::Ok(std::move(data));
}

// Takes the stone cost and returns the new balance; no result of the reroll is stored or sent
// here.
Reply Api::RerollStone(const Session& s, std::int64_t now) {
  // Only asks whether some battle is still unreported; which one does not matter.
  auto b = db_.Prepare("SELECT 1 FROM battles WHERE account_id = ?1 AND reported = 0 LIMIT 1");
  if (!b.Bind(1, s.account).Step()) return Reply::Fail(kFail, "NoBattle");
  if (!ChangeCurrency(s.account, path_, "stone", -std::max(SettingInt("rerollStoneCost", 0), 0), now))
    return Reply::Fail(kFail, "NotEnoughStone");
  return Reply::Ok({{"stone", Balance(s.account, "stone")}});
}

Reply Api::TheaterList(std::int64_t now) {
  Json list = Json::array();
  for (const Json& t : content_.theaters) {
    const std::int64_t start = t.value("startTime", std::int64_t{0}), end = t.value("endTime", std::int64_t{0});
    // A time of 0 means no limit on that side. The start is included and the end is not: from 100
    // to 200, a theater is listed at 100 and gone at 200.
    if ((start != 0 && now < start) || (end != 0 && now >= end)) continue;
    list.push_back(t);
  }
  return Reply::Ok({{"theaterList", list}});
}

}  // namespace Korvane::Server
