/*
 * Converts a character's art row from and to JSON; the text overloads only parse or print, and
 * leave the fields to the node overloads.
 */
#include "Programme/Data/CharacterResourceData.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

std::shared_ptr<CharacterResourceData> CharacterResourceData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<CharacterResourceData>();
  // The text overload ends here too, so both kinds of input pass through Nested before the fields
  // are read.
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<CharacterResourceData> CharacterResourceData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "CharacterResourceData"));
}

Engine::JSONNode CharacterResourceData::EncodeToJsonNode(const CharacterResourceData& targetData) {
  return RecordFields::Write(targetData);
}

std::string CharacterResourceData::EncodeToJson(const CharacterResourceData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
