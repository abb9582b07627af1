/*
 * Reads and writes the game settings through the field list in VisitFields, and answers level-cap
 * lookups from the decoded tables. Text is parsed first and then handed to the node decoder, so
 * both paths fill a record alike. The one-argument character cap takes the rank from AccountSource
 * and passes it to the two-argument one.
 */
#include "Programme/Data/GameSettingData.h"

#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/JsonExtension.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;
using RavikCommon::JsonExtension;

namespace {

// The entry `index` of a cap table; 0 outside it (a negative index also logs).
int CapAt(const std::vector<int>& table, int index, std::string_view what) {
  // Tested before the cast to size_t, which would turn -1 into a huge index.
  if (index < 0) {
    RavikCommon::EditorDebug::LogWarning(std::string(what) + ": no cap for " + std::to_string(index));
    return 0;
  }
  return static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)] : 0;
}

}  // namespace

int GameSettingData::GetEquipmentLevelClamp(int grade) const {
  return CapAt(equipmentLevelClamp, grade, "GetEquipmentLevelClamp");
}

int GameSettingData::GetCharacterLevelClamp(int grade) const {
  return GetCharacterLevelClamp(grade, AccountSource::Get().Rank());
}

int GameSettingData::GetCharacterLevelClamp(int grade, int rank) const {
  // A grade outside the table goes to CapAt for its 0, and the rank is not consulted. Inside it, a
  // cap of 40 with rank 25 gives 25.
  if (grade < 0 || static_cast<size_t>(grade) >= characterLevelClamp.size()) {
    return CapAt(characterLevelClamp, grade, "GetCharacterLevelClamp");
  }
  return std::min(characterLevelClamp[static_cast<size_t>(grade)], rank);
}

// The unnamed float only ties the rule to one field; the values go through the three pointers,
// which must point into the record being read.
void GameSettingData::GrowStatus::Read(const JSONNode& value, float&) const {
  *hp = value["hp"].AsFloat();
  *atk = value["atk"].AsFloat();
  *def = value["def"].AsFloat();
}

JSONNode GameSettingData::GrowStatus::Write(const float&) const {
  JSONNode object = JSONNode::Object();
  object.Add("hp", JSONNode(*hp));
  object.Add("atk", JSONNode(*atk));
  object.Add("def", JSONNode(*def));
  return object;
}

GameSettingDataPtr GameSettingData::DecodeFromJson(const JSONNode& json) {
  auto s = std::make_shared<GameSettingData>();
  RecordFields::Read(*s, json);
  return s;
}

GameSettingDataPtr GameSettingData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "GameSettingData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode GameSettingData::EncodeToJson(const GameSettingData* s) {
  return s ? RecordFields::Write(*s) : JSONNode::Object();
}

}  // namespace Data
