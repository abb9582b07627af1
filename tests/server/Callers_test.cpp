// Who gets what on the real server: stored answers only for their own caller, sign-in floods
// and guesses held off while signed-in players are answered, and the paths the server answers.
#include <httplib.h>

#include "server/Api.h"
#include "tests/server/Rows.h"
#include "tests/server/ServerFixture.h"

namespace Korvane::Testing {
namespace {

using Clock = std::chrono::steady_clock;

class Callers : public ServerTest {
 protected:
  Korvane::Server::Options ServerOptions() override {
    Korvane::Server::Options o = ServerTest::ServerOptions();
    o.testGrants = true;  // "/addGem": a change whose answer is the caller's own balance
    o.signInFailuresPerAccount = 3;
    o.signInFailureSeconds = 600;
    Adjust(o);
    return o;
  }
  virtual void Adjust(Korvane::Server::Options&) {}
};

TEST_F(Callers, AReplayedIdGivesNothingOfTheFirstCallersToAnotherCaller) {
  Account a = NewAccount(), b = NewAccount();
  // A sign-in's id: again without a token, or with another body, no login token comes back.
  const std::string signInId = NewRequestId();
  Answer first = LoginGuess(a.id, a.guessToken, signInId);
  ASSERT_EQ(first.code(), 0);
  const std::string jwt = first.data().value("jwt", "");
  const Json body = {{"deviceToken", "3f0c5a4e-1111-4222-8333-944445555666"}, {"version", kVersion}, {"platform", 2},
                     {"id", a.id}, {"guessToken", a.guessToken}};
  Json otherBody = body;
  otherBody["id"] = b.id;
  otherBody["guessToken"] = b.guessToken;
  struct Case {
    const char* what;
    std::string path, body, authorization;
    int code;
  };
  const Case cases[] = {
      {"no token", "/loginGuess", body.dump(), "", 11},
      {"a login token", "/loginGuess", body.dump(), "Bearer " + b.jwt, 11},
      {"another body", "/loginGuess", otherBody.dump(), "Bearer " + TempToken(), 2},
      {"a login path without a token", "/addGem", "{}", "", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answer again = Send(c.path, c.body, c.authorization, signInId);
    EXPECT_EQ(again.code(), c.code) << again.http.body;
    EXPECT_EQ(again.http.body.find(jwt), std::string::npos);
  }
  // The same caller's retry still gets the stored answer.
  EXPECT_EQ(Send("/loginGuess", body.dump(), "Bearer " + TempToken(), signInId).http.body, first.http.body);

  // A change under A's login token: B sending the id is refused and nothing is granted to B.
  const std::string jwtA = jwt;
  const std::string grantId = NewRequestId();
  Answer grant = Send("/addGem", "{}", "Bearer " + jwtA, grantId);
  ASSERT_EQ(grant.code(), 0);
  Answer stolen = Send("/addGem", "{}", "Bearer " + b.jwt, grantId);
  EXPECT_EQ(stolen.code(), 2);
  EXPECT_EQ(stolen.http.body.find(grant.data().dump()), std::string::npos);
  Rows rows(accountFile());
  EXPECT_EQ(rows.Int("SELECT COUNT(*) FROM ledger WHERE path = '/addGem'"), 1);
  EXPECT_EQ(Send("/addGem", "{}", "Bearer " + jwtA, grantId).http.body, grant.http.body);
}

TEST_F(Callers, FailedSignInsStopTheAccountsSignInsForAWhileOnly) {
  Account a = NewAccount(), b = NewAccount();
  for (int i = 0; i < 3; ++i) {
    // A malformed attempt in between neither counts nor clears the failures.
    EXPECT_EQ(Temp("/loginGuess", {{"version", kVersion}, {"platform", 2}, {"id", a.id}}).code(), 2);
    Answer wrong = LoginGuess(a.id, "not-the-token");
    EXPECT_EQ(wrong.code(), 1);
    EXPECT_EQ(wrong.data(), "LoginFailed");
  }
  // Now even the right token is refused, for this account only.
  Answer held = LoginGuess(a.id, a.guessToken);
  EXPECT_EQ(held.code(), 1);
  EXPECT_EQ(held.data(), "TooManyAttempts");
  EXPECT_EQ(held.http.body.find("jwt"), std::string::npos);
  EXPECT_EQ(LoginGuess(b.id, b.guessToken).code(), 0);
  now_ += 599;
  EXPECT_EQ(LoginGuess(a.id, a.guessToken).data(), "TooManyAttempts");
  now_ += 1;
  EXPECT_EQ(LoginGuess(a.id, a.guessToken).code(), 0);
}

class SignInFlood : public Callers {
 protected:
  void Adjust(Korvane::Server::Options& o) override {
    o.hashIterations = 100000;  // the real cost: tens of milliseconds a hash
  }
};

TEST_F(SignInFlood, SignedInPlayersAreAnsweredWhileEightClientsFloodSignIns) {
  Account player = NewAccount();
  std::atomic<bool> stop{false};
  std::atomic<int> refused{0}, floods{0}, wrong{0};  // wrong: guesses answered as wrong
  std::vector<std::thread> flood;
  for (int t = 0; t < 8; ++t)
    flood.emplace_back([&, t] {
      httplib::Client cli("127.0.0.1", server_->port());
      cli.set_read_timeout(30, 0);
      const httplib::Headers h = {{"authorization", "Bearer " + TempToken()}};
      while (!stop) {
        const Json body = t % 2 ? Json{{"version", kVersion}, {"platform", 2}}
                                : Json{{"version", kVersion}, {"platform", 2}, {"deviceToken", "x"},
                                       {"id", player.id}, {"guessToken", "wrong-" + std::to_string(t)}};
        auto res = cli.Post(t % 2 ? "/register" : "/loginGuess", h, body.dump(), "application/json");
        ++floods;
        if (res && res->body.find("TooManyAttempts") != std::string::npos)
          ++refused;
        else if (res && t % 2 == 0) {
          const Json answer = Json::parse(res->body, nullptr, false);
          if (answer.is_object() && answer.value("code", 0) != 0) ++wrong;
        }
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  httplib::Client cli("127.0.0.1", server_->port());
  const httplib::Headers auth = {{"authorization", "Bearer " + player.jwt}};
  double worst = 0;
  for (int i = 0; i < 20; ++i) {
    const auto t = Clock::now();
    auto read = cli.Post("/checkJWT", auth, "{}", "application/json");
    auto write = cli.Post("/updateTutorialRecord", auth, R"({"tutorialRecord":{"step":1}})", "application/json");
    worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    ASSERT_TRUE(read && write);
    EXPECT_EQ(Json::parse(read->body).value("code", -1), 0);
    EXPECT_EQ(Json::parse(write->body).value("code", -1), 0);
  }
  // The guesses go on until the account's failures reached their limit (a slow machine hashes fewer).
  const int limit = Korvane::Server::Options{}.signInFailuresPerAccount;
  for (const auto until = Clock::now() + std::chrono::seconds(60); wrong < limit && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop = true;
  for (std::thread& t : flood) t.join();
  EXPECT_LT(worst, 500.0);  // a hash in the lock made each wait for every flood request before it
  EXPECT_GT(refused.load(), 0) << floods.load() << " flood requests";
  // The guesses at the player's token stopped its sign-ins for a while; its login token still works.
  EXPECT_EQ(LoginGuess(player.id, player.guessToken).data(), "TooManyAttempts");
  EXPECT_EQ(Authed("/checkJWT", player.jwt).code(), 0);
}

// A write that holds the account file (here another connection's open write transaction) keeps
// the writes waiting, never the reads.
TEST_F(Callers, ReadsAreAnsweredWhileAWriteHoldsTheAccountFile) {
  Account player = NewAccount();
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(accountFile().c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto held = Clock::now();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  });
  httplib::Client cli("127.0.0.1", server_->port());
  const httplib::Headers auth = {{"authorization", "Bearer " + player.jwt}};
  for (const char* path : {"/checkJWT", "/getGiftList", "/theaterList", "/getMissionRecord", "/getShopFullList"}) {
    SCOPED_TRACE(path);
    auto res = cli.Post(path, auth, "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(Json::parse(res->body).value("code", -1), 0) << res->body;
  }
  const auto msHeld = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - held).count(); };
  EXPECT_LT(msHeld(), 1000.0);
  // The write goes through once the file is free.
  auto write = cli.Post("/updateTutorialRecord", auth, R"({"tutorialRecord":{"step":2}})", "application/json");
  EXPECT_GE(msHeld(), 1400.0);
  ASSERT_TRUE(write);
  EXPECT_EQ(Json::parse(write->body).value("code", -1), 0) << write->body;
  release.join();
  sqlite3_close(writer);
}

TEST_F(Callers, EveryRoutedPathAnswersTheEnvelopeAndOthersAnswer404) {
  httplib::Client cli("127.0.0.1", server_->port());
  for (const auto& route : Korvane::Server::Api::Routes()) {
    SCOPED_TRACE(route.path);
    auto res = cli.Post(route.path, "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(Json::parse(res->body, nullptr, false).value("code", -1), 11);  // no token
    auto get = cli.Get(route.path);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, route.get ? 200 : 404);
  }
  for (const char* path : {"/nosuch", "/Register", "/register/x", "/content"}) {
    SCOPED_TRACE(path);
    auto res = cli.Post(path, "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
  }
}

}  // namespace
}  // namespace Korvane::Testing
