/*
 * Turns a character's growth settings from JSON into an object and back, and looks up related
 * account data through AccountSource. Text is parsed first, then handed to the node decoder, which
 * takes the grade cap from the game settings and passes it to the overload that fills the object.
 */
#include "Programme/Data/CharacterSettingData.h"

#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;

bool CharacterSettingData::CharacterBreakLevelInfo::HasBreakLevelMaterial() const {
  if (requireItemList.empty()) return true;
  const InventoryData* inventory = AccountSource::Get().Inventory();
  return inventory && inventory->HoldsLimitBreakItems(requireItemList);
}

std::shared_ptr<CharacterResourceData> CharacterSettingData::ResourceData() const {
  // Only a found row is kept. After a miss the pointer stays null, so the next call searches and
  // warns again, and a row that arrives later is still picked up.
  if (!characterResourceData) {
    characterResourceData = AccountSource::Get().GetCharacterResourceData(id);
    if (!characterResourceData) {
      RavikCommon::EditorDebug::LogWarning("CharacterSettingData: no resource row for character " + std::to_string(id));
    }
  }
  return characterResourceData;
}

CharacterSettingDataPtr CharacterSettingData::DecodeFromJson(const JSONNode& json) {
  auto setting = AccountSource::Get().Setting();
  // Without game settings the cap is 0, which drops every grade-up entry.
  return DecodeFromJson(json, setting ? setting->characterGradeClamp : 0);
}

CharacterSettingDataPtr CharacterSettingData::DecodeFromJson(const JSONNode& json, int gradeClamp) {
  auto s = std::make_shared<CharacterSettingData>();
  RecordFields::Read(*s, json);
  SettingJson::CheckLevelArrays(json, "CharacterSettingData", s->id);
  // With a cap of 5, seven entries are cut to the first five and three stay as they are. A
  // negative cap becomes 0 before the cast, which would otherwise turn it into a huge size.
  if (static_cast<int>(s->gradeUpInfo.size()) > gradeClamp) s->gradeUpInfo.resize(static_cast<size_t>(std::max(0, gradeClamp)));
  return s;
}

CharacterSettingDataPtr CharacterSettingData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "CharacterSettingData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode CharacterSettingData::EncodeToJson(const CharacterSettingData* s) {
  return s ? RecordFields::Write(*s) : JSONNode::Object();
}

}  // namespace Data
