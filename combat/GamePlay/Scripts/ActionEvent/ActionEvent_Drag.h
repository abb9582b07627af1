#pragma once
#include "GeneralModule/Scripts/CommonEnumExtension.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

class BaseSkill;

// Fires the list of the current drag's direction (the touch sample's angle, else the stick's).
// With avoidRepeatCall a direction fires once per turn of the drag into it, until the reset.
class ActionEvent_DragEventDispatch : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_DragEventDispatch, OwnedActionEvent>;
  Engine::EventList upEvent, downEvent, leftEvent, rightEvent;
  bool avoidRepeatCall = true;
  RavikCommon::Direction lastTriggeredDir = RavikCommon::Direction::None;

  // Binds the four lists (up, down, left, right) with the same owner and skill.
  void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) override;
  void RunActionCore() override;
  void ResetAction() override { lastTriggeredDir = RavikCommon::Direction::None; }

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("upEvent", upEvent);
    v("downEvent", downEvent);
    v("leftEvent", leftEvent);
    v("rightEvent", rightEvent);
    v("avoidRepeatCall", avoidRepeatCall);
  }
};

// Fires the list of the direction of the skill's last swipe; no repeat guard.
class ActionEvent_SwipeEventDispatch : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_SwipeEventDispatch, OwnedActionEvent>;
  Engine::EventList upEvent, downEvent, leftEvent, rightEvent;

  void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) override;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("upEvent", upEvent);
    v("downEvent", downEvent);
    v("leftEvent", leftEvent);
    v("rightEvent", rightEvent);
  }
};

// Moves the character along the touch drag, one frame's worth per run, turning it toward the
// drag at its own rate. Nothing before the skill's first touch drag.
class ActionEvent_DragMove : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_DragMove, OwnedActionEvent>;
  bool useCharacterMoveSpeed = false;
  float moveDistancePerSecond = 1;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("useCharacterMoveSpeed", useCharacterMoveSpeed);
    v("moveDistancePerSecond", moveDistancePerSecond);
  }
};

// Turns the character at once to face the touch drag.
class ActionEvent_DragRotate : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_DragRotate, OwnedActionEvent>;
  void RunActionCore() override;
};

void RegisterDragActionEventClasses();

}  // namespace Ravik::GamePlay
