#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Data/RecordText.h"
#include "combat/GamePlay/Data/SpotData.h"
#include "engine/json/JSONNode.h"

namespace Data {

// A row of the stage table: the battlefield it is fought on and its battle spots in order.
class StageData {
 public:
  int id = 0;
  std::string key;
  int battleFieldID = 0;
  std::vector<SpotData> spotList;

  // "spotList" as an array or as a text holding one; an empty value reads no spots, anything
  // else that is not an array is warned about under the stage's id.
  struct Spots {
    const int& stageID;
    void Read(const Engine::JSONNode& value, std::vector<SpotData>& field) const;
    Engine::JSONNode Write(const std::vector<SpotData>& field) const {
      return RecordText::OwnCodec<SpotData>{}.Write(field);
    }
  };
  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("key", key);
    v("battleFieldID", battleFieldID);
    v("spotList", spotList, Spots{id});
  }

  bool HasBoss() const;

  // A stage of one plain spot with three waves of enemy 1011 (two, three, then one), for
  // playing a battlefield without stage data.
  static std::shared_ptr<StageData> CreateDummy(int battleFieldID);

  // "id", "key", "battleFieldID" and "spotList" (an array, or a text holding the array's JSON).
  KORVANE_RECORD_DECODERS(StageData)
  static std::string EncodeToJson(const StageData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const StageData& targetData);
};

}  // namespace Data
