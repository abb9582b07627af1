#pragma once
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"

namespace Ravik::GamePlay {

// The battle view's low-health effect on and off; nothing while another screen is current.
class ActionEvent_ShowLowHealthEffect : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_ShowLowHealthEffect, ActionEventBase>;
  void RunActionCore() override;
};

class ActionEvent_HideLowHealthEffect : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_HideLowHealthEffect, ActionEventBase>;
  void RunActionCore() override;
};

// The battle view's deflect page.
class ActionEvent_DeflectTutorial : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_DeflectTutorial, ActionEventBase>;
  void RunActionCore() override;
};

// The purple-light deflect tutorial: with `startTutorial` its step (11) and sub-step (20) and the
// view's set-up, else the view's ready page; nothing once the tutorial was completed.
class ActionEvent_PurpleTutorial : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_PurpleTutorial, ActionEventBase>;
  static constexpr int PurpleTutorialStep = 11;
  static constexpr int KorvanePurpleLightSubStep = 20;
  bool startTutorial = true;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("startTutorial", startTutorial);
  }
};

void RegisterBattleViewActionEventClasses();

}  // namespace Ravik::GamePlay

// Marks a tutorial step in an event list; by design, firing it changes nothing.
class ActionEvent_CompleteTutorialStep : public Ravik::GamePlay::ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_CompleteTutorialStep, Ravik::GamePlay::ActionEventBase>;
};
