/*
 * Checks that reloading translations swaps in a downloaded term source once and leaves the terms
 * alone when the catalog lists none. The fixture loads built-in English terms; each phase then
 * writes a content folder, points the asset system at it and reloads, comparing looked-up texts
 * and the count of refresh events.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Scripts/Translate.h"
#include "engine/assets/Assets.h"
#include "engine/localization/Localization.h"
#include "tests/support/TestWorld.h"

namespace {

using Game::GameController;

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the text is written out before
  // anything reads the file.
  std::ofstream(path) << text;
}

class ReloadTranslationTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(Engine::Localization::LoadLanguageJson("en", R"({"code": "en", "terms": {"UI/OK": "OK", "UI/Cancel": "Cancel"}})"));
    ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
    // Subscribed after the language is set, so the setup's own changes are not counted.
    Engine::Localization::OnLocalizeEvent() += [this] { ++refreshed; };
  }
  void Catalog(bool withSource) {
    Write(content_.path() / "catalog.json",
          withSource ? R"({"assets": {"i2/LiveTranslation": {"file": "i2/live.json", "type": "text"}}})" : R"({"assets": {}})");
    // Written in both cases, so only the catalog entry decides whether the source is found.
    Write(content_.path() / "i2/live.json", R"({"code": "en", "terms": {"UI/OK": "Okay"}})");
    Engine::Assets::SetContentRoot(content_.path());
  }
  Korvane::Testing::TempDir content_;
  int refreshed = 0;
};

// The downloaded source replaces the language's terms once; without one nothing changes.
TEST_F(ReloadTranslationTest, InstallsTheLiveSourceOnce) {
  Catalog(false);
  GameController::ReloadTranslation();
  EXPECT_EQ(Game::Translate::T("UI/OK"), "OK");
  EXPECT_EQ(refreshed, 0);

  Catalog(true);
  GameController::ReloadTranslation();
  EXPECT_EQ(Game::Translate::T("UI/OK"), "Okay");
  EXPECT_EQ(Game::Translate::T("UI/Cancel"), "UI/Cancel");  // the only source now
  EXPECT_EQ(refreshed, 1);
  GameController::ReloadTranslation();  // already installed
  EXPECT_EQ(refreshed, 1);
}

}  // namespace
