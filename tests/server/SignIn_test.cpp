/*
 * Registers guests, signs them in by guest token, auth id or e-mail, and checks the answers
 * against the account file and the client's own loaders. Requests go out through the fixture's
 * Temp, for sign-in and other paths used before a login, or through Authed, which carries the jwt
 * a sign-in returned. A later sign-in replaces that jwt, so a test must go on with the newest one.
 * The fixture's clock moves only when a test adds to it, which lets day changes and token expiry
 * happen without waiting.
 */
#include <fstream>
#include <functional>
#include <set>

#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/json/JSONNode.h"
#include "tests/server/Rows.h"
#include "tests/server/ServerFixture.h"

namespace {

using namespace Korvane::Testing;
using Korvane::Server::AccountStatus;

// Text that doesn't parse gives a discarded value instead of an exception.
Json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return Json::parse(in, nullptr, false);
}

using SignIn = ServerTest;

TEST_F(SignIn, FreshDeviceRegistersSignsInAndThePayloadLoadsAsTheServerKeepsIt) {
  Account acc = NewAccount();
  ASSERT_FALSE(acc.jwt.empty());
  const Json& data = acc.data;

  // The client's own loaders read the answer: UserData takes the "user" part, RuntimeData the
  // whole payload. The jwt lies beside "user", not in it, so it is set separately.
  auto user = Data::UserData::FromJson(Engine::JSONNode::Parse(data["user"].dump()));
  user->SetJWT(data["jwt"].get<std::string>());
  auto& runtime = Game::RuntimeData::GetInstance();
  runtime.LoadLoginJson(Engine::JSONNode::Parse(data.dump()));

  // The stored row is the reference; its columns come back as text, hence the to_string on the
  // client's numbers.
  Rows rows(accountFile());
  auto a = rows.Query("SELECT gold, gem_paid, gem_free, stone, stamina, total_login_day, rank FROM accounts WHERE id = ?",
                      acc.id);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(user->id, acc.id);
  EXPECT_EQ(user->guessToken, acc.guessToken);  // the device keeps signing in as this guest
  EXPECT_EQ(std::to_string(user->gold), a[0][0]);
  EXPECT_EQ(std::to_string(user->gem_Paid), a[0][1]);
  EXPECT_EQ(std::to_string(user->gem_Free), a[0][2]);
  EXPECT_EQ(std::to_string(user->stone), a[0][3]);
  EXPECT_EQ(std::to_string(user->stamina), a[0][4]);
  EXPECT_EQ(std::to_string(user->totalLoginDay), a[0][5]);
  EXPECT_EQ(std::to_string(user->rank), a[0][6]);
  // The first sign-in of the day brought the login event's first day (1000 gold on 5000).
  EXPECT_EQ(user->gold, 6000);
  EXPECT_EQ(user->totalLoginDay, 1);
  EXPECT_TRUE(runtime.isNewLogin);
  // The fixture's clock starts at noon UTC on this day.
  EXPECT_EQ(runtime.loginServerDate, "2026-01-01");
  EXPECT_EQ(user->gifts, (std::vector<std::string>{"gift_event", "gift_welcome"}));
  EXPECT_FALSE(user->tutorialCompleted);
  EXPECT_EQ(user->teamSetDict.count("0"), 1u);

  // Every inventory row is in the loaded inventory with its quantity, and nothing else is.
  auto items = rows.Query("SELECT item_id, item_type, quantity FROM inventory WHERE account_id = ?", acc.id);
  // The loaded inventory is grouped by type, so the groups are summed. Equal counts together with
  // each stored row being found leave no room for an extra item.
  size_t held = 0;
  for (const auto& [type, byId] : runtime.inventory->inventoryDict) held += byId.size();
  EXPECT_EQ(held, items.size());
  for (const auto& row : items) {
    auto item = runtime.inventory->GetInventoryItem(row[0]);
    ASSERT_NE(item, nullptr) << row[0];
    EXPECT_EQ(std::to_string(item->quantity), row[2]) << row[0];
  }

  // New accounts hold Kaede and Rowan, by their ids in the character table.
  std::set<int> starters;
  for (const Json& c : ReadJson(std::string(KORVANE_TEST_CONTENT) + "/tables/CharacterDataDB.json"))
    if (c["key"] == "Kaede" || c["key"] == "Rowan") starters.insert(c["id"].get<int>());
  // Without both names found, the loop below would check too little and still pass.
  ASSERT_EQ(starters.size(), 2u);
  for (int id : starters) {
    // A character's inventory key is type 11 and its id: 1001 gives "11_1001".
    EXPECT_NE(runtime.inventory->GetInventoryItem("11_" + std::to_string(id)), nullptr) << id;
    EXPECT_TRUE(runtime.characterSetting.ContainsKey(id)) << id;
  }

  // The content's settings, missions, pass, gift and login event arrived.
  ASSERT_NE(runtime.setting, nullptr);
  EXPECT_EQ(runtime.setting->staminaRecoverSecond, 300);
  EXPECT_EQ(runtime.setting->staminaRecoverGemCost, (std::vector<int>{50, 100, 200}));
  EXPECT_TRUE(runtime.missionDataDict.ContainsKey("Daily"));
  EXPECT_TRUE(runtime.missionDataDict.ContainsKey("Weekly"));
  EXPECT_TRUE(runtime.missionPassDataDict.ContainsKey("season_1"));
  EXPECT_TRUE(runtime.giftDataDict.ContainsKey("gift_welcome"));
  EXPECT_TRUE(runtime.loginEventDataDict.ContainsKey("first_week"));
  EXPECT_EQ(user->GetLoginEvent_LoginDayCount("first_week"), 1);
}

TEST_F(SignIn, DayFirstSignInCreditsLoginAndPassItemsOnce) {
  Account acc = NewAccount();
  // Granted after the day's first sign-in, which NewAccount already made, so the card pays nothing
  // until the next day.
  ASSERT_TRUE(server_->GrantPass(acc.id, "month_card", "month", 30));
  // Sums free and paid gems so the totals can be compared whatever the split; the split has its
  // own checks below.
  auto gemsAndGold = [&](const Answer& a) {
    // Every gem credit goes to paid gems, as the client counts it.
    return std::pair<int, int>(a.data()["user"]["gemF"].get<int>() + a.data()["user"]["gemP"].get<int>(),
                               a.data()["user"]["gold"].get<int>());
  };
  // Same day: nothing more.
  Answer again = LoginGuess(acc.id, acc.guessToken);
  // LoginGuess sends a new request id, so this is a real second sign-in and not a replay of a
  // stored answer.
  EXPECT_FALSE(again.data()["newLogin"].get<bool>());
  EXPECT_EQ(gemsAndGold(again), std::make_pair(300, 6000));
  EXPECT_EQ(again.data()["user"]["totalLoginDay"], 1);

  // Next day: login event day 2 (5 reinforce stones) and the month card's 60 gems, once.
  now_ += 86400;
  Answer day2 = LoginGuess(acc.id, acc.guessToken);
  EXPECT_TRUE(day2.data()["newLogin"].get<bool>());
  // 300 gems and the card's 60 make 360; gold stays at 6000 because the second event day brings an
  // item instead.
  EXPECT_EQ(gemsAndGold(day2), std::make_pair(360, 6000));
  EXPECT_EQ(day2.data()["user"]["gemP"], 0);  // the month card's gems are free gems
  EXPECT_EQ(day2.data()["user"]["gemF"], 60 + again.data()["user"]["gemF"].get<int>());
  EXPECT_EQ(day2.data()["inventory"]["8"]["8_1"]["quantity"], 15);
  EXPECT_EQ(day2.data()["user"]["monthPassRecord"]["month_card"]["claimedDay"], 1);
  // One date for each day signed in; the repeated sign-in on the first day added none.
  EXPECT_EQ(day2.data()["user"]["loginEventRecord"]["first_week"]["dates"].size(), 2u);
  // Signing in again on day two must add neither gems nor a login day.
  Answer day2Again = LoginGuess(acc.id, acc.guessToken);
  EXPECT_EQ(gemsAndGold(day2Again), std::make_pair(360, 6000));
  EXPECT_EQ(day2Again.data()["user"]["totalLoginDay"], 2);
}

TEST_F(SignIn, EmailBindingAndItsSignIns) {
  Account acc = NewAccount();
  // Bound in mixed case on purpose: the sign-in below must show the address in lower case.
  Answer bind = Authed("/bindEmail", acc.jwt, {{"email", "Mira@Example.invalid"}, {"pwd", "correct horse"}});
  ASSERT_EQ(bind.code(), 0) << bind.http.body;
  const std::string authID = bind.data()["authID"];

  // Sign-in paths take the temporary token, so both helpers go through Temp even though the
  // account already has a jwt.
  auto loginAuth = [&](const std::string& id, const std::string& auth) {
    return Temp("/loginAuth", {{"deviceToken", "dev"}, {"version", kVersion}, {"platform", 2}, {"id", id}, {"authID", auth}});
  };
  auto loginEmail = [&](const std::string& email, const std::string& pwd) {
    return Temp("/loginEmail", {{"deviceToken", "dev2"}, {"version", kVersion}, {"platform", 2}, {"email", email}, {"pwd", pwd}});
  };
  Answer byAuth = loginAuth(acc.id, authID);
  ASSERT_EQ(byAuth.code(), 0);
  EXPECT_EQ(byAuth.data()["user"]["email"], "mira@example.invalid");
  EXPECT_EQ(byAuth.data()["user"]["authID"], authID);

  // An e-mail sign-in gives that device an auth id of its own; the first one still works.
  Answer byEmail = loginEmail("mira@example.invalid", "correct horse");
  ASSERT_EQ(byEmail.code(), 0);
  const std::string secondAuth = byEmail.data()["user"]["authID"];
  EXPECT_NE(secondAuth, authID);
  // This device gets an auth id to sign in with, and the guest token is left empty in its answer.
  EXPECT_EQ(byEmail.data()["user"]["guessToken"], "");
  EXPECT_EQ(loginAuth(acc.id, secondAuth).code(), 0);
  // Tried after the second id was used, so neither id replaces the other.
  EXPECT_EQ(loginAuth(acc.id, authID).code(), 0);
}

TEST_F(SignIn, TutorialRecordIsKeptAndComesBackWithTheNextSignIn) {
  Account acc = NewAccount();
  // Before the first update the key is absent altogether, which the client reads as no record.
  EXPECT_FALSE(acc.data["user"].contains("tutorialRecord"));
  Answer up = Authed("/updateTutorialRecord", acc.jwt, {{"tutorialRecord", {{"isCompleted", false}, {"step", 2}}}});
  ASSERT_EQ(up.code(), 0) << up.http.body;
  Answer next = LoginGuess(acc.id, acc.guessToken);
  auto user = Data::UserData::FromJson(Engine::JSONNode::Parse(next.data()["user"].dump()));
  ASSERT_TRUE(user->tutorialRecord.has_value());
  // The step is sent as the number 2 and must come back as the client's matching enum value.
  EXPECT_EQ(user->tutorialRecord->step, Game::TutorialRecord::TutorialStep::LevelUpCharacter);
  EXPECT_FALSE(user->tutorialCompleted);

  // Takes the jwt of the latest sign-in, because the one in acc was superseded by it and would
  // answer 13. The reply isn't checked here; the next sign-in shows whether the record was stored.
  Authed("/updateTutorialRecord", next.data()["jwt"], {{"tutorialRecord", {{"isCompleted", true}, {"step", 12}}}});
  Answer done = LoginGuess(acc.id, acc.guessToken);
  EXPECT_TRUE(done.data()["user"]["tutorialCompleted"].get<bool>());
}

// Each row: what the server's state is made into, then one request and the code it must answer.
TEST_F(SignIn, EdgeCasesAnswerTheirCodes) {
  // What a case works with: the fixture, for requests and server switches, and an account made for
  // that case alone.
  struct Ctx {
    ServerTest* t;
    Account acc;
  };
  struct Case {
    const char* name;
    std::function<Answer(Ctx&)> run;
    int code;
  };
  // A guest sign-in body that is valid as it stands. Cases change or remove one field of it, so
  // the code they get has a single cause.
  auto guestBody = [](const Account& a) {
    return Json{{"deviceToken", "dev"}, {"version", kVersion}, {"platform", 2}, {"id", a.id}, {"guessToken", a.guessToken}};
  };
  const std::vector<Case> cases = {
      {"guest sign-in", [&](Ctx& c) { return c.t->Temp("/loginGuess", guestBody(c.acc)); }, 0},
      {"wrong guest token", [&](Ctx& c) {
         Json b = guestBody(c.acc);
         b["guessToken"] = "not-it";
         return c.t->Temp("/loginGuess", b);
       }, 1},
      {"unknown account", [&](Ctx& c) {
         // An unknown id answers the same code as a wrong token, so the code doesn't tell which of
         // the two was wrong.
         Json b = guestBody(c.acc);
         b["id"] = "p-0000000000000000";
         return c.t->Temp("/loginGuess", b);
       }, 1},
      {"wrong password", [&](Ctx& c) {
         // The address is bound first; otherwise the sign-in would fail for an unknown address and
         // not for the password.
         c.t->Authed("/bindEmail", c.acc.jwt, {{"email", "a@b.invalid"}, {"pwd", "secret-1"}});
         return c.t->Temp("/loginEmail", {{"deviceToken", "d"}, {"version", kVersion}, {"platform", 2},
                                          {"email", "a@b.invalid"}, {"pwd", "secret-2"}});
       }, 1},
      {"e-mail bound to another account", [&](Ctx& c) {
         // The account file is shared by the whole table, so this address must differ from the one
         // the wrong password case has bound.
         Account other = c.t->NewAccount();
         c.t->Authed("/bindEmail", other.jwt, {{"email", "taken@b.invalid"}, {"pwd", "secret-1"}});
         return c.t->Authed("/bindEmail", c.acc.jwt, {{"email", "taken@b.invalid"}, {"pwd", "secret-1"}});
       }, 1},
      {"body not JSON", [&](Ctx& c) { return c.t->Send("/loginGuess", "{\"id\":", "Bearer " + TempToken()); }, 2},
      {"body an array", [&](Ctx& c) { return c.t->Send("/checkJWT", "[]", "Bearer " + c.acc.jwt); }, 2},
      {"guest token missing", [&](Ctx& c) {
         // A missing token is a malformed body and answers 2, while a wrong one answers 1.
         Json b = guestBody(c.acc);
         b.erase("guessToken");
         return c.t->Temp("/loginGuess", b);
       }, 2},
      {"version as text", [&](Ctx& c) {
         // The right number as a string is still refused; it isn't converted.
         Json b = guestBody(c.acc);
         b["version"] = "100000000";
         return c.t->Temp("/loginGuess", b);
       }, 2},
      {"tutorial step out of range", [&](Ctx& c) {
         return c.t->Authed("/updateTutorialRecord", c.acc.jwt, {{"tutorialRecord", {{"step", 99}}}});
       }, 2},
      {"malformed request id", [&](Ctx& c) { return c.t->Send("/checkJWT", "{}", "Bearer " + c.acc.jwt, "short"); }, 2},
      {"maintenance", [&](Ctx& c) {
         // Stays on after the case ends; the loop below switches it off before the next account is
         // made.
         c.t->server_->SetMaintenance(true);
         return c.t->Temp("/loginGuess", guestBody(c.acc));
       }, 3},
      {"forced logout", [&](Ctx& c) {
         // A token ended by the server answers 4, apart from 13 for one replaced by a newer
         // sign-in.
         c.t->server_->ForceLogout(c.acc.id);
         return c.t->Authed("/checkJWT", c.acc.jwt);
       }, 4},
      {"old app version", [&](Ctx& c) {
         // Below kVersion: 99,990,000 against 100,000,000.
         Json b = guestBody(c.acc);
         b["version"] = 99990000;
         return c.t->Temp("/loginGuess", b);
       }, 5},
      {"temporary token ending in a digit", [&](Ctx& c) {
         return c.t->Send("/register", Json{{"version", kVersion}, {"platform", 2}}.dump(), "Bearer abcdefghijklmnopqrs70567");
       }, 11},
      {"temporary token with a wrong digit sum", [&](Ctx& c) {
         // The leading 7 is right, but the other four digits add up to 8 where TempToken's default
         // gives 9.
         return c.t->Send("/register", Json{{"version", kVersion}, {"platform", 2}}.dump(), "Bearer " + TempToken(7, 8));
       }, 11},
      {"login token on a sign-in path", [&](Ctx& c) {
         // The jwt is valid, yet a sign-in path accepts only the temporary kind.
         return c.t->Send("/loginGuess", guestBody(c.acc).dump(), "Bearer " + c.acc.jwt);
       }, 11},
      {"no login token", [&](Ctx& c) { return c.t->Send("/checkJWT", "{}", ""); }, 11},
      {"unknown login token", [&](Ctx& c) { return c.t->Authed("/checkBaseOp", "forged-token"); }, 11},
      {"expired login token", [&](Ctx& c) {
         // One second past a full day. The clock isn't set back, which does no harm to later
         // cases: their accounts sign in after the jump and get tokens counted from there.
         c.t->now_ += 86400 + 1;
         return c.t->Authed("/checkJWT", c.acc.jwt);
       }, 12},
      {"token superseded by a later sign-in", [&](Ctx& c) {
         // The answer is ignored; what counts is that this sign-in issues a new jwt and so retires
         // the one in the context.
         c.t->Temp("/loginGuess", guestBody(c.acc));
         return c.t->Authed("/checkJWT", c.acc.jwt);
       }, 13},
      {"suspended account signs in", [&](Ctx& c) {
         // The account suspends itself with its own jwt; the sign-in after that answers 21 even
         // though the guest token is right.
         c.t->Authed("/suspendAccount", c.acc.jwt);
         return c.t->Temp("/loginGuess", guestBody(c.acc));
       }, 21},
      {"banned account's token", [&](Ctx& c) {
         // Set directly on the server, after the jwt was issued: the status is checked on a
         // request with an existing token too, not just at sign-in.
         c.t->server_->SetAccountStatus(c.acc.id, AccountStatus::Banned);
         return c.t->Authed("/checkJWT", c.acc.jwt);
       }, 22},
      {"deleted account signs in", [&](Ctx& c) {
         // A deleted account has no code of its own and answers like an unknown one.
         c.t->Authed("/deleteAccount", c.acc.jwt);
         return c.t->Temp("/loginGuess", guestBody(c.acc));
       }, 1},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Must come before NewAccount, whose sign-in would answer 3 under maintenance.
    server_->SetMaintenance(false);
    Ctx ctx{this, NewAccount()};
    Answer a = tc.run(ctx);
    // Refusals travel in the body's code; the HTTP status stays 200 for them as well.
    EXPECT_EQ(a.http.status, 200);
    EXPECT_EQ(a.code(), tc.code) << a.http.body.substr(0, 200);
  }
}

TEST_F(SignIn, ApiUrlAndAccountChecks) {
  Answer url = Temp("/getApiUrl", {{"version", kVersion}, {"platform", 2}});
  EXPECT_EQ(url.code(), 0);
  // The address handed out is the one this test's server listens on, port included.
  EXPECT_EQ(url.data()["url"], server_->url());
  Account acc = NewAccount();
  EXPECT_EQ(Authed("/checkJWT", acc.jwt).code(), 0);
  EXPECT_EQ(Authed("/checkBaseOp", acc.jwt).code(), 0);
  // No account has this address, yet the answer is 0: the code doesn't show whether an address is
  // bound. Only text that is no address gets 2.
  EXPECT_EQ(Temp("/forgetPassword", {{"email", "nobody@example.invalid"}}).code(), 0);
  EXPECT_EQ(Temp("/forgetPassword", {{"email", "no-at-sign"}}).code(), 2);
}

TEST_F(SignIn, RetriedRequestIsAnsweredFromTheStoredAnswer) {
  // Helpers normally make a new id for each request; keeping one here turns the second call into a
  // retry.
  const std::string rid = NewRequestId();
  Answer first = Temp("/register", {{"name", "Ada"}, {"version", kVersion}, {"platform", 2}}, rid);
  Answer again = Temp("/register", {{"name", "Ada"}, {"version", kVersion}, {"platform", 2}}, rid);
  // A second registration would bring another id and guest token, so equal bodies mean the first
  // answer was sent again.
  EXPECT_EQ(first.http.body, again.http.body);
  Rows rows(accountFile());
  // The account file confirms it: the retry created nothing.
  EXPECT_EQ(rows.Int("SELECT COUNT(*) FROM accounts"), 1);
  // The same id on another path is refused.
  EXPECT_EQ(Temp("/forgetPassword", {{"email", "a@b.invalid"}}, rid).code(), 2);
}

TEST_F(SignIn, AccountFileOfANewerSchemaOrAnOpenHostIsRefused) {
  // Stopped first, so the test is alone with the file when it changes the version.
  server_->Stop();
  {
    sqlite3* db = nullptr;
    sqlite3_open(accountFile().c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  // ServerOptions names the same account file, now marked as version 99, and Start has to turn it
  // down.
  Korvane::Server::GameServer newer(ServerOptions());
  EXPECT_FALSE(newer.Start());

  Korvane::Server::Options open = ServerOptions();
  // A fresh file, so the version written above can't be the reason for this refusal; the host is
  // the only thing left that differs from the fixture's options.
  open.accountFile = (dir_->path() / "other.sqlite").string();
  // This address means all network interfaces, not just loopback.
  open.host = "0.0.0.0";
  Korvane::Server::GameServer exposed(open);
  EXPECT_FALSE(exposed.Start());
}

}  // namespace

// A stored hash names its rounds: an account file written under one rounds setting signs in
// under another, both ways, and each new hash is made at its own server's setting.
TEST_F(SignIn, HashesKeepTheirRoundsSoAnAccountFileSignsInUnderEitherSetting) {
  EXPECT_EQ(Korvane::Server::Options{}.hashIterations, 100000);  // the standalone server's default
  // Joins the first two $-separated parts of the stored hash, its method and its rounds:
  // "pbkdf2-sha256$1000$..." gives "pbkdf2-sha256 1000". An id without a row makes at(0) throw.
  auto roundsOf = [&](const std::string& id) {
    const std::string hash = Rows(accountFile()).Query("SELECT guest_hash FROM accounts WHERE id = ?", id).at(0).at(0);
    const size_t a = hash.find('$'), b = hash.find('$', a + 1);
    return hash.substr(0, a) + " " + hash.substr(a + 1, b - a - 1);
  };
  // Starts a new server on the same account file, since ServerOptions builds the path from the
  // fixture's folder. The old server stops first so that the two never share the file.
  auto restartWith = [&](int rounds) {
    server_->Stop();
    Korvane::Server::Options o = ServerOptions();
    o.hashIterations = rounds;
    server_ = std::make_unique<Korvane::Server::GameServer>(o);
    ASSERT_TRUE(server_->Start());
  };
  const Account cheap = NewAccount();  // the fixture's 1000 rounds
  EXPECT_EQ(roundsOf(cheap.id), "pbkdf2-sha256 1000");

  restartWith(100000);
  // The stored hash was made with 1,000 rounds, so it must be checked with those and not with the
  // 100,000 now set.
  EXPECT_EQ(LoginGuess(cheap.id, cheap.guessToken).code(), 0);
  // A wrong token still has to fail, or the success above would prove nothing.
  EXPECT_NE(LoginGuess(cheap.id, cheap.guessToken + "x").code(), 0);
  const Account dear = NewAccount();
  EXPECT_EQ(roundsOf(dear.id), "pbkdf2-sha256 100000");

  // The other direction: a hash of 100,000 rounds under a setting of 1,000.
  restartWith(1000);
  EXPECT_EQ(LoginGuess(dear.id, dear.guessToken).code(), 0);
  // The first account has signed in under the higher setting in between, and that must not have
  // locked it out here.
  EXPECT_EQ(LoginGuess(cheap.id, cheap.guessToken).code(), 0);
}
