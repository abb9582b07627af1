#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "engine/core/Extends.h"

namespace Data {
class AttackData;
}

namespace Ravik::GamePlay {

class CharacterBase;
class EntityBase;
class GamePlaySystem;
class HitBox;
class HurtBox;

// Resolves the hits of a battle. The battle system makes one by class name (the rig's
// battleSystemOverride) with the parameterless constructor.
class BattleSystem {
 public:
  using Extends = Engine::Root<BattleSystem>;
  BattleSystem() = default;
  BattleSystem(const BattleSystem&) = delete;
  BattleSystem& operator=(const BattleSystem&) = delete;
  virtual ~BattleSystem() = default;

  GamePlaySystem* gpSystem = nullptr;

  void Setup(GamePlaySystem* system) { gpSystem = system; }

  // A hit on a character: immunity, the buff triggers around Calculation, the hit box and the
  // hurt box apply it, then the report unless silent. Null when nothing was resolved.
  virtual std::shared_ptr<DamageInfo> ResolveBattle(CharacterBase* attacker, CharacterBase* victim,
                                                    const AttackInfoPtr& attackInfo, HitBox* sControl,
                                                    HurtBox* mControl);
  // A hit on a scene object (or on nothing): calculated and applied, never reported.
  virtual void ResolveBattle_SceneObject(CharacterBase* attacker, EntityBase* victimBase,
                                         const AttackInfoPtr& attackInfo, HitBox* sControl, HurtBox* mControl);
  // Damage without a hit box.
  virtual void SimpleResolveBattle(CharacterBase* attacker, CharacterBase* victim, int damage, bool isSlientAttack);
  // Fixed damage of buffs: always reported, marked weak.
  virtual void SimpleResolveBattle_WeakEvent(CharacterBase* attacker, CharacterBase* victim, int damage);
  // The base damage rule: the attack's formula over the attacker's stat entries.
  virtual DamageInfo* Calculation(DamageInfo* damageInfo, CharacterBase* attacker, CharacterBase* victim,
                                  const Data::AttackData* attackData, HitBox* sControl, HurtBox* mControl);

  // Rounds toward positive infinity, saturating at the int range; false (and 0) for a value
  // that is not finite.
  static bool RoundUpDamage(double value, int& out);
  // The immunity level of a stat value: none (0) for infinity and NaN, else truncated.
  static int ImmunityLevelOf(float value);

 protected:
  void SimpleResolve(CharacterBase* attacker, CharacterBase* victim, int damage, bool isSilent, bool isWeak);
  // A cleared hit record: one of the earlier ones once nobody else holds it, so hits in a fight
  // stop allocating; a record kept by a listener is never handed out again.
  std::shared_ptr<DamageInfo> FreshRecord();

 private:
  static constexpr std::size_t kRecordPoolSize = 8;
  std::vector<std::shared_ptr<DamageInfo>> recordPool_;
};

}  // namespace Ravik::GamePlay
