/*
 * Converts the tutorial record to and from JSON through the fields listed in VisitFields. There,
 * step has to stay ahead of isSkillTreeTutorialCompleted, whose fallback looks at the step already
 * read.
 */
#include "Programme/Core/Scripts/TutorialRecord.h"

#include <string>

#include "combat/GamePlay/Data/RecordFields.h"
#include "engine/core/Log.h"

namespace Game {

void TutorialRecord::KnownStep::Read(const Engine::JSONNode& value, TutorialStep& field) const {
  std::int64_t number = 0;
  Data::RecordFields::ReadValue(value, number);
  // Only a whole number written as such: unreadable ones read 0, fractions are cut.
  const bool readable = !value.Exists() || value.Value() == std::to_string(number);
  // Comparing the text rejects what number parsing would let through: "3" is accepted, "3.5" is
  // cut to 3 and no longer matches, and "13" matches but lies past SkillTreeTutorial (12).
  if (readable && number >= static_cast<int>(TutorialStep::NONE) &&
      number <= static_cast<int>(TutorialStep::SkillTreeTutorial)) {
    field = static_cast<TutorialStep>(number);
    return;
  }
  Engine::Log::Warning("Tutorial record: unknown step " + value.ToString() + ", read as NONE");
  field = TutorialStep::NONE;
}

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
