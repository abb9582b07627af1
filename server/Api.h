#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "server/GameRules.h"
#include "server/GameServer.h"
#include "server/Sql.h"

namespace Korvane::Server {

using Json = nlohmann::json;

// Result codes of the envelope.
enum Code : int {
  kSuccess = 0,
  kFail = 1,
  kBadRequest = 2,
  kMaintain = 3,
  kForceLogout = 4,
  kOldAppVersion = 5,
  kUnavailable = 6,
  kAuthFail = 11,
  kSessionExpire = 12,
  kNewDeviceLogin = 13,
  kAccountIsSuspended = 21,
  kAccountIsBanned = 22,
};

struct Reply {
  int code = kSuccess;
  Json data;
  std::string account;  // the account served, for the log
  static Reply Ok(Json data = nullptr) { return Reply{kSuccess, std::move(data), {}}; }
  static Reply Fail(int code, std::string key) { return Reply{code, std::move(key), {}}; }
};

// Reading a request body's fields: false when the field has another type or is out of its
// bounds, or is missing when required (a missing optional field leaves `out` as it is). A body
// whose field fails answers the malformed-body code, before anything is looked up.
enum class Need { Required, Optional };
bool Str(const Json& body, const char* key, size_t maxLen, std::string& out, Need need = Need::Required);
bool Int(const Json& body, const char* key, std::int64_t& out, Need need = Need::Required);
bool Number(const Json& body, const char* key, double& out, Need need = Need::Required);
bool Bool(const Json& body, const char* key, bool& out, Need need = Need::Required);
// An object member; `out` stays null when an optional one is missing.
bool Object(const Json& body, const char* key, const Json*& out, Need need = Need::Required);
// Arrays of at most `maxCount` integers, or of strings of at most `maxLen` bytes each.
bool IntList(const Json& body, const char* key, size_t maxCount, std::vector<std::int64_t>& out, Need need = Need::Required);
bool StrList(const Json& body, const char* key, size_t maxCount, size_t maxLen, std::vector<std::string>& out,
             Need need = Need::Required);

bool ReadJsonFile(const std::string& path, Json& out, std::string& error);

// The server's own files under the content root's server/ folder.
struct ServerContent {
  std::int64_t minVersion = 0;
  std::string apiUrl;
  Json newAccount, setting, dynamicSetting, characters, missions, passes, gifts, loginEvents;
  Json theaters;   // array of theater objects
  Json shop;       // gachas, bundles, exchanges and store products
  Json skillTree;  // the shipped team skill-tree table: array of nodes
  Json equipment;  // equipment kinds by sub id
  Json events;     // the live events: array of objects with an id and their window; none without a file
  // What each stage of the shipped stage table can spawn and the least it takes, by stage id.
  std::map<std::int64_t, Rules::StageLimit> stages;
  // False with `error` set when a file is missing or malformed.
  bool Load(const std::string& contentRoot, std::string& error);
  // The stage table with the enemy spawn points of each stage's battlefield and scene templates
  // (ApiBattle.cpp); a content root without tables knows no stage.
  bool LoadStages(const std::string& contentRoot, std::string& error);
};

// How a path is authorised.
enum class Token {
  Temporary,             // the temporary header; the body names the app version and platform
  TemporaryUnversioned,  // the temporary header alone
  Login,                 // the login token of the account's last sign-in
};

// The requests themselves, run inside the caller's transaction.
class Api {
 public:
  struct Session {
    std::string account;
  };
  // What a sign-in works out before the write lock: new secrets and their hashes, and the stored
  // hash a given secret matched (checked again unchanged under the lock).
  struct Prepared {
    std::string secret, secretHash;                    // a new guest token or reset code, hashed
    std::string matchedHash;                           // empty: the secret matched nothing
    std::string authSelector, authSecret, authHash;    // a new auth id
    std::string pwdHash;                               // a new password, hashed
  };
  struct Call {
    const Session& session;
    const Json& body;
    const std::string& path;
    std::int64_t now;
    const Prepared& prepared;
  };
  // One path the server answers with the envelope.
  struct Route {
    const char* path;
    Token token;
    bool changesState;  // a success changes state: its answer is kept for replays
    bool get;           // answered to GET too, with an empty body
    Reply (*handler)(Api&, const Call&);
    // The sign-ins: their secrets are hashed outside the write lock (on a read connection) and
    // their attempts are limited per client address and per account.
    void (*prepare)(Api&, const Json& body, Prepared&) = nullptr;
  };

  Api(Database& db, const ServerContent& content, const Options& options, std::string ownUrl);

  static const std::vector<Route>& Routes();
  static const Route* FindRoute(std::string_view path);
  // The account a sign-in attempt names ("id", or the e-mail address in lower case); empty if none.
  static std::string AttemptKey(const Json& body);

  // The caller's checks: the temporary header and the app version, or a live login token
  // (`session` then names the account). False with the refusal in `refusal`.
  bool Authorize(const Route& route, const Json& body, std::string_view authorization, std::int64_t now,
                 Session& session, Reply& refusal);
  // Runs an authorised request.
  Reply Handle(const Route& route, const Session& session, const Json& body, std::int64_t now,
               const Prepared& prepared);

  // Operator's controls.
  bool Maintenance();
  void SetMaintenance(bool on);
  bool ForceLogout(const std::string& accountId);
  bool SetStatus(const std::string& accountId, AccountStatus status);
  bool GrantPass(const std::string& accountId, const std::string& passId, const std::string& kind, int days,
                 std::int64_t now);
  // The guest token of the payload's account, made or found; empty when the payload has no user id.
  std::string ImportAccount(const Json& payload, std::int64_t now);

 private:
  // The account of a live login token, or the code that refuses it.
  int Authenticate(std::string_view authorization, std::int64_t now, Session& out);
  bool TempTokenOk(std::string_view authorization) const;

  // The sign-in requests; each `Prepare...` runs first, outside the write lock.
  static void PrepareRegister(Api& api, const Json& body, Prepared& out);
  static void PrepareLoginGuess(Api& api, const Json& body, Prepared& out);
  static void PrepareLoginAuth(Api& api, const Json& body, Prepared& out);
  static void PrepareLoginEmail(Api& api, const Json& body, Prepared& out);
  static void PrepareBindEmail(Api& api, const Json& body, Prepared& out);
  static void PrepareForgetPassword(Api& api, const Json& body, Prepared& out);
  Reply Register(const Json& body, std::int64_t now, const Prepared& prepared);
  Reply LoginGuess(const Json& body, std::int64_t now, const Prepared& prepared);
  Reply LoginAuth(const Json& body, std::int64_t now, const Prepared& prepared);
  Reply LoginEmail(const Json& body, std::int64_t now, const Prepared& prepared);
  Reply BindEmail(const Session& s, const Json& body, std::int64_t now, const Prepared& prepared);
  Reply ForgetPassword(const Json& body, std::int64_t now, const Prepared& prepared);
  Reply DeleteAccount(const Session& s);
  Reply SuspendAccount(const Session& s);
  Reply UpdateTutorialRecord(const Session& s, const Json& body);
  Reply GetApiUrl();

  // Battle requests (ApiBattle.cpp).
  Reply EnterBattle(const Session& s, const Json& body, std::int64_t now);
  Reply BattleReport(const Session& s, const Json& body, std::int64_t now);
  Reply SweepTheater(const Session& s, const Json& body, std::int64_t now);
  Reply Revive(const Session& s, const std::string& kind, std::int64_t now);
  Reply RerollStone(const Session& s, std::int64_t now);
  Reply TheaterList(std::int64_t now);

  // Growth requests (ApiGrowth.cpp).
  Reply LevelUpCharacter(const Session& s, const Json& body, std::int64_t now, bool toTarget);
  Reply GradeUpCharacter(const Session& s, const Json& body, std::int64_t now);
  Reply LimitBreakCharacter(const Session& s, const Json& body, std::int64_t now);
  Reply EquipEquipment(const Session& s, const Json& body);
  // Equipment growth, on the kinds of content/server/equipment.json.
  Reply LevelUpEquipment(const Session& s, const Json& body, std::int64_t now, bool toTarget);
  Reply GradeUpEquipment(const Session& s, const Json& body, std::int64_t now);
  Reply LimitBreakEquipment(const Session& s, const Json& body, std::int64_t now);
  Reply AwakeEquipment(const Session& s, const Json& body, std::int64_t now);
  // "/equipEquipment": pieces onto one character's slots by type, types emptied.
  Reply EquipCharacter(const Session& s, const Json& body);
  // An owned piece of equipment with its info; null when not owned. `equipped`: on a slot of the
  // equipped set or of a character.
  Json LoadEquipment(const std::string& account, const std::string& id, bool& equipped);
  Reply SellEquipment(const Session& s, const Json& body, std::int64_t now);
  // An owned item as the client reads it; null when not owned.
  Json LoadItem(const std::string& account, const std::string& id);
  void SaveInfo(const std::string& account, const std::string& id, const Json& info);
  // Takes `count` of an owned stack; false (nothing taken) when fewer are owned.
  bool TakeItem(const std::string& account, const std::string& id, std::int64_t count);
  // Pays a cost object (item id -> count; "1_", "2_", "3_" ids are gems, gold, stone); false
  // when anything is short (the caller's transaction then rolls back).
  bool PayCost(const std::string& account, const std::string& path, const Json& cost, std::int64_t now);

  // Stamina, gifts, team sets and the rest (ApiAccount.cpp).
  Reply RecoverStamina(const Session& s, const std::string& kind, const Json& body, std::int64_t now);
  Reply GetGiftList(const Session& s, std::int64_t now);
  Reply ClaimGifts(const Session& s, const Json& body, bool all, std::int64_t now);
  Reply WatchAdGetStone(const Session& s, bool check, std::int64_t now);
  Reply AddTestGem(const Session& s, std::int64_t now);
  // Opens an owned container: the picked entry, or all of them.
  Reply ClaimItemContainer(const Session& s, const Json& body);
  Reply SetTeam(const Session& s, const Json& body);
  Reply SetTeamSkillTree(const Session& s, const Json& body, std::int64_t now);
  Reply ResetTeamSkillTree(const Session& s, const Json& body, std::int64_t now);
  Json TeamSets(const std::string& account);

  // Missions (ApiMission.cpp): task progress comes from the server's own events.
  // A task whose "extraInfo" names a theater counts only that theater's events.
  void MissionEvent(const std::string& account, int taskType, std::int64_t amount, std::int64_t now,
                    const std::string& theater = {});
  // Tasks of the "Home" mission tied to a theater count the best progress (stages done) of a run there.
  void TheaterTaskProgress(const std::string& account, const std::string& theaterID, std::int64_t progress,
                           std::int64_t now);
  Json MissionRecord(const std::string& account, const Json& mission, std::int64_t now);
  // Which tasks a claim names: one "taskID", a list of them, or every claimable task.
  enum class TaskClaim { One, Several, All };
  Reply ClaimMissionTasks(const Session& s, const Json& body, bool pass, TaskClaim claim, std::int64_t now);
  Reply ClaimMissionScoreRewards(const Session& s, const Json& body, std::int64_t now);
  Reply GetMissionRecord(const Session& s, std::int64_t now);
  // Every mission's and pass's record by id.
  Json MissionRecords(const std::string& account, std::int64_t now);
  const Json* FindMission(const std::string& id) const;
  const Json* FindPass(const std::string& id) const;
  // Pass level ups, VIP and VVIP joins and the level rewards claimed with them or alone.
  enum class PassStep { ClaimRewards, LevelUp, JoinVip, JoinVvip };
  Reply MissionPassRequest(const Session& s, const Json& body, PassStep step, std::int64_t now);
  // Credits every reward of a reached level in an owned class not claimed yet; their ids.
  Json ClaimPassRewards(const std::string& account, const Json& pass, std::int64_t now, Json& items);

  // Gacha and shop (ApiShop.cpp).
  Reply GetGachaList(std::int64_t now);
  Reply Gacha(const Session& s, const Json& body, std::int64_t now);
  // The bundle, in-app product and exchange lists asked for, each with its purchase record.
  Reply OfferLists(const Session& s, bool bundles, bool products, bool exchanges, std::int64_t now);
  Reply PurchaseOffer(const Session& s, const Json& body, bool exchange, std::int64_t now);
  Reply TryPurchaseIAP(const Session& s, const Json& body, std::int64_t now);
  Reply ClaimIAP(const Session& s, const Json& body, std::int64_t now);
  // The active product the account may buy now; null with the refusal's key otherwise.
  const Json* PurchasableProduct(const Session& s, const std::string& id, std::int64_t now, std::string& refusal);
  // Purchases of an offer by kind ("gacha" counts draws, "bundle", "exchange", "iap").
  std::int64_t PurchaseCount(const std::string& account, const char* kind, const std::string& id);
  void CountPurchase(const std::string& account, const char* kind, const std::string& id, std::int64_t count);
  // The active offers of a shop list, with the account's purchase counts in `record`.
  Json OfferList(const std::string& account, const char* listKey, const char* kind, std::int64_t now, Json& record);

  const Json* FindTheater(const std::string& id) const;
  // The account's stamina brought up to now and stored.
  struct StaminaState {
    std::int64_t seconds = 0, lastTime = 0;
  };
  StaminaState RefreshStamina(const std::string& account, std::int64_t now);
  // Adds experience and answers rank, rankEXP and isRankUp.
  Json AddRankExp(const std::string& account, std::int64_t exp);
  // The one ledger of currency changes: gem credits and costs go to paid gems, as the client
  // counts them. False (nothing changed) when a cost is more than the balance.
  bool ChangeCurrency(const std::string& account, const std::string& path, const char* currency, std::int64_t delta,
                      std::int64_t now);
  std::int64_t Balance(const std::string& account, const char* currency);
  // Uses one of a daily allowance; false when `limit` are used today.
  bool UseAllowance(const std::string& account, const char* kind, std::int64_t limit, std::int64_t now);
  std::int64_t AllowanceUsed(const std::string& account, const char* kind, std::int64_t now);
  int SettingInt(const char* key, int fallback) const;

  // The sign-in answer of an account whose credentials checked out.
  Reply SignIn(const std::string& account, std::int64_t now, const std::string& guessToken, const std::string& authID);
  void FirstSignInOfDay(const std::string& account, std::int64_t now, bool& newLogin);
  void Credit(const std::string& account, const Json& item);
  // Stores a prepared auth id for the account; its "selector.secret" text.
  std::string IssueAuthId(const std::string& account, std::int64_t now, const Prepared& prepared);
  Json Payload(const std::string& account, std::int64_t now, bool newLogin);

  Database& db_;
  const ServerContent& content_;
  const Options& options_;
  std::string ownUrl_;
  std::mt19937_64 rng_;  // every draw; requests run one at a time
  std::string path_;      // the request being served, for the ledger
  std::int64_t now_ = 0;
};

// "YYYY-MM-DD" of a Unix second (UTC).
std::string DateText(std::int64_t unixSeconds);

}  // namespace Korvane::Server
