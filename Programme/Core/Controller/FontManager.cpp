/*
 * Adds system fonts for Japanese, Korean and Simplified Chinese to the text renderer's global
 * fallback list and reports which characters the fonts cover. One set-up leaves the list alone
 * when it already holds two usable fonts; the other runs once behind a flag, cuts the list to its
 * first entry and remembers what it added for lookup by language. Two diagnostic components log
 * the same list, test text against it and can rebuild it through the first set-up. The list is
 * shared by all of them and its order matters, since the first entry is treated as the base font.
 */
#include "Programme/Core/Controller/FontManager.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "Programme/Core/Scripts/Translate.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/localization/Localization.h"

namespace Game {

using Engine::FontAssetPtr;
namespace FontLibrary = Engine::FontLibrary;

// Empty until it is installed, so callers test it before the call: calling an empty std::function
// throws.
std::function<bool()> BootLoaderFontSetup::startUpComponentPresent;
bool FontManager::isInitialized = false;
std::vector<FontAssetPtr> FontManager::fallbackFonts;

namespace {

// The reset lets Initialize run again and forgets the fonts it had added. It does not touch the
// renderer's own fallback list.
const bool g_registered = [] {
  Engine::Singletons::Register([] {
    FontManager::isInitialized = false;
    FontManager::fallbackFonts.clear();
  });
  return true;
}();

// The order in both lists is Japanese, Korean, Simplified Chinese. FontManager picks entries by
// index and pairs them with a language name, so a reordered list would put the wrong language in
// its log messages.
const std::vector<std::string> kAndroid{"Noto Sans CJK JP", "Noto Sans CJK KR", "Noto Sans CJK SC"};
const std::vector<std::string> kIOS{"Hiragino Sans", "Apple SD Gothic Neo", "PingFang SC"};

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which the bytes of non-ASCII names can be where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The text's UTF-16 units (a character past U+FFFF gives its two surrogates).
std::u16string Utf16Units(std::string_view utf8) {
  std::u16string out;
  for (char32_t c : Engine::DecodeUtf8(utf8)) {
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      // Example: U+1F600 less 0x10000 is 0xF600. Its upper bits, 0x3D, give the high surrogate
      // 0xD83D, and its low ten bits, 0x200, give the low surrogate 0xDE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
  }
  return out;
}

std::string UnitText(char16_t unit) { return Engine::EncodeUtf8(std::u32string(1, static_cast<char32_t>(unit))); }

// The zero width space U+200B lies just past the 0x2000 to 0x200A range, so it is checked against
// the fonts like a visible character.
bool IsWhiteSpace(char16_t c) {
  return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Matches by substring and with case, so "Noto Sans CJK JP" also finds an entry named "Noto Sans
// CJK JP Regular". Null entries are passed over.
bool Listed(const std::string& fontName) {
  for (const FontAssetPtr& f : FontLibrary::fallbackFonts())
    if (f && f->name.find(fontName) != std::string::npos) return true;
  return false;
}

// The order of the fonts decides, not the order of the parts: the first font whose name holds any
// of the parts wins. The parts must be lower case, as the names are lowered before the search.
// Gives null when nothing matches.
FontAssetPtr FirstNamed(const std::vector<FontAssetPtr>& fonts, std::initializer_list<const char*> parts) {
  for (const FontAssetPtr& f : fonts) {
    if (!f) continue;
    const std::string name = Lower(f->name);
    for (const char* p : parts)
      if (name.find(p) != std::string::npos) return f;
  }
  return nullptr;
}

std::string Join(const std::vector<std::string>& parts, const char* by) {
  std::string out;
  // The separator depends on the text built so far, so leading empty parts leave none: {"", "a"}
  // joined by ", " gives "a".
  for (const std::string& p : parts) out += (out.empty() ? "" : by) + p;
  return out;
}

}  // namespace

// ---------------------------------------------------------------- start-up set-up

const std::vector<std::string>& BootLoaderFontSetup::EditorJapanese() {
  static const std::vector<std::string> names{"Yu Gothic UI", "Meiryo UI", "MS Gothic", "游ゴシック", "Noto Sans CJK JP",
                                              "Droid Sans Fallback"};
  return names;
}
const std::vector<std::string>& BootLoaderFontSetup::EditorKorean() {
  static const std::vector<std::string> names{"Malgun Gothic", "Gulim", "맑은 고딕", "Noto Sans CJK KR", "Droid Sans Fallback"};
  return names;
}
const std::vector<std::string>& BootLoaderFontSetup::EditorSimplifiedChinese() {
  static const std::vector<std::string> names{"Microsoft YaHei UI", "SimHei", "微软雅黑", "Noto Sans CJK SC",
                                              "Droid Sans Fallback"};
  return names;
}

// Null entries are dropped before anything is appended. Example: {base, null} counts as one usable
// font, is cleaned to {base} and then gains up to three fonts, one per language. Once two usable
// fonts are listed, a further call returns at the first line.
void BootLoaderFontSetup::SetupFont() {
  if (HasValidMultiLanguageFonts()) return;
  CleanupInvalidFontReferences();
  SetupEditorFonts();
}

// Only non-null entries count. A list such as {A, null, B} therefore passes and keeps its null,
// which is why readers of the list still test each entry.
bool BootLoaderFontSetup::HasValidMultiLanguageFonts() {
  const auto& list = FontLibrary::fallbackFonts();
  return std::count_if(list.begin(), list.end(), [](const FontAssetPtr& f) { return f != nullptr; }) >= 2;
}

void BootLoaderFontSetup::CleanupInvalidFontReferences() {
  auto& list = FontLibrary::fallbackFonts();
  std::erase(list, nullptr);
}

// Takes every family that can be created instead of stopping at the first, and skips the others
// without a message. It appends directly, without asking whether the family is already listed.
void BootLoaderFontSetup::SetupAndroidFonts() {
  for (const std::string& family : kAndroid)
    if (FontAssetPtr f = FontLibrary::CreateFromSystemFamily(family, "Regular", 48)) FontLibrary::fallbackFonts().push_back(f);
}

void BootLoaderFontSetup::SetupiOSFonts() {
  for (const std::string& family : kIOS)
    if (FontAssetPtr f = FontLibrary::CreateFromSystemFamily(family, "Regular", 48)) FontLibrary::fallbackFonts().push_back(f);
}

void BootLoaderFontSetup::SetupEditorFonts() {
  TryAddSystemFontFromOptions(EditorJapanese(), "Japanese");
  TryAddSystemFontFromOptions(EditorKorean(), "Korean");
  TryAddSystemFontFromOptions(EditorSimplifiedChinese(), "Simplified Chinese");
}

// The names are in order of preference: the first one that can be used ends the search, so a
// language adds at most one font. Finding none only logs a warning, and set-up goes on with the
// next language.
void BootLoaderFontSetup::TryAddSystemFontFromOptions(const std::vector<std::string>& fontNames, std::string_view languageName) {
  for (const std::string& name : fontNames)
    if (AddSystemFont(name, "Regular", 48, languageName)) return;
  Engine::Log::Warning("[BootLoader] Could not find any suitable " + std::string(languageName) + " font in editor environment");
}

bool BootLoaderFontSetup::AddSystemFont(std::string_view fontName, std::string_view style, float pointSize,
                                        std::string_view languageName) {
  try {
    // A listed family counts as success, which ends the caller's search without a second copy.
    // Example: if "Droid Sans Fallback", the last candidate of all three languages, is the only
    // one installed, it is added for Japanese and then found here for the other two, provided the
    // font's name contains the family name.
    if (Listed(std::string(fontName))) return true;
    FontAssetPtr font = FontLibrary::CreateFromSystemFamily(fontName, style, pointSize);
    if (!font) return false;
    FontLibrary::fallbackFonts().push_back(std::move(font));
    return true;
  } catch (const std::exception& e) {
    Engine::Log::Warning("[BootLoader] Failed to create " + std::string(languageName) + " font '" + std::string(fontName) +
                         "': " + e.what());
    // A std::exception counts as "not available", so the caller moves on to the next candidate.
    return false;
  }
}

// ---------------------------------------------------------------- FontManager

void FontManager::Initialize() {
  // The cut has to come before the platform fonts are added, or it would remove them again. The
  // flag is set last, so a run that ends in an exception is repeated in full by the next call. A
  // list of three entries is cut to one and can then grow to four.
  if (isInitialized) return;
  Engine::Log::Info("[FontManager] Initializing multi-language font support...");
  CleanupExistingFallbackFonts();
  SetupPlatformFonts();
  AddProjectFontAssets();
  isInitialized = true;
  Engine::Log::Info("[FontManager] Initialization completed. Total fallback fonts: " +
                    std::to_string(FontLibrary::fallbackFonts().size()));
}

// Keeps the first entry as the base font, even if it is null. Lists with no entry or one entry
// stay as they are.
void FontManager::CleanupExistingFallbackFonts() {
  auto& list = FontLibrary::fallbackFonts();
  if (list.size() >= 2) list.resize(1);
}

void FontManager::SetupPlatformFonts() { SetupEditorFonts(); }

void FontManager::SetupAndroidFonts() {
  AddSystemFont(kAndroid[0], "Regular", 48, "Japanese");
  AddSystemFont(kAndroid[1], "Regular", 48, "Korean");
  AddSystemFont(kAndroid[2], "Regular", 48, "Simplified Chinese");
}

void FontManager::SetupiOSFonts() {
  AddSystemFont(kIOS[0], "Regular", 48, "Japanese");
  AddSystemFont(kIOS[1], "Regular", 48, "Korean");
  AddSystemFont(kIOS[2], "Regular", 48, "Simplified Chinese");
}

void FontManager::SetupEditorFonts() {
  Engine::Log::Info("[FontManager] Setting up fonts for editor environment...");
  TryAddSystemFontFromOptions(BootLoaderFontSetup::EditorJapanese(), "Japanese");
  TryAddSystemFontFromOptions(BootLoaderFontSetup::EditorKorean(), "Korean");
  TryAddSystemFontFromOptions(BootLoaderFontSetup::EditorSimplifiedChinese(), "Simplified Chinese");
}

void FontManager::TryAddSystemFontFromOptions(const std::vector<std::string>& fontNames, std::string_view languageName) {
  for (const std::string& name : fontNames)
    if (AddSystemFont(name, "Regular", 48, languageName)) return;
  Engine::Log::Warning("[FontManager] Could not find any suitable " + std::string(languageName) + " font in editor environment");
}

// A created font goes into two lists: the renderer's, which makes it take effect, and this class's
// own, which the lookups by language search. The language name is used for log messages only.
bool FontManager::AddSystemFont(std::string_view fontName, std::string_view style, float pointSize, std::string_view languageName) {
  try {
    FontAssetPtr font = FontLibrary::CreateFromSystemFamily(fontName, style, pointSize);
    if (!font) return false;
    FontLibrary::fallbackFonts().push_back(font);
    fallbackFonts.push_back(font);
    Engine::Log::Info("[FontManager] Successfully added " + std::string(languageName) + " font: " + std::string(fontName));
    return true;
  } catch (const std::exception& e) {
    Engine::Log::Warning("[FontManager] Failed to create " + std::string(languageName) + " font '" + std::string(fontName) +
                         "': " + e.what());
    return false;
  }
}

// Null means either that the language has no recommendation or that no matching font was found, so
// callers have to handle it.
FontAssetPtr FontManager::GetRecommendedFontForCurrentLanguage() {
  switch (Translate::GetLanguage()) {
    case GameEnum::LanguageType::ZH: return GetTraditionalChineseFontAsset();
    case GameEnum::LanguageType::ZH_CN: return GetSimplifiedChineseFontAsset();
    case GameEnum::LanguageType::JA: return GetJapaneseFontAsset();
    case GameEnum::LanguageType::KO: return GetKoreanFontAsset();
    default: return nullptr;
  }
}

// "Malgun Gothic" and "Apple SD Gothic Neo" contain "gothic" as well. This lookup therefore relies
// on the Japanese font being added before the Korean one, as the set-up methods do.
FontAssetPtr FontManager::GetJapaneseFontAsset() { return FirstNamed(fallbackFonts, {"gothic", "hiragino", "jp"}); }
FontAssetPtr FontManager::GetKoreanFontAsset() { return FirstNamed(fallbackFonts, {"malgun", "gulim", "kr"}); }
FontAssetPtr FontManager::GetSimplifiedChineseFontAsset() { return FirstNamed(fallbackFonts, {"yahei", "simhei", "sc"}); }
// Takes the front of the renderer's list and does not search by name. The result can thus be a
// font this class did not add, and it can be null.
FontAssetPtr FontManager::GetTraditionalChineseFontAsset() {
  const auto& list = FontLibrary::fallbackFonts();
  return list.empty() ? nullptr : list.front();
}

// A null font covers nothing, so callers can pass list entries without testing them first.
bool FontManager::DoesFontSupportCharacter(const FontAssetPtr& font, char32_t unicode) {
  return font && font->HasCharacter(unicode);
}

// A character is reported only if neither the primary font nor any fallback has it. Repeats are
// kept, so a missing character that occurs twice is listed twice. The two vectors grow together
// and stay aligned; codes are decimal, so あ (U+3042) appears as 12354.
void FontManager::CheckMissingCharacters(std::string_view text, const FontAssetPtr& primaryFont) {
  if (text.empty() || !primaryFont) return;
  std::vector<std::string> chars, codes;
  for (char16_t unit : Utf16Units(text)) {
    if (DoesFontSupportCharacter(primaryFont, unit)) continue;
    const auto& list = FontLibrary::fallbackFonts();
    if (std::any_of(list.begin(), list.end(), [&](const FontAssetPtr& f) { return DoesFontSupportCharacter(f, unit); }))
      continue;
    chars.push_back(UnitText(unit));
    codes.push_back(std::to_string(static_cast<int>(unit)));
  }
  if (!chars.empty())
    Engine::Log::Warning("[FontManager] Missing characters found: " + Join(chars, ", ") + " (Unicode: " + Join(codes, ", ") + ")");
}

// ---------------------------------------------------------------- FontChecker

void FontChecker::Start() {
  if (autoCheck) CheckFontSupport();
}

// Tests against this one font, without fallbacks, and adds to the results of earlier calls. A
// character is therefore listed as soon as one of the tested fonts lacks it, even if another has
// it. CheckFontSupport clears the results before its first call.
void FontChecker::CheckText(std::string_view text, const FontAssetPtr& font) {
  for (char16_t unit : Utf16Units(text)) {
    if (IsWhiteSpace(unit) || FontManager::DoesFontSupportCharacter(font, unit)) continue;
    // A UTF-16 unit needs exactly four hex digits, so the text and its terminator fit. あ gives the
    // entry "あ (U+3042)".
    char code[8];
    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(unit));
    const std::string entry = UnitText(unit) + " (U+" + code + ")";
    // The whole entry text is compared, so a character appears once however many fonts lack it.
    if (std::find(missingCharacters.begin(), missingCharacters.end(), entry) == missingCharacters.end())
      missingCharacters.push_back(entry);
    allCharactersSupported = false;
  }
}

// The results are reset first, because the passes below only ever add to them. The text
// component's own text is tested against its own font, the test text against the default font and
// the fallbacks.
void FontChecker::CheckFontSupport() {
  missingCharacters.clear();
  availableFallbackFonts.clear();
  allCharactersSupported = true;
  Engine::Log::Info("=== 字體支援檢查開始 / Font Support Check Started ===");
  if (targetTextComponent) {
    if (targetTextComponent->font().empty()) {
      Engine::Log::Warning("目標文字組件沒有設置字體 / Target text component has no font assigned");
    } else {
      const std::string family = targetTextComponent->font();
      Engine::Log::Info("Target font: " + family);
      // The component knows its font only by family name, while CheckText takes a font asset. This
      // temporary asset wraps the face found for that name and joins no list.
      auto asset = std::make_shared<Engine::FontAsset>();
      asset->name = family;
      asset->face = FontLibrary::Find(family);
      if (!targetTextComponent->text().empty()) CheckText(targetTextComponent->text(), asset);
    }
  }
  Engine::Log::Info("檢查後備字體 / Checking fallback fonts:");
  const auto& list = FontLibrary::fallbackFonts();
  for (const FontAssetPtr& f : list)
    if (f) {
      Engine::Log::Info("  - " + f->name);
      availableFallbackFonts.push_back(f->name);
    }
  if (availableFallbackFonts.empty()) {
    Engine::Log::Warning("沒有設置後備字體 / No fallback fonts configured");
  } else {
    const std::string n = std::to_string(availableFallbackFonts.size());
    Engine::Log::Info("總共 " + n + " 個後備字體 / Total " + n + " fallback fonts");
  }
  if (testText.empty()) {
    Engine::Log::Warning("沒有設置測試文字 / No test text configured");
  } else {
    // Each font is tested alone against the whole text. With the default font and three fallbacks
    // that makes four passes into one result, and the flag stays true only if every pass finds all
    // its characters.
    CheckText(testText, FontLibrary::DefaultFont());
    for (const FontAssetPtr& f : list)
      if (f) CheckText(testText, f);
  }
  Engine::Log::Info("=== 字體支援檢查完成 / Font Support Check Completed ===");
  const char* flag = allCharactersSupported ? "True" : "False";
  Engine::Log::Info(std::string("所有字符支援: ") + flag + " / All Characters Supported: " + flag);
  if (!missingCharacters.empty()) Engine::Log::Warning("缺少的字符 / Missing Characters: " + Join(missingCharacters, ", "));
}

// Logs two separate sources: the game's own language setting as its enum number, and the
// localization package's current language. Comparing the two lines shows whether they agree.
void FontChecker::ShowLanguageSettings() {
  try {
    Engine::Log::Info("Current language type: " + std::to_string(static_cast<int>(Translate::GetLanguage())));
    const std::string code = Engine::Localization::CurrentLanguageCode();
    if (code.empty()) {
      Engine::Log::Warning("The localization package has no current language");
    } else {
      Engine::Log::Info("Current language: " + Engine::Localization::CurrentLanguage() + " (" + code + ")");
    }
  } catch (const std::exception& e) {
    Engine::Log::Error(std::string("ShowLanguageSettings: ") + e.what());
  }
}

// Overwrites the text set in the scene. The target component keeps showing its old text until
// ApplyTestText is called.
void FontChecker::SetMultiLanguageTestText() {
  testText =
      "English: Hello World\n"
      "繁體中文: 你好世界\n"
      "简体中文: 你好世界\n"
      "日本語: こんにちは世界\n"
      "한국어: 안녕하세요 세계\n"
      "Numbers: 1234567890\n"
      "Symbols: !@#$%^&*()";
  if (autoCheck) CheckFontSupport();
}

void FontChecker::ApplyTestText() {
  if (!targetTextComponent || testText.empty()) {
    Engine::Log::Warning("目標組件或測試文字為空 / Target component or test text is empty");
    return;
  }
  // Set before the check, so that the check also tests this text against the component's own font.
  targetTextComponent->SetText(testText);
  if (autoCheck) CheckFontSupport();
}

// Leaves at most one entry, which is below the two usable fonts that make SetupFont return early,
// so the next SetupFont call adds fonts again. FontManager's flag and its own font list are not
// reset.
void FontChecker::ResetFontSettings() {
  auto& list = FontLibrary::fallbackFonts();
  if (!list.empty()) {
    list.resize(1);
    Engine::Log::Info("保留基礎字體 / Base font preserved: " + (list.front() ? list.front()->name : std::string("(none)")));
  }
  Engine::Log::Info("字體設置已重置，請重新運行 BootLoader.SetupFont() / Font settings reset, please re-run BootLoader.SetupFont()");
}

// The reset runs before the presence test, so the list stays cut to its base font when the
// start-up component is absent. SetupFont is static; the component's presence is only a condition
// for calling it.
void FontChecker::ForceSetupFonts() {
  ResetFontSettings();
  if (!BootLoaderFontSetup::startUpComponentPresent || !BootLoaderFontSetup::startUpComponentPresent()) {
    Engine::Log::Warning("找不到 BootLoader 組件 / BootLoader component not found");
  } else {
    BootLoaderFontSetup::SetupFont();
    Engine::Log::Info("已調用 BootLoader.SetupFont() / Called BootLoader.SetupFont()");
  }
  if (autoCheck) CheckFontSupport();
}

// ---------------------------------------------------------------- FontTestHelper

void FontTestHelper::Start() {
  if (logFontInfoOnStart) LogFontInfo();
  if (testMultipleLanguages && testLabel) testLabel->SetText(testText);
}

void FontTestHelper::LogFontInfo() {
  Engine::Log::Info("=== 字體信息檢查 / Font Information Check ===");
  char time[32];
  std::snprintf(time, sizeof time, "%.2f", Engine::Time::realtimeSinceStartup());
  Engine::Log::Info(std::string("Time: ") + time);
  const auto& list = FontLibrary::fallbackFonts();
  Engine::Log::Info("後備字體數量 / Fallback font count: " + std::to_string(list.size()));
  // Goes by index so that a null entry is shown with its position in the fallback order.
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]) {
      Engine::Log::Info("  [" + std::to_string(i) + "] " + list[i]->name + " - Valid");
    } else {
      Engine::Log::Warning("  [" + std::to_string(i) + "] (Null font reference)");
    }
  }
  Engine::Log::Info("--- 字符支援測試 / Character Support Test ---");
  const std::pair<char32_t, const char*> samples[] = {{U'あ', "Japanese Hiragana"},
                                                      {U'漢', "Chinese/Japanese Kanji"},
                                                      {U'한', "Korean Hangul"},
                                                      {U'가', "Korean Hangul"},
                                                      {U'中', "Chinese"}};
  // One covering font is enough here, be it the default font or any fallback. FontChecker is
  // stricter and can list a character that this test calls supported.
  for (const auto& [c, description] : samples) {
    bool supported = FontManager::DoesFontSupportCharacter(FontLibrary::DefaultFont(), c) ||
                     std::any_of(list.begin(), list.end(), [ch = c](const FontAssetPtr& f) { return f && f->HasCharacter(ch); });
    Engine::Log::Info(std::string(description) + " '" + Engine::EncodeUtf8(std::u32string(1, c)) + "': " +
                      (supported ? "✓ 支援" : "✗ 不支援") + " / " + (supported ? "✓ Supported" : "✗ Not Supported"));
  }
}

// The presence test comes before the clear, so the list is untouched when the start-up component
// is absent. Unlike ForceSetupFonts, this also drops the base entry, so the new list holds only
// what SetupFont adds, at most three fonts.
void FontTestHelper::ManualFontSetup() {
  if (!BootLoaderFontSetup::startUpComponentPresent || !BootLoaderFontSetup::startUpComponentPresent()) {
    Engine::Log::Error("找不到 BootLoader / BootLoader not found");
    return;
  }
  // The project ships no loaded font asset named "NotoSansTC", so the list starts empty.
  FontLibrary::fallbackFonts().clear();
  BootLoaderFontSetup::SetupFont();
  Engine::Log::Info("手動字體設置完成 / Manual font setup completed");
  LogFontInfo();
}

void FontTestHelper::UpdateTestText() {
  if (!testLabel) return;
  char time[32];
  std::snprintf(time, sizeof time, "%.1f", Engine::Time::time());
  // Built from the unchanged testText each time, so the suffixes do not pile up: "Hello (Updated:
  // 12.3)" is followed by "Hello (Updated: 15.0)".
  testLabel->SetText(testText + " (Updated: " + time + ")");
  Engine::Log::Info("測試文字已更新 / Test text updated");
}

// Only the two components are registered by name; the set-up classes consist of static members and
// need no instance.
void RegisterFontClasses() {
  Engine::ClassRegistry::Register<FontChecker>("Game.FontChecker");
  Engine::ClassRegistry::Register<FontTestHelper>("Game.FontTestHelper");
}

}  // namespace Game
