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
  KORVANE_RECORD_DECODERS(AttackDataEx)
  static std::string EncodeToJson(const AttackDataEx& targetData);
  static Engine::JSONNode EncodeToJsonNode(const AttackDataEx& targetData);
};

// "meatsuckerStrengthOverride" as both game rows read it: the key's text as a float, else -1.
float ReadMeatsuckerStrengthOverride(const Engine::JSONNode& row);

// The keys both game rows (attacks and projectiles) add to their framework row.
template <class Row>
void ReadGameAttackKeys(Row& data, const Engine::JSONNode& row) {
  data.guardPushLevel = row["guardPushLevel"].AsInt();
  data.postureDamage = row["postureDamage"].AsFloat();
  data.meatsuckerStrengthOverride = ReadMeatsuckerStrengthOverride(row);
}
template <class Row>
void WriteGameAttackKeys(const Row& data, Engine::JSONNode& out) {
  out.Add("guardPushLevel", Engine::JSONNode(data.guardPushLevel));
  out.Add("postureDamage", Engine::JSONNode(data.postureDamage));
  out.Add("meatsuckerStrengthOverride", Engine::JSONNode(data.meatsuckerStrengthOverride));
}

}  // namespace Data
