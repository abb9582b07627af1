#pragma once
#include <string>
#include <string_view>
#include <utility>

namespace Data {

// One rolled sub-attribute of a piece of equipment: a buff (or buff group) and its strength,
// shown as the stack count of the buff's description.
class SubAttributeInfoData {
 public:
  std::string buffKey;
  int rolledValue = 0;

  SubAttributeInfoData() = default;
  SubAttributeInfoData(std::string buffKey, int rolledValue) : buffKey(std::move(buffKey)), rolledValue(rolledValue) {}
  virtual ~SubAttributeInfoData() = default;

  // The indented rich-text line; a group of one named group shows that group's name only.
  // statusUpFontSize is not used.
  std::string GetTranslatedString(int indent, std::string_view highColorCode, int statusUpFontSize = 0) const;
};

namespace AttributeLine {

// "<indent=N%>", the descriptions of the key's group members (or of the key's own buff), each
// followed by a line feed, then "</indent>". With singleGroupName, a key naming a group whose
// first member is a group of exactly one named group gives that group's translated name instead.
std::string Build(int indent, std::string_view buffKey, std::string_view colorCode, float minValue, float maxValue,
                  int stackCount, bool singleGroupName);

// Six upper-case hex digits of a colour's red, green and blue bytes.
std::string HexRGB(float r, float g, float b);

}  // namespace AttributeLine

}  // namespace Data
