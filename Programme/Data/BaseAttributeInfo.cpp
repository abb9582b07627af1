/*
 * Turns a buff key and its rolled value into one attribute line: RarityColorCode picks the colour
 * from the account's list and AttributeLine::Build puts the text together. The colours are fetched
 * again on each call, so nothing is cached here.
 */
#include "Programme/Data/BaseAttributeInfo.h"

#include <algorithm>
#include <vector>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/SubAttributeInfoData.h"

namespace Data {

std::string BaseAttributeInfo::GetTranslatedString(int indent, std::string_view highColorCode,
                                                   int statusUpFontSize) const {
  // A negative rolledValue is passed on as 1, while 0 goes through unchanged.
  return AttributeLine::Build(indent, buffKey, RarityColorCode(), -1.0f, -1.0f, rolledValue < 0 ? 1 : rolledValue,
                              false);
}

std::string BaseAttributeInfo::RarityColorCode() const {
  const std::vector<Engine::Color> colors = AccountSource::Get().TextRarityColor();
  if (colors.empty()) {
    RavikCommon::EditorDebug::LogWarning("BaseAttributeInfo: no rarity colours");
    return AttributeLine::HexRGB(1.0f, 1.0f, 1.0f);
  }
  int index = rarity;
  if (index < 0 || static_cast<size_t>(index) >= colors.size()) {
    // With 5 colours, rarity 7 becomes 4 and rarity -2 becomes 0. The empty list has already
    // returned, so the upper bound cannot drop below the lower one, which std::clamp requires.
    index = std::clamp(index, 0, static_cast<int>(colors.size()) - 1);
    RavikCommon::EditorDebug::LogWarning("BaseAttributeInfo: no colour for rarity " + std::to_string(rarity) +
                                         ", using " + std::to_string(index));
  }
  const Engine::Color& c = colors[static_cast<size_t>(index)];
  return AttributeLine::HexRGB(c.r, c.g, c.b);
}

}  // namespace Data
