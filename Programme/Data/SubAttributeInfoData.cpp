/*
 * Builds the indented rich-text line of a sub-attribute. The rolled form and the pool form both
 * end in AttributeLine::Build, which looks a key up in the buff text source and joins the
 * descriptions. HexRGB is a separate helper that turns colour channels into hex text.
 */
#include "Programme/Data/SubAttributeInfoData.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Programme/Core/Scripts/DataExtension.h"
#include "Programme/Core/Scripts/Translate.h"

namespace Data {

std::string SubAttributeInfoData::GetTranslatedString(int indent, std::string_view highColorCode,
                                                      int statusUpFontSize) const {
  // A negative roll is shown as one stack, while 0 is passed on as 0.
  return AttributeLine::Build(indent, buffKey, highColorCode, -1.0f, -1.0f, rolledValue < 0 ? 1 : rolledValue, true);
}

namespace AttributeLine {

std::string Build(int indent, std::string_view buffKey, std::string_view colorCode, float minValue, float maxValue,
                  int stackCount, bool singleGroupName) {
  const std::string open = "<indent=" + std::to_string(indent) + "%>";
  std::string line = open;
  if (!buffKey.empty()) {
    const BuffTextSource& source = DataExtension::GetBuffTextSource();
    std::vector<BuffTextEntry> entries;
    // A group that exists but is empty is treated like no group, so the key then gets an entry of
    // its own.
    if (auto group = source.GetBuffEntryListInGroup(buffKey); group && !group->empty()) {
      entries = std::move(*group);
      const BuffTextEntry& first = entries.front();
      if (singleGroupName && first.IsGroup() && first.buffGroupName.size() == 1) {
        return open + Game::Translate::T("Buff/" + first.buffGroupName.front()) + "</indent>";
      }
    } else {
      entries.push_back(source.CreateBuffEntry(buffKey));
    }
    for (const BuffTextEntry& entry : entries) {
      line += DataExtension::GetTranslatedDescription(&entry, colorCode, minValue, maxValue, stackCount);
      line += "\n";
    }
  }
  return line + "</indent>";
}

std::string HexRGB(float r, float g, float b) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (float c : {r, g, b}) {
    // Clamping keeps the byte in 0 to 255, so both digit indexes stay within 0 to 15. For example
    // 0.5 gives 127.5, rounds to 128 and is written as 80.
    int byte = static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

}  // namespace AttributeLine

}  // namespace Data
