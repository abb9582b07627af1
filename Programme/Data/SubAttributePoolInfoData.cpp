/*
 * Renders a rollable sub-attribute through AttributeLine::Build, passing its roll range, a stack
 * count of 1 and no shortening to a group's name.
 */
#include "Programme/Data/SubAttributePoolInfoData.h"

#include "Programme/Data/SubAttributeInfoData.h"

namespace Data {

std::string SubAttributePoolInfoData::GetTranslatedString(int indent, std::string_view highColorCode,
                                                          int statusUpFontSize) const {
  return AttributeLine::Build(indent, buffKey, highColorCode, min, max, 1, false);
}

}  // namespace Data
