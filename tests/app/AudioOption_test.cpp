#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "apps/korvane/App.h"
#include "tests/support/TestWorld.h"

namespace {

using Korvane::App::Main;

TEST(AudioOption, AnUnknownModeIsOneLineAndExitTwo) {
  std::string out, err;
  EXPECT_EQ(Main({"--audio", "loud"}, out, err), 2);
  EXPECT_NE(err.find("--audio is headless or sdl, not loud"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(Main({"--audio"}, out, err), 2) << "a mode is needed";
}

// Sound asked for but no device: one warning, and the same run as a headless one (a defeat
// of three minutes' battle: the battle's sounds all the way to the defeat's).
TEST(AudioOption, WithoutADeviceTheRunStaysHeadless) {
  const std::string script = Korvane::Testing::FixturePath("input/circling_defeat.json").string();
  std::string headless, err;
  ASSERT_EQ(Main({"--input", script, "--quiet"}, headless, err), 0) << err;
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string out;
  err.clear();
  const int status = Main({"--input", script, "--audio", "sdl"}, out, err);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(status, 0) << err;
  EXPECT_NE(err.find("[warning] No sound: "), std::string::npos) << err;
  EXPECT_NE(err.find("the run plays on headless"), std::string::npos) << err;
  EXPECT_EQ(out, headless);
}

}  // namespace
