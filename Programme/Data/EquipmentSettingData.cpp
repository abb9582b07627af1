/*
 * Reads and writes one kind's settings through VisitFields and trims the grade-up costs to a cap.
 * The text decoder parses and hands over to the node decoder, which fetches the cap and calls the
 * overload that does the work.
 */
#include "Programme/Data/EquipmentSettingData.h"

#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;

EquipmentSettingDataPtr EquipmentSettingData::DecodeFromJson(const JSONNode& json) {
  auto setting = AccountSource::Get().Setting();
  // Without game settings the cap is 0 and every grade-up entry is dropped, so those settings must
  // be loaded first.
  return DecodeFromJson(json, setting ? setting->equipmentGradeClamp : 0);
}

EquipmentSettingDataPtr EquipmentSettingData::DecodeFromJson(const JSONNode& json, int gradeClamp) {
  auto s = std::make_shared<EquipmentSettingData>();
  RecordFields::Read(*s, json);
  SettingJson::CheckLevelArrays(json, "EquipmentSettingData", s->id);
  // A cap of 3 keeps entries 0 to 2; a negative cap becomes 0 before the unsigned conversion.
  if (static_cast<int>(s->gradeUpInfo.size()) > gradeClamp) s->gradeUpInfo.resize(static_cast<size_t>(std::max(0, gradeClamp)));
  return s;
}

EquipmentSettingDataPtr EquipmentSettingData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "EquipmentSettingData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode EquipmentSettingData::EncodeToJson(const EquipmentSettingData* s) {
  return s ? RecordFields::Write(*s) : JSONNode::Object();
}

}  // namespace Data
