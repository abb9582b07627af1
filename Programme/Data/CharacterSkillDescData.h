#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

// A description entry of a character skill for the character screens.
class CharacterSkillDescData {
 public:
  enum class SkillType { ActiveSkill = 0, LongPressSkill = 1, PassiveSkill = 2 };

  std::string skillKey;
  // The skill's preview video.
  std::string videoPath;
  SkillType skillType = SkillType::ActiveSkill;

  // "skillType": a number of SkillType (others keep the type), written as text.
  struct TypeText {
    void Read(const Engine::JSONNode& value, SkillType& field) const {
      const int type = value.AsInt();
      if (type >= 0 && type <= 2) field = static_cast<SkillType>(type);
    }
    Engine::JSONNode Write(const SkillType& field) const { return Engine::JSONNode(std::to_string(static_cast<int>(field))); }
  };

  template <class V>
  void VisitFields(V& v) {
    v("skillKey", skillKey);
    v("videoPath", videoPath);
    v("skillType", skillType, TypeText{});
  }

  // Translations of "Character/SkillName_", "Character/SkillShortDesc_" and
  // "Character/SkillDesc_" followed by the skill key.
  std::string GetTranslatedName() const;
  std::string GetTranslatedShortDesc() const;
  std::string GetTranslatedDesc() const;

  // "skillType" is taken only when it is 0, 1 or 2; it is written as decimal text.
  KORVANE_RECORD_DECODERS(CharacterSkillDescData)
  static std::string EncodeToJson(const CharacterSkillDescData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const CharacterSkillDescData& targetData);
};

// A row of the skill-description table: one skill of the character `characterID`; a character's
// skills are its rows in table order.
class CharacterSkillDescRow : public CharacterSkillDescData {
 public:
  int characterID = 0;

  template <class V>
  void VisitFields(V& v) {
    v("characterID", characterID, RecordText::NumberText{});
    CharacterSkillDescData::VisitFields(v);
  }

  KORVANE_RECORD_DECODERS(CharacterSkillDescRow)
};

}  // namespace Data
