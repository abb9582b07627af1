#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "combat/GamePlay/Data/AttackData.h"

namespace Data {

// A row of the projectile table: an attack carried by a projectile object.
class ProjectileData : public AttackData {
 public:
  float damageDelayTime = 0;
  float lifeTime = 0;
  int killHitCount = 1;
  // The projectile's object template.
  std::string resourcePath;

  std::shared_ptr<AttackData> Clone() const override;

  // The attack keys plus "damageDelayTime", "lifeTime", "killHitCount" (0 when absent) and
  // "resourcePath".
  KORVANE_RECORD_DECODERS(ProjectileData)
  static std::string EncodeToJson(const ProjectileData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const ProjectileData& targetData);

  template <class V>
  void VisitFields(V& v) {
    AttackData::VisitFields(v);
    v("damageDelayTime", damageDelayTime);
    v("lifeTime", lifeTime);
    v("killHitCount", killHitCount);
    v("resourcePath", resourcePath);
  }
};

}  // namespace Data
