#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/TheaterRatingData.h"
#include "combat/Core/Scripts/OrderedDictionary.h"
#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

class TheaterFullRatingData;
using TheaterFullRatingDataPtr = std::shared_ptr<TheaterFullRatingData>;

// The rating goals of a theater and the reward for completing all of them.
class TheaterFullRatingData {
 public:
  // Slot number as text -> goal, in the JSON's order.
  Game::OrderedDictionary<std::string, TheaterRatingDataPtr> ratingDict;
  std::vector<ItemDataPtr> allClearRewardItem;

  template <class V>
  void VisitFields(V& v) {
    v("rating", ratingDict);
    v("allClearRewardItem", allClearRewardItem);
  }

  // {"rating": {slot: goal, ...}, "allClearRewardItem": [items]}; null for a missing or empty node.
  KORVANE_RECORD_DECODERS(TheaterFullRatingData)
  static Engine::JSONNode EncodeToJson(const TheaterFullRatingData& targetData);

  std::string GetAllClearRequipmentString() const;
  // NotComplete until every goal is in `allCompletedList`; then NewComplete when something was
  // newly completed, else Completed.
  TheaterRatingData::Status GetAllClearStatus(const std::vector<std::string>& allCompletedList,
                                              const std::vector<std::string>& newCompletedList) const;
};

}  // namespace Data
