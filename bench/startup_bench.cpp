// Start-up to home on a warm content folder, against the local server in this process: the first
// scene, the address, the landing (its download finds nothing to fetch), a tap, sign-in of a stored
// account past the tutorial, and the home entry with its bars. World time runs in fixed frames as
// fast as the work allows, so the covers' minimum times count as frames, not as waits; the wall
// time is the work. Target: 0.5 s or less.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "GeneralModule/API/APICore/ApiBase.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/BootLoader.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/ViewController/Home/Home_View.h"
#include "Programme/ViewController/Landing/Landing_View.h"
#include "engine/assets/Assets.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/World.h"
#include "engine/io/DataPaths.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpContentSource.h"
#include "engine/render/Screen.h"
#include "server/GameServer.h"

namespace {

namespace fs = std::filesystem;
using Game::GameFlow;
using RavikCommon::ViewController;

struct StartUpRig {
  fs::path root;
  std::unique_ptr<Korvane::Server::GameServer> server;
  std::string publicKey;

  StartUpRig() {
    char pattern[] = "/tmp/korvane-startup-bench-XXXXXX";
    root = ::mkdtemp(pattern);
    fs::create_directories(root / "device");
    Korvane::Server::Options o;
    o.accountFile = (root / "accounts.sqlite").string();
    o.contentRoot = KORVANE_SOURCE_CONTENT;
    o.contentKeyFile = (root / "keys" / "content.key").string();
    o.hashIterations = 1000;
    o.logSink = [](std::string_view) {};
    server = std::make_unique<Korvane::Server::GameServer>(o);
    if (!server->Start()) std::abort();
    std::ifstream in(root / "keys" / "content.key.pub");
    std::stringstream pem;
    pem << in.rdbuf();
    publicKey = pem.str();
  }
  ~StartUpRig() {
    server->Stop();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

StartUpRig& Rig() {
  static StartUpRig rig;
  return rig;
}

// One client run from the first scene; the device folder (stored account, downloaded content)
// stays between runs. Returns false when a step does not come within its real-time limit.
class ClientRun {
 public:
  explicit ClientRun(StartUpRig& rig) {
    Engine::Singletons::ResetAll();
    Engine::DataPaths::SetPersistentDataPath(rig.root / "device");
    Engine::PlayerPrefs::ResetForTests();
    world_ = std::make_unique<Engine::World>(Engine::WorldOptions{});
    Engine::Log::SetConsoleEnabled(std::getenv("KORVANE_BENCH_LOG") != nullptr);
    Game::RegisterAllClasses();
    Game::InstallRuntimeAccountSource();
    Game::TutorialManager::InstallStateSource();
    Engine::Screen::SetSize(1080, 1920);
    Game::BootLoader::DefaultServerAddress = rig.server->url();
    Engine::Assets::SetContentSource(std::make_shared<Engine::Net::HttpContentSource>(rig.server->url()));
    Engine::Assets::SetTrustedContentKey(rig.publicKey);
  }
  ~ClientRun() {
    world_.reset();
    Engine::Assets::SetContentSource(nullptr);
    Engine::Singletons::ResetAll();
    Engine::PlayerPrefs::ResetForTests();
    Engine::Log::SetConsoleEnabled(true);
  }

  bool Pump(const std::function<bool()>& done, double seconds = 20.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      world_->Tick(1.0f / 60.0f);
      ++frames_;
      // Leave the network threads a moment when only they can move things on.
      if (Engine::Net::HttpClient::Of(*world_).pending() > 0) std::this_thread::yield();
    }
    return true;
  }

  // The landing, its download, a tap, then sign-in's destination: home with its bars, or the
  // tutorial battle a new device gets. `seconds` of real time for each of the three waits.
  bool ToHome(double seconds = 20.0) {
    Engine::AssetHandle scene = Engine::SceneLoader::LoadSceneAsync("GameStart", true);
    if (!Pump([&] { return scene.IsDone(); }, seconds) || scene.Status() != Engine::AsyncOperationStatus::Succeeded)
      return false;
    Game::Landing_View* landing = nullptr;
    if (!Pump([&] {
          landing = ViewController::CurrentViewId() == RavikCommon::ViewIdentifier::Landing_View
                        ? ViewController::GetCurrentView<Game::Landing_View>()
                        : nullptr;
          return landing && landing->screenButton->interactable &&
                 !ViewController::IsPopupViewExist(RavikCommon::ViewIdentifier::DLC_View);
        }, seconds))
      return false;
    landing->screenButton->InvokeClick();
    // Home counts once its page has lifted the cover with both bars up.
    return Pump([] {
      if (GameFlow::CurrentPlace() == GameFlow::Place::Landing) return false;
      if (GameFlow::CurrentPlace() != GameFlow::Place::Home) return true;
      auto* home = ViewController::GetCurrentView<Game::Home_View>();
      return home && home->SetupComplete() && ViewController::IsStaticViewExist(101) &&
             ViewController::IsStaticViewExist(102);
    }, seconds);
  }

  // Until every transfer has been answered.
  bool Settle() {
    return Pump([&] { return Engine::Net::HttpClient::Of(*world_).pending() == 0; });
  }

  int frames() const { return frames_; }

 private:
  std::unique_ptr<Engine::World> world_;
  int frames_ = 0;
};

// The device's first run: the first download, registration and the tutorial battle's entry; the
// tutorial is then marked done (the server keeps it) so later runs go home. The first download
// and the battle's first load take longest (a sanitizer build, a loaded machine): a minute a wait.
bool PrepareDevice(StartUpRig& rig) {
  static bool prepared = false;
  if (prepared) return true;
  ClientRun run(rig);
  if (!run.ToHome(60.0) || GameFlow::CurrentPlace() != GameFlow::Place::TutorialBattle) {
    std::fprintf(stderr, "the first run stopped at place %d, view %s\n", static_cast<int>(GameFlow::CurrentPlace()),
                 ViewController::CurrentViewId().ToString().c_str());
    return false;
  }
  Game::TutorialManager::SetTutorialCompleted(true);
  prepared = run.Settle();
  return prepared;
}

void BM_StartUpToHomeWarm(benchmark::State& state) {
  StartUpRig& rig = Rig();
  if (!PrepareDevice(rig)) {
    state.SkipWithError("the first run did not reach the tutorial battle");
    return;
  }
  int frames = 0;
  for (auto _ : state) {
    ClientRun run(rig);
    const auto from = std::chrono::steady_clock::now();
    const bool home = run.ToHome() && GameFlow::CurrentPlace() == GameFlow::Place::Home;
    const auto to = std::chrono::steady_clock::now();
    if (!home) {
      std::fprintf(stderr, "stopped at place %d, view %s\n", static_cast<int>(GameFlow::CurrentPlace()),
                   ViewController::CurrentViewId().ToString().c_str());
      state.SkipWithError("the start-up did not reach home");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(to - from).count());
    frames = run.frames();
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_StartUpToHomeWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
