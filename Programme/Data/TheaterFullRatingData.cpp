#include "Programme/Data/TheaterFullRatingData.h"

#include "engine/localization/Localization.h"

namespace Data {

TheaterFullRatingDataPtr TheaterFullRatingData::DecodeFromJson(const Engine::JSONNode& json) {
  if (json.Count() == 0) return nullptr;
  auto data = std::make_shared<TheaterFullRatingData>();
  const Engine::JSONNode goals = json["rating"];
  if (goals.IsObject()) {
    for (const auto& [slot, goal] : goals) data->ratingDict.GetOrAdd(slot) = TheaterRatingData::DecodeFromJson(goal);
  }
  data->allClearRewardItem = ItemData::DecodeFromJson_List(json["allClearRewardItem"]);
  return data;
}

TheaterFullRatingDataPtr TheaterFullRatingData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "TheaterFullRatingData"));
}

Engine::JSONNode TheaterFullRatingData::EncodeToJson(const TheaterFullRatingData& targetData) {
  Engine::JSONNode goals = Engine::JSONNode::Object();
  for (const auto& [slot, goal] : targetData.ratingDict)
    goals.Add(slot, goal ? TheaterRatingData::EncodeToJson(*goal) : Engine::JSONNode::Object());
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("rating", goals);
  out.Add("allClearRewardItem", ItemData::EncodeToJson_List(targetData.allClearRewardItem));
  return out;
}

std::string TheaterFullRatingData::GetAllClearRequipmentString() const {
  return Engine::Localization::GetTranslation("UI/BattleRating_AllComplete");
}

TheaterRatingData::Status TheaterFullRatingData::GetAllClearStatus(
    const std::vector<std::string>& allCompletedList, const std::vector<std::string>& newCompletedList) const {
  if (allCompletedList.size() < ratingDict.Count()) return TheaterRatingData::Status::NotComplete;
  return newCompletedList.empty() ? TheaterRatingData::Status::Completed : TheaterRatingData::Status::NewComplete;
}

}  // namespace Data
