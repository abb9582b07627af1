// The local game server over loopback: the mixed load next to a bare cpp-httplib server (rate as
// a share of it, p50, p99, and the reads' own); requests per second and latency percentiles of a read
// (/checkJWT: token and account checks) and a write (/updateTutorialRecord: one committed
// transaction with its stored answer), 8 keep-alive connections at once; and the client's cost
// per request over a bare cpp-httplib round trip, through the HTTP client and as a game request;
// a battle report (after an un-timed /enterBattle), a ten-draw gacha, a claim of the gift box, and the client's
// cost of applying a battle report's answer.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GeneralModule/API/APICore/ApiBase.h"
#include "Programme/API/AccountRequests.h"
#include "Programme/API/Battle/BattleRequests.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "server/GameServer.h"

namespace {

using Json = nlohmann::json;
constexpr int kConnections = 8;
constexpr const char* kTempToken = "Bearer abc7defg1hij2klm3no3pqrs";  // the temporary header's shape

struct BenchServer {
  std::filesystem::path dir;
  std::unique_ptr<Korvane::Server::GameServer> server;
  std::vector<std::string> jwts;  // one signed-in account per connection
  std::atomic<long> nextId{0};
  std::atomic<std::int64_t> clockTicks{0};

  BenchServer() {
    char pattern[] = "/tmp/korvane-server-bench-XXXXXX";
    dir = mkdtemp(pattern);
    Korvane::Server::Options o;
    o.accountFile = (dir / "accounts.sqlite").string();
    o.contentRoot = KORVANE_SOURCE_CONTENT;
    o.hashIterations = 10000;
    o.threads = kConnections;
    o.logSink = [](std::string_view) {};
    if (const char* log = std::getenv("KORVANE_BENCH_SERVER_LOG")) o.logFile = log;  // every request's time
    // Half an hour passes per request, so stamina refills between battles; logins outlast the run.
    o.clock = [this] { return std::int64_t{1767268800} + 1800 * clockTicks++; };
    o.sessionSeconds = 2000000000;
    o.testGrants = true;  // the gacha's gems
    server = std::make_unique<Korvane::Server::GameServer>(o);
    if (!server->Start()) std::abort();
    httplib::Client cli(server->url());
    for (int i = 0; i < kConnections; ++i) {
      Json reg = Json::parse(Post(cli, "/register", {{"version", 100000000}, {"platform", 2}}, kTempToken));
      Json login = Json::parse(Post(cli, "/loginGuess",
                                    {{"version", 100000000}, {"platform", 2}, {"deviceToken", "bench"},
                                     {"id", reg["data"]["id"]}, {"guessToken", reg["data"]["guessToken"]}},
                                    kTempToken));
      jwts.push_back("Bearer " + login["data"]["jwt"].get<std::string>());
    }
  }
  ~BenchServer() {
    server->Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string RequestId() { return "bench-request-" + std::to_string(nextId++) + "-0000"; }
  std::string Post(httplib::Client& cli, const std::string& path, const Json& body, const std::string& auth) {
    httplib::Headers h = {{"authorization", auth}, {"x-request-id", RequestId()}};
    auto res = cli.Post(path.c_str(), h, body.dump(), "application/json");
    return res ? res->body : std::string();
  }
};

BenchServer& Server() {
  static BenchServer s;
  return s;
}

void Percentiles(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))]; };
  // Each connection's percentiles, averaged over the connections.
  state.counters["p50_us"] = benchmark::Counter(at(0.50), benchmark::Counter::kAvgThreads);
  state.counters["p99_us"] = benchmark::Counter(at(0.99), benchmark::Counter::kAvgThreads);
}

void Run(benchmark::State& state, const std::string& path, bool write) {
  BenchServer& s = Server();
  httplib::Client cli(s.server->url());
  cli.set_keep_alive(true);
  cli.set_tcp_nodelay(true);
  const std::string& jwt = s.jwts[static_cast<size_t>(state.thread_index()) % s.jwts.size()];
  std::vector<double> micros;
  micros.reserve(1 << 16);
  int step = 0;
  for (auto _ : state) {
    const Json body = write ? Json{{"tutorialRecord", {{"isCompleted", false}, {"step", 1 + (step++ % 11)}}}} : Json::object();
    const auto t0 = std::chrono::steady_clock::now();
    const std::string answer = s.Post(cli, path, body, jwt);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    if (answer.find("\"code\":0") == std::string::npos) {
      state.SkipWithError("request failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  Percentiles(state, micros);
}

void BM_ServerRead(benchmark::State& state) { Run(state, "/checkJWT", false); }
void BM_ServerWrite(benchmark::State& state) { Run(state, "/updateTutorialRecord", true); }
BENCHMARK(BM_ServerRead)->Threads(kConnections)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ServerWrite)->Threads(kConnections)->UseRealTime()->MinTime(2.0);

// One timed request per iteration after an un-timed preparation that gives its body (none:
// the preparation failed).
void RunPrepared(benchmark::State& state, const std::string& path,
                 const std::function<std::optional<Json>(BenchServer&, httplib::Client&, const std::string&)>& prepare) {
  BenchServer& s = Server();
  httplib::Client cli(s.server->url());
  cli.set_keep_alive(true);
  cli.set_tcp_nodelay(true);
  const std::string& jwt = s.jwts[static_cast<size_t>(state.thread_index()) % s.jwts.size()];
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    const std::optional<Json> body = prepare(s, cli, jwt);
    if (!body) {
      state.SkipWithError("preparation failed");
      break;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const std::string answer = s.Post(cli, path, *body, jwt);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
    if (answer.find("\"code\":0") == std::string::npos) {
      state.SkipWithError("request failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  Percentiles(state, micros);
}

// /battleReport of a cleared three-stage run (the kills of the shipped victory): battle id check,
// ratings, drops, rank, stamina.
void BM_ServerBattleReport(benchmark::State& state) {
  RunPrepared(state, "/battleReport", [](BenchServer& s, httplib::Client& cli, const std::string& jwt) -> std::optional<Json> {
    const Json enter = Json::parse(s.Post(cli, "/enterBattle", {{"theaterID", "Sample_1"}}, jwt), nullptr, false);
    if (!enter.is_object() || enter.value("code", -1) != 0) return std::nullopt;
    const Json record = {{"theaterID", "Sample_1"}, {"battleID", enter["data"]["battleID"]},
                         {"completedStageIDList", {101, 102, 103}}, {"totalStageAmount", 3},
                         {"deadCharacterIDList", Json::array()}, {"enemyKillCount", 22}};
    return Json{{"theaterID", "Sample_1"}, {"battleRecord", record}};
  });
}
BENCHMARK(BM_ServerBattleReport)->Threads(kConnections)->UseManualTime()->MinTime(2.0);

// A ten-draw /gacha on the banner "Ashfall": the cost, ten draws, their credits, the count
// (the gems come from two un-timed test grants).
void BM_ServerGacha10(benchmark::State& state) {
  RunPrepared(state, "/gacha", [](BenchServer& s, httplib::Client& cli, const std::string& jwt) -> std::optional<Json> {
    for (int i = 0; i < 2; ++i)
      if (s.Post(cli, "/addGem", Json::object(), jwt).find("\"code\":0") == std::string::npos) return std::nullopt;
    return Json{{"gachaID", "Ashfall"}, {"gachaCount", 10}};
  });
}
BENCHMARK(BM_ServerGacha10)->Threads(kConnections)->UseManualTime()->MinTime(2.0);

// /claimAllGift: the box's rows, the credits and the stored answer (an empty box after the first).
void BM_ServerClaimAllGift(benchmark::State& state) { Run(state, "/claimAllGift", false); }
BENCHMARK(BM_ServerClaimAllGift)->Threads(kConnections)->UseRealTime()->MinTime(2.0);

// A bare cpp-httplib server on the same machine, as many workers, answering every POST with a
// fixed envelope: the floor the game server's figures are set against.
std::array<double, kConnections> g_bareRate{};  // requests per second of each connection, last run

struct BareServer {
  httplib::Server http;
  std::thread thread;
  int port = 0;
  BareServer() {
    http.new_task_queue = [] { return new httplib::ThreadPool(kConnections); };
    http.set_tcp_nodelay(true);
    http.set_keep_alive_max_count(100000);
    http.Post(".*", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"code":0,"data":null})", "application/json");
    });
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~BareServer() {
    http.stop();
    thread.join();
  }
};

void BM_BareServerEnvelope(benchmark::State& state) {
  static BareServer bare;
  BenchServer& s = Server();
  httplib::Client cli("127.0.0.1", bare.port);
  cli.set_keep_alive(true);
  cli.set_tcp_nodelay(true);
  std::vector<double> micros;
  micros.reserve(1 << 16);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(s.Post(cli, "/checkJWT", Json::object(), s.jwts[0]));
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  g_bareRate[static_cast<size_t>(state.thread_index())] = static_cast<double>(state.iterations()) / seconds;
  state.SetItemsProcessed(state.iterations());
  Percentiles(state, micros);
}
BENCHMARK(BM_BareServerEnvelope)->Threads(kConnections)->UseRealTime()->MinTime(2.0);

// The mixed load on 8 connections: half reads (/checkJWT, /getGiftList, /theaterList,
// /getMissionRecord), and battle joins and reports, gem grants and draws, gift claims. Reports the
// rate as a share of the bare server's (`of_bare`), p50 and p99 of all, and of the reads alone.
void BM_ServerMixed(benchmark::State& state) {
  BenchServer& s = Server();
  httplib::Client cli(s.server->url());
  cli.set_keep_alive(true);
  cli.set_tcp_nodelay(true);
  const std::string& jwt = s.jwts[static_cast<size_t>(state.thread_index()) % s.jwts.size()];
  std::vector<double> all, reads;
  all.reserve(1 << 16);
  reads.reserve(1 << 15);
  const char* const kReads[] = {"/checkJWT", "/getGiftList", "/theaterList", "/getMissionRecord"};
  Json battleId;
  size_t step = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const size_t k = step++ % 10;
    std::string path;
    Json body = Json::object();
    if (k % 2 == 0) {
      path = kReads[(k / 2) % 4];
    } else if (k == 1) {
      path = "/enterBattle";
      body = {{"theaterID", "Sample_1"}};
    } else if (k == 3) {
      path = "/battleReport";
      body = {{"theaterID", "Sample_1"},
              {"battleRecord", {{"theaterID", "Sample_1"}, {"battleID", battleId}, {"completedStageIDList", {101, 102, 103}},
                                {"totalStageAmount", 3}, {"deadCharacterIDList", Json::array()}, {"enemyKillCount", 22}}}};
    } else if (k == 5) {
      path = "/addGem";
    } else if (k == 7) {
      path = "/gacha";
      body = {{"gachaID", "Ashfall"}, {"gachaCount", 1}};
    } else {
      path = "/claimAllGift";
    }
    const auto t0 = std::chrono::steady_clock::now();
    const std::string answer = s.Post(cli, path, body, jwt);
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    all.push_back(us);
    if (k % 2 == 0) reads.push_back(us);
    const Json envelope = Json::parse(answer, nullptr, false);
    if (!envelope.is_object() || envelope.value("code", -1) != 0) {
      state.SkipWithError(("request failed: " + path + " " + answer.substr(0, 200)).c_str());
      break;
    }
    if (k == 1) battleId = envelope["data"]["battleID"];
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double bare = 0;
  for (double r : g_bareRate) bare += r;
  if (bare > 0) state.counters["of_bare"] = static_cast<double>(state.iterations()) / seconds / bare;
  state.SetItemsProcessed(state.iterations());
  Percentiles(state, all);
  if (!reads.empty()) {
    std::sort(reads.begin(), reads.end());
    const auto at = [&](double q) { return reads[std::min(reads.size() - 1, static_cast<size_t>(q * reads.size()))]; };
    state.counters["read_p50_us"] = benchmark::Counter(at(0.50), benchmark::Counter::kAvgThreads);
    state.counters["read_p99_us"] = benchmark::Counter(at(0.99), benchmark::Counter::kAvgThreads);
  }
}
BENCHMARK(BM_ServerMixed)->Threads(kConnections)->UseRealTime()->MinTime(2.0);

// The client's side of a battle report's answer: rank, stamina, ratings, the clear record, the
// credits of rating rewards and drops, gold and the result.
class AppliedReport : public API::API_BattleReport {
 public:
  using API_BattleReport::API_BattleReport;
  using API_BattleReport::OnApiCallback;
};

void BM_ClientApplyBattleReport(benchmark::State& state) {
  Engine::Log::SetConsoleEnabled(false);
  Engine::World world;
  Game::RuntimeData::GetInstance()._userData = std::make_shared<Data::UserData>();
  Game::RuntimeData::GetInstance().inventory = std::make_shared<Data::InventoryData>();
  const std::string answer = Json{{"code", 0},
                                  {"data",
                                   {{"rank", 2}, {"rankEXP", 240}, {"isRankUp", false}, {"stamina", 16200},
                                    {"lastStaminaTime", 1767268800}, {"allCompletedRating", {"1", "2"}},
                                    {"newCompletedRating", Json::array()},
                                    {"battleRecord", {{"theaterID", "Sample_1"}, {"ratingRecord", {"1", "2"}}, {"completedCount", 2}}},
                                    {"ratingRewardItem", Json::array()},
                                    {"dropItem", {{{"id", "7_1001"}, {"itemType", 7}, {"subID", 1001}, {"quantity", 2}},
                                                  {{"id", "7_1002"}, {"itemType", 7}, {"subID", 1002}, {"quantity", 1}}}},
                                    {"gold", 90}}}}
                                 .dump();
  Engine::JSONNode record = Engine::JSONNode::Object();
  record["theaterID"] = Engine::JSONNode("Sample_1");
  for (auto _ : state) {
    auto api = std::make_shared<AppliedReport>(record, [](std::shared_ptr<Data::GamePlayResultData> r) {
      benchmark::DoNotOptimize(r.get());
    });
    api->OnApiCallback(answer);
    world.Tick(0.0f);  // the end-of-frame clean-up of the credited items
  }
  state.SetItemsProcessed(state.iterations());
  Game::RuntimeData::Dump();
}
BENCHMARK(BM_ClientApplyBattleReport);

// One connection, one request at a time: a bare cpp-httplib round trip ...
void BM_BareRoundTrip(benchmark::State& state) {
  BenchServer& s = Server();
  httplib::Client cli(s.server->url());
  cli.set_keep_alive(true);
  cli.set_tcp_nodelay(true);
  for (auto _ : state) benchmark::DoNotOptimize(s.Post(cli, "/checkJWT", Json::object(), s.jwts[0]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareRoundTrip)->UseRealTime();

// ... and the same through the world's client: a worker thread's transfer and the completion
// delivered in the next frame (frames ticked as fast as they go).
void BM_NetClientRoundTrip(benchmark::State& state) {
  BenchServer& s = Server();
  Engine::World world;
  auto& client = Engine::Net::HttpClient::Of(world);
  Engine::Net::HttpRequest req;
  req.url = s.server->url() + "/checkJWT";
  req.headers = {{"Content-Type", "application/json"}, {"authorization", s.jwts[0]}};
  req.body = "{}";
  for (auto _ : state) {
    req.headers.resize(2);
    req.headers.emplace_back("x-request-id", s.RequestId());
    bool done = false;
    client.Send(req, [&](const Engine::Net::HttpResult& r) { done = true; benchmark::DoNotOptimize(r.body); });
    while (!done) world.Tick(0.0f);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NetClientRoundTrip)->UseRealTime();

// ... and the same as a game request: the request object with its headers and body, the
// inspection copies, the envelope and the callback.
void BM_GameRequestRoundTrip(benchmark::State& state) {
  BenchServer& s = Server();
  Engine::Log::SetConsoleEnabled(false);
  Engine::World world;
  RavikCommon::API::ApiURL::ApiServerAddress = s.server->url();
  Game::RuntimeData::UserData()->jsonWebToken = s.jwts[0].substr(std::string_view("Bearer ").size());
  for (auto _ : state) {
    bool done = false;
    std::make_shared<API::API_CheckJWT>([&] { done = true; })->Request(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < deadline) world.Tick(0.0f);
    if (!done) {
      state.SkipWithError("request failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  Game::RuntimeData::Dump();
}
BENCHMARK(BM_GameRequestRoundTrip)->UseRealTime();

}  // namespace
