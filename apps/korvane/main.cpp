// Korvane: the game's entry point. For now it runs a headless demonstration of the engine
// core (scenes, objects, the frame loop, routines, deferred calls, the prefs store) and builds
// the design-table registry from the bundled content.
//
// Warnings and errors of the log go to stderr (--quiet hides them). Content the run needs that
// cannot load (the catalogue, a design table) ends it with exit status 1.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/ViewController/ViewPopUpPresenter.h"
#include "apps/korvane/SignIn.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"

namespace {

using namespace Engine;

// Walks forward and turns, reporting each second.
class Walker : public Component {
 public:
  void Start() override { std::printf("  [%5.2fs] %s starts at %s\n", Time::time(), name().c_str(), Where().c_str()); }
  void Update() override {
    transform()->Translate(Vector3::forward() * (2.0f * Time::deltaTime()));
    transform()->Rotate({0, 45.0f * Time::deltaTime(), 0});
  }
  std::string Where() const { return transform()->position().ToString(); }
};

Routine Announce(Walker* w) {
  for (int i = 1; i <= 3; ++i) {
    co_await Seconds{1.0f};
    std::printf("  [%5.2fs] %s is at %s\n", Time::time(), w->name().c_str(), w->Where().c_str());
  }
}

// Warnings and errors on stderr, errors counted; info lines are left out.
struct ConsoleLog {
  bool quiet = false;
  int errors = 0;

  void Install() {
    Log::SetConsoleEnabled(false);
    Log::AddSink([this](LogLevel level, std::string_view text) {
      if (level == LogLevel::Info) return;
      if (level == LogLevel::Error) ++errors;
      if (!quiet)
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "[error] " : "[warning] ",
                     static_cast<int>(text.size()), text.data());
    });
  }
};

void Usage(std::FILE* out) {
  std::fprintf(out,
               "usage: korvane [--quiet] [--server URL]\n"
               "  --quiet       do not print warnings and errors (the exit status still reports failed content)\n"
               "  --server URL  sign in on this game server instead of one started in this process\n");
}

}  // namespace

int main(int argc, char** argv) {
  ConsoleLog console;
  std::string serverUrl;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quiet") == 0 || std::strcmp(argv[i], "-q") == 0) {
      console.quiet = true;
    } else if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc) {
      serverUrl = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "korvane: unknown option %s\n", argv[i]);
      Usage(stderr);
      return 2;
    }
  }
  console.Install();
  Game::RegisterAllClasses();
  World world(WorldOptions{.fixedDeltaTime = 0.02f});
  std::printf("Korvane engine demo (headless)\n");

  Scene* arena = world.CreateScene("Arena");
  world.SetActiveScene(arena);
  GameObject* hero = world.CreateGameObject("Hero");
  auto* walker = hero->AddComponent<Walker>();
  walker->StartCoroutine(Announce(walker));
  GameObject* sword = world.CreateGameObject("Sword", hero->transform());
  sword->transform()->SetLocalPosition({0.5f, 1.0f, 0.0f});

  RavikCommon::CoroutineReceiver::Register(
      [] { std::printf("  [%5.2fs] deferred call ran after 1.5 s of game time\n", Time::time()); }, 1.5f);
  RavikCommon::CoroutineReceiver::Register(
      [] { std::printf("  [%5.2fs] real-time call ran during the pause\n", Time::time()); }, 3.2f, true);

  world.Advance(3.05f, 1.0f / 60.0f);
  std::printf("  pausing (time scale 0) for 1 s\n");
  Time::SetTimeScale(0);
  world.Advance(1.0f, 1.0f / 60.0f);
  Time::SetTimeScale(1);
  std::printf("  sword world position %s\n", sword->transform()->position().ToString().c_str());

  world.UnloadScene(arena);
  world.Tick(1.0f / 60.0f);
  std::printf("  unloaded Arena: %d objects left, frames run %d\n", world.objectCount(), Time::frameCount());

  // The registry the game builds at start-up and again for every battle. A table that cannot
  // load logs an error naming its file and why.
  const int errorsBefore = console.errors;
  auto& runtime = Game::RuntimeData::GetInstance();
  runtime.SetupOverrideDatabase("Game.RuntimeDB_Project");
  Game::InstallRuntimeAccountSource();
  Game::InstallViewPopUpPresenter();
  auto db = Game::RuntimeData::GetDatabase();
  const size_t stages = db->StageDataDict().Count(), characters = db->CharacterDataDict().Count(),
               skills = db->SkillDataDict().Count(), buffs = db->BuffDataDict().Count();
  std::printf("  design tables: %zu stages, %zu characters, %zu skills, %zu buffs\n", stages, characters, skills,
              buffs);
  const int contentErrors = console.errors - errorsBefore;
  if (contentErrors > 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "korvane: the content in %s did not load (%d error%s%s)\n",
                 Assets::ContentRoot().string().c_str(), contentErrors, contentErrors == 1 ? "" : "s",
                 console.quiet ? "; run without --quiet to see them" : " above");
    return 1;
  }

  if (int status = Korvane::App::SignInDevice(world, serverUrl); status != 0) return status;

  int runs = PlayerPrefs::GetInt("demoRuns", 0) + 1;
  PlayerPrefs::SetInt("demoRuns", runs);
  bool saved = PlayerPrefs::Save();
  std::printf("  prefs: demo run #%d %s %s\n", runs, saved ? "saved to" : "could not be saved to",
              PlayerPrefs::FilePath().string().c_str());
  return 0;
}
