#pragma once

namespace Ravik::GamePlay {

// Fixed timing constants of the battle.
struct GamePlayCommonSetting {
  // Seconds between two aim-target ticks of a character.
  static constexpr float FindTargetTimeGap = 0.3f;
  // Seconds between two refreshes of an NPC's battle situation.
  static constexpr float UpdateBattleSituationTimeGap = 0.3f;
  // Seconds between two rescans of active buffs.
  static constexpr float ActiveBuffRescanTimeGap = 0.3f;
  // Seconds between two path updates of the enemy AI.
  static constexpr float UpdateAiPathTimeGap = 1.0f;
  // Squared distance (2.5 units) within which the player's move-aiming keeps its target.
  static constexpr float KeepMoveAimTargetDistanceSqr = 6.25f;
};

}  // namespace Ravik::GamePlay
