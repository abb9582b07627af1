#pragma once
#include "engine/core/Component.h"
#include "engine/templates/EventList.h"

// A designer's trigger: fires its event list in its first frame when `autoStart`, and on "Run".
class ActionEventTester : public Engine::Component {
 public:
  using Extends = Engine::Extends<ActionEventTester, Engine::Component>;
  bool autoStart = false;
  Engine::EventList onStartEvent;

  void Start() override;
  void Run() { onStartEvent.Invoke(); }
  void Stop() {}

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("autoStart", autoStart);
    v("onStartEvent", onStartEvent);
  }

 protected:
  // The world starts only the components it updates.
  bool ReceivesUpdates() const override { return true; }
};

namespace Ravik::GamePlay {
void RegisterActionEventTesterClass();
}
