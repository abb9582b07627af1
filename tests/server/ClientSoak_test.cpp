/*
 * Puts the sign-in road under load and faults, then searches its traces for secrets. The soak test
 * lets many simulated devices take turns in one client by swapping their PlayerPrefs in and out,
 * and at the end compares what each device remembers with the account rows. The secrets test walks
 * the guest, auth id and email logins, collects the credentials on the way and looks for them in
 * logs, kept requests and files. Both wait with PumpRetrying where a fault may need another press
 * of Retry.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "Programme/API/AccountRequests.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/io/DataPaths.h"
#include "tests/server/ClientFixture.h"
#include "tests/server/Rows.h"

namespace {

using namespace Korvane::Testing;
using Game::GameFlow;
using Korvane::Server::Fault;

class ClientRoads : public ClientTest {
 public:
  // Any place but Landing counts, the tutorial battle as much as home.
  bool SignedIn() const { return GameFlow::CurrentPlace() != GameFlow::Place::Landing; }
  // Binary mode leaves the bytes unconverted; a file that can't be opened gives an empty string
  // and no error.
  static std::string FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// All that a device keeps between its turns. PlayerPrefs are wiped at the start of a round, so a
// key missing from this list is lost to the device.
const char* const kDeviceKeys[] = {"id", "name", "deviceToken", "guessToken", "email", "authID", "tutorial"};

// 50 devices walk the sign-in road again and again, every path of it faulty one time in five
// (a 503, an empty or broken answer, an answer lost after the commit); the player presses Retry.
TEST_F(ClientRoads, SoakFiftyDevicesThroughFaultsEndWithOneAccountEachGrantedOnce) {
  constexpr int kDevices = 50, kRequests = 1000;
  struct Device {
    std::map<std::string, std::string> prefs;
    std::string id;
    int gold = 0;
  };
  std::vector<Device> devices(kDevices);
  // The fixed seed repeats the same rolls on each run, so a failing round can be played again.
  std::mt19937 rng(20260101);
  // The counter is static and may have moved before this test, so only the difference counts.
  const int firstRequest = RavikCommon::API::ApiRequest::instanceCount;
  int round = 0, faults = 0;
  // The limit is on requests, since retries make their number per round vary. It is checked
  // between rounds, so the total may end a little above 1000.
  while (RavikCommon::API::ApiRequest::instanceCount - firstRequest < kRequests) {
    Device& d = devices[static_cast<size_t>(round % kDevices)];
    GameFlow::Restart();
    Engine::PlayerPrefs::DeleteAll();
    for (const auto& [k, v] : d.prefs) Engine::PlayerPrefs::SetString(k, v);
    Game::RuntimeData::Dump();  // the landing shown by the restart read the device before it was changed
    // Each path rolls for itself, so a round carries between zero and three faults.
    for (const char* path : {"/register", "/loginGuess", "/updateTutorialRecord"}) {
      if (rng() % 5 != 0) continue;
      ++faults;
      switch (rng() % 4) {
        case 0: server_->AddFault(path, Fault{.kind = Fault::Kind::Status, .status = 503}); break;
        case 1: server_->AddFault(path, Fault{.kind = Fault::Kind::EmptyBody}); break;
        case 2: server_->AddFault(path, Fault{.kind = Fault::Kind::BadJson}); break;
        // Here the server has done the work and only the answer is lost, so the retry asks for
        // something already granted. The checks for one account and one day's gold rest mostly on
        // this case.
        default: server_->AddFault(path, Fault{.kind = Fault::Kind::LostAfterCommit}); break;
      }
    }
    Game::LoginManager::StartLogin();
    ASSERT_TRUE(PumpRetrying([&] { return SignedIn(); })) << "round " << round;
    // Signed in is not yet finished: a tutorial record may still be on its way and meet its own
    // fault, so retries go on until nothing is pending.
    ASSERT_TRUE(PumpRetrying([&] {
      return Engine::Net::HttpClient::Of(world()).pending() == 0 && !Game::GameBase_Project::IsApiLoadingShown();
    }));
    // The message is built only when the assertion fails, so an empty list is never indexed.
    ASSERT_TRUE(OpenDialogs().empty()) << Text(OpenDialogs()[0]);
    // A fault that no request met must not reach the next device.
    server_->ClearFaults();
    auto user = Game::RuntimeData::UserData();
    if (d.id.empty()) d.id = user->id;
    ASSERT_EQ(user->id, d.id) << "round " << round;  // the device stays its account
    d.gold = user->gold;
    for (const char* k : kDeviceKeys)
      if (Engine::PlayerPrefs::HasKey(k)) d.prefs[k] = Engine::PlayerPrefs::GetString(k);
    ++round;
  }
  // Three paths at one in five give about 0.6 faults a round. These two bounds make sure the soak
  // really met trouble.
  EXPECT_GT(faults, 100);
  EXPECT_GT(retriesPressed, 50);

  Rows rows(accountFile());
  EXPECT_EQ(rows.Int("SELECT COUNT(*) FROM accounts"), kDevices);
  std::set<std::string> ids;
  for (const Device& d : devices) {
    ids.insert(d.id);
    auto a = rows.Query("SELECT gold, total_login_day FROM accounts WHERE id = ?", d.id);
    ASSERT_EQ(a.size(), 1u) << d.id;
    EXPECT_EQ(a[0][0], std::to_string(d.gold)) << d.id;  // the device holds what the server holds
    EXPECT_EQ(a[0][0], "6000") << d.id;                 // the day's login gold came once
    EXPECT_EQ(a[0][1], "1") << d.id;
  }
  // Two devices sharing one account would make this set smaller than the number of devices.
  EXPECT_EQ(ids.size(), static_cast<size_t>(kDevices));
}

// No secret of the sign-in road shows in a log line, an inspection copy or a file, except the
// device's owner-only store; the server keeps none of them in plain.
TEST_F(ClientRoads, SecretsStayOutOfLogsCopiesAndFiles) {
  std::set<std::string> secrets;
  // Called after each of the three sign-ins, as each may bring another token.
  auto keepJwt = [&] { secrets.insert(Game::RuntimeData::UserData()->jsonWebToken); };
  server_->AddFault("/loginGuess", Fault{.kind = Fault::Kind::LostAfterCommit});
  Game::LoginManager::StartLogin();
  ASSERT_TRUE(PumpRetrying([&] { return SignedIn(); }));
  ASSERT_TRUE(Settle());
  keepJwt();
  secrets.insert(Game::RuntimeData::UserData()->guessToken);
  ASSERT_FALSE(Game::RuntimeData::UserData()->guessToken.empty());
  const std::string pwd = "Tr0ub4dor&3-horse";
  bool bound = false;
  std::make_shared<API::API_BindEmail>("kaede@example.com", pwd, [&] { bound = true; })->Request(true);
  ASSERT_TRUE(Pump([&] { return bound; }));
  // A protocol error logs its body; a code dialog logs the envelope.
  server_->AddFault("/checkJWT", Fault{.kind = Fault::Kind::Status, .status = 500});
  std::make_shared<API::API_CheckJWT>(nullptr)->Request(true);
  ASSERT_TRUE(Settle());
  GameFlow::Restart();
  Game::LoginManager::StartLogin();  // by the auth id now
  ASSERT_TRUE(Pump([&] { return SignedIn(); }));
  ASSERT_TRUE(Settle());
  keepJwt();
  GameFlow::Restart();
  Game::LoginManager::LoginEMail_Revive("kaede@example.com", pwd, nullptr);
  ASSERT_TRUE(Pump([&] { return SignedIn(); }));
  ASSERT_TRUE(Settle());
  keepJwt();
  secrets.insert(pwd);
  secrets.insert(Engine::PlayerPrefs::GetString("authID"));
  ASSERT_FALSE(Engine::PlayerPrefs::GetString("authID").empty());
  // An empty string is found in any text and would make each check fail.
  secrets.erase("");
  // Up to three login tokens, the guest token, the password and the auth id go in. The set merges
  // equal ones, so the bound is below six.
  ASSERT_GE(secrets.size(), 4u);

  auto check = [&](const std::string& where, const std::string& text) {
    for (const std::string& s : secrets) EXPECT_EQ(text.find(s), std::string::npos) << where << " holds a secret";
  };
  for (const std::string& line : log_) check("client log", line);
  for (const std::string& line : ServerLog()) check("server log", line);
  for (auto* r : RavikCommon::API::ApiRequest::Kept()) {
    EXPECT_FALSE(r->apiBase) << "a finished transfer keeps its request (and its password) alive";
    for (const std::string* t : {&r->fullPath, &r->heading, &r->requestJson, &r->response}) check(r->gameObject()->name(), *t);
  }
  Engine::PlayerPrefs::Save();
  // Both sides of the comparison are resolved, so links or dots in a path can't hide the store
  // from the walk.
  const auto store = std::filesystem::weakly_canonical(Engine::PlayerPrefs::FilePath());
  bool sawStore = false;
  for (const auto& root : {dataDir_->path(), dir_->path()})
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      if (std::filesystem::weakly_canonical(e.path()) == store) {
        sawStore = true;
        struct stat st {};
        ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
        // The mask keeps the group and other bits: mode 0600 gives 0, mode 0644 gives 044 and
        // fails.
        EXPECT_EQ(st.st_mode & 077, 0u) << "the store is readable by others";
        continue;
      }
      check(e.path().string(), FileBytes(e.path()));
    }
  EXPECT_TRUE(sawStore);
}

}  // namespace
