/*
 * Converts battlefield rows to and from JSON. Reading and writing both run over VisitFields, so a
 * field added there is handled in both directions.
 */
#include "combat/GamePlay/Data/BattlefieldData.h"

namespace Data {

std::shared_ptr<BattlefieldData> BattlefieldData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<BattlefieldData>();
  RecordText::FieldReader reader(json);
  data->VisitFields(reader);
  return data;
}

std::shared_ptr<BattlefieldData> BattlefieldData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "BattlefieldData"));
}

Engine::JSONNode BattlefieldData::EncodeToJsonNode(const BattlefieldData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  RecordText::FieldWriter writer(out);
  // VisitFields is non-const because the reader fills fields through it. The writer must only read
  // them, since the row may be const.
  const_cast<BattlefieldData&>(targetData).VisitFields(writer);
  return out;
}

std::string BattlefieldData::EncodeToJson(const BattlefieldData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
