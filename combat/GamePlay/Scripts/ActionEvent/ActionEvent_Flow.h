#pragma once
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/templates/EventList.h"

namespace Engine {
class Transform;
}

namespace Ravik::GamePlay {

// Fires one nested list. Bound, it appends the nested events to its binding's list and keeps
// that list as `allActionList` ("ResetChildAction" resets all of it).
class ActionEvent_Compose : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_Compose, OwnedActionEvent>;
  Engine::EventList events;
  SharedActionEventList allActionList = std::make_shared<ActionEventList>();

  void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) override;
  void RunActionCore() override;
  void ResetChildAction();

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("events", events);
  }
};

// Fires its steps one after another, each `invokeTime` seconds of scaled battle time after the
// previous one (the first after the start), at most one step per frame. Its clock stands still
// while the battle does not update. "Pause" and "Finish" stop it; a new run starts over.
class ActionEvent_Sequence : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_Sequence, OwnedActionEvent>;
  struct TimeEntity {
    float invokeTime = 1;
    Engine::EventList eventList;

    template <class V>
    void VisitFields(V& v) {
      v("invokeTime", invokeTime);
      v("eventList", eventList);
    }
  };

  std::vector<TimeEntity> entityList;
  bool isRunning = false;
  float currentTime = 0;
  float nextTickTime = 0;
  int currentEntityIndex = 0;
  SharedActionEventList allActionList = std::make_shared<ActionEventList>();

  void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) override;
  void RunActionCore() override;
  void Pause() { isRunning = false; }
  void Finish() { isRunning = false; }
  void ResetChildAction();
  void RunEntity(int index);
  void Update() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("entityList", entityList);
  }

 protected:
  bool ReceivesUpdates() const override { return true; }
};

// Fires every true list when its conditions hold, else every false list. Lists call
// "ForceRun"; "RunAction" only evaluates the conditions. Its nested events are bound but not
// added to the binding's list.
class ActionEvent_Switch : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_Switch, OwnedActionEvent>;
  std::vector<Engine::EventList> trueActionList;
  std::vector<Engine::EventList> falseActionList;

  void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) override;
  void ForceRun();

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("trueActionList", trueActionList);
    v("falseActionList", falseActionList);
  }
};

// Fires `triggerEvent` each time the target has moved more than `distanceInterval` in a
// straight line from the last firing point; checked on every run and, once started, every frame
// while the conditions hold. A reset stops it; the next run takes a new start.
class ActionEvent_InvokePerDistance : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_InvokePerDistance, OwnedActionEvent>;
  float distanceInterval = 0.5f;
  Engine::Ref<Engine::Transform> targetTransform;  // none: this event's transform
  Engine::EventList triggerEvent;
  bool isActivated = false;
  bool isInited = false;
  Engine::Vector3 lastPos;
  float targetDistanceSqr = 0;

  Engine::Transform* TargetTransform() const;
  void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) override;
  void RunActionCore() override;
  void ResetAction() override;
  void Init();
  void Update() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("distanceInterval", distanceInterval);
    v("targetTransform", targetTransform);
    v("triggerEvent", triggerEvent);
  }

 protected:
  bool ReceivesUpdates() const override { return true; }

 private:
  void Compare();
};

// Moves its transforms to the point under the primary pointer, cast from the battle's main
// camera against `targetLayer`. Nothing on a miss; without a battle, camera or pointer, nothing
// with a warning.
class ActionEvent_Raycast : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_Raycast, ActionEventBase>;
  float raycastDistance = 100;
  int targetLayer = 0;  // layer mask
  std::vector<Engine::Ref<Engine::Transform>> targetTransformList;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("raycastDistance", raycastDistance);
    v("targetLayer", targetLayer);
    v("targetTransformList", targetTransformList);
  }
};

// The numbered line "Invoked[N] : message\n@ObjectName".
std::string ActionEventDebugLine(int incrementID, const std::string& message, const std::string& objectName);

// Writes its numbered line through the debug facade (silent in a shipping build), only while its
// own object is active by itself.
class ActionEvent_Debug : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_Debug, ActionEventBase>;
  int incrementID = 0;
  std::string debugMessage;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("incrementID", incrementID);
    v("debugMessage", debugMessage);
  }
};

// Writes its numbered line to the engine's error log, in every build.
class ActionEvent_Debug_WithCharactetAccess : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_Debug_WithCharactetAccess, OwnedActionEvent>;
  int incrementID = 0;
  std::string debugMessage;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("incrementID", incrementID);
    v("debugMessage", debugMessage);
  }
};

void RegisterFlowActionEventClasses();

}  // namespace Ravik::GamePlay
