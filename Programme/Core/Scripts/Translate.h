#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "Programme/Core/Scripts/GameEnum.h"
#include "engine/text/Format.h"

namespace Game {

// Terms of the current language, with "{0}"-style arguments filled in. A missing term reads as
// the term itself, unformatted; a sentence that fails to format is returned unformatted.
class Translate {
 public:
  Translate() = delete;

  static std::string GetWith(std::string_view key, std::span<const Engine::FormatArg> args);
  static bool TryGetWith(std::string_view key, std::string& result, std::span<const Engine::FormatArg> args);

  template <Engine::FormatArgument... Args>
  static std::string Get(std::string_view key, const Args&... args) {
    const std::array<Engine::FormatArg, sizeof...(Args)> list{Engine::FormatArg(args)...};
    return GetWith(key, list);
  }
  template <Engine::FormatArgument... Args>
  static std::string T(std::string_view key, const Args&... args) {
    return Get(key, args...);
  }
  // False with `result` = key when the term is missing.
  template <Engine::FormatArgument... Args>
  static bool TryGet(std::string_view key, std::string& result, const Args&... args) {
    const std::array<Engine::FormatArg, sizeof...(Args)> list{Engine::FormatArg(args)...};
    return TryGetWith(key, result, list);
  }
  template <Engine::FormatArgument... Args>
  static bool TryT(std::string_view key, std::string& result, const Args&... args) {
    return TryGet(key, result, args...);
  }

  // "en" EN, "zh-HK" ZH, "zh-CN" ZH_CN, "ja" JA, "ko" KO; any other code EN.
  static GameEnum::LanguageType GetLanguage();
  static GameEnum::LanguageType LanguageOfCode(std::string_view code);

  // The description text of a buff key or buff group; arguments are not used.
  template <Engine::FormatArgument... Args>
  static std::string BuffT(std::string_view buffKey, const Args&...) {
    return BuffText(buffKey);
  }
  static std::string BuffText(std::string_view buffKey);
};

}  // namespace Game
