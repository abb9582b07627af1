#include "combat/GamePlay/Data/WaveData.h"

namespace Data {

WaveEnemyData WaveEnemyData::Clone() const {
  WaveEnemyData copy = *this;
  copy.isBoss = false;
  return copy;
}

std::shared_ptr<WaveEnemyData> WaveEnemyData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<WaveEnemyData>();
  RecordText::FieldReader reader(RecordText::Nested(json));
  data->VisitFields(reader);
  return data;
}

std::shared_ptr<WaveEnemyData> WaveEnemyData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "WaveEnemyData"));
}

Engine::JSONNode WaveEnemyData::EncodeToJsonNode(const WaveEnemyData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  RecordText::FieldWriter writer(out);
  const_cast<WaveEnemyData&>(targetData).VisitFields(writer);
  return out;
}

std::string WaveEnemyData::EncodeToJson(const WaveEnemyData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

bool WaveData::HasBoss() const {
  for (const WaveEnemyData& enemy : enemyDataList)
    if (enemy.isBoss) return true;
  return false;
}

int WaveData::FindBossEnemyID() const {
  for (const WaveEnemyData& enemy : enemyDataList)
    if (enemy.isBoss) return enemy.enemyID;
  return -1;
}

std::shared_ptr<WaveData> WaveData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<WaveData>();
  const Engine::JSONNode row = RecordText::Nested(json);
  for (const Engine::JSONNode& element : row["waveEnemy"].Children())
    data->enemyDataList.push_back(*WaveEnemyData::DecodeFromJson(element));
  data->autoEndTime = row["autoEndTime"].AsFloat();
  data->autoEndType = static_cast<WaveEndType>(row["autoEndType"].AsInt());
  return data;
}

std::shared_ptr<WaveData> WaveData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "WaveData"));
}

Engine::JSONNode WaveData::EncodeToJsonNode(const WaveData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  Engine::JSONNode enemies = Engine::JSONNode::Array();
  for (const WaveEnemyData& enemy : targetData.enemyDataList) enemies.Add(WaveEnemyData::EncodeToJsonNode(enemy));
  out.Add("waveEnemy", enemies);
  out.Add("autoEndTime", Engine::JSONNode(targetData.autoEndTime));
  out.Add("autoEndType", Engine::JSONNode(static_cast<int>(targetData.autoEndType)));
  return out;
}

std::string WaveData::EncodeToJson(const WaveData& targetData) { return EncodeToJsonNode(targetData).ToString(); }

}  // namespace Data
