#pragma once
#include <string>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"

namespace Engine {
class GameObject;
}

namespace Ravik::GamePlay {

// The skill events that reach the battle screens and the run: a swapped skill rebuilds the
// player's skill buttons, a button is moved from one skill to another, the weapon shown in the
// hand, and the in-run ability pick.

// Prepares `skillID` on the character (not as an instant skill); for the battle's current
// player the battle view rebuilds its skill buttons.
class ActionEvent_SwitchSkill : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_SwitchSkill, OwnedActionEvent>;
  int skillID = 0;
  void RunActionCore() override;
  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("skillID", skillID);
  }
};

// While the battle view is the current page, moves its button of `fromSkillID` to `toSkillID`.
class ActionEvent_ChangeSkillControlButton : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_ChangeSkillControlButton, OwnedActionEvent>;
  int fromSkillID = 0;
  int toSkillID = 0;
  void RunActionCore() override;
  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("fromSkillID", fromSkillID);
    v("toSkillID", toSkillID);
  }
};

// Shows the weapon `AppearenceKey` in the right hand in place of the one on the back (and of
// the hand's own "Katana"); revertAppearence shows them as before. The objects are the children
// of those names under the rig mapping's right hand and back; a missing one is skipped.
class ActionEvent_EnableAppearence : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_EnableAppearence, OwnedActionEvent>;
  static constexpr const char* HandWeaponName = "Katana";

  std::string AppearenceKey;
  Engine::Ref<Engine::GameObject> backObject, handObject, originalHandObject;

  void RunActionCore() override;
  void revertAppearence();
  // Finds the objects when they are missing; shows nothing differently.
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("AppearenceKey", AppearenceKey);
  }

 private:
  void FindObjects();
  void Show(bool inHand);
  bool warnedMissing_ = false;
};

// Opens the in-run ability pick for `pickCount` abilities in a row.
class ActionEvent_PickRuntimeAbility : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_PickRuntimeAbility, ActionEventBase>;
  int pickCount = 1;
  void RunActionCore() override;
  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("pickCount", pickCount);
  }
};

void RegisterProjectSkillActionEventClasses();

}  // namespace Ravik::GamePlay
