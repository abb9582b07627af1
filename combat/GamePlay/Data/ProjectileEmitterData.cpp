#include "combat/GamePlay/Data/ProjectileEmitterData.h"

namespace Data {

namespace {

// The stored tables' spelling of the rotation flag; the writer uses it too so rows read back.
constexpr std::string_view kAlignKey = "alignEmiiterRotation";

std::vector<std::string_view> PartsOf(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (!part.empty()) parts.push_back(part);
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

Engine::Vector2 AngleRangeOf(std::string_view text) {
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

std::shared_ptr<ProjectileEmitterData> ProjectileEmitterData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<ProjectileEmitterData>();
  const Engine::JSONNode row = RecordText::Nested(json);
  data->id = row["id"].AsInt();
  data->key = row["key"].Value();
  data->projectileCount = row["projectileCount"].AsInt();
  data->startAngle = row["startAngle"].AsFloat();
  data->incrementAngle = row["incrementAngle"].AsFloat();
  data->useIncrementAngle = row["useIncrementAngle"].AsBool();
  data->randomAngleRange = AngleRangeOf(row["randomAngleRange"].Value());
  data->useRandomAngleRange = row["useRandomAngleRange"].AsBool();
  data->alignEmitterRotation = row[kAlignKey].AsBool();
  data->firePointOffset = OffsetOf(row["firePointOffset"].Value());
  data->projectileForwardOffset = row["projectileForwardOffset"].AsFloat();
  data->projectileStartOffsetList = RecordText::DecodeVector3List(row["projectileStartOffsetList"].Value());
  data->randomPosition = RecordText::DecodeVector3(row["randomPosition"].Value());
  data->shotInterval = row["shotInterval"].AsFloat();
  data->followParentTransform = row["followParentTransform"].AsBool();
  return data;
}

std::shared_ptr<ProjectileEmitterData> ProjectileEmitterData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "ProjectileEmitterData"));
}

Engine::JSONNode ProjectileEmitterData::EncodeToJsonNode(const ProjectileEmitterData& targetData) {
  const ProjectileEmitterData& d = targetData;
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("id", Engine::JSONNode(d.id));
  out.Add("key", Engine::JSONNode(d.key));
  out.Add("projectileCount", Engine::JSONNode(d.projectileCount));
  out.Add("startAngle", Engine::JSONNode(d.startAngle));
  out.Add("useIncrementAngle", Engine::JSONNode(d.useIncrementAngle));
  out.Add("incrementAngle", Engine::JSONNode(d.incrementAngle));
  out.Add("useRandomAngleRange", Engine::JSONNode(d.useRandomAngleRange));
  out.Add("randomAngleRange", Engine::JSONNode(RecordText::EncodeVector2(d.randomAngleRange)));
  out.Add(kAlignKey, Engine::JSONNode(d.alignEmitterRotation));
  out.Add("firePointOffset", Engine::JSONNode(RecordText::EncodeVector3(d.firePointOffset)));
  out.Add("projectileForwardOffset", Engine::JSONNode(d.projectileForwardOffset));
  out.Add("projectileStartOffsetList", Engine::JSONNode(RecordText::EncodeVector3List(d.projectileStartOffsetList)));
  out.Add("randomPosition", Engine::JSONNode(RecordText::EncodeVector3(d.randomPosition)));
  out.Add("shotInterval", Engine::JSONNode(d.shotInterval));
  out.Add("followParentTransform", Engine::JSONNode(d.followParentTransform));
  return out;
}

std::string ProjectileEmitterData::EncodeToJson(const ProjectileEmitterData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
