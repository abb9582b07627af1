#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "Programme/Data/IProjectAttackData.h"
#include "combat/GamePlay/Data/AttackData.h"

namespace Data {

// An element and the damage of that element.
struct elementDamage {
  std::string element;
  float damage = 0;

  elementDamage() = default;
  elementDamage(std::string element_, float damage_) : element(std::move(element_)), damage(damage_) {}
};

// The game's attack row: the framework's attack plus posture and guard values.
class AttackDataEx : public AttackData, public IProjectAttackData {
 public:
  int guardPushLevel = 0;
  float postureDamage = 0;
  // Replaces the hit's strengths when 0 or more; below 0: no override.
  float meatsuckerStrengthOverride = -1.0f;
  // Not a table column.
  elementDamage element;

  std::shared_ptr<AttackData> Clone() const override;
  float PostureDamage() const override { return postureDamage; }
  int GuardPushLevel() const override { return guardPushLevel; }

  // The attack keys plus "guardPushLevel", "postureDamage" and "meatsuckerStrengthOverride"
  // (-1 when absent or not a number).
  template <class V>
  void VisitFields(V& v) {
    AttackData::VisitFields(v);
    VisitGameAttackKeys(v, *this);
  }
  KORVANE_RECORD_DECODERS(AttackDataEx)
  static std::string EncodeToJson(const AttackDataEx& targetData);
  static Engine::JSONNode EncodeToJsonNode(const AttackDataEx& targetData);
};

// The keys both game rows (attacks and projectiles) add to their framework row;
// "meatsuckerStrengthOverride" is the key's text as a float, else -1.
struct StrengthOverride {
  void Read(const Engine::JSONNode& value, float& field) const;
};
template <class V, class Row>
void VisitGameAttackKeys(V& v, Row& data) {
  v("guardPushLevel", data.guardPushLevel);
  v("postureDamage", data.postureDamage);
  v("meatsuckerStrengthOverride", data.meatsuckerStrengthOverride, StrengthOverride{});
}

}  // namespace Data
