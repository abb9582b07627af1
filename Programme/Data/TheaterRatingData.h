#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

class TheaterRatingData;
using TheaterRatingDataPtr = std::shared_ptr<TheaterRatingData>;

// One rating goal of a theater: a limit on the battle time or on the deaths, with its reward.
class TheaterRatingData {
 public:
  enum class Status { NotComplete = 0, Completed = 1, NewComplete = 2 };

  int ratingSlot = 0;
  int requirementType = 0;
  int requirementValue = 0;
  std::vector<ItemDataPtr> rewardItem;

  template <class V>
  void VisitFields(V& v) {
    v("ratingSlot", ratingSlot);
    v("requirementType", requirementType);
    v("requirementValue", requirementValue);
    v("rewardItem", rewardItem);
  }

  Game::GameEnum::BattleRatingType RequirementType() const {
    return static_cast<Game::GameEnum::BattleRatingType>(requirementType);
  }

  // "ratingSlot", "requirementType", "requirementValue" and the "rewardItem" array.
  KORVANE_RECORD_DECODERS(TheaterRatingData)
  static Engine::JSONNode EncodeToJson(const TheaterRatingData& targetData);

  // The goal as the player reads it; a type without a sentence gives its name, " <=  " and the value.
  std::string GetRatingString() const;
  // The slot number as decimal text looked up in the completed lists.
  Status GetStatus(const std::vector<std::string>& allCompletedList,
                   const std::vector<std::string>& newCompletedList) const;
};

}  // namespace Data
