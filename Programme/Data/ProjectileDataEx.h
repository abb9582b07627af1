#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "Programme/Data/IProjectAttackData.h"
#include "combat/GamePlay/Data/ProjectileData.h"

namespace Data {

// The game's projectile row: the framework's projectile plus posture and guard values.
class ProjectileDataEx : public ProjectileData, public IProjectAttackData {
 public:
  int guardPushLevel = 0;
  float postureDamage = 0;
  // Replaces the hit's strengths when 0 or more; below 0: no override.
  float meatsuckerStrengthOverride = -1.0f;

  std::shared_ptr<AttackData> Clone() const override;
  float PostureDamage() const override { return postureDamage; }
  int GuardPushLevel() const override { return guardPushLevel; }

  // The projectile keys plus the three keys of AttackDataEx, read the same way.
  template <class V>
  void VisitFields(V& v) {
    ProjectileData::VisitFields(v);
    VisitGameAttackKeys(v, *this);
  }
  KORVANE_RECORD_DECODERS(ProjectileDataEx)
  static std::string EncodeToJson(const ProjectileDataEx& targetData);
  static Engine::JSONNode EncodeToJsonNode(const ProjectileDataEx& targetData);
};

}  // namespace Data
