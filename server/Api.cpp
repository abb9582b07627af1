/*
 * Serves the game's account API from JSON content, loaded once by ServerContent::Load, and a
 * database. A route found by FindRoute is checked by Authorize, its prepare function does the slow
 * hashing, and Handle then calls its handler with the results. Handlers share path_ and now_,
 * which Handle sets and Credit reads for the currency ledger. The three login handlers end in
 * SignIn, which grants the day's rewards before Payload reads the account back for the reply.
 */
#include "server/Api.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <sstream>

#include "server/Crypto.h"
#include "server/GameRules.h"

namespace Korvane::Server {

namespace {

constexpr std::int64_t kDay = 86400;
// Ceiling of the stored counts. The SQL caps below spell out the same number, 2147483647, so both
// have to change together.
constexpr std::int64_t kIntMax = INT32_MAX;

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  // Moves the origin to 0000-03-01, so the leap day comes last in a year and February needs no
  // special case in the month arithmetic.
  z += 719468;
  // An era is 400 years, or 146097 days. Subtracting 146096 first makes the truncating division
  // round down for negative days: z = -1 gives -146097 / 146097 = -1.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365, which leaves a year of 0 to 399 within the
  // era.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0. Day 0 (1970-01-01) has era 4 and doe 135080, so yoe is 369 and
  // doy 306; mp is then 10, which gives day 1 and month 1.
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, so they add one: 369 + 1600 + 1 =
  // 1970.
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Rounds toward minus infinity, where C++ division truncates: -1 / 86400 is 0, but FloorDiv(-1,
// 86400) is -1, the day before the epoch. b must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Checks the shape only: 3 to 254 bytes, exactly one @ with something on both sides, and no space,
// control character or DEL. "a@b" passes.
bool EmailShapeOk(const std::string& email) {
  if (email.size() < 3 || email.size() > 254) return false;
  const size_t at = email.find('@');
  if (at == std::string::npos || at == 0 || at + 1 >= email.size() || email.find('@', at + 1) != std::string::npos)
    return false;
  // Taking the bytes as unsigned keeps those above 0x7f, as in UTF-8 text, from comparing as
  // negative and being refused as control characters.
  return std::none_of(email.begin(), email.end(),
                      [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

// E-mail addresses are stored and looked up through this, so different casings reach the same
// account. The cast to unsigned char is needed because tolower is undefined for negative values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Sessions are stored under this hash, not under the token. SignIn and Authenticate must build it
// the same way; with another prefix, sessions already stored would no longer be found.
std::string TokenHash(std::string_view token) { return Crypto::Sha256Hex(std::string("session:") + std::string(token)); }

// Used for JSON text kept in database columns. Parsing runs without exceptions, and empty or
// malformed text gives the fallback, so one bad column does not fail the whole reply.
Json ParseOr(const std::string& text, Json fallback) {
  Json j = Json::parse(text, nullptr, false);
  return j.is_discarded() ? fallback : j;
}

// Negative amounts become 0 and larger ones stop at 2147483647, so numbers from content or an
// import fit an int.
int Clamp32(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, kIntMax)); }

// The quantity of an item as a non-negative count; text digits are read too.
std::int64_t Quantity(const Json& item) {
  auto it = item.find("quantity");
  if (it == item.end()) return 0;
  if (it->is_number_integer()) return std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, kIntMax);
  if (it->is_string()) {
    try {
      // stoll reads the leading number and ignores the rest, so "12x" counts as 12. "-5" is
      // clamped to 0, and text without a number or beyond 64 bits throws and counts as 0.
      return std::clamp<std::int64_t>(std::stoll(it->get<std::string>()), 0, kIntMax);
    } catch (...) {
      return 0;
    }
  }
  // Any other type, a fractional number included, counts as none.
  return 0;
}

}  // namespace

// Checks syntax only; the shape is left to the caller. Exceptions are off, so the discarded value
// is the sign of malformed text, and out still holds that value after such a failure. Callers must
// stop on false, with error naming the file.
bool ReadJsonFile(const std::string& path, Json& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  out = Json::parse(text.str(), nullptr, false);
  if (out.is_discarded()) {
    error = "malformed JSON in " + path;
    return false;
  }
  return true;
}

namespace {

// The member, or null: absent is fine only when optional.
const Json* Member(const Json& body, const char* key, Need need, bool& ok) {
  // find on a value that is not an object returns end(), so such a body acts like an empty one:
  // required members fail and optional ones count as absent.
  auto it = body.find(key);
  ok = it != body.end() || need == Need::Optional;
  return it == body.end() ? nullptr : &*it;
}

// Accepts JSON integers only, so 1.0 and "1" are refused. nlohmann keeps parsed non-negative
// integers as unsigned, so a value above INT64_MAX has to be caught before the cast would turn it
// negative.
bool AsInt(const Json& v, std::int64_t& out) {
  if (!v.is_number_integer()) return false;
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return false;
    out = static_cast<std::int64_t>(u);
    return true;
  }
  out = v.get<std::int64_t>();
  return true;
}

}  // namespace

// Sets the pattern for the readers below: false means a required member is absent or a present one
// has the wrong type or size, an explicit null included. An absent optional member returns true
// and leaves out alone, so the caller's initial value is the default. maxLen is inclusive and
// counts bytes, not characters.
bool Str(const Json& body, const char* key, size_t maxLen, std::string& out, Need need) {
  bool ok = false;
  const Json* v = Member(body, key, need, ok);
  if (!v) return ok;
  if (!v->is_string() || v->get_ref<const std::string&>().size() > maxLen) return false;
  out = v->get<std::string>();
  return true;
}

bool Int(const Json& body, const char* key, std::int64_t& out, Need need) {
  bool ok = false;
  const Json* v = Member(body, key, need, ok);
  return v ? AsInt(*v, out) : ok;
}

// Integers are accepted as well as fractions, since is_number covers both; a very large integer
// can lose precision in the double.
bool Number(const Json& body, const char* key, double& out, Need need) {
  bool ok = false;
  const Json* v = Member(body, key, need, ok);
  if (!v) return ok;
  if (!v->is_number()) return false;
  out = v->get<double>();
  return true;
}

bool Bool(const Json& body, const char* key, bool& out, Need need) {
  bool ok = false;
  const Json* v = Member(body, key, need, ok);
  if (!v) return ok;
  if (!v->is_boolean()) return false;
  out = v->get<bool>();
  return true;
}

// Unlike the other readers this one always writes out: null whenever there is no such object, with
// the return value telling an allowed absence from an error. The pointer leads into body and must
// not outlive it.
bool Object(const Json& body, const char* key, const Json*& out, Need need) {
  bool ok = false;
  out = Member(body, key, need, ok);
  if (!out) return ok;
  if (out->is_object()) return true;
  out = nullptr;
  return false;
}

// out is cleared only once the member proves to be an array of allowed length, so an absent
// optional list keeps the caller's values. A bad element stops the read with the earlier ones
// already in out, so the list must not be used after false.
bool IntList(const Json& body, const char* key, size_t maxCount, std::vector<std::int64_t>& out, Need need) {
  bool ok = false;
  const Json* v = Member(body, key, need, ok);
  if (!v) return ok;
  if (!v->is_array() || v->size() > maxCount) return false;
  out.clear();
  for (const Json& e : *v) {
    std::int64_t n = 0;
    if (!AsInt(e, n)) return false;
    out.push_back(n);
  }
  return true;
}

// Works as IntList does, with two limits: maxCount bounds the number of strings and maxLen the
// bytes of each.
bool StrList(const Json& body, const char* key, size_t maxCount, size_t maxLen, std::vector<std::string>& out, Need need) {
  bool ok = false;
  const Json* v = Member(body, key, need, ok);
  if (!v) return ok;
  if (!v->is_array() || v->size() > maxCount) return false;
  out.clear();
  for (const Json& e : *v) {
    if (!e.is_string() || e.get_ref<const std::string&>().size() > maxLen) return false;
    out.push_back(e.get<std::string>());
  }
  return true;
}

// Gives the UTC date, which serves as the day key for sign-ins. 86399 still gives 1970-01-01,
// 86400 gives 1970-01-02, and -1 gives 1969-12-31 thanks to FloorDiv.
std::string DateText(std::int64_t unixSeconds) {
  int y, m, d;
  CivilFromDays(FloorDiv(unixSeconds, kDay), y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// Reads everything in one go and stops at the first problem with error set. Members filled before
// that keep their new values, so content whose load failed must not be used.
bool ServerContent::Load(const std::string& contentRoot, std::string& error) {
  const std::string dir = contentRoot + "/server/";
  Json server, settings;
  if (!ReadJsonFile(dir + "server.json", server, error) || !ReadJsonFile(dir + "settings.json", settings, error) ||
      !ReadJsonFile(dir + "characters.json", characters, error) ||
      !ReadJsonFile(dir + "missions.json", missions, error) || !ReadJsonFile(dir + "passes.json", passes, error) ||
      !ReadJsonFile(dir + "gifts.json", gifts, error) || !ReadJsonFile(dir + "login_events.json", loginEvents, error) ||
      !ReadJsonFile(dir + "shop.json", shop, error) || !ReadJsonFile(dir + "equipment.json", equipment, error))
    return false;
  Json theaterFile;
  if (!ReadJsonFile(dir + "theaters.json", theaterFile, error)) return false;
  // value() throws on anything but an object, so a file of another shape becomes null here and is
  // refused by the array check further down.
  theaters = theaterFile.is_object() ? theaterFile.value("theaterList", Json()) : Json();
  // The shipped skill-tree table; a content root without tables has no skill-tree nodes.
  const std::string treeFile = contentRoot + "/tables/TeamSkillTreeDataDB.json";
  // This empty array stands when the table file is absent; a file that is there but does not parse
  // still fails the load.
  skillTree = Json::array();
  if (std::ifstream(treeFile).good() && !ReadJsonFile(treeFile, skillTree, error)) return false;
  if (!skillTree.is_array()) {
    error = "the team skill-tree table is not an array";
    return false;
  }
  if (!theaters.is_array()) {
    error = dir + "theaters.json has no theaterList array";
    return false;
  }
  if (!LoadStages(contentRoot, error)) return false;
  // Optional in the same way as the skill-tree table: no file means no events, a broken file is an
  // error.
  events = Json::array();
  if (std::ifstream(dir + "events.json").good() && !ReadJsonFile(dir + "events.json", events, error)) return false;
  if (!events.is_array()) {
    error = dir + "events.json is not an array";
    return false;
  }
  // Payload later reads these times with an integer default, and value() throws when a present
  // member has another type. Checking every event here turns that into a load error instead of a
  // failed sign-in.
  for (const Json& e : events)
    if (!e.is_object() || !e.contains("id") || !e["id"].is_string() || e["id"].get<std::string>().empty() ||
        !e.value("startTime", Json()).is_number_integer() || !e.value("endTime", Json()).is_number_integer()) {
      error = dir + "events.json holds an event without an id, a startTime or an endTime";
      return false;
    }
  // Has to come before the value() calls below, which throw unless server and settings are
  // objects.
  if (!server.is_object() || !settings.is_object() || !characters.is_object() || !missions.is_array() ||
      !passes.is_array() || !gifts.is_array() || !loginEvents.is_array() || !shop.is_object() ||
      !equipment.is_object()) {
    error = "a file under " + dir + " has the wrong shape";
    return false;
  }
  minVersion = server.value("minVersion", std::int64_t{0});
  apiUrl = server.value("apiUrl", std::string());
  newAccount = server.value("newAccount", Json::object());
  setting = settings.value("setting", Json::object());
  // Stays null when the file has no such member, and Payload then leaves it out of the reply.
  dynamicSetting = settings.value("dynamicSetting", Json());
  return true;
}

// A given drawSeed makes the random sequence repeatable; without one the generator is seeded from
// random_device.
Api::Api(Database& db, const ServerContent& content, const Options& options, std::string ownUrl)
    : db_(db),
      content_(content),
      options_(options),
      ownUrl_(std::move(ownUrl)),
      rng_(options.drawSeed ? *options.drawSeed : std::random_device{}()) {}

// ---------------------------------------------------------------- state and auth

bool Api::Maintenance() {
  // A missing row reads as off, so a fresh database is not in maintenance.
  auto s = db_.Prepare("SELECT value FROM server_state WHERE key = 'maintenance'");
  return s.Step() && s.Text(0) == "1";
}

// Written as an upsert because the row exists only after the first switch; turning maintenance off
// stores "0" and keeps the row.
void Api::SetMaintenance(bool on) {
  db_.Prepare("INSERT INTO server_state(key, value) VALUES('maintenance', ?1) "
              "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
      .Bind(1, on ? "1" : "0")
      .Run();
}

// Moves only live sessions (state 0) to state 2, which Authenticate answers with kForceLogout;
// those superseded by a newer sign-in stay at 1 and keep their own answer. The result tells
// whether the account exists, not whether a session was ended.
bool Api::ForceLogout(const std::string& accountId) {
  db_.Prepare("UPDATE sessions SET state = 2 WHERE account_id = ?1 AND state = 0").Bind(1, accountId).Run();
  auto s = db_.Prepare("SELECT 1 FROM accounts WHERE id = ?1");
  return s.Bind(1, accountId).Step();
}

// False means there is no such account. Sessions need no change, because Authenticate reads the
// account's status each time and so refuses the next request by itself.
bool Api::SetStatus(const std::string& accountId, AccountStatus status) {
  db_.Prepare("UPDATE accounts SET status = ?2 WHERE id = ?1").Bind(1, accountId).Bind(2, static_cast<int>(status)).Run();
  return db_.Changes() > 0;
}

bool Api::GrantPass(const std::string& accountId, const std::string& passId, const std::string& kind, int days,
                    std::int64_t now) {
  if (kind != "month" && kind != "forever") return false;
  auto exists = db_.Prepare("SELECT 1 FROM accounts WHERE id = ?1");
  if (!exists.Bind(1, accountId).Step()) return false;
  // An end of 0 marks a pass that does not run out, which FirstSignInOfDay tests for. A month pass
  // lasts at least a day: days = 0 counts as 1, and days = 30 ends 2592000 seconds after now.
  const std::int64_t end = kind == "forever" ? 0 : now + static_cast<std::int64_t>(std::max(days, 1)) * kDay;
  // Granting a pass again keeps its start and claimed day; the new end counts from now, not from
  // the old end.
  db_.Prepare("INSERT INTO passes(account_id, pass_id, kind, start_time, end_time) VALUES(?1, ?2, ?3, ?4, ?5) "
              "ON CONFLICT(account_id, pass_id) DO UPDATE SET end_time = excluded.end_time")
      .Bind(1, accountId).Bind(2, passId).Bind(3, kind).Bind(4, now).Bind(5, end)
      .Run();
  return true;
}

// Creates an account from a saved payload and returns its new guest token, or an empty string when
// the id or name is unusable. Only the token's hash is stored, so the caller must keep the
// returned text. If the account exists, only its guest hash is replaced and the rest of the
// payload is not applied.
std::string Api::ImportAccount(const Json& payload, std::int64_t now) {
  const Json user = payload.is_object() ? payload.value("user", Json::object()) : Json::object();
  std::string id, name;
  if (!user.is_object() || !Str(user, "id", 64, id) || id.empty()) return {};
  if (user.contains("name") && !Str(user, "name", 64, name)) return {};
  // Credit passes path_ and now_ on to the currency ledger. Handle sets them for requests, but an
  // import runs outside any route and has to set them itself.
  path_ = "(import)";
  now_ = now;
  const std::string guessToken = Crypto::RandomToken(32);
  const std::string hash = Crypto::HashSecret(guessToken, options_.hashIterations);
  auto exists = db_.Prepare("SELECT 1 FROM accounts WHERE id = ?1");
  if (exists.Bind(1, id).Step()) {
    db_.Prepare("UPDATE accounts SET guest_hash = ?2 WHERE id = ?1").Bind(1, id).Bind(2, hash).Run();
    return guessToken;
  }
  // Absent, fractional and text values count as 0; integers are clamped to the int range.
  auto number = [&](const char* key) {
    auto it = user.find(key);
    return it != user.end() && it->is_number_integer() ? Clamp32(it->get<std::int64_t>()) : 0;
  };
  // The experience that starts the payload's rank, so the rank stays as later gains are added.
  const int rank = std::max(number("rank"), 1);
  // The larger value wins: if the rank's level began at 1000 and the payload held 300, 1000 would
  // be stored, while 1200 would be kept.
  const std::int64_t rankExp = std::max<std::int64_t>(
      number("rankEXP"), Rules::ExpOfLevel(Rules::IntList(content_.setting.value("userRankExpTable", Json::array())), rank));
  // Parameter ?4 is bound once and used twice, so last_stamina_time starts at the time of the
  // import, not at the payload's value.
  db_.Prepare("INSERT INTO accounts(id, name, guest_hash, created, rank, rank_exp, gold, gem_paid, gem_free, stone, "
              "stamina, last_stamina_time) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?4)")
      .Bind(1, id).Bind(2, name).Bind(3, hash).Bind(4, now).Bind(5, rank).Bind(6, Clamp32(rankExp))
      .Bind(7, number("gold")).Bind(8, number("gemP")).Bind(9, number("gemF")).Bind(10, number("stone"))
      .Bind(11, number("stamina"))
      .Run();
  // The inventory: item type -> item id -> item.
  const Json inventory = payload.value("inventory", Json::object());
  // Comes after the insert because Credit adds stamina by UPDATE, which would change nothing
  // without the row. The outer type key is not used: Credit goes by each item's own itemType.
  if (inventory.is_object())
    for (const auto& [type, items] : inventory.items())
      if (items.is_object())
        for (const auto& [itemId, item] : items.items()) Credit(id, item);
  return guessToken;
}

// Returns the code the client is to see and writes out only on kSuccess. The order of the checks
// decides which reason wins: a superseded or force-closed session says so even when it has expired
// too, and expiry is reported before the account's status.
int Api::Authenticate(std::string_view authorization, std::int64_t now, Session& out) {
  constexpr std::string_view kBearer = "Bearer ";
  if (authorization.substr(0, kBearer.size()) != kBearer) return kAuthFail;
  const std::string_view token = authorization.substr(kBearer.size());
  // Refused before hashing, so an oversized header costs no hash and no query.
  if (token.empty() || token.size() > 256) return kAuthFail;
  auto s = db_.Prepare(
      "SELECT s.account_id, s.expires, s.state, a.status FROM sessions s JOIN accounts a ON a.id = s.account_id "
      "WHERE s.token_hash = ?1");
  if (!s.Bind(1, TokenHash(token)).Step()) return kAuthFail;
  const int state = s.Int32(2);
  if (state == 1) return kNewDeviceLogin;
  if (state == 2) return kForceLogout;
  // A session is over in the very second it expires: with expires = 1000, a request at 999 passes
  // and one at 1000 does not.
  if (s.Int(1) <= now) return kSessionExpire;
  const int status = s.Int32(3);
  if (status == static_cast<int>(AccountStatus::Suspended)) return kAccountIsSuspended;
  if (status == static_cast<int>(AccountStatus::Banned)) return kAccountIsBanned;
  out.account = s.Text(0);
  return kSuccess;
}

// "Bearer " and 24 characters: 19 letters and five digits, the last character a letter. The
// client puts the agreed first digit and four digits adding up to the agreed sum at random
// places, so their order is lost: one digit must be the agreed one and the others add up.
bool Api::TempTokenOk(std::string_view authorization) const {
  constexpr std::string_view kBearer = "Bearer ";
  if (authorization.substr(0, kBearer.size()) != kBearer) return false;
  const std::string_view token = authorization.substr(kBearer.size());
  if (token.size() != 24) return false;
  int digits = 0, total = 0;
  bool lead = false;
  for (char c : token) {
    if (c >= '0' && c <= '9') {
      ++digits;
      total += c - '0';
      lead |= c - '0' == options_.tempTokenLeadDigit;
    } else if (!std::isalpha(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  // The loop has already refused anything but letters and digits, so five digits among 24
  // characters leave exactly 19 letters.
  if (digits != 5 || std::isdigit(static_cast<unsigned char>(token.back()))) return false;
  // If one digit is the lead and all five total lead plus sum, the other four must add up to the
  // sum, so there is no need to find which digit led. With a lead of 3 and a sum of 20, the digits
  // 9, 3, 1, 4 and 6 pass: they total 23.
  return lead && total == options_.tempTokenLeadDigit + options_.tempTokenDigitSum;
}

// ---------------------------------------------------------------- routes

namespace {
using Route = Api::Route;
using Call = Api::Call;
// Short names for the columns of the route table: the first boolean pair fills "changes state",
// the second "also GET", where kPost stands for POST alone.
constexpr Token kTemp = Token::Temporary;
constexpr Token kLogin = Token::Login;
constexpr bool kWrites = true, kReads = false;
constexpr bool kGet = true, kPost = false;
}  // namespace

// The one table behind lookup, authorization and dispatch. Related paths often share a handler and
// differ in a fixed argument, such as "Ad", "Gem" and "Stone" for the revive routes. A row that
// ends after its handler has no preparation step. The columns are positional, so a new row must
// keep their order.
const std::vector<Route>& Api::Routes() {
  // path, token, changes state, also GET, handler, sign-in preparation
  static const std::vector<Route> routes = {
      {"/register", kTemp, kWrites, kPost, [](Api& a, const Call& c) { return a.Register(c.body, c.now, c.prepared); },
       &Api::PrepareRegister},
      {"/loginGuess", kTemp, kWrites, kPost, [](Api& a, const Call& c) { return a.LoginGuess(c.body, c.now, c.prepared); },
       &Api::PrepareLoginGuess},
      {"/loginAuth", kTemp, kWrites, kPost, [](Api& a, const Call& c) { return a.LoginAuth(c.body, c.now, c.prepared); },
       &Api::PrepareLoginAuth},
      {"/loginEmail", kTemp, kWrites, kPost, [](Api& a, const Call& c) { return a.LoginEmail(c.body, c.now, c.prepared); },
       &Api::PrepareLoginEmail},
      {"/bindEmail", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.BindEmail(c.session, c.body, c.now, c.prepared); }, &Api::PrepareBindEmail},
      {"/forgetPassword", Token::TemporaryUnversioned, kWrites, kPost,
       [](Api& a, const Call& c) { return a.ForgetPassword(c.body, c.now, c.prepared); }, &Api::PrepareForgetPassword},
      {"/deleteAccount", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.DeleteAccount(c.session); }},
      {"/suspendAccount", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.SuspendAccount(c.session); }},
      {"/getApiUrl", kTemp, kReads, kPost, [](Api& a, const Call&) { return a.GetApiUrl(); }},
      // The token and the account checked out.
      {"/checkJWT", kLogin, kReads, kPost, [](Api&, const Call&) { return Reply::Ok(); }},
      {"/checkBaseOp", kLogin, kReads, kPost, [](Api&, const Call&) { return Reply::Ok(); }},
      {"/updateTutorialRecord", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.UpdateTutorialRecord(c.session, c.body); }},
      {"/enterBattle", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.EnterBattle(c.session, c.body, c.now); }},
      {"/battleReport", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.BattleReport(c.session, c.body, c.now); }},
      {"/sweepTheater", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.SweepTheater(c.session, c.body, c.now); }},
      {"/reviveAd", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.Revive(c.session, "Ad", c.now); }},
      {"/reviveGem", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.Revive(c.session, "Gem", c.now); }},
      {"/reviveStone", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.Revive(c.session, "Stone", c.now); }},
      {"/rerollStone", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.RerollStone(c.session, c.now); }},
      {"/theaterList", kLogin, kReads, kPost, [](Api& a, const Call& c) { return a.TheaterList(c.now); }},
      {"/levelUpCharacter", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.LevelUpCharacter(c.session, c.body, c.now, false); }},
      {"/levelUpCharacter_project", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.LevelUpCharacter(c.session, c.body, c.now, true); }},
      {"/gradeUpCharacter", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.GradeUpCharacter(c.session, c.body, c.now); }},
      {"/limitBreakCharacter", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.LimitBreakCharacter(c.session, c.body, c.now); }},
      {"/equipEquipment_project", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.EquipEquipment(c.session, c.body); }},
      {"/equipEquipment", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.EquipCharacter(c.session, c.body); }},
      {"/levelUpEquipment", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.LevelUpEquipment(c.session, c.body, c.now, false); }},
      {"/levelUpEquipment_project", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.LevelUpEquipment(c.session, c.body, c.now, true); }},
      {"/gradeUpEquipment", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.GradeUpEquipment(c.session, c.body, c.now); }},
      {"/limitBreakEquipment", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.LimitBreakEquipment(c.session, c.body, c.now); }},
      {"/AwakeEquipment", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.AwakeEquipment(c.session, c.body, c.now); }},
      {"/sellEquipment", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.SellEquipment(c.session, c.body, c.now); }},
      {"/recoverStaminaAd", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.RecoverStamina(c.session, "Ad", c.body, c.now); }},
      {"/recoverStaminaStone", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.RecoverStamina(c.session, "Stone", c.body, c.now); }},
      {"/recoverStaminaGem", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.RecoverStamina(c.session, "Gem", c.body, c.now); }},
      {"/recoverStaminaItem", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.RecoverStamina(c.session, "Item", c.body, c.now); }},
      {"/getGiftList", kLogin, kReads, kPost, [](Api& a, const Call& c) { return a.GetGiftList(c.session, c.now); }},
      {"/claimGift", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.ClaimGifts(c.session, c.body, false, c.now); }},
      {"/claimAllGift", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.ClaimGifts(c.session, c.body, true, c.now); }},
      {"/checkWatchAdGetStone", kLogin, kReads, kPost,
       [](Api& a, const Call& c) { return a.WatchAdGetStone(c.session, true, c.now); }},
      {"/watchAdGetStone", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.WatchAdGetStone(c.session, false, c.now); }},
      {"/addGem", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.AddTestGem(c.session, c.now); }},
      {"/template", kLogin, kReads, kPost, [](Api&, const Call&) { return Reply::Ok(); }},
      {"/getInventory", kLogin, kReads, kPost, [](Api&, const Call&) { return Reply::Ok(); }},
      {"/timestamp", kLogin, kReads, kGet, [](Api&, const Call&) { return Reply::Ok(); }},
      {"/setTeam", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.SetTeam(c.session, c.body); }},
      {"/setTeamSkillTree", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.SetTeamSkillTree(c.session, c.body, c.now); }},
      {"/resetTeamSkillTreeStone", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.ResetTeamSkillTree(c.session, c.body, c.now); }},
      {"/claimMissionTask", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.ClaimMissionTasks(c.session, c.body, false, Api::TaskClaim::One, c.now); }},
      {"/claimMultipleMissionTask", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.ClaimMissionTasks(c.session, c.body, false, Api::TaskClaim::Several, c.now); }},
      {"/claimAllMissionTask", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.ClaimMissionTasks(c.session, c.body, false, Api::TaskClaim::All, c.now); }},
      {"/claimAllMissionScoreReward", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.ClaimMissionScoreRewards(c.session, c.body, c.now); }},
      {"/getMissionRecord", kLogin, kReads, kPost, [](Api& a, const Call& c) { return a.GetMissionRecord(c.session, c.now); }},
      {"/missionList", kLogin, kReads, kPost,
       [](Api& a, const Call&) { return Reply::Ok({{"missionList", a.content_.missions}}); }},
      {"/getGachaList", kLogin, kReads, kPost, [](Api& a, const Call& c) { return a.GetGachaList(c.now); }},
      {"/gacha", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.Gacha(c.session, c.body, c.now); }},
      {"/getBundleList", kLogin, kReads, kPost, [](Api& a, const Call& c) { return a.OfferLists(c.session, true, false, false, c.now); }},
      {"/getIAPProductList", kLogin, kReads, kPost,
       [](Api& a, const Call& c) { return a.OfferLists(c.session, false, true, false, c.now); }},
      {"/getShopFullList", kLogin, kReads, kPost, [](Api& a, const Call& c) { return a.OfferLists(c.session, true, true, true, c.now); }},
      {"/purchaseBundle", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.PurchaseOffer(c.session, c.body, false, c.now); }},
      {"/purchaseExchange", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.PurchaseOffer(c.session, c.body, true, c.now); }},
      {"/tryPurchaseIAP", kLogin, kReads, kPost, [](Api& a, const Call& c) { return a.TryPurchaseIAP(c.session, c.body, c.now); }},
      {"/claimIAP", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.ClaimIAP(c.session, c.body, c.now); }},
      {"/claimMissionPassTask", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.ClaimMissionTasks(c.session, c.body, true, Api::TaskClaim::One, c.now); }},
      {"/claimAllMissionPassTask", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.ClaimMissionTasks(c.session, c.body, true, Api::TaskClaim::All, c.now); }},
      {"/claimAllMissionPassReward", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.MissionPassRequest(c.session, c.body, Api::PassStep::ClaimRewards, c.now); }},
      {"/joinMissionPassVip", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.MissionPassRequest(c.session, c.body, Api::PassStep::JoinVip, c.now); }},
      {"/joinMissionPassVvip", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.MissionPassRequest(c.session, c.body, Api::PassStep::JoinVvip, c.now); }},
      {"/levelUpMissionPass", kLogin, kWrites, kPost,
       [](Api& a, const Call& c) { return a.MissionPassRequest(c.session, c.body, Api::PassStep::LevelUp, c.now); }},
      {"/claimItemContainer", kLogin, kWrites, kPost, [](Api& a, const Call& c) { return a.ClaimItemContainer(c.session, c.body); }},
  };
  return routes;
}

// Matches the whole path, case included, and returns null when there is none. The result points
// into the static table, so it stays valid for the rest of the run.
const Api::Route* Api::FindRoute(std::string_view path) {
  for (const Route& r : Routes())
    if (path == r.path) return &r;
  return nullptr;
}

// Reduces a sign-in body to one text key. The id wins over the e-mail, an id that is too long or
// empty falls through to it, and the prefixes keep the two kinds apart. Lowering gives "A@x" and
// "a@x" the same key; a body with neither gives an empty one.
std::string Api::AttemptKey(const Json& body) {
  std::string key;
  if (Str(body, "id", 64, key) && !key.empty()) return "id:" + key;
  if (Str(body, "email", 254, key) && !key.empty()) return "email:" + Lower(key);
  return {};
}

// ---------------------------------------------------------------- dispatch

bool Api::Authorize(const Route& route, const Json& body, std::string_view authorization, std::int64_t now,
                    Session& session, Reply& refusal) {
  // Login routes depend on the stored session alone and return before the version check, so
  // raising minVersion does not turn away a client that is already signed in. Only this branch
  // fills session.
  if (route.token == Token::Login) {
    if (int code = Authenticate(authorization, now, session); code != kSuccess) {
      // The codes other than kAuthFail share one message, so the number is what tells them apart.
      refusal = Reply::Fail(code, code == kAuthFail ? "AuthFail" : "SessionRefused");
      return false;
    }
    return true;
  }
  if (!TempTokenOk(authorization)) {
    refusal = Reply::Fail(kAuthFail, "AuthFail");
    return false;
  }
  // TemporaryUnversioned skips this block, so /forgetPassword works without version and platform
  // in its body. platform has to be an integer, but its value decides nothing here.
  if (route.token == Token::Temporary) {
    std::int64_t version = 0, platform = 0;
    if (!Int(body, "version", version) || !Int(body, "platform", platform)) {
      refusal = Reply::Fail(kBadRequest, "BadRequest");
      return false;
    }
    // The minimum itself is accepted: with minVersion 12, version 12 passes and 11 gets
    // kOldAppVersion.
    if (version < content_.minVersion) {
      refusal = Reply::Fail(kOldAppVersion, "OldAppVersion");
      return false;
    }
  }
  return true;
}

// Expects a session that Authorize accepted and the Prepared filled by the route's own prepare
// function. path_ and now_ are set before the handler runs because Credit reads them; being
// members, they allow one request at a time per Api.
Reply Api::Handle(const Route& route, const Session& session, const Json& body, std::int64_t now,
                  const Prepared& prepared) {
  path_ = route.path;
  now_ = now;
  Reply reply = route.handler(*this, Call{session, body, path_, now, prepared});
  // Routes with a temporary token have no session to take the account from; Register and SignIn
  // set it on their replies themselves.
  if (route.token == Token::Login) reply.account = session.account;
  return reply;
}

// ---------------------------------------------------------------- account requests

// Each sign-in's secrets are hashed and checked by its `Prepare...` on a read connection, outside
// the write lock; under the lock the stored hash a secret matched is read again and must be unchanged.

void Api::PrepareRegister(Api& api, const Json&, Prepared& out) {
  // The clear secret travels in Prepared to Register's reply, while only the hash goes to the
  // database.
  out.secret = Crypto::RandomToken(32);
  out.secretHash = Crypto::HashSecret(out.secret, api.options_.hashIterations);
}

// Reports through matchedHash alone. A bad body, an unknown id, an account without a guest hash
// and a wrong token all leave it empty, and LoginGuess works out the reply.
void Api::PrepareLoginGuess(Api& api, const Json& body, Prepared& out) {
  std::string id, guessToken;
  if (!Str(body, "id", 64, id) || !Str(body, "guessToken", 256, guessToken)) return;
  auto s = api.db_.Prepare("SELECT guest_hash FROM accounts WHERE id = ?1");
  if (s.Bind(1, id).Step() && !s.IsNull(0) && Crypto::VerifySecret(guessToken, s.Text(0))) out.matchedHash = s.Text(0);
}

// An authID is "selector.secret": the selector finds the row and the secret is checked against its
// hash. The row must also belong to the id in the body, because SignIn goes by that id and would
// otherwise open whichever account was named.
void Api::PrepareLoginAuth(Api& api, const Json& body, Prepared& out) {
  std::string id, authID;
  if (!Str(body, "id", 64, id) || !Str(body, "authID", 256, authID)) return;
  const size_t dot = authID.find('.');
  if (dot == std::string::npos) return;
  auto s = api.db_.Prepare("SELECT account_id, hash FROM auth_ids WHERE selector = ?1");
  if (s.Bind(1, authID.substr(0, dot)).Step() && s.Text(0) == id && Crypto::VerifySecret(authID.substr(dot + 1), s.Text(1)))
    out.matchedHash = s.Text(1);
}

namespace {
// Makes both halves of a new auth id and the hash of the secret half; nothing is stored until
// IssueAuthId gets the same Prepared. The selector is hex and so holds no dot, which lets the
// first dot mark the split.
void PrepareAuthId(Api::Prepared& out, int iterations) {
  out.authSelector = Crypto::RandomHex(8);
  out.authSecret = Crypto::RandomToken(32);
  out.authHash = Crypto::HashSecret(out.authSecret, iterations);
}
}  // namespace

void Api::PrepareLoginEmail(Api& api, const Json& body, Prepared& out) {
  std::string email, pwd;
  if (!Str(body, "email", 254, email) || !Str(body, "pwd", 128, pwd)) return;
  auto s = api.db_.Prepare("SELECT pwd_hash FROM accounts WHERE email = ?1");
  if (!s.Bind(1, Lower(email)).Step() || s.IsNull(0) || !Crypto::VerifySecret(pwd, s.Text(0))) return;
  out.matchedHash = s.Text(0);
  // Reached only when the password matched, so a failed sign-in does not pay for a second hash.
  PrepareAuthId(out, api.options_.hashIterations);
}

// Applies the same limits as BindEmail, which takes an empty pwdHash for a bad request. The two
// must stay in step: a stricter test here would make BindEmail refuse bodies that pass its own
// checks.
void Api::PrepareBindEmail(Api& api, const Json& body, Prepared& out) {
  std::string email, pwd;
  if (!Str(body, "email", 254, email) || !Str(body, "pwd", 128, pwd) || !EmailShapeOk(email) || pwd.size() < 6) return;
  out.pwdHash = Crypto::HashSecret(pwd, api.options_.hashIterations);
  PrepareAuthId(out, api.options_.hashIterations);
}

// The hash is made without looking the address up, so this step costs the same for known and
// unknown addresses.
void Api::PrepareForgetPassword(Api& api, const Json& body, Prepared& out) {
  std::string email;
  if (!Str(body, "email", 254, email) || !EmailShapeOk(email)) return;
  out.secretHash = Crypto::HashSecret(Crypto::RandomToken(16), api.options_.hashIterations);
}

// Creates a guest account from the content's newAccount values; absent amounts count as 0 and an
// absent rank as 1. The accounts row goes in first because the starting items are credited to it.
// No session is opened: the client still has to sign in with the id and guessToken from this
// reply.
Reply Api::Register(const Json& body, std::int64_t now, const Prepared& prepared) {
  std::string name;
  if (body.contains("name") && !Str(body, "name", 64, name)) return Reply::Fail(kBadRequest, "BadRequest");
  const std::string id = "p-" + Crypto::RandomHex(8);
  const std::string& guessToken = prepared.secret;
  const Json& start = content_.newAccount;
  db_.Prepare("INSERT INTO accounts(id, name, guest_hash, created, rank, gold, gem_paid, gem_free, stone, stamina, "
              "last_stamina_time, team_set) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?4, ?11)")
      .Bind(1, id).Bind(2, name).Bind(3, prepared.secretHash).Bind(4, now)
      .Bind(5, Clamp32(start.value("rank", 1))).Bind(6, Clamp32(start.value("gold", 0)))
      .Bind(7, Clamp32(start.value("gemPaid", 0))).Bind(8, Clamp32(start.value("gemFree", 0)))
      .Bind(9, Clamp32(start.value("stone", 0))).Bind(10, Clamp32(start.value("stamina", 0)))
      .Bind(11, start.value("teamSet", Json::object()).dump())
      .Run();
  for (const Json& item : start.value("items", Json::array())) Credit(id, item);
  // Only the ids are stored; Payload looks up what each gift holds in the content.
  for (const Json& gift : start.value("gifts", Json::array()))
    if (gift.is_string())
      db_.Prepare("INSERT OR IGNORE INTO gifts(account_id, gift_id) VALUES(?1, ?2)").Bind(1, id).Bind(2, gift.get<std::string>()).Run();
  Reply r = Reply::Ok({{"id", id}, {"name", name}, {"guessToken", guessToken}});
  r.account = id;
  return r;
}

Reply Api::LoginGuess(const Json& body, std::int64_t now, const Prepared& prepared) {
  std::string id, guessToken, device;
  if (!Str(body, "id", 64, id) || !Str(body, "guessToken", 256, guessToken) || !Str(body, "deviceToken", 128, device))
    return Reply::Fail(kBadRequest, "BadRequest");
  auto s = db_.Prepare("SELECT guest_hash FROM accounts WHERE id = ?1");
  // An empty matchedHash means the prepare step found no match. The comparison with the stored
  // hash catches one replaced since then, as ImportAccount does for an existing account.
  if (!s.Bind(1, id).Step() || s.IsNull(0) || prepared.matchedHash.empty() || s.Text(0) != prepared.matchedHash)
    return Reply::Fail(kFail, "LoginFailed");
  return SignIn(id, now, guessToken, "");
}

Reply Api::LoginAuth(const Json& body, std::int64_t now, const Prepared& prepared) {
  std::string id, authID, device;
  if (!Str(body, "id", 64, id) || !Str(body, "authID", 256, authID) || !Str(body, "deviceToken", 128, device))
    return Reply::Fail(kBadRequest, "BadRequest");
  const size_t dot = authID.find('.');
  if (dot == std::string::npos) return Reply::Fail(kFail, "LoginFailed");
  auto s = db_.Prepare("SELECT account_id, hash FROM auth_ids WHERE selector = ?1");
  // The row is looked up afresh and must still name this id, so an auth id deleted or changed
  // since the prepare step is refused.
  if (!s.Bind(1, authID.substr(0, dot)).Step() || s.Text(0) != id || prepared.matchedHash.empty() ||
      s.Text(1) != prepared.matchedHash)
    return Reply::Fail(kFail, "LoginFailed");
  return SignIn(id, now, "", authID);
}

Reply Api::LoginEmail(const Json& body, std::int64_t now, const Prepared& prepared) {
  std::string email, pwd, device;
  if (!Str(body, "email", 254, email) || !Str(body, "pwd", 128, pwd) || !Str(body, "deviceToken", 128, device))
    return Reply::Fail(kBadRequest, "BadRequest");
  auto s = db_.Prepare("SELECT id, pwd_hash FROM accounts WHERE email = ?1");
  if (!s.Bind(1, Lower(email)).Step() || s.IsNull(1) || prepared.matchedHash.empty() || s.Text(1) != prepared.matchedHash)
    return Reply::Fail(kFail, "LoginFailed");
  const std::string id = s.Text(0);
  // Each device that signs in by e-mail gets an auth id of its own for its later sign-ins.
  auto statusRow = db_.Prepare("SELECT status FROM accounts WHERE id = ?1");
  statusRow.Bind(1, id).Step();
  // SignIn refuses an account that is not active, so it is called without an auth id; issuing one
  // first would store a row whose secret the client never receives.
  if (statusRow.Int32(0) != static_cast<int>(AccountStatus::Active)) return SignIn(id, now, "", "");
  return SignIn(id, now, "", IssueAuthId(id, now, prepared));
}

Reply Api::BindEmail(const Session& s, const Json& body, std::int64_t now, const Prepared& prepared) {
  std::string email, pwd;
  if (!Str(body, "email", 254, email) || !Str(body, "pwd", 128, pwd) || !EmailShapeOk(email) || pwd.size() < 6 ||
      prepared.pwdHash.empty())
    return Reply::Fail(kBadRequest, "BadRequest");
  email = Lower(email);
  auto owner = db_.Prepare("SELECT id FROM accounts WHERE email = ?1");
  // An address held by another account is refused, while binding one's own again is allowed and
  // replaces the password.
  if (owner.Bind(1, email).Step() && owner.Text(0) != s.account) return Reply::Fail(kFail, "EmailInUse");
  db_.Prepare("UPDATE accounts SET email = ?2, pwd_hash = ?3 WHERE id = ?1")
      .Bind(1, s.account).Bind(2, email).Bind(3, prepared.pwdHash)
      .Run();
  return Reply::Ok({{"authID", IssueAuthId(s.account, now, prepared)}});
}

Reply Api::ForgetPassword(const Json& body, std::int64_t now, const Prepared& prepared) {
  std::string email;
  if (!Str(body, "email", 254, email) || !EmailShapeOk(email)) return Reply::Fail(kBadRequest, "BadRequest");
  auto s = db_.Prepare("SELECT id FROM accounts WHERE email = ?1");
  // The answer is the same whether the address is known, so it tells nobody which addresses are.
  if (s.Bind(1, Lower(email)).Step()) {
    const std::string account = s.Text(0);
    // Deleting first leaves one pending reset per account, the newest, with its expiry an hour
    // (3600 seconds) ahead.
    db_.Prepare("DELETE FROM password_resets WHERE account_id = ?1").Bind(1, account).Run();
    db_.Prepare("INSERT INTO password_resets(account_id, code_hash, expires) VALUES(?1, ?2, ?3)")
        .Bind(1, account).Bind(2, prepared.secretHash).Bind(3, now + 3600)
        .Run();
  }
  return Reply::Ok();
}

Reply Api::DeleteAccount(const Session& s) {
  // The account's login tokens go with it.
  db_.Prepare("DELETE FROM sessions WHERE account_id = ?1").Bind(1, s.account).Run();
  db_.Prepare("DELETE FROM accounts WHERE id = ?1").Bind(1, s.account).Run();
  return Reply::Ok();
}

// Live sessions move to state 2 along with the status change. Authenticate looks at the session
// first, so the old token is answered with kForceLogout, and only a new sign-in gets
// kAccountIsSuspended.
Reply Api::SuspendAccount(const Session& s) {
  db_.Prepare("UPDATE accounts SET status = ?2 WHERE id = ?1")
      .Bind(1, s.account).Bind(2, static_cast<int>(AccountStatus::Suspended))
      .Run();
  db_.Prepare("UPDATE sessions SET state = 2 WHERE account_id = ?1 AND state = 0").Bind(1, s.account).Run();
  return Reply::Ok();
}

Reply Api::UpdateTutorialRecord(const Session& s, const Json& body) {
  auto it = body.find("tutorialRecord");
  if (it == body.end() || !it->is_object()) return Reply::Fail(kBadRequest, "BadRequest");
  std::int64_t step = 0;
  // step may be absent and then counts as 0; when present it must be an integer from 0 to 12.
  if (it->contains("step") && (!Int(*it, "step", step) || step < 0 || step > 12)) return Reply::Fail(kBadRequest, "BadRequest");
  // The record is built from known members instead of storing the body's object, so anything else
  // the client sends is dropped.
  Json record = {{"step", step}, {"isCompleted", false}};
  for (const char* flag : {"isCompleted", "isSkillTreeTutorialCompleted"}) {
    auto f = it->find(flag);
    if (f == it->end()) continue;
    if (!f->is_boolean()) return Reply::Fail(kBadRequest, "BadRequest");
    record[flag] = f->get<bool>();
  }
  // A completed tutorial stays completed: a late or retried update from before the completion
  // must not make a new device replay it.
  auto held = db_.Prepare("SELECT tutorial_record FROM accounts WHERE id = ?1");
  if (held.Bind(1, s.account).Step() && !held.IsNull(0)) {
    // Stored text that does not parse becomes null and counts as no earlier record.
    const Json before = ParseOr(held.Text(0), Json());
    const auto done = before.is_object() ? before.find("isCompleted") : before.end();
    // Only this flag is carried over; step and the skill-tree flag follow the request just
    // received.
    if (done != before.end() && done->is_boolean() && done->get<bool>()) record["isCompleted"] = true;
  }
  db_.Prepare("UPDATE accounts SET tutorial_record = ?2 WHERE id = ?1").Bind(1, s.account).Bind(2, record.dump()).Run();
  return Reply::Ok();
}

// The first non-empty address wins: the options, then the content, then the server's own.
Reply Api::GetApiUrl() {
  return Reply::Ok({{"url", !options_.apiUrl.empty() ? options_.apiUrl : !content_.apiUrl.empty() ? content_.apiUrl : ownUrl_}});
}

// Stores the hash and returns the "selector.secret" text that LoginAuth later splits. The Prepared
// must have been through PrepareAuthId; LoginEmail makes sure of that by testing matchedHash and
// BindEmail by testing pwdHash, each set in the same prepare step.
std::string Api::IssueAuthId(const std::string& account, std::int64_t now, const Prepared& prepared) {
  db_.Prepare("INSERT INTO auth_ids(selector, account_id, hash, created) VALUES(?1, ?2, ?3, ?4)")
      .Bind(1, prepared.authSelector).Bind(2, account).Bind(3, prepared.authHash).Bind(4, now)
      .Run();
  return prepared.authSelector + "." + prepared.authSecret;
}

// ---------------------------------------------------------------- sign-in

Reply Api::SignIn(const std::string& account, std::int64_t now, const std::string& guessToken, const std::string& authID) {
  // Checked before anything is written, so a refused sign-in brings no daily rewards and leaves
  // the current sessions alone.
  auto st = db_.Prepare("SELECT status FROM accounts WHERE id = ?1");
  if (!st.Bind(1, account).Step()) return Reply::Fail(kFail, "LoginFailed");
  const int status = st.Int32(0);
  if (status == static_cast<int>(AccountStatus::Suspended)) return Reply::Fail(kAccountIsSuspended, "AccountIsSuspended");
  if (status == static_cast<int>(AccountStatus::Banned)) return Reply::Fail(kAccountIsBanned, "AccountIsBanned");

  bool newLogin = false;
  // Has to run before Payload, so that the reply already holds the items and currencies granted
  // today.
  FirstSignInOfDay(account, now, newLogin);

  // A new sign-in supersedes the account's earlier tokens; long-dead ones are dropped.
  db_.Prepare("UPDATE sessions SET state = 1 WHERE account_id = ?1 AND state = 0").Bind(1, account).Run();
  // Sessions are kept for a week past their expiry, so an old token still gets its own reason from
  // Authenticate instead of a plain kAuthFail.
  db_.Prepare("DELETE FROM sessions WHERE account_id = ?1 AND expires < ?2").Bind(1, account).Bind(2, now - 7 * kDay).Run();
  const std::string token = Crypto::RandomToken(32);
  // Inserted after the update above, which would otherwise mark this session as superseded too. A
  // sessionSeconds of 0 or less still gives one second.
  db_.Prepare("INSERT INTO sessions(token_hash, account_id, issued, expires) VALUES(?1, ?2, ?3, ?4)")
      .Bind(1, TokenHash(token)).Bind(2, account).Bind(3, now).Bind(4, now + std::max(options_.sessionSeconds, 1))
      .Run();

  Json data = Payload(account, now, newLogin);
  // The database holds only hashes of these two, so they come from the caller; the one that was
  // not used or issued in this sign-in is empty.
  data["user"]["guessToken"] = guessToken;
  data["user"]["authID"] = authID;
  data["jwt"] = token;
  Reply r = Reply::Ok(std::move(data));
  r.account = account;
  return r;
}

// Works once per UTC date: when the stored date is already today it returns with newLogin
// untouched, so the caller must start it at false. Sign-ins at 23:59 and 00:01 UTC count as two
// days.
void Api::FirstSignInOfDay(const std::string& account, std::int64_t now, bool& newLogin) {
  const std::string today = DateText(now);
  auto s = db_.Prepare("SELECT last_login_date FROM accounts WHERE id = ?1");
  s.Bind(1, account).Step();
  if (s.Text(0) == today) return;
  newLogin = true;
  db_.Prepare("UPDATE accounts SET last_login_date = ?2, total_login_day = MIN(total_login_day + 1, 2147483647) "
              "WHERE id = ?1")
      .Bind(1, account).Bind(2, today)
      .Run();
  MissionEvent(account, 1, 1, now);  // a login task counts days

  // Login events under way: today joins the event's dates and brings that day's rewards.
  for (const Json& event : content_.loginEvents) {
    const std::string id = event.value("id", std::string());
    // The start is inclusive and the end exclusive: an event from 100 to 200 counts at 100 but not
    // at 200.
    if (id.empty() || now < event.value("startTime", std::int64_t{0}) || now >= event.value("endTime", std::int64_t{0}))
      continue;
    db_.Prepare("INSERT OR IGNORE INTO login_event_days(account_id, event_id, date) VALUES(?1, ?2, ?3)")
        .Bind(1, account).Bind(2, id).Bind(3, today)
        .Run();
    // Includes the row just added, so it gives the number of days attended, not days since the
    // event began: signing in on its first and fourth day gives 1 and then 2.
    auto count = db_.Prepare("SELECT COUNT(*) FROM login_event_days WHERE account_id = ?1 AND event_id = ?2");
    count.Bind(1, account).Bind(2, id).Step();
    const Json items = event.value("items", Json::object());
    // Rewards are keyed by that count as text, "1" for the first day attended; a day without a
    // list brings nothing.
    auto day = items.find(std::to_string(count.Int(0)));
    if (day != items.end() && day->is_array())
      for (const Json& item : *day) Credit(account, item);
  }

  // Owned passes still running bring their daily items.
  auto passes = db_.Prepare("SELECT pass_id, kind FROM passes WHERE account_id = ?1 AND start_time <= ?2 AND "
                            "(end_time = 0 OR end_time > ?2)");
  passes.Bind(1, account).Bind(2, now);
  // The rows are collected first and credited afterwards, so the query is not being stepped while
  // the loop updates the same table.
  std::vector<std::pair<std::string, std::string>> owned;
  while (passes.Step()) owned.emplace_back(passes.Text(0), passes.Text(1));
  for (const auto& [passId, kind] : owned) {
    const Json table = content_.setting.value(kind == "month" ? "monthPassItem" : "foreverPassItem", Json::object());
    auto items = table.find(passId);
    // A pass without an item list is skipped entirely, so its claimed_day does not advance either.
    if (items == table.end() || !items->is_array()) continue;
    for (const Json& item : *items) Credit(account, item);
    db_.Prepare("UPDATE passes SET claimed_day = MIN(claimed_day + 1, 2147483647) WHERE account_id = ?1 AND pass_id = ?2")
        .Bind(1, account).Bind(2, passId)
        .Run();
  }
}

// Currencies go to the account's totals, unique items (equipment, characters, containers) are
// added once, everything else stacks.
void Api::Credit(const std::string& account, const Json& item) {
  if (!item.is_object()) return;
  const std::int64_t type = item.value("itemType", std::int64_t{0});
  const std::int64_t sub = item.value("subID", std::int64_t{0});
  const std::int64_t quantity = Quantity(item);
  // Decides the path through the rest: a name means a total on the account, null means an
  // inventory item.
  const char* column = nullptr;
  switch (type) {
    case 1: column = sub == 2 ? "gem_free" : "gem_paid"; break;  // by the gem's sub id
    case 2: column = "gold"; break;
    case 3: column = "stone"; break;
    case 4: column = "stamina"; break;
    default: break;
  }
  if (column && type != 4) {
    // Currencies through the one ledger, under the request being served.
    ChangeCurrency(account, path_, column, quantity, now_);
    return;
  }
  // Only stamina gets here; it is added directly and makes no ledger entry. MIN caps the sum, so
  // 2147483640 plus 20 is stored as 2147483647.
  if (column) {
    // The column name is one of the fixed names above; the amount is bound.
    db_.Prepare(std::string("UPDATE accounts SET ") + column + " = MIN(" + column + " + ?2, 2147483647) WHERE id = ?1")
        .Bind(1, account).Bind(2, quantity)
        .Run();
    return;
  }
  const std::string id = item.value("id", std::string());
  // Types 1 to 4 have returned by now, so this lets through 5 to 64, and only with an id.
  if (id.empty() || type <= 0 || type > 64) return;
  // Kept as JSON text, which Payload parses again; an absent info becomes the empty JSON string.
  const std::string info = item.contains("info") ? item["info"].dump() : "\"\"";
  // A character already held comes as its limit-break items, as the device converts it.
  if (type == 11 && LoadItem(account, id).is_object()) {
    // A second copy of a character with sub id 7 at a rate of 20 adds 20 of item "12_7", and a
    // rate of 0 or less adds nothing. The nested call has type 12, so it stacks below and cannot
    // come back to this branch.
    const std::int64_t rate = std::max<std::int64_t>(0, content_.setting.value("characterLimitBreakItemConvertRate", std::int64_t{0}));
    if (rate > 0)
      Credit(account, Json{{"id", "12_" + std::to_string(sub)}, {"itemType", 12}, {"subID", sub}, {"quantity", rate}, {"info", ""}});
    return;
  }
  // These types are stored with a quantity of 1 whatever the item says, and OR IGNORE keeps a row
  // already held, its info included.
  const bool unique = type == 10 || type == 11 || type == 17;
  if (unique) {
    db_.Prepare("INSERT OR IGNORE INTO inventory(account_id, item_id, item_type, sub_id, quantity, info) "
                "VALUES(?1, ?2, ?3, ?4, 1, ?5)")
        .Bind(1, account).Bind(2, id).Bind(3, type).Bind(4, sub).Bind(5, info)
        .Run();
    return;
  }
  // A repeat adds to the quantity only; the type, sub id and info of the first row stay.
  db_.Prepare("INSERT INTO inventory(account_id, item_id, item_type, sub_id, quantity, info) VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
              "ON CONFLICT(account_id, item_id) DO UPDATE SET quantity = MIN(quantity + excluded.quantity, 2147483647)")
      .Bind(1, account).Bind(2, id).Bind(3, type).Bind(4, sub).Bind(5, quantity).Bind(6, info)
      .Run();
}

// Assembles the sign-in reply from the account as stored at this moment, so whatever the reply
// should show must be written before the call. The account has to exist: the row is read without
// checking that one was found.
Json Api::Payload(const std::string& account, std::int64_t now, bool newLogin) {
  // The columns are read by position below, so this list and the index numbers have to change
  // together.
  auto a = db_.Prepare(
      "SELECT name, email, rank, rank_exp, gold, gem_paid, gem_free, stone, stamina, last_stamina_time, "
      "total_login_day, tutorial_record, team_set, curr_equippings FROM accounts WHERE id = ?1");
  a.Bind(1, account).Step();
  Json user = {{"id", account},
               {"name", a.Text(0)},
               {"email", a.Text(1)},
               {"rank", a.Int(2)},
               {"rankEXP", a.Int(3)},
               {"gold", a.Int(4)},
               {"gemP", a.Int(5)},
               {"gemF", a.Int(6)},
               {"stone", a.Int(7)},
               {"stamina", a.Int(8)},
               {"lastStaminaTime", a.Int(9)},
               {"totalLoginDay", a.Int(10)},
               {"currEquippings", ParseOr(a.Text(13), Json::array())},
               {"nextWatchAdGetStoneTime", 0},
               {"missionRecord", Json::object()},
               {"battleRecord", Json::object()},
               {"teamSet", ParseOr(a.Text(12), Json::object())}};
  // Without a readable record tutorialCompleted is false and tutorialRecord is left out of the
  // reply.
  const Json tutorial = a.IsNull(11) ? Json() : ParseOr(a.Text(11), Json());
  user["tutorialCompleted"] = tutorial.is_object() && tutorial.value("isCompleted", false);
  if (tutorial.is_object()) user["tutorialRecord"] = tutorial;
  user["dailyRefresh"] = {{"daily_dailyMissionCount", content_.setting.value("daily_dailyMissionCount", 0)},
                          {"watchAdGetStoneCount", 0},
                          {"staminaAdRecoverCount", content_.setting.value("staminaAdRecoverCount", 0)},
                          {"staminaGemRecoveredCount", 0}};

  Json giftIds = Json::array(), giftData = Json::array();
  auto g = db_.Prepare("SELECT gift_id FROM gifts WHERE account_id = ?1 ORDER BY gift_id");
  g.Bind(1, account);
  while (g.Step()) {
    const std::string id = g.Text(0);
    giftIds.push_back(id);
    // Every gift held is listed by id, but details go out only for those the content describes.
    for (const Json& gift : content_.gifts)
      if (gift.value("id", std::string()) == id) giftData.push_back(gift);
  }
  user["gifts"] = giftIds;
  user["missionRecord"] = MissionRecords(account, now);

  // Theater records: a run that cleared it once or more is a clear record, any other an unclear one.
  Json battleRecord = Json::object();
  auto tr = db_.Prepare("SELECT theater_id, ratings, completed_count, best_progress FROM theater_records WHERE account_id = ?1 "
                        "ORDER BY theater_id");
  tr.Bind(1, account);
  while (tr.Step())
    battleRecord[tr.Text(0)] = {{"ratingRecord", ParseOr(tr.Text(1), Json::array())},
                                {"completedCount", tr.Int(2)},
                                {"bestProgress", tr.Int(3)}};
  user["battleRecord"] = battleRecord;

  Json loginEventRecord = Json::object();
  // Zero-padded dates sort as text in calendar order, so each event's list comes out oldest first.
  // The [] access and push_back create the entry and its array on first use.
  auto d = db_.Prepare("SELECT event_id, date FROM login_event_days WHERE account_id = ?1 ORDER BY event_id, date");
  d.Bind(1, account);
  while (d.Step()) loginEventRecord[d.Text(0)]["dates"].push_back(d.Text(1));
  user["loginEventRecord"] = loginEventRecord;

  Json monthPass = Json::object(), foreverPass = Json::object();
  auto p = db_.Prepare("SELECT pass_id, kind, start_time, end_time, claimed_day FROM passes WHERE account_id = ?1");
  p.Bind(1, account);
  while (p.Step()) {
    Json record = {{"claimedDay", p.Int(4)}, {"startTime", p.Int(2)}, {"startDate", DateText(p.Int(2))}};
    // Only month passes carry an end; the 0 stored for a forever pass would read as 1970-01-01.
    if (p.Text(1) == "month") {
      record["endTime"] = p.Int(3);
      record["endDate"] = DateText(p.Int(3));
      monthPass[p.Text(0)] = record;
    } else {
      foreverPass[p.Text(0)] = record;
    }
  }
  user["monthPassRecord"] = monthPass;
  user["foreverPassRecord"] = foreverPass;

  Json inventory = Json::object();
  auto i = db_.Prepare("SELECT item_id, item_type, sub_id, quantity, info FROM inventory WHERE account_id = ?1 ORDER BY item_id");
  i.Bind(1, account);
  while (i.Step()) {
    // Grouped by item type as text and then by item id, the shape ImportAccount reads back.
    inventory[std::to_string(i.Int(1))][i.Text(0)] = {{"id", i.Text(0)},
                                                      {"itemType", i.Int(1)},
                                                      {"subID", i.Int(2)},
                                                      {"quantity", i.Int(3)},
                                                      {"info", ParseOr(i.Text(4), "")}};
  }

  // Missions run by the day or the week (from Monday), starting at UTC midnight.
  const std::int64_t dayStart = FloorDiv(now, kDay) * kDay;
  // Gives 0 for Monday to 6 for Sunday: day 0 gives (0 + 3) % 7 = 3, a Thursday, and day 4 gives
  // 0, a Monday.
  const std::int64_t weekday = (FloorDiv(now, kDay) + 3) % 7;  // 1970-01-01 was a Thursday
  Json missions = Json::array();
  // Works on a copy, because period is removed and times are added while the loaded content must
  // stay as it is for later requests.
  for (Json m : content_.missions) {
    if (m.value("period", std::string()) == "forever") {  // never resets
      m.erase("period");
      m["startTime"] = 0;
      m["endTime"] = 0;
      missions.push_back(std::move(m));
      continue;
    }
    // Any period other than "forever" and "week", an absent one included, is treated as a day.
    const bool weekly = m.value("period", std::string()) == "week";
    // On a Wednesday weekday is 2, so the week began two days before today's midnight and ends
    // seven days after that start.
    const std::int64_t start = weekly ? dayStart - weekday * kDay : dayStart;
    const std::int64_t end = start + (weekly ? 7 : 1) * kDay;
    m.erase("period");
    m["startTime"] = start;
    m["endTime"] = end;
    m["firstDate"] = DateText(start);
    // The end is exclusive, so the last date is taken one second earlier; a daily mission then has
    // the same first and last date.
    m["lastDate"] = DateText(end - 1);
    missions.push_back(std::move(m));
  }
  // Keeps copies of the entries whose window holds now, start included and end excluded, and adds
  // both dates as text. An absent time counts as 0, so an entry without an endTime is left out.
  auto running = [now](const Json& list) {
    Json out = Json::array();
    for (Json e : list) {
      const std::int64_t start = e.value("startTime", std::int64_t{0}), end = e.value("endTime", std::int64_t{0});
      if (now < start || now >= end) continue;
      e["firstDate"] = DateText(start);
      e["lastDate"] = DateText(end - 1);
      out.push_back(std::move(e));
    }
    return out;
  };

  Json data = {{"user", user},
               {"inventory", inventory},
               {"newLogin", newLogin},
               {"loginDate", DateText(now)},
               {"setting", content_.setting},
               {"equipmentSetting", content_.equipment},
               {"characterSetting", content_.characters},
               {"loginEvent", running(content_.loginEvents)},
               {"missionData", missions},
               {"missionPassData", running(content_.passes)},
               {"giftData", giftData},
               {"eventData", running(content_.events)}};
  // Added only when it is an object, so otherwise the member is absent from the reply instead of
  // null.
  if (content_.dynamicSetting.is_object()) data["dynamicSetting"] = content_.dynamicSetting;
  return data;
}

}  // namespace Korvane::Server
