#include "combat/GamePlay/Data/AttackData.h"

namespace Data {

std::shared_ptr<AttackData> AttackData::Clone() const { return std::make_shared<AttackData>(*this); }

std::shared_ptr<AttackData> AttackData::CreateDummy(int damage) {
  auto data = std::make_shared<AttackData>();
  data->id = -1;
  data->key = "Dummy";
  data->damageFormula = std::to_string(damage);
  return data;
}

void AttackData::ReadFields(AttackData& data, const Engine::JSONNode& row) {
  data.id = row["id"].AsInt();
  data.key = row["key"].Value();
  data.staggerStrength = row["staggerStrength"].AsFloat();
  data.staggerTime = row["staggerTime"].AsFloat();
  data.blowStrength = row["blowStrength"].AsFloat();
  data.blowDistance = row["blowDistance"].AsFloat();
  data.blowTime = row["blowTime"].AsFloat();
  data.knockBack = row["knockBack"].AsFloat();
  data.knockBackTime = row["knockBackTime"].AsFloat();
  data.damageFormula = row["damageFormula"].Value();
  data.damageAmplitude = row["damageAmplitude"].AsFloat();
  data.criticalChance = row["criticalChance"].AsFloat();
  data.criticalDamage = row["criticalDamage"].AsFloat();
  data.mpGain = row["mpGain"].AsFloat();
  data.breakImmunityLevel = row["breakImmunityLevel"].AsInt();
  data.tagList = RecordText::SplitCell(row["tagList"].Value());
}

void AttackData::WriteFields(const AttackData& data, Engine::JSONNode& out) {
  out.Add("id", Engine::JSONNode(data.id));
  out.Add("key", Engine::JSONNode(data.key));
  out.Add("staggerStrength", Engine::JSONNode(data.staggerStrength));
  out.Add("staggerTime", Engine::JSONNode(data.staggerTime));
  out.Add("blowStrength", Engine::JSONNode(data.blowStrength));
  out.Add("blowDistance", Engine::JSONNode(data.blowDistance));
  out.Add("blowTime", Engine::JSONNode(data.blowTime));
  out.Add("knockBack", Engine::JSONNode(data.knockBack));
  out.Add("knockBackTime", Engine::JSONNode(data.knockBackTime));
  out.Add("damageFormula", Engine::JSONNode(data.damageFormula));
  out.Add("damageAmplitude", Engine::JSONNode(data.damageAmplitude));
  out.Add("criticalChance", Engine::JSONNode(data.criticalChance));
  out.Add("criticalDamage", Engine::JSONNode(data.criticalDamage));
  out.Add("mpGain", Engine::JSONNode(data.mpGain));
  out.Add("breakImmunityLevel", Engine::JSONNode(data.breakImmunityLevel));
  out.Add("tagList", Engine::JSONNode(RecordText::JoinCell(data.tagList)));
}

std::shared_ptr<AttackData> AttackData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<AttackData>();
  ReadFields(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<AttackData> AttackData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "AttackData"));
}

Engine::JSONNode AttackData::EncodeToJsonNode(const AttackData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  WriteFields(targetData, out);
  return out;
}

std::string AttackData::EncodeToJson(const AttackData& targetData) { return EncodeToJsonNode(targetData).ToString(); }

}  // namespace Data
