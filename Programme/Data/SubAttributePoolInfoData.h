#pragma once
#include <string>
#include <string_view>

namespace Data {

// One sub-attribute an equipment kind can roll, with the range of its roll.
class SubAttributePoolInfoData {
 public:
  std::string index;
  std::string buffKey;
  float min = 0.0f;
  float max = 0.0f;

  virtual ~SubAttributePoolInfoData() = default;

  // The indented rich-text line with the roll range; statusUpFontSize is not used.
  std::string GetTranslatedString(int indent, std::string_view highColorCode, int statusUpFontSize = 0) const;
};

}  // namespace Data
