/*
 * Converts a theater's set of rating goals to and from JSON, and judges the set as a whole. Text
 * input is parsed first and joins the node path, where a node without members yields null instead
 * of an empty record.
 */
#include "Programme/Data/TheaterFullRatingData.h"

#include "engine/localization/Localization.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

TheaterFullRatingDataPtr TheaterFullRatingData::DecodeFromJson(const Engine::JSONNode& json) {
  if (json.Count() == 0) return nullptr;
  auto data = std::make_shared<TheaterFullRatingData>();
  RecordFields::Read(*data, json);
  return data;
}

TheaterFullRatingDataPtr TheaterFullRatingData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "TheaterFullRatingData"));
}

Engine::JSONNode TheaterFullRatingData::EncodeToJson(const TheaterFullRatingData& targetData) {
  return RecordFields::Write(targetData);
}

std::string TheaterFullRatingData::GetAllClearRequipmentString() const {
  return Engine::Localization::GetTranslation("UI/BattleRating_AllComplete");
}

TheaterRatingData::Status TheaterFullRatingData::GetAllClearStatus(
    const std::vector<std::string>& allCompletedList, const std::vector<std::string>& newCompletedList) const {
  // Only the sizes are compared: with three goals, a list of two is NotComplete. With no goals
  // this test cannot hold.
  if (allCompletedList.size() < ratingDict.Count()) return TheaterRatingData::Status::NotComplete;
  return newCompletedList.empty() ? TheaterRatingData::Status::Completed : TheaterRatingData::Status::NewComplete;
}

}  // namespace Data
