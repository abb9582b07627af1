#pragma once
#include <memory>
#include <vector>

#include "combat/GamePlay/Data/AttackData.h"
#include "combat/GamePlay/Data/HitBoxData.h"
#include "engine/core/BlockPool.h"

namespace Ravik::GamePlay {

// One attack open on a hit box: its rows, the hits it counted per target owner id and the
// running damage intervals. Equal by attack id.
class HitBoxAttackInfo {
 public:
  // Small flat maps: an attack touches a handful of targets, and lookups must not allocate.
  struct IdCount {
    int id;
    int count;
  };
  struct IdInterval {
    int id;
    float remain;
  };

  int attackID = 0;
  int skillID = -1;
  std::shared_ptr<const Data::AttackData> attackData;
  std::shared_ptr<const Data::HitBoxData> hitBoxData;
  // Pooled storage: records are made and dropped with attacks, every few frames.
  std::vector<IdCount, Engine::PoolAllocator<IdCount>> hittedIdDict;  // in first-hit order
  std::vector<IdInterval, Engine::PoolAllocator<IdInterval>> damageIntervalDict;
  float currentHittedCount = 0;
  float currentAttackEndTime = -1;  // game time; -1 no timed end; 0 once the end was taken
  float lastAttackTime = 0;

  HitBoxAttackInfo() {
    hittedIdDict.reserve(8);
    damageIntervalDict.reserve(8);
  }

  // Hits recorded for the id; -1 when it has no entry.
  int HitCount(int id) const {
    for (const IdCount& e : hittedIdDict)
      if (e.id == id) return e.count;
    return -1;
  }
  void SetHitCount(int id, int count) {
    for (IdCount& e : hittedIdDict)
      if (e.id == id) {
        e.count = count;
        return;
      }
    hittedIdDict.push_back({id, count});
  }
  bool HasInterval(int id) const {
    for (const IdInterval& e : damageIntervalDict)
      if (e.id == id) return true;
    return false;
  }
  void SetInterval(int id, float seconds) {
    for (IdInterval& e : damageIntervalDict)
      if (e.id == id) {
        e.remain = seconds;
        return;
      }
    damageIntervalDict.push_back({id, seconds});
  }

  bool operator==(const HitBoxAttackInfo& o) const { return attackID == o.attackID; }
};

using AttackInfoPtr = std::shared_ptr<HitBoxAttackInfo>;

}  // namespace Ravik::GamePlay
