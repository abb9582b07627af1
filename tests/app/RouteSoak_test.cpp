// Fifty devices play the shipped route at once, each a korvane process with its own data folder,
// against one korvane-server that misbehaves on a plan (503 in bursts, slow answers, answers cut
// after their commit, time-outs) and is killed (SIGKILL) mid-soak and started again on its account
// file. Every device finishes, pressing Retry at the dialogs of lost connections; afterwards each
// device's account equals its server row, and the ledger shows every grant once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/server/Rows.h"
#include "apps/korvane/HeadlessRun.h"
#include "apps/korvane/Route.h"
#include "engine/assets/Assets.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace Korvane::App;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Game seconds a device plays on after the last answer that told it its stamina: what its own
// clock adds to the stamina the server stored.
constexpr long long kClockRecountSeconds = 60;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) out.push_back(text.substr(from, nl - from));
  return out;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Each row as column texts, over a read-only connection of the test's own.
using Rows = std::vector<std::vector<std::string>>;
Rows Query(const std::string& file, const std::string& sql, const std::string& bind = {}) {
  return Korvane::Testing::Rows(file).Query(sql, bind);
}

pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// The server's line for an account, in the form the device prints it, from the account file.
std::string ServerLine(const std::string& db, const std::string& id) {
  const Rows a = Query(db,
                       "SELECT a.gold, a.gem_paid, a.gem_free, a.stone, a.stamina, a.rank, "
                       "(SELECT COUNT(*) FROM inventory i WHERE i.account_id = a.id), "
                       "(SELECT COALESCE(SUM(i.quantity), 0) FROM inventory i WHERE i.account_id = a.id) "
                       "FROM accounts a WHERE a.id = ?1",
                       id);
  if (a.size() != 1) return "no account " + id;
  const auto& r = a[0];
  return "server: the device's account: gold " + r[0] + ", gems " + r[1] + " paid + " + r[2] + " free, stone " + r[3] +
         ", stamina " + r[4] + ", rank " + r[5] + ", " + r[6] + " item rows (" + r[7] + " in all)";
}

// What the route grants an account, whatever the draws gave: the store purchases claimed, the
// draws made and their cost, the offers bought, and the ledger's rows of every request but the
// draws (those are checked against the draws' own rows).
std::string Grants(const std::string& db, const std::string& id) {
  std::string out;
  for (const auto& r : Query(db, "SELECT product_id FROM iap_claims WHERE account_id = ?1 ORDER BY product_id", id))
    out += "claim " + r[0] + "\n";
  for (const auto& r : Query(db, "SELECT gacha_id, count, cost FROM gacha_draws WHERE account_id = ?1 ORDER BY id", id))
    out += "draw " + r[0] + " x" + r[1] + " for " + r[2] + "\n";
  for (const auto& r : Query(db, "SELECT kind, offer_id, count FROM purchases WHERE account_id = ?1 ORDER BY kind, offer_id", id))
    out += "bought " + r[0] + " " + r[1] + " x" + r[2] + "\n";
  for (const auto& r : Query(db,
                             "SELECT path, currency, COUNT(*), SUM(delta) FROM ledger WHERE account_id = ?1 AND path <> '/gacha' "
                             "GROUP BY path, currency ORDER BY path, currency",
                             id))
    out += "ledger " + r[0] + " " + r[1] + ": " + r[2] + " rows, " + r[3] + "\n";
  return out;
}

const char* ColumnOfType(int type, int sub) {
  switch (type) {
    case 1: return sub == 2 ? "gem_free" : "gem_paid";
    case 2: return "gold";
    case 3: return "stone";
    default: return nullptr;
  }
}

// The currencies the account's draws moved, from the draws' rows: their cost and their items.
std::map<std::string, long long> DrawMoves(const std::string& db, const std::string& id) {
  std::map<std::string, long long> out;
  for (const auto& r : Query(db, "SELECT cost, items FROM gacha_draws WHERE account_id = ?1", id)) {
    const nlohmann::json cost = nlohmann::json::parse(r[0], nullptr, false);
    if (cost.is_object())
      if (const char* c = ColumnOfType(cost.value("itemType", 0), cost.value("subID", 0)))
        out[std::string(c) == "gem_free" ? "gem_paid" : c] -= cost.value("quantity", 0LL);  // every gem cost is paid gems
    const nlohmann::json items = nlohmann::json::parse(r[1], nullptr, false);
    if (items.is_array())
      for (const auto& i : items)
        if (const char* c = ColumnOfType(i.value("itemType", 0), i.value("subID", 0))) out[c] += i.value("quantity", 0LL);
  }
  for (auto it = out.begin(); it != out.end();) it = it->second == 0 ? out.erase(it) : std::next(it);
  return out;
}

struct Device {
  fs::path dir, out, err;
  pid_t pid = -1;
  int status = -1;
  bool running() const { return pid > 0 && status < 0; }
};

class RouteSoak : public ::testing::Test {
 protected:
  fs::path root_ = FreshDataFolder();
  pid_t server_ = -1;
  ~RouteSoak() override {
    if (server_ > 0) {
      ::kill(server_, SIGKILL);
      ::waitpid(server_, nullptr, 0);
    }
    std::error_code ec;
    if (!::testing::Test::HasFailure()) fs::remove_all(root_, ec);
  }
  // The server's clock: from the route's start date, 200 times the wall clock, and on from where
  // it was after a restart. A headless device plays a battle in seconds; on the wall clock the
  // server refuses its report as sooner than the battle could have lasted.
  static constexpr int kClockRate = 200;
  static constexpr long long kClockStart = 1798761600;  // 2027-01-01 00:00 UTC, as the route's own server
  Clock::time_point firstStart_{};
  fs::path Db() const { return root_ / "accounts.sqlite"; }
  fs::path Log() const { return root_ / "server.log"; }

  bool StartServer(int port, const fs::path& faults) {
    const std::string before = Read(Log());
    // Built beside the app.
    const fs::path server = fs::path(KORVANE_BINARY).parent_path() / "korvane-server";
    const fs::path content = Engine::Assets::ContentRoot();
    if (firstStart_ == Clock::time_point{}) firstStart_ = Clock::now();
    const long long clock =
        kClockStart + std::chrono::duration_cast<std::chrono::seconds>((Clock::now() - firstStart_) * kClockRate).count();
    server_ = Spawn({server.string(), "--db", Db().string(), "--content", content.string(), "--port", std::to_string(port),
                     "--content-key", (content.parent_path() / "tests/fixtures/keys/content-signing.key").string(),
                     "--receipt-key", "korvane-route-store", "--iterations", "1000", "--log", Log().string(), "--faults",
                     faults.string(), "--seed", "0", "--clock-start", std::to_string(clock), "--clock-rate", std::to_string(kClockRate),
                     // Fifty devices share one loopback address: its caps would be the only limit they meet.
                     "--connections-per-address", "256", "--sign-ins-per-address", "64",
                     // A held answer keeps its worker: fifty held claims would leave the other
                     // devices a handful of the 64.
                     "--threads", "192"},
                    root_ / "server.out", root_ / "server.err");
    for (auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end;) {
      if (Count(Read(Log()), "listening on") > Count(before, "listening on")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

// The one-device route: the shipped one; under the sanitizers, where a whole route takes minutes,
// the soak's (start-up to home after the draws and the equipping, where these faults fall).
fs::path OneDeviceRoute() { return Engine::Assets::ContentRoot() / (kSanitized ? "input/route_soak.json" : "input/route.json"); }

// Plays the one-device route once on this device against the server at `url`; its exit status.
int PlayRoute(const std::string& url, const fs::path& dir, const fs::path& out, const fs::path& err) {
  const pid_t pid = Spawn({KORVANE_BINARY, "--route", OneDeviceRoute().string(), "--server",
                           url, "--data", dir.string()},
                          out, err);
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReferenceGrants(const fs::path& dir) {
  std::string error;
  const std::optional<Route> route =
      ParseRoute(Read(OneDeviceRoute()), Engine::Assets::ContentRoot().parent_path().string(), error);
  EXPECT_TRUE(route) << error;
  if (!route) return {};
  RouteOptions options;
  options.dataDir = dir.string();
  const RouteResult plain = RunRoute(*route, options);
  EXPECT_EQ(plain.exitCode, 0) << plain.error;
  const Rows id = Query(plain.accountFile, "SELECT id FROM accounts");
  return id.size() == 1 ? Grants(plain.accountFile, id[0][0]) : std::string();
}

// One device meets one failure at a time, each where a cover is up when its dialog shows (the
// home entry's loading cover, the store purchase's cover): the player answers the dialog, the
// route ends, and the account holds what it holds without the failure.
TEST_F(RouteSoak, OneDeviceAnswersEachFailureDialogAndEndsAsWithoutIt) {
  const std::string expected = ReferenceGrants(root_ / "reference");
  // While the tutorial runs, a 503 past the three automatic retries offers only a restart, which a
  // route cannot follow: the 503 bursts here stay within the retries, and the dialogs come of
  // other failures.
  struct Case {
    const char* what;
    const char* plan;
    bool dialog;  // a Retry (or a download's OK) is pressed
  } cases[] = {
      {"503 within the automatic retries behind the home entry's cover",
       R"({"faults": [{"path": "/getMissionRecord", "kind": "status", "status": 503, "times": 3}]})", false},
      {"a server error behind the home entry's cover",
       R"({"faults": [{"path": "/getMissionRecord", "kind": "status", "status": 500, "times": 1}]})", true},
      {"empty answers behind the home entry's cover",
       R"({"faults": [{"path": "/getMissionRecord", "kind": "emptyBody", "times": 2}]})", true},
      {"a mission record cut after its commit, then a bad one",
       R"({"faults": [{"path": "/getMissionRecord", "kind": "lostAfterCommit", "times": 1},
                      {"path": "/getMissionRecord", "kind": "badJson", "times": 1}]})", true},
      {"an empty bundle list before home opens", R"({"faults": [{"path": "/getBundleList", "kind": "emptyBody", "times": 2}]})",
       true},
      {"a store claim cut after its commit, and a refused purchase, behind the purchase cover",
       R"({"faults": [{"path": "/claimIAP", "kind": "lostAfterCommit", "times": 1},
                      {"path": "/tryPurchaseIAP", "after": 1, "kind": "status", "status": 500, "times": 1}]})", true},
      {"a sign-in cut after its commit", R"({"faults": [{"path": "/loginGuess", "kind": "lostAfterCommit", "times": 1}]})", true},
      {"a content download cut partway", R"({"faults": [{"path": "/content", "kind": "cut", "bytes": 64, "times": 1}]})", true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Under the sanitizers three stand for the table: a dialog behind each cover and a cut download.
    if (kSanitized && i != 1 && i != 5 && i != 7) continue;
    SCOPED_TRACE(cases[i].what);
    const fs::path dir = root_ / ("case" + std::to_string(i));
    fs::create_directories(dir);
    std::ofstream(dir / "plan.json") << cases[i].plan;
    const int port = FreePort();
    ASSERT_TRUE(StartServer(port, dir / "plan.json")) << Read(root_ / "server.err");
    const int status = PlayRoute("http://127.0.0.1:" + std::to_string(port), dir / "device", dir / "out", dir / "err");
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
    server_ = -1;
    const std::string report = Read(dir / "out");
    EXPECT_EQ(status, 0) << Read(dir / "err");
    EXPECT_EQ(report.find("; Retry pressed ") != std::string::npos, cases[i].dialog) << report;
    const Rows ids = Query(Db().string(), "SELECT id FROM accounts");
    ASSERT_EQ(ids.size(), 1u);
    const std::vector<std::string> lines = Lines(report);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), ServerLine(Db().string(), ids[0][0]));
    EXPECT_EQ(Grants(Db().string(), ids[0][0]), expected);
    for (const char* f : {"accounts.sqlite", "accounts.sqlite-wal", "accounts.sqlite-shm"}) fs::remove(root_ / f);
  }
}

// The plan before the kill: bursts of 503 (within the three automatic retries: past them, while
// the tutorial runs, the game offers only a restart), server errors and empty, bad or cut answers
// (each a dialog the player retries), answers cut after the commit and a few cut content
// downloads; and every device's first store claim held 50 s (under the device's 60 s time-out),
// so that all fifty wait at the store when the kill cuts those answers. After the restart: cut
// answers, errors and 503s through the rest of the route (the battles' reports, the equipping,
// the level-up, the missions, the skill tree, the e-mail binding and sign-in), and three
// equipment saves held past the device's 60 s time-out.
const char* kPlanBeforeKill = R"({"faults": [
  {"path": "/getApiUrl", "after": 4, "kind": "status", "status": 503, "times": 2},
  {"path": "/register", "after": 5, "kind": "status", "status": 503, "times": 3},
  {"path": "/register", "after": 10, "kind": "lostAfterCommit", "times": 2},
  {"path": "/loginGuess", "after": 12, "kind": "lostAfterCommit", "times": 2},
  {"path": "/loginGuess", "after": 6, "kind": "status", "status": 503, "times": 3},
  {"path": "/content", "after": 40, "kind": "cut", "bytes": 256, "times": 3},
  {"path": "/getMissionRecord", "after": 10, "kind": "status", "status": 500, "times": 5},
  {"path": "/getBundleList", "after": 5, "kind": "emptyBody", "times": 2},
  {"path": "/tryPurchaseIAP", "after": 8, "kind": "status", "status": 503, "times": 3},
  {"path": "/claimIAP", "kind": "delay", "ms": 50000, "times": 50}
]})";
const char* kPlanAfterRestart = R"({"faults": [
  {"path": "/claimIAP", "after": 2, "kind": "lostAfterCommit", "times": 3},
  {"path": "/claimIAP", "after": 30, "kind": "status", "status": 500, "times": 2},
  {"path": "/getMissionRecord", "after": 3, "kind": "badJson", "times": 2},
  {"path": "/equipEquipment_project", "kind": "delay", "ms": 61000, "times": 3},
  {"path": "/equipEquipment_project", "after": 6, "kind": "lostAfterCommit", "times": 2},
  {"path": "/equipEquipment_project", "after": 12, "kind": "status", "status": 500, "times": 4},
  {"path": "/battleReport", "after": 20, "kind": "lostAfterCommit", "times": 3},
  {"path": "/battleReport", "after": 40, "kind": "status", "status": 503, "times": 3},
  {"path": "/levelUpCharacter_project", "after": 4, "kind": "lostAfterCommit", "times": 2},
  {"path": "/claimMissionTask", "after": 8, "kind": "status", "status": 503, "times": 3},
  {"path": "/claimAllMissionPassReward", "after": 15, "kind": "lostAfterCommit", "times": 2},
  {"path": "/setTeamSkillTree", "after": 10, "kind": "emptyBody", "times": 2},
  {"path": "/bindEmail", "after": 20, "kind": "status", "status": 500, "times": 2},
  {"path": "/loginEmail", "after": 25, "kind": "lostAfterCommit", "times": 2}
]})";

// The device's line and its server row: equal, but for the stamina the device's own clock has
// given since the server's last answer (its clock and the soak server's run apart).
void ExpectSameAccount(const std::string& device, const std::string& server) {
  auto split = [](const std::string& line) {
    const size_t at = line.find(", stamina ");
    if (at == std::string::npos) return std::make_pair(line, -1LL);
    const size_t end = line.find(',', at + 10);
    return std::make_pair(line.substr(0, at) + line.substr(end), std::atoll(line.c_str() + at + 10));
  };
  const auto [deviceRest, deviceStamina] = split(device);
  const auto [serverRest, serverStamina] = split(server);
  EXPECT_EQ(deviceRest, serverRest);
  EXPECT_GE(deviceStamina, serverStamina) << device << "\n" << server;
  EXPECT_LE(deviceStamina, serverStamina + kClockRecountSeconds) << device << "\n" << server;
}

// The devices play the whole shipped route. The test gives itself 600 s (its ctest time-out is
// 900 s): 70-110 s here at load 20-40, a minute of it the time-outs.
TEST_F(RouteSoak, FiftyDevicesThroughFaultsAndAKilledServerEndEqualToTheServerWithEveryGrantOnce) {
  if (kSanitized) GTEST_SKIP() << "fifty processes under the sanitizers outlast the job; the route's faults run in Route tests";
  constexpr int kDevices = 50;
  const auto deadline = Clock::now() + std::chrono::seconds(600);

  // The route as it plays without faults, on a local server: what each account is to be granted.
  std::string routeError;
  const fs::path routeFile = Engine::Assets::ContentRoot() / "input/route.json";
  const std::optional<Route> route = ParseRoute(Read(routeFile), Engine::Assets::ContentRoot().parent_path().string(), routeError);
  ASSERT_TRUE(route) << routeError;
  RouteOptions reference;
  reference.dataDir = (root_ / "reference").string();
  const RouteResult plain = RunRoute(*route, reference);
  ASSERT_EQ(plain.exitCode, 0) << plain.error;
  const Rows plainId = Query(plain.accountFile, "SELECT id FROM accounts");
  ASSERT_EQ(plainId.size(), 1u);
  const std::string expectedGrants = Grants(plain.accountFile, plainId[0][0]);
  ASSERT_NE(expectedGrants.find("claim "), std::string::npos) << expectedGrants;

  std::ofstream(root_ / "before.json") << kPlanBeforeKill;
  std::ofstream(root_ / "after.json") << kPlanAfterRestart;
  const int port = FreePort();
  ASSERT_GT(port, 0);
  ASSERT_TRUE(StartServer(port, root_ / "before.json")) << Read(root_ / "server.err");
  const std::string url = "http://127.0.0.1:" + std::to_string(port);

  // A device that stops short lists its shown views' widgets in its error file.
  ::setenv("KORVANE_ROUTE_DUMP", "1", 1);
  std::vector<Device> devices(kDevices);
  for (int i = 0; i < kDevices; ++i) {
    Device& d = devices[static_cast<size_t>(i)];
    d.dir = root_ / ("device" + std::to_string(i));
    d.out = root_ / ("device" + std::to_string(i) + ".out");
    d.err = root_ / ("device" + std::to_string(i) + ".err");
    fs::create_directories(d.dir);
    // The route with an e-mail address of the device's own, as players have.
    std::string text = Read(routeFile);
    for (size_t at = text.find("@example.com"); at != std::string::npos; at = text.find("@example.com", at + 16))
      text.insert(at, "+" + std::to_string(i));
    const fs::path file = root_ / ("route" + std::to_string(i) + ".json");
    std::ofstream(file, std::ios::binary) << text;
    // Seeds 0 and 9: those the shipped battles are known to play through on.
    d.pid = Spawn({KORVANE_BINARY, "--route", file.string(), "--server", url,
                   "--data", d.dir.string(), "--seed", i % 2 ? "9" : "0"},
                  d.out, d.err);
    ASSERT_GT(d.pid, 0);
  }
  auto reap = [&] {
    int left = 0;
    for (Device& d : devices) {
      if (!d.running()) continue;
      int status = 0;
      if (::waitpid(d.pid, &status, WNOHANG) == d.pid)
        d.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      else
        ++left;
    }
    return left;
  };

  // The kill: once every device has its purchase from the store and its claim held on the slow
  // server (none answered yet), so that no device is in a battle or a download, where a cut
  // answer's dialog would leave the scripted battle behind its enemies or drop the tap that
  // asked for the download.
  int runningAtKill = -1;
  bool gateHeld = false;
  const auto started = Clock::now();
  Clock::time_point firstPurchase{}, killed{};
  while (Clock::now() < deadline && runningAtKill < 0) {
    const std::string log = Read(Log());
    std::set<std::string> shopping;
    for (const std::string& l : Lines(log))
      if (const std::string head = "POST /tryPurchaseIAP -> 200 code 0 account "; l.rfind(head, 0) == 0)
        shopping.insert(l.substr(head.size(), l.find(' ', head.size()) - head.size()));
    if (!shopping.empty() && firstPurchase == Clock::time_point{}) firstPurchase = Clock::now();
    if (shopping.size() >= kDevices || reap() == 0) {
      killed = Clock::now();
      // The last purchase's claim on its way.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      gateHeld = Count(Read(Log()), "POST /claimIAP -> ") == 0;
      runningAtKill = reap();
      ASSERT_EQ(::kill(server_, SIGKILL), 0);
      ASSERT_EQ(::waitpid(server_, nullptr, 0), server_);
      server_ = -1;
      // Down long enough for the devices to find it gone.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      ASSERT_TRUE(StartServer(port, root_ / "after.json")) << Read(root_ / "server.err");
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  EXPECT_TRUE(gateHeld) << "a claim was answered before the kill: the devices did not all wait at the store";
  EXPECT_EQ(runningAtKill, kDevices) << "the kill came after devices had passed the store";
  while (reap() > 0 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const Clock::time_point lastDone = Clock::now();
  for (Device& d : devices)
    if (d.running()) {
      ADD_FAILURE() << d.dir << " did not finish in time: " << Read(d.err);
      ::kill(d.pid, SIGKILL);
      ::waitpid(d.pid, nullptr, 0);
    }
  ::kill(server_, SIGTERM);
  ::waitpid(server_, nullptr, 0);
  server_ = -1;

  const std::string db = Db().string();
  const std::string log = Read(Log());
  EXPECT_GE(Count(log, " (fault)"), 15u);
  EXPECT_GE(Count(log, " (answer lost)"), 5u);
  EXPECT_GE(Count(log, " (replayed)"), 1u);  // a Retry after a cut answer gets the stored one

  const nlohmann::json server = nlohmann::json::parse(Read(Engine::Assets::ContentRoot() / "server/server.json"));
  const nlohmann::json& start = server["newAccount"];
  const std::map<std::string, long long> opening = {{"gold", start.value("gold", 0LL)},
                                                    {"gem_paid", start.value("gemPaid", 0LL)},
                                                    {"gem_free", start.value("gemFree", 0LL)},
                                                    {"stone", start.value("stone", 0LL)}};
  std::set<std::string> ids;
  int retries = 0;
  for (const Device& d : devices) {
    SCOPED_TRACE(d.dir.string());
    const std::string report = Read(d.out);
    EXPECT_EQ(d.status, 0) << Read(d.err) << report;
    for (const std::string& l : Lines(report))
      if (auto at = l.find("; Retry pressed "); at != std::string::npos) retries += std::atoi(l.c_str() + at + 16);
    // The device's account: the one its store names, equal to its row.
    const nlohmann::json prefs = nlohmann::json::parse(Read(d.dir / "prefs.json"), nullptr, false);
    ASSERT_TRUE(prefs.is_object()) << "no prefs";
    const nlohmann::json entry = prefs["entries"].value("id", nlohmann::json::object());
    const std::string id = entry.is_object() ? entry.value("string", std::string()) : std::string();
    ASSERT_FALSE(id.empty());
    ids.insert(id);
    const std::vector<std::string> lines = Lines(report);
    ASSERT_FALSE(lines.empty());
    ExpectSameAccount(lines.back(), ServerLine(db, id));
    // Nothing bought at the store is left unclaimed on the device.
    EXPECT_EQ(nlohmann::json::parse(Read(d.dir / "store.json"), nullptr, false), nlohmann::json::array());
    // Granted once: the same claims, draws, offers and ledger rows as the route without faults...
    EXPECT_EQ(Grants(db, id), expectedGrants);
    // ...the draws' currencies in the ledger as the draws' rows hold them...
    std::map<std::string, long long> drawn;
    for (const auto& r : Query(db, "SELECT currency, SUM(delta) FROM ledger WHERE account_id = ?1 AND path = '/gacha' GROUP BY currency", id))
      if (std::stoll(r[1]) != 0) drawn[r[0]] = std::stoll(r[1]);
    EXPECT_EQ(drawn, DrawMoves(db, id));
    // ...and every balance its opening amount plus its ledger.
    for (const auto& [currency, amount] : opening) {
      const Rows sum = Query(db, "SELECT COALESCE(SUM(delta), 0) FROM ledger WHERE account_id = ?1 AND currency = '" + currency + "'", id);
      const Rows balance = Query(db, "SELECT " + currency + " FROM accounts WHERE id = ?1", id);
      ASSERT_EQ(balance.size(), 1u);
      EXPECT_EQ(std::stoll(balance[0][0]), amount + std::stoll(sum[0][0])) << currency;
    }
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kDevices));
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM accounts")[0][0], std::to_string(kDevices));
  EXPECT_GE(retries, 10) << "the faults brought few dialogs";
  auto seconds = [&](Clock::time_point t) { return std::chrono::duration<double>(t - started).count(); };
  std::printf("soak: %d devices, %d still going at the kill, Retry pressed %d times, %zu faults, %zu answers lost; "
              "the first purchase at %.1f s, the kill at %.1f s, the last device done at %.1f s\n",
              kDevices, runningAtKill, retries, Count(log, " (fault)"), Count(log, " (answer lost)"), seconds(firstPurchase),
              seconds(killed), seconds(lastDone));
}

}  // namespace

namespace {

// The width and height a PNG's header gives; {0, 0} when the file is no PNG.
std::pair<unsigned, unsigned> PngSize(const fs::path& file) {
  const std::string b = Read(file);
  if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0) return {0, 0};
  auto u32 = [&](size_t at) {
    return (unsigned(static_cast<unsigned char>(b[at])) << 24) | (unsigned(static_cast<unsigned char>(b[at + 1])) << 16) |
           (unsigned(static_cast<unsigned char>(b[at + 2])) << 8) | unsigned(static_cast<unsigned char>(b[at + 3]));
  };
  return {u32(16), u32(20)};
}

}  // namespace

// One device in the window with --screenshots, on the route's first steps (the window plays at
// the wall clock, so not through the battles): one PNG of the window's size for each screen the
// first time it shows, numbered in order, and the route's exit 0.
TEST_F(RouteSoak, OneDeviceInTheWindowShootsEachScreenOnce) {
  if (kSanitized) GTEST_SKIP() << "the window is not built with the sanitizers";
  std::string xvfb;
  for (std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : ""; xvfb.empty() && !dirs.empty();) {
    const size_t colon = dirs.find(':');
    const fs::path candidate = fs::path(dirs.substr(0, colon)) / "xvfb-run";
    if (::access(candidate.c_str(), X_OK) == 0) xvfb = candidate.string();
    dirs = colon == std::string::npos ? std::string() : dirs.substr(colon + 1);
  }
  if (xvfb.empty()) GTEST_SKIP() << "no xvfb-run on the PATH: the window needs a display";
  // The landing and its e-mail sign-in page: two screens before any battle.
  std::ofstream(root_ / "route.json") << R"({"steps": [
    {"do": "wait", "view": "Landing_View", "limit": 120},
    {"do": "tap", "path": "Landing_View/EmailLoginButton", "limit": 120},
    {"do": "wait", "view": "LoginEmail_View"},
    {"do": "type", "path": "LoginEmail_View/Panel/Email", "text": "shots@example.com"}
  ]})";
  const fs::path shots = root_ / "shots";
  fs::create_directories(shots);
  const pid_t pid = Spawn({xvfb, "-a", "-s", "-screen 0 1920x1080x24", KORVANE_BINARY, "--window", "--size", "540x960", "--route",
                           (root_ / "route.json").string(), "--data", (root_ / "device").string(), "--screenshots", shots.string()},
                          root_ / "out", root_ / "err");
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << Read(root_ / "err") << Read(root_ / "out");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(shots)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"route_01_Landing_View.png", "route_02_LoginEmail_View.png"}));
  for (const std::string& n : names) EXPECT_EQ(PngSize(shots / n), std::make_pair(540u, 960u)) << n;
}
