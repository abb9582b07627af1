// The shipped route on seeds other than the shipped one: each of its battles ends in victory
// through the HUD, also where a member dies on the way and the other one finishes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "apps/korvane/App.h"
#include "apps/korvane/Route.h"
#include "engine/assets/Assets.h"

namespace {

using namespace Korvane::App;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RouteSeeds : public testing::TestWithParam<int> {};

// Seeds 1 and 4 lost the battle for good before (a member left the stage mid-attack as the
// battlefield changed and could never come back); on seed 4 Rowan dies and Kaede wins it.
TEST_P(RouteSeeds, TheChaptersBattleIsWonAndTheRouteEnds) {
  std::string error;
  const std::optional<Route> route = ParseRoute(Read((Engine::Assets::ContentRoot() / "input/route.json").string()),
                                                Engine::Assets::ContentRoot().parent_path().string(), error);
  ASSERT_TRUE(route) << error;
  RouteOptions options;
  options.seed = GetParam();
  const RouteResult result = RunRoute(*route, options);
  ASSERT_EQ(result.exitCode, 0) << result.report << result.error;
  EXPECT_EQ(result.stepsDone, static_cast<int>(route->steps.size()));
  for (const char* battle : {"route_stage.json", "route_catalog.json", "route_team.json"})
    EXPECT_NE(result.report.find("play the battle content/input/" + std::string(battle) + ": GamePlay_View + GameVictory_View"),
              std::string::npos)
        << battle << "\n" << result.report;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RouteSeeds, testing::Values(1, 4));

}  // namespace
