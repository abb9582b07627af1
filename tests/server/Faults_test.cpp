/*
 * Sends real requests from the test client to a server told to misbehave, and checks both what the
 * client sees and what the server did. AddFault queues a fault for one path and requests to that
 * path use it up, so a test queues first, sends second, and may then expect normal answers. Later
 * tests stop the server, search its log and files for secret values, and ask for content files
 * inside and outside its root. Where client().Send is called directly, world().Tick runs in a loop
 * until the callback has stored a result.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "tests/server/ServerFixture.h"

namespace {

using namespace Korvane::Testing;
using Engine::Net::TransportError;
using Fault = Korvane::Server::Fault;

using ServerFaults = ServerTest;

TEST_F(ServerFaults, EachFaultOfThePlanReachesTheClient) {
  Account acc = NewAccount();
  // The limit has to lie between the two delays used here: the 1000 ms one must time out and the
  // 50 ms one at the end must get through.
  client().SetTimeout(0.3);
  struct Case {
    const char* name;
    Fault fault;
    TransportError error;
    int status;
    int code;  // -1: the body is no envelope
  };
  // Two rows end in NoBody and differ only in status: an empty body still comes with its 200,
  // while an answer lost after commit brings no status at all and shows 0.
  const Case cases[] = {
      {"status", {.kind = Fault::Kind::Status, .status = 500}, TransportError::None, 500, 6},
      {"delay past the time-out", {.kind = Fault::Kind::Delay, .delayMs = 1000}, TransportError::Timeout, 0, -1},
      {"empty body", {.kind = Fault::Kind::EmptyBody}, TransportError::NoBody, 200, -1},
      {"bad JSON", {.kind = Fault::Kind::BadJson}, TransportError::None, 200, -1},
      {"a given code", {.kind = Fault::Kind::Code, .code = 3, .data = "Maintain"}, TransportError::None, 200, 3},
      {"answer lost after commit", {.kind = Fault::Kind::LostAfterCommit}, TransportError::NoBody, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_->AddFault("/checkJWT", c.fault);
    Answer a = Authed("/checkJWT", acc.jwt);
    EXPECT_EQ(a.http.error, c.error) << a.http.errorText;
    EXPECT_EQ(a.http.status, c.status);
    EXPECT_EQ(a.code(), c.code) << a.http.body;
    // An entry that gives no count serves one request, so each row leaves the path's plan empty
    // for the next one.
    EXPECT_EQ(server_->faultsLeft("/checkJWT"), 0);
  }
  // With the plan used up the path answers again; a short delay only delays.
  server_->AddFault("/checkJWT", {.kind = Fault::Kind::Delay, .delayMs = 50});
  EXPECT_EQ(Authed("/checkJWT", acc.jwt).code(), 0);
}

TEST_F(ServerFaults, StatusRepeatsItsCountThenTheRequestRuns) {
  server_->AddFault("/register", {.kind = Fault::Kind::Status, .times = 4, .status = 503});
  // All five sends share this id, as retries would. The last one succeeds, so a 503 from the plan
  // does not use the id up.
  const std::string rid = NewRequestId();
  for (int i = 0; i < 4; ++i) {
    Answer a = Temp("/register", {{"version", kVersion}, {"platform", 2}}, rid);
    EXPECT_EQ(a.http.status, 503);
  }
  Answer a = Temp("/register", {{"version", kVersion}, {"platform", 2}}, rid);
  EXPECT_EQ(a.http.status, 200);
  EXPECT_EQ(a.code(), 0);
}

TEST_F(ServerFaults, SignInWhoseAnswerWasLostIsReplayedNotRepeated) {
  Answer reg = Register();
  const std::string id = reg.data()["id"], guessToken = reg.data()["guessToken"];
  server_->AddFault("/loginGuess", {.kind = Fault::Kind::LostAfterCommit});
  const std::string rid = NewRequestId();
  Answer lost = LoginGuess(id, guessToken, rid);
  EXPECT_EQ(lost.http.error, TransportError::NoBody);

  // The retry with the same id gets the committed answer: the same token, the day's credit once.
  Answer retry = LoginGuess(id, guessToken, rid);
  ASSERT_EQ(retry.code(), 0);
  const std::string jwt = retry.data()["jwt"];
  EXPECT_EQ(Authed("/checkJWT", jwt).code(), 0);
  EXPECT_EQ(retry.data()["user"]["gold"], 6000);
  Answer fresh = LoginGuess(id, guessToken);
  EXPECT_EQ(fresh.data()["user"]["gold"], 6000);
  EXPECT_EQ(fresh.data()["user"]["totalLoginDay"], 1);
  // Gold and day count would look the same after a second real sign-in on the same day, as the
  // fresh one above shows; the log line is what tells a replay apart.
  bool replayed = false;
  for (const std::string& line : ServerLog()) replayed |= line.find("(replayed)") != std::string::npos;
  EXPECT_TRUE(replayed);
}

TEST_F(ServerFaults, StoppedServerRefuses) {
  const std::string url = server_->url();
  server_->Stop();
  Engine::Net::HttpRequest req{Engine::Net::HttpMethod::Post, url + "/checkJWT", {}, "{}"};
  std::optional<Engine::Net::HttpResult> got;
  client().Send(req, [&](const Engine::Net::HttpResult& r) { got = r; });
  // Each pass sleeps at least 1 ms, so a result that never comes fails the assertion below after
  // five seconds or more instead of hanging the test.
  for (int i = 0; i < 5000 && !got; ++i) {
    world().Tick(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(got->error, TransportError::Refused);
}

std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(ServerFaults, SecretsAppearInNoLogLineAndNotInPlainInTheServersFiles) {
  Engine::LogCapture clientLog;
  Account acc = NewAccount();
  const std::string pwd = "pw-" + NewRequestId();
  Answer bind = Authed("/bindEmail", acc.jwt, {{"email", "sec@example.invalid"}, {"pwd", pwd}});
  const std::string authID = bind.data()["authID"];
  Answer byEmail = Temp("/loginEmail", {{"deviceToken", "d"}, {"version", kVersion}, {"platform", 2},
                                        {"email", "sec@example.invalid"}, {"pwd", pwd}});
  const std::string jwt2 = byEmail.data()["jwt"];
  const std::string authID2 = byEmail.data()["user"]["authID"];
  Answer byAuth = Temp("/loginAuth", {{"deviceToken", "d"}, {"version", kVersion}, {"platform", 2}, {"id", acc.id},
                                      {"authID", authID}});
  ASSERT_EQ(byAuth.code(), 0);
  const std::string jwt3 = byAuth.data()["jwt"];
  server_->Stop();  // the log file and the account file are complete now

  const std::vector<std::string> secrets = {acc.guessToken, acc.jwt, pwd, authID, authID2, jwt2, jwt3};
  std::vector<std::string> lines = ServerLog();
  for (const auto& l : clientLog.Lines()) lines.push_back(l.text);
  ASSERT_FALSE(lines.empty());
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir_->path())) files.push_back(entry.path());
  ASSERT_GE(files.size(), 2u);  // the account file (and its WAL, when kept) and the log
  for (const std::string& secret : secrets) {
    // An empty value is found at position 0 of every string, and a very short one could match by
    // chance; either would make the search meaningless.
    ASSERT_GE(secret.size(), 8u);
    for (const std::string& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    for (const auto& f : files) EXPECT_EQ(FileBytes(f).find(secret), std::string::npos) << f;
  }
}

class ServerContentFiles : public ServerTest {
 protected:
  // The root is one level below dir_, so outside.txt is a single .. away from it, and link.txt
  // sits inside the root but leads out to the same file. The test tries both ways.
  Korvane::Server::Options ServerOptions() override {
    namespace fs = std::filesystem;
    Korvane::Server::Options o = ServerTest::ServerOptions();
    root_ = dir_->path() / "root";
    fs::create_directories(root_ / "tables");
    fs::copy(fs::path(KORVANE_TEST_CONTENT) / "server", root_ / "server", fs::copy_options::recursive);
    std::ofstream(root_ / "tables" / "a.json") << "{\"a\":1}";
    std::ofstream(dir_->path() / "outside.txt") << "private";
    fs::create_symlink(dir_->path() / "outside.txt", root_ / "tables" / "link.txt");
    o.contentRoot = root_.string();
    return o;
  }
  Answer Get(const std::string& path) {
    Engine::Net::HttpRequest req{Engine::Net::HttpMethod::Get, server_->url() + path, {}, ""};
    std::optional<Engine::Net::HttpResult> got;
    client().Send(req, [&](const Engine::Net::HttpResult& r) { got = r; });
    for (int i = 0; i < 5000 && !got; ++i) {
      world().Tick(0.01f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Answer a;
    a.http = got.value_or(Engine::Net::HttpResult{});
    return a;
  }
  std::filesystem::path root_;
};

TEST_F(ServerContentFiles, ServesRegularFilesInsideItsRootOnly) {
  Answer ok = Get("/content/tables/a.json");
  EXPECT_EQ(ok.http.status, 200);
  EXPECT_EQ(ok.http.body, "{\"a\":1}");
  // %2e%2e is .. in percent encoding and %00 a zero byte, so a check on the raw text alone would
  // not see them. /content/tables is a directory, not a file.
  for (const char* path : {"/content/../outside.txt", "/content/tables/../../outside.txt",
                           "/content/%2e%2e/outside.txt", "/content/tables/link.txt", "/content/tables",
                           "/content/tables/missing.json", "/content/%00"}) {
    SCOPED_TRACE(path);
    Answer a = Get(path);
    EXPECT_NE(a.http.status, 200);
    // An error answer could still carry the file's text, so the body is checked as well as the
    // status.
    EXPECT_EQ(a.http.body.find("private"), std::string::npos);
  }
}

}  // namespace
