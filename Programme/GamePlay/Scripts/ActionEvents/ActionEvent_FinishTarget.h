#pragma once
#include <functional>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AttackBase.h"

namespace Engine {
class Transform;
}

namespace Ravik::GamePlay {

// Starts a finisher on the aiming target, an enemy marked "Finishable": the target's marker off,
// control off, this event at the target's finisher position, time scale 1, the target held in
// "Finishing" and an extended posture break, the finisher skill and its animator state.
class ActionEvent_FinishTarget : public ActionEvent_AttackBase {
 public:
  using Extends = Engine::Extends<ActionEvent_FinishTarget, ActionEvent_AttackBase>;
  int finishAttackID = 0;  // the finisher's skill id
  int finishno = 9;        // the "FinishAttack<n>" animator state
  static constexpr float MoveTime = 0.2f;
  static constexpr float PostureBreakExtendTime = 2.0f;

  // Where a character is finished from: the game's bone map installs it (its finisher position);
  // none, or a null answer, means the character cannot be finished.
  static std::function<Engine::Transform*(CharacterBase*)> finishPositionSource;

  void Action() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_AttackBase::VisitFields(v);
    v("finishAttackID", finishAttackID);
    v("finishno", finishno);
  }
};

void RegisterFinishTargetActionEventClass();

}  // namespace Ravik::GamePlay
