/*
 * Checks how Localization loads terms, picks a language, announces changes and fills in
 * placeholders. Its functions are static and share one state, so each test first loads the
 * languages it needs and then selects one, by device code, code or name. Lookups answer from the
 * current language only. Failures are checked through return values, captured warnings and the
 * state left unchanged.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "tests/support/TestWorld.h"

using Engine::Localization;
using Engine::LogCapture;
using Engine::LogLevel;

namespace {

// Buff/Broken skips {1} and asks for {2}, so two arguments can't fill it. UI/Odd holds percent
// signs that must not be taken for printf formats.
constexpr const char* kEnglish = R"({"code": "en", "name": "English", "terms": {
  "UI/Wave": "Wave {0}/{1}",
  "Buff/AtkUp": "Attack +{0}% for {1} seconds",
  "Buff/Broken": "Deals {0} and {2}",
  "UI/Odd": "50% off %s {0}",
  "UI/Rich": "<color=#FFAA00>{0}</color> gold"}})";
// Only UI/Wave is translated, so any other term shows what happens when the current language lacks
// it.
constexpr const char* kJapanese = R"({"name": "Japanese", "terms": {"UI/Wave": "ウェーブ {0}/{1}"}})";

// The base fixture supplies dataDir_, the folder where these tests place or look for language
// files.
class LocalizationTest : public Korvane::Testing::WorldTest {
 protected:
  // A failed ASSERT in here returns from this helper only; the calling test goes on.
  void LoadBoth() {
    ASSERT_TRUE(Localization::LoadLanguageJson("en", kEnglish));
    ASSERT_TRUE(Localization::LoadLanguageJson("ja", kJapanese));
  }
};

TEST_F(LocalizationTest, FirstLanguageFollowsTheDeviceElseEnglish) {
  LoadBoth();
  EXPECT_EQ(Localization::GetAllLanguagesCode(), (std::vector<std::string>{"en", "ja"}));
  EXPECT_EQ(Localization::GetAllLanguages(), (std::vector<std::string>{"English", "Japanese"}));
  Localization::SetDeviceLanguageCode("ja");
  EXPECT_EQ(Localization::CurrentLanguageCode(), "ja");

  // Clears the languages and the choice made above, so that the second device code is judged from
  // a fresh start.
  Localization::Reset();
  LoadBoth();
  Localization::SetDeviceLanguageCode("fr");
  // French isn't loaded, so the choice falls back to English.
  EXPECT_EQ(Localization::CurrentLanguage(), "English");
}

TEST_F(LocalizationTest, SwitchingRaisesTheChangeEventOncePerChange) {
  LoadBoth();
  // Selected before subscribing, so this first choice isn't counted as a change.
  ASSERT_TRUE(Localization::SetLanguageCode("en"));
  int changes = 0;
  Localization::OnLocalizeEvent().Subscribe([&] { ++changes; });

  EXPECT_TRUE(Localization::SetLanguage("Japanese"));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Localization::CurrentLanguageCode(), "ja");
  EXPECT_EQ(Localization::GetTranslation("UI/Wave"), "ウェーブ {0}/{1}");
  EXPECT_TRUE(Localization::SetLanguageCode("ja"));  // already current: no event
  EXPECT_EQ(changes, 1);

  LogCapture log;
  // An unknown code or name returns false with one warning, keeps the current language and raises
  // no event.
  EXPECT_FALSE(Localization::SetLanguageCode("ko"));
  EXPECT_FALSE(Localization::SetLanguage("Klingon"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_EQ(Localization::CurrentLanguageCode(), "ja");
  EXPECT_EQ(changes, 1);

  // New terms for the current language are a change too; for another language they are not.
  ASSERT_TRUE(Localization::LoadLanguageJson("ja", R"({"terms": {"UI/Wave": "第{0}波"}})"));
  ASSERT_TRUE(Localization::LoadLanguageJson("en", kEnglish));
  // Only the Japanese load added to the count, since that language is current; reloading English
  // raised nothing.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(Localization::GetTranslation("UI/Wave"), "第{0}波");
}

TEST_F(LocalizationTest, MissingTermsAndArguments) {
  LoadBoth();
  ASSERT_TRUE(Localization::SetLanguageCode("en"));

  // Starts as true so that the check below proves the call really cleared it.
  bool found = true;
  EXPECT_EQ(Localization::GetTranslation("UI/Nope", &found), "UI/Nope");
  EXPECT_FALSE(found);
  std::string text;
  // Even on failure the text is filled in, with the term's own key.
  EXPECT_FALSE(Localization::TryGetTranslation("UI/Nope", text));
  EXPECT_EQ(text, "UI/Nope");
  EXPECT_EQ(Localization::Translate("Missing/{0}", 5), "Missing/{0}");  // not formatted

  EXPECT_EQ(Localization::Translate("UI/Wave", 2, 5), "Wave 2/5");
  EXPECT_EQ(Localization::Translate("Buff/AtkUp", 12.5f, 1234), "Attack +12.5% for 1234 seconds");
  EXPECT_EQ(Localization::Translate("UI/Odd", "now"), "50% off %s now");
  EXPECT_EQ(Localization::Translate("UI/Rich", 1200), "<color=#FFAA00>1200</color> gold");
  EXPECT_EQ(Localization::Translate("UI/Wave"), "Wave {0}/{1}");  // no arguments: as stored

  LogCapture log;
  // The arguments 1 and 2 fill {0} and {1}, but nothing fills {2}. The stored text comes back
  // whole, not half filled as "Deals 1 and {2}", with one warning.
  EXPECT_EQ(Localization::Translate("Buff/Broken", 1, 2), "Deals {0} and {2}");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);

  ASSERT_TRUE(Localization::SetLanguageCode("ja"));
  EXPECT_EQ(Localization::GetTranslation("Buff/AtkUp", &found), "Buff/AtkUp");  // no fallback to English
  EXPECT_FALSE(found);
}

TEST_F(LocalizationTest, BadFilesChangeNothing) {
  LoadBoth();
  LogCapture log;
  // The four loads fail for different reasons: broken JSON, a root that isn't an object, no terms,
  // and no such file. Each logs one warning.
  EXPECT_FALSE(Localization::LoadLanguageJson("ko", "{\"terms\": {"));
  EXPECT_FALSE(Localization::LoadLanguageJson("ko", "[1, 2]"));
  EXPECT_FALSE(Localization::LoadLanguageJson("ko", R"({"name": "Korean"})"));
  EXPECT_FALSE(Localization::LoadLanguageFile(dataDir_->path() / "absent.json"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 4);
  EXPECT_FALSE(Localization::HasLanguageCode("ko"));

  log.Clear();
  ASSERT_TRUE(Localization::LoadLanguageJson("ko", R"({"terms": {"UI/OK": "확인", "UI/Count": 3}})"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);  // the number is skipped
  ASSERT_TRUE(Localization::SetLanguageCode("ko"));
  // The JSON gives no name, so the name comes from the code "ko".
  EXPECT_EQ(Localization::CurrentLanguage(), "Korean");
  EXPECT_TRUE(Localization::HasTerm("UI/OK"));
  EXPECT_FALSE(Localization::HasTerm("UI/Count"));
}

TEST_F(LocalizationTest, LoadsFilesAndTheBundledTerms) {
  const auto file = dataDir_->path() / "zh-HK.json";
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // it is loaded. The language code is taken from the file name, zh-HK.
  std::ofstream(file) << R"({"terms": {"UI/OK": "確定"}})";
  ASSERT_TRUE(Localization::LoadLanguageFile(file));
  EXPECT_EQ(Localization::LanguageNameOfCode("zh-HK"), "Chinese (Hong Kong)");

  // A lower bound, so adding further bundled languages doesn't break the test.
  EXPECT_GE(Localization::LoadDefaultLanguages(), 2);
  ASSERT_TRUE(Localization::SetLanguage("English"));
  EXPECT_EQ(Localization::Translate("UI/RemainTime", "2d"), "Ends in 2d");
  ASSERT_TRUE(Localization::SetLanguageCode("ja"));
  EXPECT_EQ(Localization::GetTranslation("UI/Confirm"), "確認");
}

}  // namespace
