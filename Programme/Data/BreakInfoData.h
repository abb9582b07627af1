#pragma once
#include <string>
#include <string_view>

namespace Data {

// The stat and buff bonus of one limit-break level.
class BreakInfoData {
 public:
  virtual ~BreakInfoData() = default;

  // The buff, or buff group, granted at this level.
  std::string buffKey;
  // Stat bonuses as fractions (0.1 for +10%).
  float hp = 0;
  float atk = 0;
  float def = 0;

  // The rich-text description: the stat bonuses with their sprites, then each granted buff's
  // description on its own line, inside an indent of `indent` percent. The break level arguments
  // do not change the text.
  std::string GetTranslatedString(int breakLevel, int maxBreakLevel, bool isBreakLevelUnlocked, int indent,
                                  std::string_view highColorCode, int statusUpFontSize) const;
};

}  // namespace Data
