#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

// A row of the attack table: what one hit does.
class AttackData {
 public:
  AttackData() = default;
  AttackData(const AttackData&) = default;
  AttackData& operator=(const AttackData&) = default;
  virtual ~AttackData() = default;

  int id = 0;
  std::string key;
  float staggerStrength = 0;
  float staggerTime = 0;
  float blowStrength = 0;
  float blowDistance = 0;
  float blowTime = 0;
  float knockBack = 0;
  float knockBackTime = 0;
  // Evaluated by the damage rules.
  std::string damageFormula;
  // Width of the random spread of the damage, as a fraction of it.
  float damageAmplitude = 0;
  float criticalChance = 0;
  float criticalDamage = 0;
  float mpGain = 0;
  // The highest immunity level of a victim that this hit still breaks through.
  int breakImmunityLevel = 0;
  // One comma-separated text in JSON.
  std::vector<std::string> tagList;

  // A copy of the same class with its own tag list.
  virtual std::shared_ptr<AttackData> Clone() const;

  // Id -1, key "Dummy", the damage as the formula text.
  static std::shared_ptr<AttackData> CreateDummy(int damage);

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("key", key);
    v("staggerStrength", staggerStrength);
    v("staggerTime", staggerTime);
    v("blowStrength", blowStrength);
    v("blowDistance", blowDistance);
    v("blowTime", blowTime);
    v("knockBack", knockBack);
    v("knockBackTime", knockBackTime);
    v("damageFormula", damageFormula);
    v("damageAmplitude", damageAmplitude);
    v("criticalChance", criticalChance);
    v("criticalDamage", criticalDamage);
    v("mpGain", mpGain);
    v("breakImmunityLevel", breakImmunityLevel);
    v("tagList", tagList, RecordText::Cell{});
  }

  // Every field under its name (absent keys read 0 or no text); "tagList" split at ",".
  KORVANE_RECORD_DECODERS(AttackData)
  static std::string EncodeToJson(const AttackData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const AttackData& targetData);

};

}  // namespace Data
