/*
 * Copies attack rows, makes a stand-alone one and converts rows to and from JSON. The text
 * versions only wrap the node versions, so a change to the format belongs in the latter.
 */
#include "combat/GamePlay/Data/AttackData.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

// Copies as a plain AttackData; a derived row must override this to keep its own class.
std::shared_ptr<AttackData> AttackData::Clone() const { return std::make_shared<AttackData>(*this); }

std::shared_ptr<AttackData> AttackData::CreateDummy(int damage) {
  auto data = std::make_shared<AttackData>();
  // A damage of 25 gives the formula "25"; the fields not set here keep their defaults.
  data->id = -1;
  data->key = "Dummy";
  data->damageFormula = std::to_string(damage);
  return data;
}

std::shared_ptr<AttackData> AttackData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<AttackData>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<AttackData> AttackData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "AttackData"));
}

Engine::JSONNode AttackData::EncodeToJsonNode(const AttackData& targetData) {
  return RecordFields::Write(targetData);
}

std::string AttackData::EncodeToJson(const AttackData& targetData) { return EncodeToJsonNode(targetData).ToString(); }

}  // namespace Data
