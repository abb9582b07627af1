/*
 * Copies projectile records and converts them to and from JSON, with the text overloads going
 * through the node versions.
 */
#include "Programme/Data/ProjectileDataEx.h"

#include "Programme/Data/AttackDataEx.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

// Copying as the derived type keeps the projectile's own fields even when the caller holds only an
// AttackData pointer.
std::shared_ptr<AttackData> ProjectileDataEx::Clone() const { return std::make_shared<ProjectileDataEx>(*this); }

std::shared_ptr<ProjectileDataEx> ProjectileDataEx::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<ProjectileDataEx>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<ProjectileDataEx> ProjectileDataEx::DecodeFromJson(std::string_view jsonStr) {
  // The parsed row goes straight to the node overload, so this path has no null return of its own.
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "ProjectileDataEx"));
}

Engine::JSONNode ProjectileDataEx::EncodeToJsonNode(const ProjectileDataEx& targetData) {
  return RecordFields::Write(targetData);
}

std::string ProjectileDataEx::EncodeToJson(const ProjectileDataEx& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
