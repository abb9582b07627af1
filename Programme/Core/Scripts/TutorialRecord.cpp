#include "Programme/Core/Scripts/TutorialRecord.h"

#include "combat/GamePlay/Data/RecordFields.h"

namespace Game {

TutorialRecord TutorialRecord::DecodeFromJson(const Engine::JSONNode& node) {
  TutorialRecord record;
  Data::RecordFields::Read(record, node);
  return record;
}

TutorialRecord TutorialRecord::DecodeFromJson(std::string_view jsonText) {
  return DecodeFromJson(Engine::JSONNode::Parse(jsonText));
}

Engine::JSONNode TutorialRecord::EncodeToJson(const TutorialRecord& record) { return Data::RecordFields::Write(record); }

}  // namespace Game
