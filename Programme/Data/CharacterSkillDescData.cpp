#include "Programme/Data/CharacterSkillDescData.h"

#include "Programme/Core/Scripts/Translate.h"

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
  const Engine::JSONNode row = RecordText::Nested(json);
  data->skillKey = row["skillKey"].Value();
  data->videoPath = row["videoPath"].Value();
  int type = row["skillType"].AsInt();
  if (type >= 0 && type <= 2) data->skillType = static_cast<SkillType>(type);
  return data;
}

std::shared_ptr<CharacterSkillDescData> CharacterSkillDescData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "CharacterSkillDescData"));
}

Engine::JSONNode CharacterSkillDescData::EncodeToJsonNode(const CharacterSkillDescData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("skillKey", Engine::JSONNode(targetData.skillKey));
  out.Add("videoPath", Engine::JSONNode(targetData.videoPath));
  out.Add("skillType", Engine::JSONNode(std::to_string(static_cast<int>(targetData.skillType))));
  return out;
}

std::string CharacterSkillDescData::EncodeToJson(const CharacterSkillDescData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
