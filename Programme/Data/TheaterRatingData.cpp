/*
 * Converts one rating goal to and from JSON, words it for the player, and works out its state from
 * the completed lists. A node without members still yields a goal, with its default values.
 */
#include "Programme/Data/TheaterRatingData.h"

#include <algorithm>

#include "Programme/Core/Scripts/Translate.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

TheaterRatingDataPtr TheaterRatingData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<TheaterRatingData>();
  RecordFields::Read(*data, json);
  return data;
}

TheaterRatingDataPtr TheaterRatingData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "TheaterRatingData"));
}

Engine::JSONNode TheaterRatingData::EncodeToJson(const TheaterRatingData& targetData) {
  return RecordFields::Write(targetData);
}

std::string TheaterRatingData::GetRatingString() const {
  using Type = Game::GameEnum::BattleRatingType;
  switch (RequirementType()) {
    case Type::DieCount:
      // Zero allowed deaths has a sentence of its own, which takes no number.
      if (requirementValue == 0) return Game::Translate::Get("UI/BattleRating_DieCountZero");
      return Game::Translate::Get("UI/BattleRating_DieCount", requirementValue);
    case Type::TimeCount:
      return Game::Translate::Get("UI/BattleRating_TimeCount", requirementValue);
  }
  std::string_view name = Engine::EnumName(RequirementType());
  // With an empty name the raw number stands in: type 7 and value 30 give "7 <=  30".
  return (name.empty() ? std::to_string(requirementType) : std::string(name)) +
         " <=  " + std::to_string(requirementValue);
}

TheaterRatingData::Status TheaterRatingData::GetStatus(const std::vector<std::string>& allCompletedList,
                                                       const std::vector<std::string>& newCompletedList) const {
  const std::string slot = std::to_string(ratingSlot);
  auto has = [&slot](const std::vector<std::string>& list) {
    return std::find(list.begin(), list.end(), slot) != list.end();
  };
  // The full list decides first, so a slot found only in the new list is still NotComplete.
  if (!has(allCompletedList)) return Status::NotComplete;
  return has(newCompletedList) ? Status::NewComplete : Status::Completed;
}

}  // namespace Data
