// The fallback-font set-up over this machine's fontconfig (scripts/deps installs
// fonts-droid-fallback; DejaVu Sans is the renderer's default font) and its diagnostics.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Programme/Core/Controller/FontManager.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "tests/support/TestWorld.h"

namespace {

using Engine::FontAssetPtr;
namespace FontLibrary = Engine::FontLibrary;
using Game::BootLoaderFontSetup;

class FontFallback : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    saved_ = FontLibrary::fallbackFonts();
    token_ = Engine::Log::AddSink([this](Engine::LogLevel, std::string_view line) { log_.emplace_back(line); });
    // fontconfig knows both families the set-up relies on, or this machine lacks scripts/deps.
    ASSERT_TRUE(FontLibrary::CreateFromSystemFamily("DejaVu Sans")) << "install fonts-dejavu-core (scripts/deps)";
    ASSERT_TRUE(FontLibrary::CreateFromSystemFamily("Droid Sans Fallback")) << "install fonts-droid-fallback (scripts/deps)";
  }
  void TearDown() override {
    Engine::Log::RemoveSink(token_);
    FontLibrary::fallbackFonts() = saved_;
    WorldTest::TearDown();
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const FontAssetPtr& f : FontLibrary::fallbackFonts()) out.push_back(f ? f->name : "(null)");
    return out;
  }
  bool Logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

  std::vector<FontAssetPtr> saved_;
  std::vector<std::string> log_;
  int token_ = 0;
};

TEST_F(FontFallback, TheSetUpLeavesTwoUsableFontsAloneAndOtherwiseAddsTheSystemsCjkFonts) {
  FontAssetPtr dejavu = FontLibrary::CreateFromSystemFamily("DejaVu Sans");
  FontAssetPtr droid = FontLibrary::CreateFromSystemFamily("Droid Sans Fallback");

  // Two usable fonts: nothing changes, not even the order.
  FontLibrary::fallbackFonts() = {droid, nullptr, dejavu};
  BootLoaderFontSetup::SetupFont();
  EXPECT_EQ(FontLibrary::fallbackFonts(), (std::vector<FontAssetPtr>{droid, nullptr, dejavu}));

  // One font and two empty references: the empty ones go, the font keeps its place, and the CJK
  // family is added once (the Korean and Chinese candidates find it listed already).
  FontLibrary::fallbackFonts() = {nullptr, dejavu, nullptr};
  BootLoaderFontSetup::SetupFont();
  std::vector<std::string> names = Names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names.front(), "DejaVu Sans");
  EXPECT_EQ(std::count(names.begin(), names.end(), "(null)"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Droid Sans Fallback"), 1);
  EXPECT_TRUE(BootLoaderFontSetup::HasValidMultiLanguageFonts());
  // The fallback list now draws the CJK text the default font lacks.
  EXPECT_FALSE(dejavu->HasCharacter(U'漢'));
  Engine::FontFacePtr face = FontLibrary::ForChar(dejavu->face, U'漢', false);
  ASSERT_TRUE(face);
  EXPECT_TRUE(face->HasGlyph(U'漢'));
}

TEST_F(FontFallback, AddingAFamilyFindsListedOnesByNameAndSkipsMissingOnesWithTheWarning) {
  auto malgun = std::make_shared<Engine::FontAsset>();
  malgun->name = "Malgun Gothic Semilight";
  FontLibrary::fallbackFonts() = {malgun};
  EXPECT_TRUE(BootLoaderFontSetup::AddSystemFont("Malgun Gothic", "Regular", 48, "Korean"));
  EXPECT_EQ(FontLibrary::fallbackFonts().size(), 1u) << "already listed: nothing made";

  // A family the system lacks makes nothing (no nearest match stands in).
  EXPECT_EQ(FontLibrary::CreateFromSystemFamily("No Such Family Korvane"), nullptr);
  EXPECT_FALSE(BootLoaderFontSetup::AddSystemFont("No Such Family Korvane", "Regular", 48, "Korean"));
  BootLoaderFontSetup::TryAddSystemFontFromOptions({"No Such Family Korvane", "Another Missing One"}, "Korean");
  EXPECT_EQ(FontLibrary::fallbackFonts().size(), 1u);
  EXPECT_TRUE(Logged("[BootLoader] Could not find any suitable Korean font in editor environment"));
}

TEST_F(FontFallback, TheCheckerReportsEachCharacterTheDefaultFontLacksOnce) {
  // Every examined font must have a character: the default font and each fallback (Latin-only here).
  FontLibrary::fallbackFonts() = {FontLibrary::CreateFromSystemFamily("DejaVu Sans")};
  Engine::GameObject* go = world().CreateGameObject("FontChecker");
  auto* checker = go->AddComponent<Game::FontChecker>();
  checker->autoCheck = false;
  checker->CheckFontSupport();  // the default test text, DejaVu Sans (no CJK) as the default font

  // Every CJK character of "Hello 你好 こんにちは 안녕하세요 English 中文 日本語 한국어" once, in
  // order; no Latin letter, no space.
  const std::vector<std::string> expected{
      "你 (U+4F60)", "好 (U+597D)", "こ (U+3053)", "ん (U+3093)", "に (U+306B)", "ち (U+3061)", "は (U+306F)",
      "안 (U+C548)", "녕 (U+B155)", "하 (U+D558)", "세 (U+C138)", "요 (U+C694)", "中 (U+4E2D)", "文 (U+6587)",
      "日 (U+65E5)", "本 (U+672C)", "語 (U+8A9E)", "한 (U+D55C)", "국 (U+AD6D)", "어 (U+C5B4)"};
  EXPECT_EQ(checker->missingCharacters, expected);
  EXPECT_FALSE(checker->allCharactersSupported);
  EXPECT_EQ(checker->availableFallbackFonts, std::vector<std::string>{"DejaVu Sans"});
  EXPECT_TRUE(Logged("所有字符支援: False / All Characters Supported: False"));
  EXPECT_TRUE(Logged("總共 1 個後備字體 / Total 1 fallback fonts"));

  // Latin text in Latin fonts: all supported. A CJK fallback that lacks Latin letters makes them
  // missing, though the default font has them.
  checker->testText = "Hello 漢";
  checker->CheckFontSupport();
  EXPECT_EQ(checker->missingCharacters, std::vector<std::string>{"漢 (U+6F22)"});
  FontLibrary::fallbackFonts() = {FontLibrary::CreateFromSystemFamily("Droid Sans Fallback")};
  checker->CheckFontSupport();
  EXPECT_EQ(checker->missingCharacters,
            (std::vector<std::string>{"漢 (U+6F22)", "H (U+0048)", "e (U+0065)", "l (U+006C)", "o (U+006F)"}));

  FontLibrary::fallbackFonts().clear();
  checker->CheckFontSupport();
  EXPECT_TRUE(Logged("沒有設置後備字體 / No fallback fonts configured"));
}

TEST_F(FontFallback, TheStaticManagerReportsCharactersNoFontHasAndRecommendsNothingForEnglish) {
  FontLibrary::fallbackFonts() = {FontLibrary::CreateFromSystemFamily("Droid Sans Fallback")};
  // U+0F00 (Tibetan) and U+A000 (Yi) are in no font scripts/deps installs; "漢" is in the fallback.
  Game::FontManager::CheckMissingCharacters("a漢ༀꀀ", FontLibrary::DefaultFont());
  EXPECT_TRUE(Logged("[FontManager] Missing characters found: ༀ, ꀀ (Unicode: 3840, 40960)"));
  log_.clear();
  Game::FontManager::CheckMissingCharacters("a漢", FontLibrary::DefaultFont());
  Game::FontManager::CheckMissingCharacters("", FontLibrary::DefaultFont());
  Game::FontManager::CheckMissingCharacters("ༀ", nullptr);
  EXPECT_TRUE(log_.empty());

  ASSERT_GT(Engine::Localization::LoadDefaultLanguages(), 0);
  ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
  EXPECT_EQ(Game::FontManager::GetRecommendedFontForCurrentLanguage(), nullptr);
}

}  // namespace
