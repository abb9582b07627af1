#pragma once
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/text/Format.h"

namespace Engine {

// Terms by key in the current language.
//
// One JSON file per language (content/i2/<code>.json):
//   { "code": "en", "name": "English",
//     "terms": { "UI/Confirm": "Confirm", "UI/BattleRating_DieCount": "Fall {0} times or fewer" } }
// "code" defaults to the file name without ".json" and "name" to the usual name of the code
// ("en" English, "zh-HK" Chinese (Hong Kong), "zh-CN" Chinese (Simplified), "ja" Japanese,
// "ko" Korean). Term texts are plain UTF-8 and may hold rich-text tags and "{0}" placeholders.
// A term that is not text (a number, an object) is skipped with a warning.
//
// The current language is the one set last; until one is set it is the device's language when
// loaded (SetDeviceLanguageCode, else $LANG), else "en", else the first loaded.
// A missing term reads as the term itself. Terms are never handed to printf-style formatting.
// Main thread only.
class Localization {
 public:
  // Loading. A language loaded again replaces its terms. False (with a warning) on an unreadable
  // file or malformed JSON; nothing changes then.
  static bool LoadLanguageFile(const std::filesystem::path& path);
  static bool LoadLanguageJson(std::string_view code, std::string_view jsonText);
  // Every *.json of the folder, in name order; the number loaded.
  static int LoadLanguageFolder(const std::filesystem::path& folder);
  // The bundled terms: <content root>/i2.
  static int LoadDefaultLanguages();
  static std::filesystem::path DefaultFolder();

  // Languages.
  static std::string CurrentLanguage();      // "English"; "" when none is loaded
  static std::string CurrentLanguageCode();  // "en"
  static bool SetLanguage(std::string_view name);  // by name; false (warning) when not loaded
  static bool SetLanguageCode(std::string_view code);
  static bool HasLanguage(std::string_view name);
  static bool HasLanguageCode(std::string_view code);
  static std::vector<std::string> GetAllLanguages();       // names, in load order
  static std::vector<std::string> GetAllLanguagesCode();
  static std::string LanguageNameOfCode(std::string_view code);  // "" when not loaded
  // The device's language code used for the first choice ("ja", "zh-HK"); "" goes back to $LANG.
  static void SetDeviceLanguageCode(std::string_view code);
  static std::string DeviceLanguageCode();

  // Terms of the current language.
  static std::string GetTranslation(std::string_view term, bool* found = nullptr);
  // False with `translation` = term when the term is missing.
  static bool TryGetTranslation(std::string_view term, std::string& translation);
  static bool HasTerm(std::string_view term);

  // The term with "{0}"-style arguments filled in (en-US numbers). A missing term gives the term
  // unformatted; a format failure logs a warning and gives the unformatted text.
  static std::string TranslateWith(std::string_view term, std::span<const FormatArg> args, bool* found = nullptr);
  template <FormatArgument... Args>
  static std::string Translate(std::string_view term, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return TranslateWith(term, std::span<const FormatArg>(list.data(), list.size()));
  }

  // Raised after the current language changes, or its terms are loaded again.
  static Event<>& OnLocalizeEvent();

  // Drops every language, listener and setting (also run by Singletons::ResetAll).
  static void Reset();
};

}  // namespace Engine
