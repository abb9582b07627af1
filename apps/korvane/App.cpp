/*
 * Reads the game's command line and starts one of four runs: the route, a battle, the start-up
 * road or the engine demo. Main parses every option first, then refuses combinations that do not
 * fit, and only then sets up the log and hands over to the chosen run. The route, start-up and
 * battle runs return a report, an error text and an exit code, which Main passes on; the demo
 * prints as it goes. A window that cannot be opened turns into a headless run, except when a
 * person was meant to play.
 */
#include "apps/korvane/App.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/ViewController/ViewPopUpPresenter.h"
#include "apps/korvane/HeadlessRun.h"
#include "apps/korvane/Route.h"
#include "apps/korvane/SignIn.h"
#include "apps/korvane/WindowFrontEnd.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"

namespace Korvane::App {

namespace {

using namespace Engine;

// Walks forward and turns, reporting each second.
class Walker : public Component {
 public:
  void Start() override { std::printf("  [%5.2fs] %s starts at %s\n", Time::time(), name().c_str(), Where().c_str()); }
  void Update() override {
    // Both steps are scaled by the frame's time, so the path hardly depends on the frame rate: 2
    // units forward and 45 degrees of turn each second, a full turn in 8 seconds.
    transform()->Translate(Vector3::forward() * (2.0f * Time::deltaTime()));
    transform()->Rotate({0, 45.0f * Time::deltaTime(), 0});
  }
  std::string Where() const { return transform()->position().ToString(); }
};

// Walker prints only its start; the later lines come from this coroutine, at 1, 2 and 3 seconds of
// game time. It holds a plain pointer, so the walker has to live until the last line.
Routine Announce(Walker* w) {
  for (int i = 1; i <= 3; ++i) {
    co_await Seconds{1.0f};
    std::printf("  [%5.2fs] %s is at %s\n", Time::time(), w->name().c_str(), w->Where().c_str());
  }
}

// Warnings and errors into `err`, errors counted; info lines are left out.
class ConsoleLog {
 public:
  // While this object lives the log's own console output is off, so a warning appears once,
  // through `err`. The sink captures `this`, so the object must stay at its address until the
  // destructor removes the sink.
  ConsoleLog(std::string& err, bool quiet) : err_(err), quiet_(quiet) {
    Log::SetConsoleEnabled(false);
    token_ = Log::AddSink([this](LogLevel level, std::string_view text) {
      if (level == LogLevel::Info) return;
      // Counted before the quiet test, so that --quiet hides the text but a failed content load
      // still sets the exit status.
      if (level == LogLevel::Error) ++errors;
      if (quiet_) return;
      err_ += level == LogLevel::Error ? "[error] " : "[warning] ";
      err_.append(text);
      err_ += '\n';
    });
  }
  ~ConsoleLog() {
    // Without this the log would keep calling a sink whose object is gone.
    Log::RemoveSink(token_);
    Log::SetConsoleEnabled(true);
  }
  int errors = 0;

 private:
  // The caller's string, written to with each message, so it has to outlive this object.
  std::string& err_;
  bool quiet_;
  int token_ = 0;
};

// Goes to `out` with status 0 for --help, and to `err` with status 2 after an unknown option.
const char* kUsage =
    "usage: korvane [--route FILE] [--seed N] [--data DIR] [--server URL] [--quiet]\n"
    "               [--window [--size WxH] [--screenshots DIR]]\n"
    "       korvane --window [--size WxH]\n"
    "       korvane --battle [--input FILE] [--seed N] [--data DIR] [--server URL] [--audio MODE] [--quiet]\n"
    "               [--window [--size WxH] [--screenshot FILE --at SECONDS]]\n"
    "       korvane --start-up [--data DIR] [--server URL] [--download-budget KIB] [--quiet]\n"
    "               [--window [--size WxH] [--screenshot FILE --at SECONDS]]\n"
    "       korvane --demo [--server URL] [--quiet]\n"
    "  (default)     play the route (the shipped content/input/route.json) through the game's screens\n"
    "                against a game server started in this process, printing a line per step and the\n"
    "                server's balances at the end; a failed step is named on stderr (exit 2). A dialog\n"
    "                of a lost connection is answered with Retry, and the step's line counts the presses\n"
    "  --route FILE  the route to play (steps: wait, tap, hold, drag, type, dialog, pick, battle)\n"
    "  --window      alone: the game in a desktop window from its first scene, for a person to play;\n"
    "                with a route or a battle: that, in a window at the wall clock. Without a display\n"
    "                or OpenGL 3.3 it says why and plays headless\n"
    "  --battle      play the sample theater headless, report it to the game server and print both\n"
    "  --start-up    the game from its first scene: the server's address, the landing, the first content\n"
    "                download, a tap on the landing, registration and sign-in, up to the tutorial battle's\n"
    "                entry (or the home entry, past the tutorial); prints the steps it went through.\n"
    "                Headless the landing is tapped once it takes taps; in the window a person clicks it\n"
    "  --download-budget KIB  with --start-up: download at most this many KiB of content a frame\n"
    "  --input FILE  the battle's input script (timed gestures, ability picks, revive answers); none: no input\n"
    "  --seed N      the seed of the shared random and the server's draws (default 0)\n"
    "  --data DIR    keep the run's device data here instead of a fresh temporary folder\n"
    "  --audio MODE  headless (default: sounds are recorded, not heard) or sdl (heard through SDL2's\n"
    "                device, SDL_AUDIODRIVER picks the driver; the run keeps pace with the wall clock)\n"
    "  --demo        run the engine demonstration and sign in on a game server\n"
    "  --server URL  use this game server instead of one started in this process; with the route, the\n"
    "                device keeps the system's clock, and the last line is its account as the server's\n"
    "                answers left it (the store stand-in signs receipts with \"korvane-route-store\")\n"
    "  --quiet       do not print warnings and errors (the exit status still reports failed content)\n"
    "  --size WxH    the window's size (default 1280x720, 540x960 for the start-up and the route)\n"
    "  --screenshot FILE --at SECONDS  write the window's frame at that game time as a PNG and stop\n"
    "  --screenshots DIR  with the route in the window: a PNG of each screen the first time it shows\n"
    "                (DIR/route_NN_ViewName.png), once its walk-in is over\n";

// "WxH" with both sides 1..16384.
bool ParseSize(const std::string& v, int& w, int& h) {
  // Splits at the first x and requires each number to fill its side. "1280x720" gives 1280 and
  // 720; "1280x720p" and "1x2x3" fail because the second number stops early, and "x720" fails for
  // want of a first one. A failed call may already have changed `w` or `h`, so the caller must not
  // go on with them.
  const auto x = v.find('x');
  if (x == std::string::npos) return false;
  auto [e1, c1] = std::from_chars(v.data(), v.data() + x, w);
  auto [e2, c2] = std::from_chars(v.data() + x + 1, v.data() + v.size(), h);
  return c1 == std::errc() && c2 == std::errc() && e1 == v.data() + x && e2 == v.data() + v.size() && w > 0 &&
         h > 0 && w <= 16384 && h <= 16384;
}

// The registry the game builds at start-up and again for every battle: the number of errors
// its tables logged (each names its file and why).
int LoadDesignTables(ConsoleLog& console, size_t counts[4]) {
  // The console's counter runs for its whole life, so the errors of this load are the difference
  // between now and the end. It works under --quiet too.
  const int before = console.errors;
  auto& runtime = Game::RuntimeData::GetInstance();
  runtime.SetupOverrideDatabase("Game.RuntimeDB_Project");
  auto db = Game::RuntimeData::GetDatabase();
  // The order is stages, characters, skills, buffs, and RunDemo prints them by index. The counts
  // are read before the errors are compared, so an error logged while reading them is included.
  counts[0] = db->StageDataDict().Count();
  counts[1] = db->CharacterDataDict().Count();
  counts[2] = db->SkillDataDict().Count();
  counts[3] = db->BuffDataDict().Count();
  return console.errors - before;
}

// Under --quiet the errors themselves were dropped, so the message tells how to see them;
// otherwise it points to the lines already written above it.
std::string ContentFailure(int errors, bool quiet) {
  return "korvane: the content in " + Assets::ContentRoot().string() + " did not load (" + std::to_string(errors) +
         (errors == 1 ? " error" : " errors") + (quiet ? "; run without --quiet to see them)\n" : " above)\n");
}

// Returns 1 when the design tables logged errors, the sign-in's own status when that is not 0, and
// otherwise 0. Its lines go straight to stdout and only the content failure goes into `err`.
int RunDemo(ConsoleLog& console, bool quiet, const std::string& serverUrl, std::string& err) {
  Game::RegisterAllClasses();
  World world(WorldOptions{.fixedDeltaTime = 0.02f, .startUnixTime = std::nullopt});
  std::printf("Korvane engine demo (headless)\n");

  Scene* arena = world.CreateScene("Arena");
  world.SetActiveScene(arena);
  GameObject* hero = world.CreateGameObject("Hero");
  auto* walker = hero->AddComponent<Walker>();
  walker->StartCoroutine(Announce(walker));
  GameObject* sword = world.CreateGameObject("Sword", hero->transform());
  // Set relative to the hero, so the world position printed later shows the hero's movement and
  // turn applied to this offset.
  sword->transform()->SetLocalPosition({0.5f, 1.0f, 0.0f});

  // Due at 1.5 s of game time, which falls inside the first stretch of 3.05 s.
  RavikCommon::CoroutineReceiver::Register(
      [] { std::printf("  [%5.2fs] deferred call ran after 1.5 s of game time\n", Time::time()); }, 1.5f);
  // The last argument makes this one count real time. At 3.2 s it falls after the first stretch
  // and inside the pause, which runs from about 3.05 to 4.05 s, and so shows that a time scale of
  // 0 does not hold it back.
  RavikCommon::CoroutineReceiver::Register(
      [] { std::printf("  [%5.2fs] real-time call ran during the pause\n", Time::time()); }, 3.2f, true);

  // Slightly more than 3 s, so that the walker's third report is out before the pause begins.
  world.Advance(3.05f, 1.0f / 60.0f);
  std::printf("  pausing (time scale 0) for 1 s\n");
  Time::SetTimeScale(0);
  world.Advance(1.0f, 1.0f / 60.0f);
  // The scale is shared by the whole engine, so it is put back before the demo goes on.
  Time::SetTimeScale(1);
  std::printf("  sword world position %s\n", sword->transform()->position().ToString().c_str());

  world.UnloadScene(arena);
  // One more frame runs between the unload and the count of the objects left.
  world.Tick(1.0f / 60.0f);
  std::printf("  unloaded Arena: %d objects left, frames run %d\n", world.objectCount(), Time::frameCount());

  size_t counts[4];
  const int contentErrors = LoadDesignTables(console, counts);
  Game::InstallRuntimeAccountSource();
  Game::InstallViewPopUpPresenter();
  std::printf("  design tables: %zu stages, %zu characters, %zu skills, %zu buffs\n", counts[0], counts[1], counts[2],
              counts[3]);
  if (contentErrors > 0) {
    // Sends the buffered lines out now, so that they come before the error text, which the caller
    // gets only on return.
    std::fflush(stdout);
    err += ContentFailure(contentErrors, quiet);
    return 1;
  }

  // A failed sign-in ends the demo here, before the run counter below is raised.
  if (int status = SignInDevice(world, serverUrl); status != 0) return status;

  // A missing entry counts as 0, so the first run on a device prints #1. A failed save is only
  // mentioned in the line and does not change the exit status.
  int runs = PlayerPrefs::GetInt("demoRuns", 0) + 1;
  PlayerPrefs::SetInt("demoRuns", runs);
  bool saved = PlayerPrefs::Save();
  std::printf("  prefs: demo run #%d %s %s\n", runs, saved ? "saved to" : "could not be saved to",
              PlayerPrefs::FilePath().string().c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace

// Problems with the command line, the route file or the input script add a line to `err` and
// return 2 before any run has begun. After that the exit code is that of the chosen run.
int Main(const std::vector<std::string>& args, std::string& out, std::string& err) {
  bool quiet = false, demo = false, startUp = false, battle = false;
  std::string routeFile;
  std::int64_t downloadKiB = 0;
  std::string serverUrl, inputFile, dataDir, shotsDir;
  int seed = 0;
  bool playSound = false;
  bool window = false, sized = false;
  WindowRunOptions windowOptions;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Options that take a value match only when one follows. A "--route" at the very end matches
    // no branch and is refused as an unknown option.
    const bool hasValue = i + 1 < args.size();
    if (a == "--quiet" || a == "-q") {
      quiet = true;
    } else if (a == "--demo") {
      demo = true;
    } else if (a == "--start-up") {
      startUp = true;
    } else if (a == "--battle") {
      battle = true;
    } else if (a == "--route" && hasValue) {
      routeFile = args[++i];
    } else if (a == "--download-budget" && hasValue) {
      const std::string& v = args[++i];
      // from_chars takes no leading blanks or plus sign and stops at the first other character, so
      // "512k" is refused by the end test. The upper limit, 1 << 20 KiB, is 1 GiB.
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), downloadKiB);
      if (ec != std::errc() || end != v.data() + v.size() || downloadKiB < 1 || downloadKiB > (1 << 20)) {
        err += "korvane: --download-budget needs KiB from 1 to 1048576, not " + v.substr(0, 32) + "\n";
        return 2;
      }
    } else if (a == "--server" && hasValue) {
      serverUrl = args[++i];
    } else if (a == "--input" && hasValue) {
      inputFile = args[++i];
    } else if (a == "--data" && hasValue) {
      dataDir = args[++i];
    } else if (a == "--audio" && hasValue) {
      const std::string& v = args[++i];
      if (v != "headless" && v != "sdl") {
        err += "korvane: --audio is headless or sdl, not " + v.substr(0, 32) + "\n";
        return 2;
      }
      playSound = v == "sdl";
    } else if (a == "--seed" && hasValue) {
      const std::string& v = args[++i];
      // Negative seeds are allowed. A number that does not fit an int comes back with an error
      // code and is refused.
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      if (ec != std::errc() || end != v.data() + v.size()) {
        err += "korvane: --seed needs an integer, not " + v.substr(0, 32) + "\n";
        return 2;
      }
    } else if (a == "--window") {
      window = true;
    } else if (a == "--size" && hasValue) {
      const std::string& v = args[++i];
      if (!ParseSize(v, windowOptions.width, windowOptions.height)) {
        err += "korvane: --size is WxH (1..16384 each), not " + v.substr(0, 32) + "\n";
        return 2;
      }
      sized = true;
    } else if (a == "--screenshots" && hasValue) {
      shotsDir = args[++i];
    } else if (a == "--screenshot" && hasValue) {
      windowOptions.screenshot = args[++i];
    } else if (a == "--at" && hasValue) {
      const std::string& v = args[++i];
      char* end = nullptr;
      const double at = std::strtod(v.c_str(), &end);
      // strtod also reads "nan" and "inf". A NaN would pass both range tests, because every
      // comparison with it is false, so isfinite is needed. The empty text needs its own test, as
      // its end and its start are the same place.
      if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(at) || at < 0 || at > kRunTimeLimit) {
        err += "korvane: --at needs seconds from 0 to " + std::to_string(static_cast<int>(kRunTimeLimit)) + ", not " +
               v.substr(0, 32) + "\n";
        return 2;
      }
      windowOptions.at = at;
    } else if (a == "--help" || a == "-h") {
      // Returns at once: options after --help are not looked at, while a bad one before it has
      // already ended the run.
      out += kUsage;
      return 0;
    } else {
      err += "korvane: unknown option " + a.substr(0, 64) + "\n";
      err += kUsage;
      return 2;
    }
  }

  if (!window && !shotsDir.empty()) {
    err += "korvane: --screenshots needs --window\n";
    return 2;
  }
  // `sized` records that --size was given, which the width and height alone cannot show because
  // they have defaults.
  if (!window && (sized || !windowOptions.screenshot.empty())) {
    err += "korvane: --size and --screenshot need --window\n";
    return 2;
  }

  if (startUp && (demo || !inputFile.empty() || playSound)) {
    err += "korvane: --start-up takes no --demo, --input or --audio\n";
    return 2;
  }
  // The parser accepts nothing below 1, so 0 here means that the option was not given.
  if (downloadKiB > 0 && !startUp) {
    err += "korvane: --download-budget needs --start-up\n";
    return 2;
  }

  // A battle's own options choose the battle, as they did before the route.
  if (!inputFile.empty() || playSound) battle = true;
  // The route is what remains when no other run was asked for. `battle` has to be final by now:
  // --input alone sets it, so --input together with --route is refused just below.
  const bool routeMode = !demo && !startUp && !battle;
  if (!routeMode && !routeFile.empty()) {
    err += "korvane: --route takes no --battle, --start-up, --demo, --input or --audio\n";
    return 2;
  }
  if (routeMode && !windowOptions.screenshot.empty()) {
    err += "korvane: the route takes no --screenshot\n";
    return 2;
  }
  if (!shotsDir.empty() && !routeMode) {
    err += "korvane: --screenshots goes with the route\n";
    return 2;
  }

  // Created after the option checks and alive until Main returns, so it covers whichever run
  // follows. The log's warnings and the messages written here share one `err`, in the order they
  // occur.
  ConsoleLog console(err, quiet);
  if (demo) return RunDemo(console, quiet, serverUrl, err);
  if (routeMode) {
    // Alone, the window is the game for a person: the start-up road, then free play.
    const bool freePlay = window && routeFile.empty();
    const std::string file = routeFile.empty() ? (Assets::ContentRoot() / "input/route.json").string() : routeFile;
    Route route;
    // Free play has no steps, so no file is read and the route stays empty.
    if (!freePlay) {
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        err += "korvane: cannot read the route " + file + "\n";
        return 2;
      }
      const std::string text{std::istreambuf_iterator<char>(in), {}};
      std::string why;
      // Gives no value for a bad route and puts the reason into `why`, which goes out with the
      // file's name.
      std::optional<Route> parsed = ParseRoute(text, Assets::ContentRoot().parent_path().string(), why);
      if (!parsed) {
        err += "korvane: route " + file + ": " + why + "\n";
        return 2;
      }
      route = std::move(*parsed);
    }
    RouteOptions road;
    road.seed = seed;
    road.dataDir = dataDir;
    road.serverUrl = serverUrl;
    // Tells the run that there is no script to follow and a person plays.
    road.playOn = freePlay;
    road.screenshotsDir = shotsDir;
    if (window) {
      // The route uses an upright window unless --size was given; a battle keeps the general
      // default.
      if (!sized) windowOptions.width = 540, windowOptions.height = 960;
      std::string why;
      road.frontEnd = OpenWindowFrontEnd(windowOptions, why);
      // The screen takes the window's size only when the window did open. A headless run keeps the
      // size that RouteOptions starts with.
      if (road.frontEnd) {
        road.screenWidth = windowOptions.width;
        road.screenHeight = windowOptions.height;
      } else if (freePlay) {
        err += "korvane: no window (" + why + "); nobody can play without one\n";
        return 1;
      } else {
        // Written directly to stderr and not into `err`, so it shows before the run starts and not
        // with the collected text afterwards.
        std::fprintf(stderr, "korvane: no window (%s); the route plays headless\n", why.c_str());
      }
    }
    RouteResult result = RunRoute(route, road);
    out += result.report;
    err += result.error;
    return result.exitCode;
  }
  if (startUp) {
    StartUpOptions road;
    road.dataDir = dataDir;
    road.serverUrl = serverUrl;
    // From KiB to bytes, so 512 becomes 524288. Without the option this passes 0.
    road.downloadBytesPerFrame = downloadKiB * 1024;
    if (window) {
      // The same upright default as for the route.
      if (!sized) windowOptions.width = 540, windowOptions.height = 960;
      std::string why;
      road.frontEnd = OpenWindowFrontEnd(windowOptions, why);
      if (road.frontEnd) {
        road.screenWidth = windowOptions.width;
        road.screenHeight = windowOptions.height;
      } else {
        std::fprintf(stderr, "korvane: no window (%s); the start-up runs headless\n", why.c_str());
      }
    }
    StartUpResult result = RunStartUpRoad(road);
    out += result.report;
    err += result.error;
    return result.exitCode;
  }

  // What is left is the battle. Without --input its script stays as RunOptions sets it up.
  RunOptions options;
  options.seed = seed;
  options.dataDir = dataDir;
  options.serverUrl = serverUrl;
  options.playSound = playSound;
  if (!inputFile.empty()) {
    std::ifstream in(inputFile, std::ios::binary);
    if (!in) {
      err += "korvane: cannot read the input script " + inputFile + "\n";
      return 2;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    std::optional<InputScript> script = ParseInputScript(text, why);
    if (!script) {
      err += "korvane: bad input script " + inputFile + ": " + why + "\n";
      return 2;
    }
    options.script = std::move(*script);
  }
  // Handed over as a function, so that the run decides when the tables load. `console` and `err`
  // are captured by reference, which holds because they outlive the RunHeadlessBattle call below.
  // It returns false if even one error was logged, and the counts are not used here.
  options.checkContent = [&console, quiet, &err] {
    size_t counts[4];
    const int errors = LoadDesignTables(console, counts);
    if (errors > 0) err += ContentFailure(errors, quiet);
    return errors == 0;
  };
  if (window) {
    std::string why;
    options.frontEnd = OpenWindowFrontEnd(windowOptions, why);
    // As for the route, the size is passed on only with an open window, and without one the battle
    // still plays.
    if (options.frontEnd) {
      options.screenWidth = windowOptions.width;
      options.screenHeight = windowOptions.height;
    } else {
      // One line, then the game as it plays without a window.
      std::fprintf(stderr, "korvane: no window (%s); playing headless\n", why.c_str());
    }
  }
  // The report and error are added to the strings and do not replace them, so warnings logged
  // during the battle stay ahead of the run's own error text.
  RunResult result = RunHeadlessBattle(options);
  out += result.report;
  err += result.error;
  return result.exitCode;
}

}  // namespace Korvane::App
