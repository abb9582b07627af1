#include "Programme/Core/Scripts/TutorialRecord.h"

namespace Game {

TutorialRecord TutorialRecord::DecodeFromJson(const Engine::JSONNode& node) {
  TutorialRecord record;
  record.step = static_cast<TutorialStep>(node["step"].AsInt());
  record.isCompleted = node["isCompleted"].AsBool();
  record.isSkillTreeTutorialCompleted = node.HasKey("isSkillTreeTutorialCompleted")
                                            ? node["isSkillTreeTutorialCompleted"].AsBool()
                                            : static_cast<int>(record.step) > static_cast<int>(TutorialStep::PurpleTutorial);
  return record;
}

TutorialRecord TutorialRecord::DecodeFromJson(std::string_view jsonText) {
  return DecodeFromJson(Engine::JSONNode::Parse(jsonText));
}

Engine::JSONNode TutorialRecord::EncodeToJson(const TutorialRecord& record) {
  Engine::JSONNode json = Engine::JSONNode::Object();
  json["isCompleted"] = record.isCompleted;
  json["step"] = static_cast<int>(record.step);
  json["isSkillTreeTutorialCompleted"] = record.isSkillTreeTutorialCompleted;
  return json;
}

}  // namespace Game
