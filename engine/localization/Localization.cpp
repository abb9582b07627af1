/*
 * Keeps the loaded languages with their terms and answers lookups in one of them, the current one.
 * Loading runs from folder to file to JSON text, and the parsed language is added to the shared
 * State or replaces the entry with the same code. The current language is picked on the first call
 * that needs it and then kept, so a lookup between two loads settles the choice among the
 * languages loaded so far. Switching through a setter, or reloading the current language, raises
 * the localize event.
 */
#include "engine/localization/Localization.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/json/JSONNode.h"
#include "engine/services/LocalContent.h"

namespace fs = std::filesystem;

namespace Engine {
namespace {

// With is_transparent here and std::equal_to<> in the map, terms.find takes a string_view
// directly, without building a std::string for each lookup.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Language {
  std::string code;
  std::string name;
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> terms;
};

struct State {
  std::vector<Language> languages;
  // An index into languages. It stays valid because languages are appended or replaced in place,
  // and Reset clears both together.
  int current = -1;  // -1: not chosen yet
  std::optional<std::string> deviceCode;
  Event<> onLocalize;
};

// The first call registers Reset and creates the state, which is not deleted afterwards. Reset
// empties the object but keeps it, so references from S() and OnLocalizeEvent() stay valid.
State& S() {
  static State* state = [] {
    Singletons::Register([] { Localization::Reset(); });
    return new State();
  }();
  return *state;
}

std::string UsualName(std::string_view code) {
  if (code == "en") return "English";
  if (code == "zh-HK") return "Chinese (Hong Kong)";
  if (code == "zh-CN") return "Chinese (Simplified)";
  if (code == "zh-TW") return "Chinese (Traditional)";
  if (code == "ja") return "Japanese";
  if (code == "ko") return "Korean";
  return std::string(code);
}

// "ja_JP.UTF-8" -> "ja"; Chinese: "zh-CN" for the simplified regions, else "zh-HK".
std::string CodeOfLocale(std::string_view locale) {
  // Drops the encoding and modifier first, so "zh_TW.UTF-8" becomes "zh_TW", then splits into "zh"
  // and "TW" and gives "zh-HK". The "C" and "POSIX" locales name no language and give "".
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::string_view lang = locale.substr(0, locale.find_first_of("_-"));
  std::string_view region = lang.size() < locale.size() ? locale.substr(lang.size() + 1) : std::string_view{};
  if (lang == "zh") return region == "CN" || region == "SG" || region == "Hans" ? "zh-CN" : "zh-HK";
  return std::string(lang);
}

int FindCode(std::string_view code) {
  auto& l = S().languages;
  for (size_t i = 0; i < l.size(); ++i) {
    if (l[i].code == code) return static_cast<int>(i);
  }
  return -1;
}

int FindName(std::string_view name) {
  auto& l = S().languages;
  for (size_t i = 0; i < l.size(); ++i) {
    if (l[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The current language, choosing the first one when none is set.
const Language* Current() {
  State& s = S();
  if (s.languages.empty()) return nullptr;
  // With "ko" as the device code and only "ja" and "en" loaded, this picks "en"; with "ja" alone
  // it picks index 0. The pick is stored without raising the event, and a later
  // SetDeviceLanguageCode does not change it.
  if (s.current < 0) {
    const std::string device = Localization::DeviceLanguageCode();
    int pick = device.empty() ? -1 : FindCode(device);
    if (pick < 0) pick = FindCode("en");
    s.current = pick < 0 ? 0 : pick;
  }
  return &s.languages[static_cast<size_t>(s.current)];
}

// The index must come from a successful lookup, as it is not checked here. Choosing the language
// that is already current succeeds without raising the event.
bool Select(int index) {
  State& s = S();
  if (index == s.current) return true;
  s.current = index;
  s.onLocalize.Invoke();
  return true;
}

}  // namespace

bool Localization::LoadLanguageJson(std::string_view code, std::string_view jsonText) {
  JSONNode root;
  if (!JSONNode::TryParse(jsonText, root) || !root.IsObject()) {
    Log::Warning("Localization: language " + std::string(code) + " is not a JSON object" +
                 (root.IsError() ? ": " + root.Error() : std::string()));
    return false;
  }
  // Built aside and moved into the state at the end, so a failure on the way leaves the loaded
  // languages as they were. A "code" in the JSON wins over the argument.
  Language lang;
  lang.code = root.HasKey("code") ? root["code"].Value() : std::string(code);
  if (lang.code.empty()) {
    Log::Warning("Localization: a language file without a code was skipped");
    return false;
  }
  lang.name = root.HasKey("name") ? root["name"].Value() : UsualName(lang.code);
  const JSONNode terms = root["terms"];
  if (!terms.IsObject()) {
    Log::Warning("Localization: language " + lang.code + " has no \"terms\" object");
    return false;
  }
  for (const auto& m : terms) {
    if (!m.value.IsString()) {
      Log::Warning("Localization: term " + m.key + " of " + lang.code + " is not text; skipped");
      continue;
    }
    lang.terms.insert_or_assign(m.key, m.value.Value());
  }

  State& s = S();
  int at = FindCode(lang.code);
  if (at < 0) {
    s.languages.push_back(std::move(lang));
    return true;
  }
  // Replacing in place keeps the load order and the index in `current`. Pointers and iterators
  // into the old terms do not survive this, which is why lookups hand out copies.
  s.languages[static_cast<size_t>(at)] = std::move(lang);
  if (at == s.current) s.onLocalize.Invoke();
  return true;
}

bool Localization::LoadLanguageFile(const fs::path& path) {
  std::string error;
  std::optional<std::string> text = ReadTextFile(path, &error);
  if (!text) {
    Log::Warning("Localization: cannot read " + path.string() + ": " + error);
    return false;
  }
  return LoadLanguageJson(path.stem().string(), *text);
}

int Localization::LoadLanguageFolder(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".json") files.push_back(it->path());
  }
  // An error during the listing also ends the loop, so a partly listed folder loads nothing.
  if (ec) {
    Log::Warning("Localization: cannot list " + folder.string() + ": " + ec.message());
    return 0;
  }
  // Directory order is unspecified. Sorting fixes the load order, which decides the last-resort
  // language and which file wins when two share a code.
  std::sort(files.begin(), files.end());
  int loaded = 0;
  for (const auto& f : files) loaded += LoadLanguageFile(f);
  return loaded;
}

fs::path Localization::DefaultFolder() { return LocalContentRoot() / "i2"; }

int Localization::LoadDefaultLanguages() { return LoadLanguageFolder(DefaultFolder()); }

std::string Localization::CurrentLanguage() {
  const Language* l = Current();
  return l ? l->name : std::string();
}

std::string Localization::CurrentLanguageCode() {
  const Language* l = Current();
  return l ? l->code : std::string();
}

bool Localization::SetLanguage(std::string_view name) {
  int at = FindName(name);
  if (at < 0) {
    Log::Warning("Localization: no language named " + std::string(name));
    return false;
  }
  return Select(at);
}

bool Localization::SetLanguageCode(std::string_view code) {
  int at = FindCode(code);
  if (at < 0) {
    Log::Warning("Localization: no language with the code " + std::string(code));
    return false;
  }
  return Select(at);
}

bool Localization::HasLanguage(std::string_view name) { return FindName(name) >= 0; }
bool Localization::HasLanguageCode(std::string_view code) { return FindCode(code) >= 0; }

std::vector<std::string> Localization::GetAllLanguages() {
  std::vector<std::string> out;
  for (const auto& l : S().languages) out.push_back(l.name);
  return out;
}

std::vector<std::string> Localization::GetAllLanguagesCode() {
  std::vector<std::string> out;
  for (const auto& l : S().languages) out.push_back(l.code);
  return out;
}

std::string Localization::LanguageNameOfCode(std::string_view code) {
  int at = FindCode(code);
  return at < 0 ? std::string() : S().languages[static_cast<size_t>(at)].name;
}

void Localization::SetDeviceLanguageCode(std::string_view code) {
  if (code.empty()) {
    S().deviceCode.reset();
  } else {
    S().deviceCode = std::string(code);
  }
}

std::string Localization::DeviceLanguageCode() {
  if (S().deviceCode) return *S().deviceCode;
  // The first variable that is set and not empty decides, even if it gives no language: LC_ALL=C
  // returns "" without looking at LANG.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* v = std::getenv(name); v && *v) return CodeOfLocale(v);
  }
  return {};
}

bool Localization::TryGetTranslation(std::string_view term, std::string& translation) {
  if (const Language* l = Current()) {
    if (auto it = l->terms.find(term); it != l->terms.end()) {
      translation = it->second;
      return true;
    }
  }
  // The term doubles as the fallback text, so callers can show `translation` without checking the
  // result.
  translation.assign(term);
  return false;
}

std::string Localization::GetTranslation(std::string_view term, bool* found) {
  std::string text;
  bool ok = TryGetTranslation(term, text);
  if (found) *found = ok;
  return text;
}

bool Localization::HasTerm(std::string_view term) {
  const Language* l = Current();
  return l && l->terms.find(term) != l->terms.end();
}

std::string Localization::TranslateWith(std::string_view term, std::span<const FormatArg> args, bool* found) {
  std::string text;
  bool ok = TryGetTranslation(term, text);
  if (found) *found = ok;
  // Without arguments the text skips formatting, so its braces stay as written.
  if (!ok || args.empty()) return text;
  return FormatWith(text, args);
}

Event<>& Localization::OnLocalizeEvent() { return S().onLocalize; }

void Localization::Reset() {
  State& s = S();
  s.languages.clear();
  s.current = -1;
  s.deviceCode.reset();
  s.onLocalize.Clear();
}

}  // namespace Engine
