#pragma once

namespace Ravik::GamePlay {

class GamePlaySystem;

// Resolves the hits of a battle. The battle system makes one by class name (the rig's
// battleSystemOverride) with the parameterless constructor.
class BattleSystem {
 public:
  BattleSystem() = default;
  BattleSystem(const BattleSystem&) = delete;
  BattleSystem& operator=(const BattleSystem&) = delete;
  virtual ~BattleSystem() = default;

  GamePlaySystem* gpSystem = nullptr;
};

}  // namespace Ravik::GamePlay
