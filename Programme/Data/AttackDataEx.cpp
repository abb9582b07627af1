#include "Programme/Data/AttackDataEx.h"

#include "engine/json/NumberText.h"

namespace Data {

float ReadMeatsuckerStrengthOverride(const Engine::JSONNode& row) {
  float value = 0;
  return Engine::ParseFloat(row["meatsuckerStrengthOverride"].Value(), value) ? value : -1.0f;
}

std::shared_ptr<AttackData> AttackDataEx::Clone() const { return std::make_shared<AttackDataEx>(*this); }

std::shared_ptr<AttackDataEx> AttackDataEx::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<AttackDataEx>();
  const Engine::JSONNode row = RecordText::Nested(json);
  ReadFields(*data, row);
  ReadGameAttackKeys(*data, row);
  return data;
}

std::shared_ptr<AttackDataEx> AttackDataEx::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "AttackDataEx"));
}

Engine::JSONNode AttackDataEx::EncodeToJsonNode(const AttackDataEx& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  WriteFields(targetData, out);
  WriteGameAttackKeys(targetData, out);
  return out;
}

std::string AttackDataEx::EncodeToJson(const AttackDataEx& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
