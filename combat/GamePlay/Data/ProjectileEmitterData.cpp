/*
 * Converts emitter rows between JSON and records, including the vectors that the table keeps as
 * comma-separated text. RecordFields walks the field list and hands each vector key to a rule
 * object, whose Read and Write are defined here. Angle ranges and fire point offsets are split by
 * the local helpers, while the other vectors go through the RecordText decoders. Writing uses the
 * RecordText encoders for all of them.
 */
#include "combat/GamePlay/Data/ProjectileEmitterData.h"

#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

namespace {

// Splits at commas and drops empty parts, so later parts move up: "5,,7" gives two parts, and an
// offset read from it has x 5 and y 7. The views point into text, which must outlive them.
std::vector<std::string_view> PartsOf(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    // After a trailing comma start equals the text's length, which substr accepts and answers with
    // an empty part.
    std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (!part.empty()) parts.push_back(part);
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

Engine::Vector2 AngleRangeOf(std::string_view text) {
  // A lone part sets x only, and an empty cell leaves the vector as constructed instead of keeping
  // the field's old value.
  Engine::Vector2 range;
  std::vector<std::string_view> parts = PartsOf(text);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    float v = RecordText::ParseFloatOrZero(parts[i]);
    if (i == 0) range.x = v;
    else range.y = v;  // a third part replaces y
  }
  return range;
}

Engine::Vector3 OffsetOf(std::string_view text) {
  Engine::Vector3 v;
  std::vector<std::string_view> parts = PartsOf(text);
  for (std::size_t i = 0; i < parts.size() && i < 3; ++i) v[static_cast<int>(i)] = RecordText::ParseFloatOrZero(parts[i]);
  return v;
}

}  // namespace

void ProjectileEmitterData::AngleRange::Read(const Engine::JSONNode& value, Engine::Vector2& field) const {
  field = AngleRangeOf(value.Value());
}
Engine::JSONNode ProjectileEmitterData::AngleRange::Write(const Engine::Vector2& field) const {
  return Engine::JSONNode(RecordText::EncodeVector2(field));
}
void ProjectileEmitterData::Offset::Read(const Engine::JSONNode& value, Engine::Vector3& field) const {
  field = OffsetOf(value.Value());
}
Engine::JSONNode ProjectileEmitterData::Offset::Write(const Engine::Vector3& field) const {
  return Engine::JSONNode(RecordText::EncodeVector3(field));
}
void ProjectileEmitterData::VectorText::Read(const Engine::JSONNode& value, Engine::Vector3& field) const {
  field = RecordText::DecodeVector3(value.Value());
}
void ProjectileEmitterData::VectorText::Read(const Engine::JSONNode& value, std::vector<Engine::Vector3>& field) const {
  field = RecordText::DecodeVector3List(value.Value());
}
Engine::JSONNode ProjectileEmitterData::VectorText::Write(const Engine::Vector3& field) const {
  return Engine::JSONNode(RecordText::EncodeVector3(field));
}
Engine::JSONNode ProjectileEmitterData::VectorText::Write(const std::vector<Engine::Vector3>& field) const {
  return Engine::JSONNode(RecordText::EncodeVector3List(field));
}

std::shared_ptr<ProjectileEmitterData> ProjectileEmitterData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<ProjectileEmitterData>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<ProjectileEmitterData> ProjectileEmitterData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "ProjectileEmitterData"));
}

Engine::JSONNode ProjectileEmitterData::EncodeToJsonNode(const ProjectileEmitterData& targetData) {
  // Keys come out in VisitFields order, with the rules' Write supplying the vector texts.
  return RecordFields::Write(targetData);
}

std::string ProjectileEmitterData::EncodeToJson(const ProjectileEmitterData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
