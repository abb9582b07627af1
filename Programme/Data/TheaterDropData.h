#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

class TheaterDropData;
using TheaterDropDataPtr = std::shared_ptr<TheaterDropData>;

// One possible drop of a theater, open from a total rating on.
class TheaterDropData {
 public:
  std::vector<ItemDataPtr> dropItem;
  float ratio = 0.0f;
  int requireTotalRating = 0;

  template <class V>
  void VisitFields(V& v) {
    v("dropItem", dropItem);
    v("ratio", ratio);
    v("requireTotalRating", requireTotalRating);
  }

  // Null for an element with no members.
  KORVANE_RECORD_DECODERS(TheaterDropData)
  // {"dropItem": [items], "ratio", "requireTotalRating"}.
  static Engine::JSONNode EncodeToJson(const TheaterDropData& targetData);
};

}  // namespace Data
