// The app's start-up road (`korvane --start-up`) against the game server started in the
// process, on the shipped content: a fresh device, a device past the tutorial, an unreachable
// server and bad options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Programme/Core/Controller/TutorialManager.h"
#include "apps/korvane/App.h"
#include "apps/korvane/SignIn.h"
#include "engine/io/DataPaths.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/core/Singletons.h"
#include "tests/support/TestWorld.h"

namespace {

using Korvane::App::Main;
using Korvane::App::RunStartUpRoad;
using Korvane::App::StartUpOptions;

std::vector<std::string> Head(const std::vector<std::string>& v, size_t n) {
  return std::vector<std::string>(v.begin(), v.begin() + static_cast<long>(std::min(n, v.size())));
}

TEST(StartUp, AFreshDeviceGoesFromTheFirstSceneThroughTheDownloadToTheTutorialBattle) {
  std::string out, err;
  ASSERT_EQ(Main({"--start-up", "--download-budget", "256"}, out, err), 0) << out << err;
  // The first download holds the landing's three generated 1411244-byte loops and the tables
  // and terms the content ships (whose size moves with them).
  std::string report = out;
  const std::regex bytes("download: ([0-9]+) bytes");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(report, m, bytes)) << report;
  EXPECT_GT(std::stoll(m[1]), 3 * 1411244);
  EXPECT_LT(std::stoll(m[1]), 8 << 20);
  report = std::regex_replace(report, bytes, "download: N bytes");
  EXPECT_EQ(report,
            "start-up: the first scene \"GameStart\" against the local game server\n"
            "address: the requests go to the same server\n"
            "landing: shown\n"
            "download: the download screen opened\n"
            "download: N bytes, done; the screen closed\n"
            "landing: ready for a tap\n"
            "landing: tapped\n"
            "sign-in: a new guest registered and signed in\n"
            "entry: the tutorial battle\n"
            "start-up steps: social, settings, tables, ads, analytics, music, address, fonts, culture, preload, landing\n"
            "requests: /getApiUrl, /register, /loginGuess\n");

  // The same road again prints the same, byte for byte.
  std::string again, againErr;
  ASSERT_EQ(Main({"--start-up"}, again, againErr), 0) << againErr;
  EXPECT_EQ(again, out);
}

// A device that finished the tutorial goes home; its first run registered it, the second
// signs the kept guest in.
TEST(StartUp, ADevicePastTheTutorialSignsInAndEntersHome) {
  Korvane::Testing::TempDir dir;
  StartUpOptions options;
  options.dataDir = dir.path().string();
  Korvane::App::StartUpResult first = RunStartUpRoad(options);
  ASSERT_EQ(first.exitCode, 0) << first.report << first.error;
  EXPECT_EQ(first.entry, "tutorial battle");

  // The tutorial finished on this device: its kept record says so.
  Engine::DataPaths::SetPersistentDataPath(dir.path());
  Engine::PlayerPrefs::ResetForTests();
  std::string record = Engine::PlayerPrefs::GetString(Game::TutorialManager::PP_Key);
  const auto at = record.find("\"isCompleted\":false");
  ASSERT_NE(at, std::string::npos) << record;
  record.replace(at, std::strlen("\"isCompleted\":false"), "\"isCompleted\":true");
  Engine::PlayerPrefs::SetString(Game::TutorialManager::PP_Key, record);
  ASSERT_TRUE(Engine::PlayerPrefs::Save());
  Engine::PlayerPrefs::ResetForTests();

  Korvane::App::StartUpResult second = RunStartUpRoad(options);
  ASSERT_EQ(second.exitCode, 0) << second.report << second.error;
  EXPECT_EQ(second.entry, "home");
  EXPECT_NE(second.report.find("sign-in: the returning guest signed in\n"), std::string::npos) << second.report;
  EXPECT_NE(second.report.find("download: nothing to download\n"), std::string::npos)
      << "the content downloaded the first time is kept: " << second.report;
  EXPECT_EQ(Head(second.sent, 2), (std::vector<std::string>{"/getApiUrl", "/loginGuess"}));
}

// A server that does not answer: the address request's dialog ends the road, one line, exit 1.
TEST(StartUp, AnUnreachableServerStopsAtItsDialogWithOneLine) {
  std::string out, err;
  EXPECT_EQ(Main({"--start-up", "--server", "http://127.0.0.1:9", "--quiet"}, out, err), 1);
  EXPECT_NE(err.find("korvane: the start-up stopped at a dialog: "), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(out.find("landing: shown"), std::string::npos) << out;
}

TEST(StartUp, BadOptionsAreOneLineAndExitTwo) {
  struct Row {
    std::vector<std::string> args;
    const char* line;
  } rows[] = {
      {{"--start-up", "--download-budget", "0"}, "--download-budget needs KiB from 1 to 1048576, not 0"},
      {{"--start-up", "--download-budget", "1048577"}, "--download-budget needs KiB from 1 to 1048576, not 1048577"},
      {{"--start-up", "--download-budget", "64k"}, "--download-budget needs KiB from 1 to 1048576, not 64k"},
      {{"--download-budget", "64"}, "--download-budget needs --start-up"},
      {{"--start-up", "--demo"}, "--start-up takes no --demo, --input or --audio"},
      {{"--start-up", "--input", "x.json"}, "--start-up takes no --demo, --input or --audio"},
      {{"--start-up", "--audio", "sdl"}, "--start-up takes no --demo, --input or --audio"},
  };
  for (const Row& r : rows) {
    std::string out, err;
    EXPECT_EQ(Main(r.args, out, err), 2) << r.line;
    EXPECT_NE(err.find(r.line), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  std::string out, err;
  EXPECT_EQ(Main({"--help"}, out, err), 0);
  EXPECT_NE(out.find("--start-up"), std::string::npos);
}

}  // namespace
