#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Data/RecordText.h"
#include "combat/GamePlay/Data/WaveData.h"
#include "engine/json/JSONNode.h"

namespace Data {

// A battle spot of a stage: where it is played, its waves and when it is cleared.
class SpotData {
 public:
  class EndCondition {
   public:
    enum class Type { None = -1, KillAll = 0, KillCount = 1 };

    Type type = Type::KillAll;
    std::vector<std::string> parameterList;

    // "param" is written only when there are parameters.
    struct Params {
      void Read(const Engine::JSONNode& value, std::vector<std::string>& field) const;
      Engine::JSONNode Write(const std::vector<std::string>& field) const;
    };
    template <class V>
    void VisitFields(V& v) {
      v("type", type, RecordText::NumberText{});
      v("param", parameterList, Params{});
    }

    // "type" (an integer, also as text) and "param" (array of texts); a type other than -1, 0
    // and 1 gives KillAll without parameters.
    KORVANE_RECORD_DECODERS(EndCondition)
    // "type" as decimal text; "param" only when there are parameters.
    static std::string EncodeToJson(const EndCondition& targetData);
    static Engine::JSONNode EncodeToJsonNode(const EndCondition& targetData);
  };

  // Id of the battlefield's spot object this spot is played at.
  int battleFieldLinkedSpotID = 0;
  // KillAll without parameters until read (a missing "endCondition" reads the same).
  EndCondition endCondition;
  std::vector<WaveData> waveList;
  bool isKeySpot = false;

  template <class V>
  void VisitFields(V& v) {
    v("battleFieldLinkedSpotID", battleFieldLinkedSpotID, RecordText::NumberText{});
    v("endCondition", endCondition, RecordText::OwnCodec<EndCondition>{});
    v("waveList", waveList, RecordText::OwnCodec<WaveData>{});
    v("isKeySpot", isKeySpot);
  }

  // Distinct enemy ids of all waves, in order of first appearance.
  std::vector<int> GetAllEnemyIDList() const;

  KORVANE_RECORD_DECODERS(SpotData)
  // The linked spot id as decimal text, the condition and waves as nested JSON.
  static std::string EncodeToJson(const SpotData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const SpotData& targetData);
};

}  // namespace Data
