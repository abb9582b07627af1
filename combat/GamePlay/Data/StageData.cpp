/*
 * Converts stage rows between JSON and StageData, answers whether a boss appears in the stage, and
 * builds a stand-alone dummy stage. Decoding descends from stage to spots to waves, each level
 * using its own codec, and HasBoss walks the same nesting.
 */
#include "combat/GamePlay/Data/StageData.h"

#include "combat/GamePlay/Data/RecordFields.h"
#include "engine/core/Log.h"

namespace Data {

bool StageData::HasBoss() const {
  for (const SpotData& spot : spotList)
    for (const WaveData& wave : spot.waveList)
      if (wave.HasBoss()) return true;
  return false;
}

std::shared_ptr<StageData> StageData::CreateDummy(int battleFieldID) {
  auto stage = std::make_shared<StageData>();
  stage->id = 0;
  stage->key = "Dummy";
  stage->battleFieldID = battleFieldID;
  SpotData spot;
  spot.battleFieldLinkedSpotID = 0;
  spot.endCondition.type = SpotData::EndCondition::Type::KillAll;
  spot.isKeySpot = false;
  // Captures `spot` by reference, so the waves must be added before `spot` is moved into the
  // stage.
  auto addWave = [&spot](int count, float autoEndTime) {
    WaveData wave;
    WaveEnemyData enemy;
    enemy.enemyID = 1011;
    enemy.count = count;
    wave.enemyDataList.push_back(enemy);
    wave.autoEndTime = autoEndTime;
    wave.autoEndType = WaveEndType::NextWave;
    spot.waveList.push_back(std::move(wave));
  };
  addWave(2, 5.0f);
  addWave(3, 5.0f);
  // The negative time means this last wave never ends by itself, while the two before it give way
  // to the next after 5 seconds.
  addWave(1, -1.0f);
  stage->spotList.push_back(std::move(spot));
  return stage;
}

void StageData::Spots::Read(const Engine::JSONNode& value, std::vector<SpotData>& field) const {
  if (value.Value().empty()) return;
  // Logged before parsing, so the content is on record even when the array test below rejects it.
  Engine::Log::Info(value.ToString());
  const Engine::JSONNode list = RecordText::Nested(value);
  if (!list.IsArray()) {
    // `stageID` refers to the stage's own id, which VisitFields names before "spotList"; swapping
    // the two would put the default 0 in this warning.
    Engine::Log::Warning("StageData " + std::to_string(stageID) + ": spotList is not a JSON array");
    return;
  }
  RecordText::OwnCodec<SpotData>{}.Read(list, field);
}

std::shared_ptr<StageData> StageData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<StageData>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<StageData> StageData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "StageData"));
}

Engine::JSONNode StageData::EncodeToJsonNode(const StageData& targetData) { return RecordFields::Write(targetData); }

std::string StageData::EncodeToJson(const StageData& targetData) { return EncodeToJsonNode(targetData).ToString(); }

}  // namespace Data
