#pragma once
#include <memory>
#include <string_view>

#include "Programme/Core/Scripts/ItemData.h"
#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

class GachaPoolEntryData;
using GachaPoolEntryDataPtr = std::shared_ptr<GachaPoolEntryData>;

// One item of a gacha pool with its chance in percent.
class GachaPoolEntryData {
 public:
  ItemDataPtr item;
  bool isPickUp = false;  // a featured item
  float ratio = 0.0f;

  template <class V>
  void VisitFields(V& v) {
    v("item", item);
    v("isPickUp", isPickUp);
    v("ratio", ratio);
  }

  KORVANE_RECORD_DECODERS(GachaPoolEntryData)
  // {"item": item, "isPickUp": boolean, "ratio": number}.
  static Engine::JSONNode EncodeToJson(const GachaPoolEntryData& targetData);
};

}  // namespace Data
