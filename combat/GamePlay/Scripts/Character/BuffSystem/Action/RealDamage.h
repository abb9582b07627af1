#pragma once
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffActionBase.h"

namespace Ravik::GamePlay {
class CharacterBase;
}

namespace Ravik::GamePlay::BuffSystem::Action {

// Buff action "RealDamage(value)": fixed damage to the buff's own character, reported as a
// weak event (no attacker, no hit reactions shown).
class RealDamage : public BuffActionBase {
 public:
  using Extends = Engine::Extends<RealDamage, BuffActionBase>;
  static constexpr const char* Key = "RealDamage";

  void Invoke(BuffControlBase* buffControl, BuffEntry* buff, const std::vector<std::string>& param) override;

  // The value is the first parameter, cut toward zero; a missing or unreadable one deals nothing.
  static void Run(CharacterBase* character, const std::vector<std::string>& parameters);
  static void Deal(CharacterBase* character, float value);
};

}  // namespace Ravik::GamePlay::BuffSystem::Action
