/*
 * Converts waves and their enemy entries between JSON and objects, and finds bosses among the
 * entries. The two types use different codecs: an entry goes through FieldReader and FieldWriter,
 * keyed by field name, while a wave goes through RecordFields, which calls the entry's codec for
 * its list.
 */
#include "combat/GamePlay/Data/WaveData.h"

#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

WaveEnemyData WaveEnemyData::Clone() const {
  WaveEnemyData copy = *this;
  // Everything else is copied, so a clone of a boss entry keeps its id, count, spawn points and
  // buffs.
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
  // VisitFields is non-const because reading and writing share it; the cast changes nothing here,
  // as FieldWriter takes its fields by const reference.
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
  // Entry order decides when several are marked as boss: the first one wins.
  for (const WaveEnemyData& enemy : enemyDataList)
    if (enemy.isBoss) return enemy.enemyID;
  return -1;
}

std::shared_ptr<WaveData> WaveData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<WaveData>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<WaveData> WaveData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "WaveData"));
}

Engine::JSONNode WaveData::EncodeToJsonNode(const WaveData& targetData) { return RecordFields::Write(targetData); }

std::string WaveData::EncodeToJson(const WaveData& targetData) { return EncodeToJsonNode(targetData).ToString(); }

}  // namespace Data
