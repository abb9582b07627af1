#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/text/TextShaper.h"
#include "engine/ui/Text.h"

namespace Game {

// The start-up component's font set-up: makes sure the renderer's global fallback list holds at
// least two usable fonts, else appends fonts made from the system's CJK families. This desktop
// build takes the editor's path, whose candidate lists end with the Linux families
// ("Noto Sans CJK ..", then "Droid Sans Fallback").
class BootLoaderFontSetup {
 public:
  static void SetupFont();
  static bool HasValidMultiLanguageFonts();
  static void CleanupInvalidFontReferences();
  static void SetupAndroidFonts();
  static void SetupiOSFonts();
  static void SetupEditorFonts();
  static void TryAddSystemFontFromOptions(const std::vector<std::string>& fontNames, std::string_view languageName);
  static bool AddSystemFont(std::string_view fontName, std::string_view style, float pointSize, std::string_view languageName);

  // The start-up component installs this (true while it is in the scene); the diagnostics ask it.
  static std::function<bool()> startUpComponentPresent;

  // Candidate families of the editor path, per language.
  static const std::vector<std::string>& EditorJapanese();
  static const std::vector<std::string>& EditorKorean();
  static const std::vector<std::string>& EditorSimplifiedChinese();
};

// A static variant of the same set-up with per-language lookup and a missing-character report
// (nothing in the game calls it).
class FontManager {
 public:
  static bool isInitialized;
  static std::vector<Engine::FontAssetPtr> fallbackFonts;  // the fonts it added itself

  static void Initialize();
  static Engine::FontAssetPtr GetRecommendedFontForCurrentLanguage();
  static bool DoesFontSupportCharacter(const Engine::FontAssetPtr& font, char32_t unicode);
  static void CheckMissingCharacters(std::string_view text, const Engine::FontAssetPtr& primaryFont);

 private:
  static void CleanupExistingFallbackFonts();
  static void SetupPlatformFonts();
  static void SetupAndroidFonts();
  static void SetupiOSFonts();
  static void SetupEditorFonts();
  static void TryAddSystemFontFromOptions(const std::vector<std::string>& fontNames, std::string_view languageName);
  static bool AddSystemFont(std::string_view fontName, std::string_view style, float pointSize, std::string_view languageName);
  static void AddProjectFontAssets() {}
  static Engine::FontAssetPtr GetJapaneseFontAsset();
  static Engine::FontAssetPtr GetKoreanFontAsset();
  static Engine::FontAssetPtr GetSimplifiedChineseFontAsset();
  static Engine::FontAssetPtr GetTraditionalChineseFontAsset();
};

// Diagnostics for a test scene: which characters the configured fonts cover.
class FontChecker : public Engine::Component {
 public:
  using Extends = Engine::Extends<FontChecker, Engine::Component>;
  std::string testText = "Hello 你好 こんにちは 안녕하세요 English 中文 日本語 한국어";
  Engine::Ref<Engine::Text> targetTextComponent;
  bool autoCheck = true;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("testText", testText);
    v("targetTextComponent", targetTextComponent);
    v("autoCheck", autoCheck);
  }

  bool allCharactersSupported = true;
  std::vector<std::string> missingCharacters;
  std::vector<std::string> availableFallbackFonts;

  void Start() override;
  void CheckFontSupport();
  void ShowLanguageSettings();
  void SetMultiLanguageTestText();
  void ApplyTestText();
  void ResetFontSettings();
  void ForceSetupFonts();

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void CheckText(std::string_view text, const Engine::FontAssetPtr& font);
};

class FontTestHelper : public Engine::Component {
 public:
  using Extends = Engine::Extends<FontTestHelper, Engine::Component>;
  bool logFontInfoOnStart = true;
  bool testMultipleLanguages = true;
  std::string testText = "Hello 你好 こんにちは 안녕하세요";
  Engine::Ref<Engine::Text> testLabel;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("logFontInfoOnStart", logFontInfoOnStart);
    v("testMultipleLanguages", testMultipleLanguages);
    v("testText", testText);
    v("testLabel", testLabel);
  }

  void Start() override;
  void LogFontInfo();
  void ManualFontSetup();
  void UpdateTestText();

 protected:
  bool ReceivesUpdates() const override { return false; }
};

void RegisterFontClasses();

}  // namespace Game
