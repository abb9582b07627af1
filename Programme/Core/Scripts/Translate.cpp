/*
 * Looks up localized sentences, fills in their arguments and joins buff descriptions out of them.
 * Get, T, TryGet and TryT pack their arguments into an array and end in TryGetWith, where the
 * fallbacks for missing terms and failed formats are decided.
 */
#include "Programme/Core/Scripts/Translate.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Scripts/DataExtension.h"
#include "engine/localization/Localization.h"

namespace Game {

using RavikCommon::EditorDebug;

bool Translate::TryGetWith(std::string_view key, std::string& result, std::span<const Engine::FormatArg> args) {
  std::string text;
  if (!Engine::Localization::TryGetTranslation(key, text)) {
    result = std::string(key);
    return false;
  }
  // Without arguments the sentence skips the formatter, so braces in it stay as written.
  if (args.empty()) {
    result = std::move(text);
    return true;
  }
  std::string error;
  if (!Engine::TryFormat(text, args, result, &error)) {
    EditorDebug::LogWarning("Translate format failed on " + std::string(key) + ": " + error);
    // Still returns true after this: the result tells whether the term was found, not whether it
    // could be formatted.
    result = std::move(text);
  }
  return true;
}

std::string Translate::GetWith(std::string_view key, std::span<const Engine::FormatArg> args) {
  std::string result;
  TryGetWith(key, result, args);
  return result;
}

GameEnum::LanguageType Translate::LanguageOfCode(std::string_view code) {
  using L = GameEnum::LanguageType;
  if (code == "zh-HK") return L::ZH;
  if (code == "zh-CN") return L::ZH_CN;
  if (code == "ja") return L::JA;
  if (code == "ko") return L::KO;
  return L::EN;
}

GameEnum::LanguageType Translate::GetLanguage() {
  return LanguageOfCode(Engine::Localization::CurrentLanguageCode());
}

std::string Translate::BuffText(std::string_view buffKey) {
  if (buffKey.empty()) return {};
  const Data::BuffTextSource& source = Data::DataExtension::GetBuffTextSource();
  std::vector<Data::BuffTextEntry> entries;
  // A missing or empty group falls back to one entry made from the key itself, so entries.front()
  // below always has an element.
  if (auto group = source.GetBuffEntryListInGroup(buffKey); group && !group->empty()) {
    entries = std::move(*group);
  } else {
    entries.push_back(source.CreateBuffEntry(buffKey));
  }
  // A group that names exactly one group sentence is described by that sentence alone.
  const Data::BuffTextEntry& first = entries.front();
  if (first.IsGroup() && first.buffGroupName.size() == 1) return Get("Buff/" + first.buffGroupName.front());

  std::string text;
  // Each entry ends with a line break, the last one included.
  for (const auto& entry : entries) {
    text += Data::DataExtension::GetTranslatedDescription(&entry, "FFAA00", -1, -1, 1);
    text += '\n';
  }
  return text;
}

}  // namespace Game
