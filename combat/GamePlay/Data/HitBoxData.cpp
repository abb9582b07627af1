/*
 * Converts hit-box rows between JSON and records, with one field list driving both directions and
 * the text overloads built on the node overloads.
 */
#include "combat/GamePlay/Data/HitBoxData.h"

namespace Data {

std::shared_ptr<HitBoxData> HitBoxData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<HitBoxData>();
  RecordText::FieldReader reader(RecordText::Nested(json));
  // The record holds its member defaults before the visit, so a row without "lasting" leaves it at
  // 0.3.
  data->VisitFields(reader);
  return data;
}

std::shared_ptr<HitBoxData> HitBoxData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "HitBoxData"));
}

Engine::JSONNode HitBoxData::EncodeToJsonNode(const HitBoxData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  RecordText::FieldWriter writer(out);
  const_cast<HitBoxData&>(targetData).VisitFields(writer);
  return out;
}

std::string HitBoxData::EncodeToJson(const HitBoxData& targetData) { return EncodeToJsonNode(targetData).ToString(); }

}  // namespace Data
