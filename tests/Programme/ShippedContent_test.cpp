/*
 * Checks the content on disk rather than code: one test loads catalogue entries and resource files
 * and accepts no log output, the other compares the term keys of the two language files. Both read
 * below the content root, so it is set before anything is loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Programme/Core/Controller/GameClasses.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;

class ShippedContentTest : public Korvane::Testing::WorldTest {};

// The shipped content: every catalogue entry and built-in resource loads without a warning.
TEST_F(ShippedContentTest, ShippedContentLoadsCleanly) {
  Game::RegisterAllClasses();
  Assets::SetContentRoot({});
  ASSERT_TRUE(std::filesystem::exists(Assets::ContentRoot() / "catalog.json")) << Assets::ContentRoot();
  // Capturing starts before the catalogue is fetched, so warnings from that step count too.
  LogCapture log;
  const Catalog& catalog = Assets::GetCatalog();
  // Without this an empty catalogue would pass, as the loop below would have nothing to check.
  ASSERT_GT(catalog.entryCount(), 0);
  for (const std::string& address : catalog.Addresses()) {
    // Files under downloads/ are not shipped: they come only from the content server.
    if (catalog.Find(address)->file.starts_with("downloads/")) continue;
    std::string error;
    // A failed load does not stop the loop, so one run names each broken address.
    EXPECT_TRUE(Assets::LoadNow(address, &error)) << address << ": " << error;
  }
  for (const std::string& path : catalog.BuiltInPaths()) EXPECT_TRUE(Resources::Load(path)) << path;
  std::error_code ec;
  const auto resources = Assets::ContentRoot() / "resources";
  // With the error code, a folder that cannot be opened skips the loop instead of throwing.
  for (auto it = std::filesystem::recursive_directory_iterator(resources, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); ++it) {
    if (it->path().extension() != ".json" && it->path().extension() != ".txt") continue;
    // Resources are named by relative path without extension: resources/UI/ScreenRoot.json is
    // loaded as UI/ScreenRoot.
    std::string path = std::filesystem::relative(it->path(), resources).replace_extension().generic_string();
    EXPECT_TRUE(Resources::Load(path)) << path;
  }
  // Animators find their controllers by address through the catalogue.
  EXPECT_TRUE(AnimatorController::Resolve("anim/SampleFighter"));
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
  // Prints the captured text, since the count above does not say what was logged.
  for (auto& l : log.Lines()) ADD_FAILURE() << l.text;
  // The resolver is static, so it is cleared before other tests run.
  AnimatorController::SetResolver(nullptr);
}

// The two shipped languages hold the same terms: a term missing from one shows its key there.
TEST_F(ShippedContentTest, EveryTermIsInBothShippedLanguages) {
  Assets::SetContentRoot({});
  auto terms = [](const char* code) {
    std::ifstream in(Assets::ContentRoot() / "i2" / (std::string(code) + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    JSONNode root = JSONNode::Parse(text.str());
    EXPECT_FALSE(root.IsError()) << code;
    std::vector<std::string> keys = root["terms"].Keys();
    // set_difference needs both ranges sorted.
    std::sort(keys.begin(), keys.end());
    return keys;
  };
  const std::vector<std::string> en = terms("en"), ja = terms("ja");
  std::vector<std::string> onlyEn, onlyJa;
  // One difference finds extra keys on one side only, so it is taken both ways.
  std::set_difference(en.begin(), en.end(), ja.begin(), ja.end(), std::back_inserter(onlyEn));
  std::set_difference(ja.begin(), ja.end(), en.begin(), en.end(), std::back_inserter(onlyJa));
  EXPECT_TRUE(onlyEn.empty()) << "missing in ja: " << ::testing::PrintToString(onlyEn);
  EXPECT_TRUE(onlyJa.empty()) << "missing in en: " << ::testing::PrintToString(onlyJa);
}

}  // namespace
