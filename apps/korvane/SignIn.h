#pragma once
#include <atomic>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Component;
class World;
struct Vector2;
}
namespace Data {
class GamePlayResultData;
}
namespace Korvane::Server {
class GameServer;
}
namespace Ravik::GamePlay {
class BattleRecord;
}

namespace Korvane::App {

class RunFrontEnd;

// The text of the first dialog open and not leaving; nullopt when none is.
std::optional<std::string> OpenDialogText();
// A local server in this process, its accounts in `folder`; null (one line to stderr when
// `say`) when it does not start. `clock`: the server's Unix seconds (default: the system's).
// `receiptKey`: the key the store's receipts are signed with (empty: store claims are refused).
// `hashIterations`: the server's password hash rounds (unset: the server's default).
std::unique_ptr<Server::GameServer> StartLocalServer(const std::filesystem::path& folder,
                                                     std::optional<std::uint64_t> drawSeed, bool say,
                                                     std::function<std::int64_t()> clock = {},
                                                     std::string receiptKey = {},
                                                     std::optional<int> hashIterations = std::nullopt);
// The hash rounds of the server a scripted run starts in its own process: its accounts live
// only for the run, so sign-in need not cost what a real account's hash does. Hashes record
// their rounds, so an account file written either way stays readable by the other.
inline constexpr int kScriptedRunHashIterations = 1000;
// A new account file knows no account: an identity kept from another server is dropped.
void ForgetIdentityOfANewServer(const std::filesystem::path& folder);
// The centre of a widget on the screen, in pixels from the bottom left.
Engine::Vector2 ScreenCentre(const Engine::Component& widget);
// True when a finger at the widget's centre would land on it (or on a child of it) first.
bool OnTop(const Engine::Component& widget);

// Signs this device in on the game server and follows the sign-in road to where it leads
// (the tutorial battle or the home menus). With an empty `serverUrl` a server is started in
// this process on a free loopback port, keeping its accounts in the data folder next to the
// device's identity. Prints one line of what happened, never an id or a token. 0 on success,
// 1 when the server cannot be reached or answers with an error.
int SignInDevice(Engine::World& world, const std::string& serverUrl);

// The game's start-up road from its first scene.
struct StartUpOptions {
  std::string dataDir;    // empty: a fresh temporary folder, removed at the end
  std::string serverUrl;  // empty: a game server started in this process on the data folder
  int screenWidth = 1080, screenHeight = 1920;
  // Bytes of content downloaded per frame at most (a slow line); 0: the engine's default.
  std::int64_t downloadBytesPerFrame = 0;
  // Shows the road (the window); a person then taps the landing, and the road keeps pace with
  // the wall clock. Without one the landing is tapped once it takes taps.
  std::shared_ptr<RunFrontEnd> frontEnd;
};

struct StartUpResult {
  int exitCode = 0;    // 0 the entry reached, 1 a failure on the way, 3 the time limit
  std::string report;  // the steps gone through, one line each
  std::string error;   // one line when the road stopped short
  std::string entry;   // "tutorial battle", "home", or empty when not reached
  std::vector<std::string> bootSteps;  // the first scene's start-up steps
  std::vector<std::string> sent;       // paths of the requests sent, oldest first
};

// Loads the first scene "GameStart" against the game server and follows it: the server's
// address, the landing, the first content download on its screen, a tap on the landing,
// registration (a device without an account) and sign-in, to the tutorial battle's entry or,
// for a device past the tutorial, the home entry. A fixed step of 1/60 s; every answer lands in
// the frame after its transfer. The report holds no times, so a run with a window prints the
// same one as a run without.
StartUpResult RunStartUpRoad(const StartUpOptions& options);

// Game time after which a headless start-up still on its way ends (exit 3).
constexpr double kStartUpTimeLimit = 180;

// The headless battle's line to the game server: with an empty `serverUrl` the local server,
// started in this process on the data folder's "server" folder with its draws seeded from the
// run's seed. The shipped payload's account is signed in (the records in RuntimeData stay the
// payload's; the login token is added), the battle joined and its report sent through the game's
// request classes. Every answer lands in the frame after its transfer (`BeforeFrame`), so the
// run plays the same whatever the transfers take. Failures are kept as one line each, never a
// dialog: the run has nobody to answer one.
class BattleServerLink {
 public:
  using ResultPtr = std::shared_ptr<Data::GamePlayResultData>;

  BattleServerLink(Engine::World& world, std::string serverUrl, std::uint64_t seed);
  ~BattleServerLink();
  BattleServerLink(const BattleServerLink&) = delete;
  BattleServerLink& operator=(const BattleServerLink&) = delete;

  // Signs in with the payload's account and joins the theater; the issued battle id, or
  // nullopt when the server is unreachable or refuses (offline() tells why). Call before the
  // battle's objects exist: the world is stepped without advancing its clock.
  std::optional<std::string> Join(const std::string& payloadText, const std::string& theaterID);
  // Sends the record's report when joined; onComplete runs with the result, or with none when
  // the report was not accepted (the stored record then stays).
  void Report(const Ravik::GamePlay::BattleRecord& record, std::function<void(ResultPtr)> onComplete);
  // Before each frame of the run: waits until the answers of the transfers under way are in.
  void BeforeFrame();
  // The lines that follow the battle report: the server's answer, or why there is none.
  std::string AnswerLines() const;

  const std::string& offline() const { return offline_; }

 private:
  bool Pump(const std::function<bool()>& done);

  Engine::World& world_;
  std::string serverUrl_;
  std::uint64_t seed_;
  std::unique_ptr<Server::GameServer> server_;
  // The world's Unix time at the last frame: the in-process server's clock.
  std::shared_ptr<std::atomic<double>> worldTime_ = std::make_shared<std::atomic<double>>(0);
  std::string offline_;  // why the run has no server; empty when joined
  bool joined_ = false, reported_ = false;
  std::string reportFailure_;
  ResultPtr answer_;
};

}  // namespace Korvane::App
