#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

// A row of the hit-box table: how long an attack stays open and how often it hits.
class HitBoxData {
 public:
  int id = 0;
  std::string key;
  // Distinct targets one attack may hit; 0 or below: no cap.
  int maxHitTargetCount = 1;
  // Seconds the attack stays open; 0 or below: no timed end.
  float lasting = 0.3f;
  // Seconds before the same target can be hit again.
  float damageInterval = 0.5f;
  // Hits per target; -1: no limit.
  int maxHitPerTarget = 1;
  bool willFriendlyFire = false;
  // The hit box is moved onto the owner's aiming target when the attack opens.
  bool mustHitTarget = false;

  bool OneHitPerTarget() const { return maxHitPerTarget == 1; }

  std::shared_ptr<HitBoxData> Clone() const { return std::make_shared<HitBoxData>(*this); }

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("key", key);
    v("maxHitTargetCount", maxHitTargetCount);
    v("lasting", lasting);
    v("damageInterval", damageInterval);
    v("maxHitPerTarget", maxHitPerTarget);
    v("willFriendlyFire", willFriendlyFire);
    v("mustHitTarget", mustHitTarget);
  }

  // Keyed by field name; a missing key keeps the field's default.
  KORVANE_RECORD_DECODERS(HitBoxData)
  static std::string EncodeToJson(const HitBoxData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const HitBoxData& targetData);
};

}  // namespace Data
