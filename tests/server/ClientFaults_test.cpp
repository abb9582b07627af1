/*
 * Drives the game client's request classes against the fixture's server, which is told beforehand
 * to fail, stall or answer badly, and checks what the player is left with. A test typically plants
 * a fault, sends a request or starts a login, pumps frames until things settle, then looks at the
 * open dialog, its buttons and the counters. Pressing a button continues the same story, so the
 * order of presses matters. Sign-in state, stored preferences, the loading count and the restart
 * count are global to the client, so loops that log in repeatedly restart the game and store the
 * guest again first. The last test swaps the server for a raw socket to see the headers as sent.
 */
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Programme/API/AccountRequests.h"
#include "Programme/API/Battle/BattleRequests.h"
#include "Programme/API/Gacha/GachaRequests.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/API/Shop/ShopRequests.h"
#include "Programme/API/Login/LoginRequests.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "tests/server/ClientFixture.h"

namespace {

using namespace Korvane::Testing;
using Game::GameFlow;
using Korvane::Server::Fault;

// Each test starts with an account that exists on the server and whose guest credentials are on
// the device. With those stored, StartLogin goes to /loginGuess; with none it goes to /register,
// which the identity test relies on.
class ClientFaults : public ClientTest {
 public:
  void SetUp() override {
    ClientTest::SetUp();
    acc_ = NewAccount();
    StoreGuest(acc_);
  }
  // Judged by the place the game is in, not by a token, so it turns true when the login flow has
  // left the landing place. That makes it usable as a condition to pump on.
  bool SignedIn() const { return GameFlow::CurrentPlace() != GameFlow::Place::Landing; }
  Account acc_;
};

// A request of the tests' own: its path and method, what it got.
class Probe : public API::ProjectApiBase {
 public:
  Probe(std::string path, API::RequestTraits traits = {}) : ProjectApiBase(traits), path_(std::move(path)) {}
  std::string GetApiPath() const override { return path_; }
  using ProjectApiBase::OnApiCallback;
  // Stays unset until a success arrives, so a success carrying an empty object can still be told
  // from a failure.
  std::optional<Engine::JSONNode> data;

 protected:
  void OnSuccess(const Engine::JSONNode& d) override { data = d; }
  std::string path_;
};

// The eight faults make two rounds of four sends: one request plus three automatic retries. The
// count left goes 8, 7 after the first send, 4 at the first dialog, and 0 at the second.
TEST_F(ClientFaults, ServiceUnavailableIsRetriedThreeTimesASecondApartThenAsksAndRetryStartsAfresh) {
  Engine::Time::SetTimeScale(0);  // the retry gap runs on real time
  server_->AddFault("/loginGuess", Fault{.kind = Fault::Kind::Status, .times = 8, .status = 503});
  Game::LoginManager::StartLogin();
  ASSERT_TRUE(Pump([&] { return server_->faultsLeft("/loginGuess") == 7; }));
  // The fault count falls when the server uses the fault, which can be before the client has taken
  // in the answer. Waiting for no pending transfer puts the test inside the pause between two
  // sends.
  ASSERT_TRUE(Pump([&] { return Engine::Net::HttpClient::Of(world()).pending() == 0; }));
  EXPECT_TRUE(overlay_->activeSelf());  // shown again for the pause before the retry
  Frames(40, 0.02f);                      // 0.8 s: not yet
  // An early retry would already have brought this to 6.
  EXPECT_EQ(server_->faultsLeft("/loginGuess"), 7);
  ASSERT_TRUE(Pump([&] { return server_->faultsLeft("/loginGuess") == 4; }));
  ASSERT_TRUE(Settle());
  auto open = OpenDialogs();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(Text(open[0]), T("Dialog/ServerError_503"));
  EXPECT_EQ(Buttons(open[0]), (std::vector<std::string>{T("UI/Cancel"), T("Dialog/Retry")}));
  // The dialog may lack an exit button or have it hidden; either way the player has to pick one of
  // the two buttons.
  EXPECT_FALSE(open[0]->exitButton && open[0]->exitButton->gameObject()->activeSelf());
  // The retries must not each leave a count behind, or the overlay would never go away.
  EXPECT_EQ(API::ProjectApiBase::LoadingCount, 0);
  EXPECT_FALSE(overlay_->activeSelf());

  Press(open[0], 1);  // Retry: three more automatic retries, then the dialog again
  // Four faults are left and one press must use them all up. If the automatic retries did not
  // start counting afresh, the press would send once, leave 3 and ask again.
  ASSERT_TRUE(Pump([&] { return server_->faultsLeft("/loginGuess") == 0; }));
  ASSERT_TRUE(Settle());
  open = OpenDialogs();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(Text(open[0]), T("Dialog/ServerError_503"));
  EXPECT_FALSE(SignedIn());
  Press(open[0], 0);  // Cancel restarts
  EXPECT_EQ(GameFlow::RestartCount(), 1);
}

// Request(false) does not wait, so it gets no automatic retries: two faults give two dialogs, one
// for each send.
TEST_F(ClientFaults, ServiceUnavailableWithoutWaitingAsksAtOnceAndTheTutorialOnlyRestarts) {
  server_->AddFault("/checkJWT", Fault{.kind = Fault::Kind::Status, .times = 2, .status = 503});
  std::make_shared<API::API_CheckJWT>(nullptr)->Request(false);
  ASSERT_TRUE(Pump([] { return OpenDialogs().size() == 1; }));
  EXPECT_EQ(server_->faultsLeft("/checkJWT"), 1);
  EXPECT_EQ(Buttons(OpenDialogs()[0]).size(), 2u);
  Press(OpenDialogs()[0], 1);  // Retry, still without waiting: the dialog at once again
  ASSERT_TRUE(Pump([] { return OpenDialogs().size() == 1; }));
  EXPECT_EQ(server_->faultsLeft("/checkJWT"), 0);
  // Clears the second dialog without pressing a button, so that the count of 1 below can only be
  // the tutorial's dialog.
  DialogSystem::DialogController::DismissAll();
  Frames(30);

  // In the tutorial: one Confirm button, and the focus is lifted so it can be touched.
  Game::TutorialManager::StartTutorial();
  auto* focus = world().CreateGameObject("Focus")->AddComponent<RavikCommon::ButtonEx>();
  RavikCommon::ButtonExBase::RestrictTarget = focus;
  server_->AddFault("/checkJWT", Fault{.kind = Fault::Kind::Status, .times = 1, .status = 503});
  std::make_shared<API::API_CheckJWT>(nullptr)->Request(false);
  ASSERT_TRUE(Pump([] { return OpenDialogs().size() == 1; }));
  EXPECT_FALSE(RavikCommon::ButtonExBase::RestrictTarget);
  EXPECT_EQ(Buttons(OpenDialogs()[0]), std::vector<std::string>{T("UI/Confirm")});
  Press(OpenDialogs()[0], 0);
  // Exactly 1 also shows that neither the earlier Retry nor dismissing the dialog restarted the
  // game.
  EXPECT_EQ(GameFlow::RestartCount(), 1);
}

// Transfers that bring no usable answer, and error statuses other than 503: the connection
// dialog, whose Retry sends the same request (same request id) and signs in.
TEST_F(ClientFaults, TransportFaultsAndErrorStatusesAskToRetry) {
  // An empty fault means the server behaves normally and the failure comes from the client's side,
  // through the address. The time-out row needs both halves: the server answers after 1500 ms and
  // the client gives up after 300 ms.
  struct Case {
    const char* name;
    std::optional<Fault> fault;
    bool refused = false;
    bool timeout = false;
  };
  const Case cases[] = {
      {"time-out", Fault{.kind = Fault::Kind::Delay, .delayMs = 1500}, false, true},
      {"refused", std::nullopt, true},
      {"empty body", Fault{.kind = Fault::Kind::EmptyBody}},
      {"bad JSON", Fault{.kind = Fault::Kind::BadJson}},
      {"answer lost after the commit", Fault{.kind = Fault::Kind::LostAfterCommit}},
      {"500", Fault{.kind = Fault::Kind::Status, .status = 500}},
      {"404", Fault{.kind = Fault::Kind::Status, .status = 404}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case ended signed in, so the game goes back to the landing place and the guest
    // is stored again before the next login.
    GameFlow::Restart();
    StoreGuest(acc_);
    // The fault has to be used up by the first send, since the Retry further down must get a real
    // answer.
    if (c.fault) server_->AddFault("/loginGuess", *c.fault);
    // Nothing is expected to listen on port 1 of the loopback address, so the connection is
    // refused without reaching the server.
    if (c.refused) RavikCommon::API::ApiURL::ApiServerAddress = "http://127.0.0.1:1";
    if (c.timeout) client().SetTimeout(0.3);
    Game::LoginManager::StartLogin();
    ASSERT_TRUE(Settle());
    Frames(5);
    // The time limit and the address are put back before Retry is pressed; otherwise the repeated
    // request would fail in the same way.
    client().SetTimeout(60);
    RavikCommon::API::ApiURL::ApiServerAddress = server_->url();
    EXPECT_FALSE(SignedIn());
    EXPECT_EQ(API::ProjectApiBase::LoadingCount, 0);
    auto open = OpenDialogs();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(Text(open[0]), T("Dialog/ServerError_Timeout"));
    EXPECT_EQ(Buttons(open[0]), (std::vector<std::string>{T("UI/Cancel"), T("Dialog/Retry")}));
    if (c.timeout) std::this_thread::sleep_for(std::chrono::milliseconds(1600));  // the slow answer ends
    Press(open[0], 1);
    ASSERT_TRUE(Pump([&] { return SignedIn(); }));
    EXPECT_EQ(Game::RuntimeData::UserData()->id, acc_.id);
    // Being signed in is not enough: the server must also accept the token the client ended up
    // with, which matters most where the first answer was lost after the commit.
    EXPECT_EQ(Authed("/checkJWT", Game::RuntimeData::UserData()->jsonWebToken).code(), 0);
  }
}

// A 500 or a 404 on the requests a flow waits on (joining a battle, the home's loads, a
// purchase, a draw): the caller hears of it through a dialog, and where the dialog offers a
// retry, the retry completes the request; Cancel restarts as after a lost connection.
TEST_F(ClientFaults, ErrorStatusesReachEveryKindOfRequestThroughItsDialog) {
  // One sign-in serves the whole table, because the loop does not log in again. A row whose button
  // restarts the game therefore belongs at the end, as the draw is.
  Game::LoginManager::StartLogin();
  ASSERT_TRUE(Pump([&] { return SignedIn(); }));
  ASSERT_TRUE(Settle());
  struct Kind {
    const char* name;
    const char* path;
    // Sends the request and sets done from its success callback. The callback holds done by
    // reference, so the variable must outlive the request and its retry; the loop declares it anew
    // for each status and finishes with the request before leaving that scope.
    std::function<void(bool& done)> send;
    const char* term;                  // the dialog's text
    std::vector<std::string> buttons;  // terms, in order
    int retryButton;                   // -1: no retry, the only button restarts
    // Rows that give no list run with both statuses. The three loads run twice, the purchase and
    // the draw once each, eight runs in all.
    std::vector<int> statuses = {500, 404};
  };
  const std::vector<std::string> cancelRetry = {"UI/Cancel", "Dialog/Retry"};
  const Kind kinds[] = {
      {"joining a battle", "/enterBattle",
       [](bool& done) { std::make_shared<API::API_JoinBattle>("Sample_1", [&](std::string) { done = true; })->Request(true); },
       "Dialog/ServerError_Timeout", cancelRetry, 1},
      {"the home's inventory load", "/getInventory",
       [](bool& done) { std::make_shared<API::API_GetInventory>([&] { done = true; }, nullptr)->Request(true); },
       "Dialog/ServerError_Timeout", cancelRetry, 1},
      {"the theater list", "/theaterList",
       [](bool& done) { std::make_shared<API::API_TheaterList>([&](const auto&) { done = true; }, nullptr)->Request(true); },
       "Dialog/ServerError_Timeout", cancelRetry, 1},
      {"a purchase", "/purchaseBundle",
       [](bool& done) { std::make_shared<API::API_PurchaseBundle>("Starter Satchel", [&] { done = true; })->Request(true); },
       "Dialog/ServerError_Timeout", cancelRetry, 1, {404}},  // the bundle sells once
      {"a draw", "/gacha",
       [](bool& done) { std::make_shared<API::API_Gacha>("Ashfall", 1, "Normal", [&](auto&&...) { done = true; })->Request(true); },
       "Dialog/ServerError_503", {"UI/Confirm"}, -1, {500}},
  };
  for (const Kind& k : kinds) {
    for (int status : k.statuses) {
      SCOPED_TRACE(std::string(k.name) + " " + std::to_string(status));
      const int restarts = GameFlow::RestartCount();
      // A single fault also proves that these statuses are not retried automatically: a second
      // send would succeed, done would be true and no dialog would be open.
      server_->AddFault(k.path, Fault{.kind = Fault::Kind::Status, .times = 1, .status = status});
      bool done = false;
      k.send(done);
      ASSERT_TRUE(Settle());
      auto open = OpenDialogs();
      ASSERT_EQ(open.size(), 1u);
      EXPECT_EQ(Text(open[0]), T(k.term));
      std::vector<std::string> labels;
      // The table holds term keys, which are translated here so that they compare with the labels
      // on screen.
      for (const std::string& term : k.buttons) labels.push_back(T(term));
      EXPECT_EQ(Buttons(open[0]), labels);
      EXPECT_FALSE(done);
      EXPECT_EQ(API::ProjectApiBase::LoadingCount, 0);
      // The draw offers no retry. Its one button restarts, and done stays false.
      if (k.retryButton < 0) {
        Press(open[0], 0);
        EXPECT_EQ(GameFlow::RestartCount(), restarts + 1);
        continue;
      }
      Press(open[0], k.retryButton);
      // A new dialog ends the wait too, so a failed retry is reported at the next check and not as
      // a time-out of the pump.
      ASSERT_TRUE(Pump([&] { return done || !OpenDialogs().empty(); }));
      EXPECT_TRUE(done) << "the retry did not complete the request";
      EXPECT_EQ(GameFlow::RestartCount(), restarts);
    }
  }
}

// Every result code from 1 to 22: its own dialog and term, or the server's message.
TEST_F(ClientFaults, ResultCodesShowTheirDialogsWithTermsInEveryLanguage) {
  // The Japanese terms are read straight from the content file, since T gives the English ones
  // here. A file that cannot be read makes parse throw, and a missing "terms" entry yields null,
  // for which contains is false.
  std::ifstream jaFile(std::string(KORVANE_TEST_CONTENT) + "/i2/ja.json");
  const auto ja = nlohmann::json::parse(jaFile)["terms"];
  for (int code = 1; code <= 22; ++code) {
    SCOPED_TRACE(code);
    GameFlow::Restart();
    StoreGuest(acc_);
    // The data is the same for every code, so a code without a term of its own must fall back to
    // the message key built from it, ServerErrorMessage/LoginFailed.
    server_->AddFault("/loginGuess", Fault{.kind = Fault::Kind::Code, .code = code, .data = "LoginFailed"});
    // Taken after the restart above, so the differences below come from the button press alone.
    const int restarts = GameFlow::RestartCount(), stores = GameFlow::StoreOpenCount();
    Game::LoginManager::StartLogin();
    ASSERT_TRUE(Settle());
    auto open = OpenDialogs();
    ASSERT_EQ(open.size(), 1u);
    // Null means that the code has no dialog of its own and the server's message is shown.
    const char* own = API::ProjectApiBase::ResultCodeTerm(code);
    const std::string term = own ? own : "ServerErrorMessage/LoginFailed";
    // T hands back the key itself when there is no translation, so getting the key back counts as
    // a missing term.
    EXPECT_NE(T(term), term) << "no English term";
    EXPECT_TRUE(ja.contains(term)) << "no Japanese term " << term;
    EXPECT_EQ(Text(open[0]), T(term));
    EXPECT_FALSE(SignedIn());
    Press(open[0], 0);
    // Code 5 opens the store and leaves the game running. Other codes with their own term restart,
    // and a plain server message just closes.
    if (code == 5) {
      EXPECT_EQ(GameFlow::StoreOpenCount(), stores + 1);
      EXPECT_EQ(GameFlow::RestartCount(), restarts);
    } else if (own) {
      EXPECT_EQ(GameFlow::RestartCount(), restarts + 1);
    } else {
      EXPECT_EQ(GameFlow::RestartCount(), restarts);
    }
  }
  for (const char* term : {"Dialog/ServerError_503", "Dialog/ServerError_Timeout", "Dialog/Retry", "UI/OK", "UI/Cancel",
                           "UI/Confirm"}) {
    EXPECT_NE(T(term), term);
    EXPECT_TRUE(ja.contains(term)) << term;
  }
  // Every message key the server sends has its terms.
  for (const char* key : {"BadRequest", "LoginFailed", "EmailInUse", "AuthFail", "SessionRefused", "OldAppVersion",
                          "AccountIsSuspended", "AccountIsBanned", "Maintain"}) {
    const std::string term = std::string("ServerErrorMessage/") + key;
    EXPECT_NE(T(term), term);
    EXPECT_TRUE(ja.contains(term)) << term;
  }
}

// The same dialogs from the server's real state.
TEST_F(ClientFaults, ServerStatesReachTheirDialogs) {
  struct Case {
    const char* name;
    // clear undoes set, because the sign-in after the loop needs the server out of maintenance and
    // the account active again.
    std::function<void()> set, clear;
    const char* term;
  };
  const Case cases[] = {
      {"maintenance", [&] { server_->SetMaintenance(true); }, [&] { server_->SetMaintenance(false); },
       "Dialog/ServerError_Maintain"},
      {"suspended", [&] { server_->SetAccountStatus(acc_.id, Korvane::Server::AccountStatus::Suspended); },
       [&] { server_->SetAccountStatus(acc_.id, Korvane::Server::AccountStatus::Active); },
       "Dialog/ServerError_AccountIsSuspended"},
      {"banned", [&] { server_->SetAccountStatus(acc_.id, Korvane::Server::AccountStatus::Banned); },
       [&] { server_->SetAccountStatus(acc_.id, Korvane::Server::AccountStatus::Active); },
       "Dialog/ServerError_AccountIsBanned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFlow::Restart();
    StoreGuest(acc_);
    c.set();
    Game::LoginManager::StartLogin();
    ASSERT_TRUE(Settle());
    auto open = OpenDialogs();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(Text(open[0]), T(c.term));
    EXPECT_FALSE(SignedIn());
    // The dialog is left open here. The restart at the top of the next case has to remove it for
    // the check on exactly one dialog to hold.
    c.clear();
  }
  // Forced out after signing in: the next request restarts.
  GameFlow::Restart();
  StoreGuest(acc_);
  Game::LoginManager::StartLogin();
  ASSERT_TRUE(Pump([&] { return SignedIn(); }));
  ASSERT_TRUE(Settle());
  // Comes after the sign-in, so the client still holds a token it believes in and learns of the
  // logout from the answer to its next request.
  ASSERT_TRUE(server_->ForceLogout(acc_.id));
  std::make_shared<API::API_CheckJWT>(nullptr)->Request(true);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(OpenDialogs().size(), 1u);
  EXPECT_EQ(Text(OpenDialogs()[0]), T("Dialog/ServerError_ForceLogout"));
}

// A success without the account (or its token) would leave the device without its identity.
TEST_F(ClientFaults, IncompleteSignInAnswersKeepTheDeviceIdentity) {
  // Code 0 marks a success, but the data is a word where the account should be. The client must
  // treat this like a lost connection and offer a retry.
  const struct {
    const char* path;
    const char* data;
  } cases[] = {{"/loginGuess", "nothing"}, {"/register", "nothing"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    GameFlow::Restart();
    Engine::PlayerPrefs::DeleteAll();
    // Stored credentials lead the login to /loginGuess; the wiped device of the other case leads
    // it to /register. The path is made a std::string because comparing the bare pointers would
    // not compare the text.
    if (std::string(c.path) == "/loginGuess") StoreGuest(acc_);
    Game::RuntimeData::Dump();  // a new start reads the device again
    server_->AddFault(c.path, Fault{.kind = Fault::Kind::Code, .code = 0, .data = c.data});
    Game::LoginManager::StartLogin();
    ASSERT_TRUE(Settle());
    auto open = OpenDialogs();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(Text(open[0]), T("Dialog/ServerError_Timeout"));
    EXPECT_FALSE(SignedIn());
    if (std::string(c.path) == "/loginGuess") {
      // The login case must still have both halves of the identity, and the register case must not
      // have stored an id it never received.
      EXPECT_EQ(Engine::PlayerPrefs::GetString("id"), acc_.id);
      EXPECT_EQ(Engine::PlayerPrefs::GetString("guessToken"), acc_.guessToken);
    } else {
      EXPECT_FALSE(Engine::PlayerPrefs::HasKey("id"));
    }
    Press(open[0], 1);  // Retry: the real answer this time
    ASSERT_TRUE(Pump([&] { return SignedIn(); }));
  }
}

// Feeds the answers to the callback directly, so nothing is sent and the path does not matter. A
// missing code is read as 0.
TEST_F(ClientFaults, AnEnvelopeWithoutCodeIsASuccess) {
  auto probe = std::make_shared<Probe>("/none");
  probe->OnApiCallback(R"({"data":{"x":5}})");
  ASSERT_TRUE(probe->data.has_value());
  EXPECT_EQ((*probe->data)["x"].AsInt(), 5);
  // Without the reset, the value from the first answer would hide whether the second one was
  // wrongly taken as a success.
  probe->data.reset();
  probe->OnApiCallback(R"({"code":1,"data":"LoginFailed"})");
  EXPECT_FALSE(probe->data.has_value());
  ASSERT_EQ(OpenDialogs().size(), 1u);
  EXPECT_EQ(Text(OpenDialogs()[0]), T("ServerErrorMessage/LoginFailed"));
}

TEST_F(ClientFaults, AnExpiredLoginRestartsAndTheLandingSignsInAgain) {
  // Plays the part of the landing place, which starts a login after each restart. It is added
  // before the first login, so the restart from the dialog finds it in place.
  GameFlow::OnRestarted() += [] { Game::LoginManager::StartLogin(); };
  Game::LoginManager::StartLogin();
  ASSERT_TRUE(Pump([&] { return SignedIn(); }));
  const std::string first = Game::RuntimeData::UserData()->jsonWebToken;
  // Moves the clock on by 86460 s, a day and a minute, after which the first token is refused as
  // expired.
  now_ += 86400 + 60;
  std::make_shared<API::API_CheckJWT>(nullptr)->Request(true);
  ASSERT_TRUE(Settle());
  auto open = OpenDialogs();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(Text(open[0]), T("Dialog/ServerError_SessionExpired"));
  // There is no Retry here, as sending the same token again would be refused again.
  EXPECT_EQ(Buttons(open[0]), std::vector<std::string>{T("UI/OK")});
  Press(open[0], 0);
  EXPECT_EQ(GameFlow::RestartCount(), 1);
  ASSERT_TRUE(Pump([&] { return SignedIn(); }));
  const std::string second = Game::RuntimeData::UserData()->jsonWebToken;
  // A different token shows that a new login took place and that the client is not still on the
  // old session.
  EXPECT_NE(second, first);
  EXPECT_EQ(Authed("/checkJWT", second).code(), 0);
}

// Both requests are waited on, and the slower one is sent first. The loading count goes 2, 1, 0,
// and the overlay has to follow the count, not the first request to finish.
TEST_F(ClientFaults, TheOverlayStaysUpUntilTheLastWaitedRequestEnds) {
  Game::LoginManager::StartLogin();
  ASSERT_TRUE(Pump([&] { return SignedIn(); }));
  ASSERT_TRUE(Settle());
  server_->AddFault("/checkJWT", Fault{.kind = Fault::Kind::Delay, .delayMs = 400});
  bool slow = false, fast = false;
  std::make_shared<API::API_CheckJWT>([&] { slow = true; })->Request(true);
  std::make_shared<API::API_CheckBaseOp>([&] { fast = true; })->Request(true);
  // Checked before any frame has run, so Request(true) itself must raise the count and show the
  // overlay.
  EXPECT_EQ(API::ProjectApiBase::LoadingCount, 2);
  EXPECT_TRUE(overlay_->activeSelf());
  ASSERT_TRUE(Pump([&] { return fast; }));
  EXPECT_FALSE(slow);
  EXPECT_EQ(API::ProjectApiBase::LoadingCount, 1);
  EXPECT_TRUE(overlay_->activeSelf());
  ASSERT_TRUE(Pump([&] { return slow; }));
  EXPECT_EQ(API::ProjectApiBase::LoadingCount, 0);
  EXPECT_FALSE(overlay_->activeSelf());
}

TEST_F(ClientFaults, GetApiUrlHasOnlyRetryDialogs) {
  // Faults on the same path are used in the order added: the first send gets the 500, the first
  // Retry the empty body, and the second Retry the real answer.
  server_->AddFault("/getApiUrl", Fault{.kind = Fault::Kind::Status, .times = 1, .status = 500});
  server_->AddFault("/getApiUrl", Fault{.kind = Fault::Kind::EmptyBody});
  std::optional<std::string> got;
  std::make_shared<API::API_GetApiURL>([&](std::string url) { got = url; })->Request(true);
  for (const char* term : {"Dialog/ServerError_503", "Dialog/ServerError_Timeout"}) {
    ASSERT_TRUE(Settle());
    auto open = OpenDialogs();
    ASSERT_EQ(open.size(), 1u) << term;
    EXPECT_EQ(Text(open[0]), T(term));
    // With Retry as the single button there is no way to a restart, which the count of 0 at the
    // end confirms.
    EXPECT_EQ(Buttons(open[0]), std::vector<std::string>{T("Dialog/Retry")});
    Press(open[0], 0);
  }
  ASSERT_TRUE(Pump([&] { return got.has_value(); }));
  EXPECT_EQ(GameFlow::RestartCount(), 0);
}

TEST_F(ClientFaults, BodiesHeadersAndInspectionCopies) {
  auto probe = std::make_shared<Probe>("/content/server/server.json", API::RequestTraits{.method = API::HTTPMethod::GET});
  probe->AddParam("a", 1);
  probe->AddParam("a", 2);  // the first value stays
  // A null value is left out of the body, while the empty string on the next line is kept.
  probe->AddParam("none", nullptr);
  probe->AddParam("empty", "");
  probe->AddParam("pwd", "hunter2");
  probe->AddHeader("x-extra", "1");
  probe->AddHeader("x-extra", "2");
  // The body to be sent holds the real password; masking applies to the inspection copy checked
  // further down.
  EXPECT_EQ(probe->GetApiURL().GetRequestBodyJson().ToString(), R"({"a":1,"empty":"","pwd":"hunter2"})");
  EXPECT_EQ(probe->GetHTTPMethodString(), "GET");
  // Read before the request is made, so it is the number the next request object will carry in its
  // name.
  const int first = RavikCommon::API::ApiRequest::instanceCount;
  probe->Request(true);
  ASSERT_TRUE(Pump([&] { return probe->data.has_value() || !OpenDialogs().empty(); }));
  EXPECT_TRUE(probe->data.has_value());  // a GET without a body reached the content file
  auto kept = RavikCommon::API::ApiRequest::Kept();
  ASSERT_FALSE(kept.empty());
  auto* r = kept.back();
  EXPECT_EQ(r->gameObject()->name(), "ApiRequest #" + std::to_string(first));
  EXPECT_EQ(r->gameObject()->transform()->parent()->gameObject()->name(), "ApiRequestRoot");
  // The copy kept for inspection masks the password and the authorization header but leaves the
  // rest readable. The header added twice keeps its first value, as the parameter did.
  EXPECT_EQ(r->requestJson, R"({"a":1,"empty":"","pwd":"***"})");
  EXPECT_NE(r->heading.find(R"("authorization":"***")"), std::string::npos) << r->heading;
  EXPECT_NE(r->heading.find(R"("x-extra":"1")"), std::string::npos) << r->heading;

  // Only the last 32 request objects are kept.
  for (int i = 0; i < 40; ++i) std::make_shared<Probe>("/checkBaseOp")->Request(false);
  ASSERT_TRUE(Settle());
  Frames(2);
  // With the probe's own object, 41 were made, numbered first to first + 40. The 32 kept are first
  // + 9 to first + 40, and the root must hold no more children than that.
  kept = RavikCommon::API::ApiRequest::Kept();
  ASSERT_EQ(kept.size(), 32u);
  EXPECT_EQ(kept.back()->gameObject()->name(), "ApiRequest #" + std::to_string(first + 40));
  EXPECT_EQ(RavikCommon::API::ApiRequest::ApiRequestRoot()->transform()->childCount(), 32);
}

// The request's own header lines as they went out on the wire, read by a bare loopback listener
// that answers one envelope and closes.
std::vector<std::string> WireHeaders(const std::shared_ptr<API::ProjectApiBase>& request,
                                     const std::function<bool(std::function<bool()>)>& pump) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so the system picks a free one; getsockname then reads it back for the
  // address given to the request.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // A failed setup returns an empty list, which makes the caller's comparison of names fail.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0) return {};
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  std::string head;
  // accept and recv block, so they run on their own thread while this one pumps the client's
  // frames. The socket is already listening, so the client can connect even before accept is
  // reached.
  std::thread peer([&] {
    const int c = ::accept(fd, nullptr, nullptr);
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      // Zero means the client closed the connection and a negative value is an error; either ends
      // the reading with whatever has arrived.
      if (n <= 0) break;
      head.append(buf, static_cast<size_t>(n));
    }
    // The length must match the body: {"code":0, and "data":{}} are 10 characters each, 20
    // together.
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 20\r\nConnection: close\r\n\r\n{\"code\":0,\"data\":{}}";
    ::send(c, answer.data(), answer.size(), 0);
    ::close(c);
  });
  // Has to come before the request is sent, or it would go to the usual server and the listener
  // would wait in accept.
  request->SetServerAddressOverride("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
  request->Request(false);
  pump([] { return Engine::Net::HttpClient::Of(Engine::World::Get()).pending() == 0; });
  // head is written by the peer thread, so it may be read only after the join.
  peer.join();
  ::close(fd);
  std::vector<std::string> names;
  std::istringstream lines(head.substr(0, head.find("\r\n\r\n")));
  std::string line;
  std::getline(lines, line);  // the request line
  while (std::getline(lines, line)) {
    // Cutting at the colon also drops the carriage return that getline leaves at the end of the
    // line.
    const std::string name = line.substr(0, line.find(':'));
    if (name != "Host" && name != "Content-Length") names.push_back(name);  // the HTTP client's own
  }
  return names;
}

TEST_F(ClientFaults, HeadersGoOutJsonFirstThenTheExtrasInTheOrderAdded) {
  auto probe = std::make_shared<Probe>("/checkBaseOp");
  probe->AddHeader("x-zeta", "1");
  probe->AddHeader("X-Alpha", "2");
  // Pump belongs to the fixture and WireHeaders is a free function, so the pump is handed in as a
  // callable.
  const auto names = WireHeaders(probe, [&](std::function<bool()> done) { return Pump(std::move(done)); });
  // The comparison is exact: x-zeta ahead of X-Alpha shows that the extras are not sorted, and the
  // capitals show that names go out as written.
  EXPECT_EQ(names, (std::vector<std::string>{"Content-Type", "Accept", "authorization", "x-request-id", "x-zeta",
                                             "X-Alpha"}));
  // The listener's empty data object still counts as a success.
  EXPECT_TRUE(probe->data.has_value());
}

}  // namespace
