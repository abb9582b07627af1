#pragma once
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/HttpClient.h"
#include "server/GameServer.h"
#include "tests/support/TestWorld.h"

namespace Korvane::Testing {

using Json = nlohmann::json;

// The rule the client's temporary header follows: 19 letters, then the five digits (the agreed
// first one, four adding up to the agreed sum) each put at a random place before the last character.
inline std::string TempToken(int lead = 7, int sum = 9) {
  static std::mt19937 rng(12345);
  static const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string t;
  for (int i = 0; i < 19; ++i) t.push_back(letters[rng() % letters.size()]);
  int left = sum, digits[5] = {lead, 0, 0, 0, 0};
  for (int i = 1; i < 4; ++i) {
    digits[i] = std::min<int>(static_cast<int>(rng() % 10), left);
    left -= digits[i];
  }
  digits[4] = left;
  for (int d : digits) t.insert(t.begin() + static_cast<long>(rng() % t.size()), static_cast<char>('0' + d));
  return t;
}

inline std::string NewRequestId() {
  static std::atomic<int> n{0};
  static std::random_device rd;
  return "req-" + std::to_string(rd()) + "-" + std::to_string(rd()) + "-" + std::to_string(n++);
}

struct Answer {
  Engine::Net::HttpResult http;
  Json envelope;  // discarded when the body is no JSON
  int code() const { return envelope.is_object() ? envelope.value("code", 0) : -1; }
  const Json& data() const { return envelope["data"]; }
};

constexpr int kVersion = 100000000;

// A world, its HTTP client and a game server of its own on a free loopback port, with a clock
// the test sets and every server log line kept.
class ServerTest : public WorldTest {
 public:
  void SetUp() override {
    WorldTest::SetUp();
    dir_ = std::make_unique<TempDir>();
    Korvane::Server::Options o = ServerOptions();
    server_ = std::make_unique<Korvane::Server::GameServer>(o);
    ASSERT_TRUE(server_->Start());
  }
  void TearDown() override {
    WorldTest::TearDown();  // the client's connections close first
    if (server_) server_->Stop();
    server_.reset();
    dir_.reset();
  }

  virtual Korvane::Server::Options ServerOptions() {
    Korvane::Server::Options o;
    o.accountFile = (dir_->path() / "accounts.sqlite").string();
    o.contentRoot = KORVANE_TEST_CONTENT;
    o.hashIterations = 1000;  // cheap for tests; the default is far higher
    o.clock = [this] { return now_.load(); };
    o.logSink = [this](std::string_view line) {
      std::lock_guard lock(logMutex_);
      serverLog_.emplace_back(line);
    };
    o.logFile = (dir_->path() / "server.log").string();
    return o;
  }

  std::string accountFile() const { return (dir_->path() / "accounts.sqlite").string(); }

  Engine::Net::HttpClient& client() { return Engine::Net::HttpClient::Of(world()); }

  // Sends and ticks the world until the answer is there.
  Answer Send(const std::string& path, const std::string& body, const std::string& authorization,
              const std::string& requestId = NewRequestId()) {
    Engine::Net::HttpRequest req;
    req.url = server_->url() + path;
    req.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    if (!authorization.empty()) req.headers.emplace_back("authorization", authorization);
    if (!requestId.empty()) req.headers.emplace_back("x-request-id", requestId);
    req.body = body;
    std::optional<Engine::Net::HttpResult> got;
    client().Send(std::move(req), [&](const Engine::Net::HttpResult& r) { got = r; });
    for (int i = 0; i < 20000 && !got; ++i) {
      world().Tick(0.01f);
      if (!got) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(got.has_value());
    Answer a;
    a.http = got.value_or(Engine::Net::HttpResult{});
    a.envelope = Json::parse(a.http.body, nullptr, false);
    return a;
  }
  Answer Temp(const std::string& path, Json body, const std::string& requestId = NewRequestId()) {
    return Send(path, body.dump(), "Bearer " + TempToken(), requestId);
  }
  Answer Authed(const std::string& path, const std::string& jwt, Json body = Json::object()) {
    return Send(path, body.dump(), "Bearer " + jwt);
  }

  struct Account {
    std::string id, guessToken, jwt;
    Json data;
  };
  Answer Register(const std::string& name = "") {
    return Temp("/register", {{"name", name}, {"version", kVersion}, {"platform", 2}});
  }
  Answer LoginGuess(const std::string& id, const std::string& guessToken, const std::string& requestId = NewRequestId()) {
    return Temp("/loginGuess",
                {{"deviceToken", "3f0c5a4e-1111-4222-8333-944445555666"}, {"version", kVersion}, {"platform", 2},
                 {"id", id}, {"guessToken", guessToken}},
                requestId);
  }
  // Registers a fresh device and signs it in as a guest.
  Account NewAccount() {
    Account acc;
    Answer reg = Register();
    EXPECT_EQ(reg.code(), 0) << reg.http.body;
    acc.id = reg.data().value("id", "");
    acc.guessToken = reg.data().value("guessToken", "");
    Answer login = LoginGuess(acc.id, acc.guessToken);
    EXPECT_EQ(login.code(), 0) << login.http.body;
    acc.jwt = login.data().value("jwt", "");
    acc.data = login.data();
    return acc;
  }

  std::vector<std::string> ServerLog() {
    std::lock_guard lock(logMutex_);
    return serverLog_;
  }

  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<Korvane::Server::GameServer> server_;
  std::atomic<std::int64_t> now_{1767268800};  // 2026-01-01 12:00 UTC
  std::mutex logMutex_;
  std::vector<std::string> serverLog_;
};

}  // namespace Korvane::Testing
