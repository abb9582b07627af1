#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Ravik::GamePlay::BuffSystem {

// The trigger codes of buffs. Buff rows name them by these constants' names.
class TriggerEventKey {
 public:
  static constexpr int OnSkillStart = 1;
  static constexpr int OnAttackHit = 2;
  static constexpr int OnAttackEnd = 3;
  static constexpr int OnSkillEnd = 4;
  static constexpr int OnKill = 5;
  static constexpr int OnParryProjectile = 6;
  static constexpr int OnPreAttackHit = 7;
  static constexpr int OnStage = 8;
  static constexpr int OnOffStage = 9;
  static constexpr int OnHurt = 11;
  static constexpr int OnDeath = 12;
  static constexpr int OnTick = 21;
  static constexpr int OnBuffStart = 22;
  static constexpr int OnBuffEnd = 23;
  static constexpr int OnWaveStart = 24;
  static constexpr int OnImmune_Lv1 = 31;
  static constexpr int OnImmune_Lv2 = 32;
  static constexpr int OnImmune_Lv3 = 33;
  static constexpr int OnImmune_Lv4 = 34;
  static constexpr int OnImmune_Lv5 = 35;

  // The code of the constant with exactly this name; none for any other text.
  static std::optional<int> GetValue(std::string_view name);
  // A new map from every code to its constant's name.
  static std::map<int, std::string> GetValueToFieldMap();
};

}  // namespace Ravik::GamePlay::BuffSystem
