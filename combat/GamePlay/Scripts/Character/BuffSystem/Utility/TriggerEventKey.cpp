/*
 * Translates between trigger names and their integer codes through one constant table. Both
 * directions scan that table, so a constant added to the class is unknown to them until it is
 * listed there too.
 */
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"

#include <utility>

namespace Ravik::GamePlay::BuffSystem {

namespace {

// Takes the text and the code from the same token, so a renamed constant cannot leave an old name
// behind in the table.
#define KORVANE_TRIGGER(name) std::pair<std::string_view, int>{#name, TriggerEventKey::name}
constexpr std::pair<std::string_view, int> kTriggers[] = {
    KORVANE_TRIGGER(OnSkillStart), KORVANE_TRIGGER(OnAttackHit),  KORVANE_TRIGGER(OnAttackEnd),
    KORVANE_TRIGGER(OnSkillEnd),   KORVANE_TRIGGER(OnKill),       KORVANE_TRIGGER(OnParryProjectile),
    KORVANE_TRIGGER(OnPreAttackHit), KORVANE_TRIGGER(OnStage),    KORVANE_TRIGGER(OnOffStage),
    KORVANE_TRIGGER(OnHurt),       KORVANE_TRIGGER(OnDeath),      KORVANE_TRIGGER(OnTick),
    KORVANE_TRIGGER(OnBuffStart),  KORVANE_TRIGGER(OnBuffEnd),    KORVANE_TRIGGER(OnWaveStart),
    KORVANE_TRIGGER(OnImmune_Lv1), KORVANE_TRIGGER(OnImmune_Lv2), KORVANE_TRIGGER(OnImmune_Lv3),
    KORVANE_TRIGGER(OnImmune_Lv4), KORVANE_TRIGGER(OnImmune_Lv5),
};
#undef KORVANE_TRIGGER

}  // namespace

std::optional<int> TriggerEventKey::GetValue(std::string_view name) {
  for (const auto& [n, code] : kTriggers)
    if (n == name) return code;
  return std::nullopt;
}

std::map<int, std::string> TriggerEventKey::GetValueToFieldMap() {
  std::map<int, std::string> map;
  // emplace keeps the first name if two entries ever share a code, so codes must stay distinct for
  // each name to appear.
  for (const auto& [n, code] : kTriggers) map.emplace(code, std::string(n));
  return map;
}

}  // namespace Ravik::GamePlay::BuffSystem
