/*
 * Builds character records from JSON and writes them back through the one VisitFields list; the
 * text overloads wrap the node overloads.
 */
#include "combat/GamePlay/Data/CharacterDataBase.h"

namespace Data {

float CharacterDataBase::CurrentHPPersent() const {
  int maxHP = MaxHP();
  // Both sides are cast because integer division would give 0 for 30 of 120 instead of 0.25;
  // nothing caps the result at 1.
  return maxHP > 0 ? static_cast<float>(currentHP) / static_cast<float>(maxHP) : 0.0f;
}

std::shared_ptr<CharacterDataBase> CharacterDataBase::Clone() const { return std::make_shared<CharacterDataBase>(*this); }

std::shared_ptr<CharacterDataBase> CharacterDataBase::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<CharacterDataBase>();
  RecordText::FieldReader reader(RecordText::Nested(json));
  data->VisitFields(reader);
  return data;
}

std::shared_ptr<CharacterDataBase> CharacterDataBase::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "CharacterDataBase"));
}

Engine::JSONNode CharacterDataBase::EncodeToJsonNode(const CharacterDataBase& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  RecordText::FieldWriter writer(out);
  // VisitFields is non-const because decoding fills the fields through it, so writing a const
  // record needs the cast.
  const_cast<CharacterDataBase&>(targetData).VisitFields(writer);
  return out;
}

std::string CharacterDataBase::EncodeToJson(const CharacterDataBase& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
