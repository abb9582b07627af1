/*
 * Decodes, encodes and copies the extended attack record; the text overloads only convert and pass
 * on to the JSON node ones.
 */
#include "Programme/Data/AttackDataEx.h"

#include "engine/json/NumberText.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

void StrengthOverride::Read(const Engine::JSONNode& value, float& field) const {
  float number = 0;
  // Text that is not a number becomes -1, which keeps it distinct from a written "0".
  field = Engine::ParseFloat(value.Value(), number) ? number : -1.0f;
}

// Copies as AttackDataEx, so cloning through an AttackData pointer keeps the extended fields.
std::shared_ptr<AttackData> AttackDataEx::Clone() const { return std::make_shared<AttackDataEx>(*this); }

std::shared_ptr<AttackDataEx> AttackDataEx::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<AttackDataEx>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<AttackDataEx> AttackDataEx::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "AttackDataEx"));
}

Engine::JSONNode AttackDataEx::EncodeToJsonNode(const AttackDataEx& targetData) {
  return RecordFields::Write(targetData);
}

std::string AttackDataEx::EncodeToJson(const AttackDataEx& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
