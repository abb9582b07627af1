/*
 * Builds skill descriptions and table rows from JSON, writes descriptions back, and translates
 * their texts. Text input goes through RecordText::ParseRow to the node decoder, which fills a new
 * object through the type's VisitFields. The displayed texts are not stored: each getter joins a
 * fixed prefix with skillKey and asks Translate on every call.
 */
#include "Programme/Data/CharacterSkillDescData.h"

#include "Programme/Core/Scripts/Translate.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

std::string CharacterSkillDescData::GetTranslatedName() const {
  return Game::Translate::T("Character/SkillName_" + skillKey);
}
std::string CharacterSkillDescData::GetTranslatedShortDesc() const {
  return Game::Translate::T("Character/SkillShortDesc_" + skillKey);
}
std::string CharacterSkillDescData::GetTranslatedDesc() const {
  return Game::Translate::T("Character/SkillDesc_" + skillKey);
}

std::shared_ptr<CharacterSkillDescData> CharacterSkillDescData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<CharacterSkillDescData>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<CharacterSkillDescData> CharacterSkillDescData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "CharacterSkillDescData"));
}

Engine::JSONNode CharacterSkillDescData::EncodeToJsonNode(const CharacterSkillDescData& targetData) {
  return RecordFields::Write(targetData);
}

std::string CharacterSkillDescData::EncodeToJson(const CharacterSkillDescData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

std::shared_ptr<CharacterSkillDescRow> CharacterSkillDescRow::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<CharacterSkillDescRow>();
  // Read is given the row type, so its own VisitFields runs: it takes characterID and then visits
  // the inherited description fields.
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<CharacterSkillDescRow> CharacterSkillDescRow::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "CharacterSkillDescRow"));
}

}  // namespace Data
