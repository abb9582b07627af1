/*
 * Passes bad window options to the app's Main in process and checks that it returns 2 and writes
 * one line to err that holds the expected text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/korvane/App.h"

namespace {

using Korvane::App::Main;

TEST(WindowOption, BadWindowOptionsAreOneLineAndExitTwo) {
  // The values sit at or just past a limit: 0, 16385 and 901 are one step outside, and 99999999999
  // does not fit in 32 bits. A nan fails both range comparisons, so a check for "below 0 or above
  // 900" alone would let it through.
  struct Row {
    std::vector<std::string> args;
    const char* line;
  } rows[] = {
      {{"--window", "--size", "1280"}, "--size is WxH (1..16384 each), not 1280"},
      {{"--window", "--size", "0x720"}, "--size is WxH (1..16384 each), not 0x720"},
      {{"--window", "--size", "1280x16385"}, "--size is WxH (1..16384 each), not 1280x16385"},
      {{"--window", "--size", "99999999999x1"}, "--size is WxH (1..16384 each), not 99999999999x1"},
      {{"--window", "--size", "1280x720x3"}, "--size is WxH (1..16384 each), not 1280x720x3"},
      {{"--window", "--at", "-1"}, "--at needs seconds from 0 to 900, not -1"},
      {{"--window", "--at", "nan"}, "--at needs seconds from 0 to 900, not nan"},
      {{"--window", "--at", "901"}, "--at needs seconds from 0 to 900, not 901"},
      {{"--window", "--at", "2s"}, "--at needs seconds from 0 to 900, not 2s"},
      {{"--size", "800x600"}, "--size and --screenshot need --window"},
      {{"--screenshot", "a.png", "--at", "1"}, "--size and --screenshot need --window"},
  };
  for (const Row& r : rows) {
    std::string out, err;
    EXPECT_EQ(Main(r.args, out, err), 2) << r.line;
    EXPECT_NE(err.find(r.line), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

}  // namespace
