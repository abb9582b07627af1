#pragma once
#include <string>

#include "engine/core/Component.h"

namespace Ravik::GamePlay {

// The rig component on every character template. The battle system adds the character's
// control to the rig's object: the class named here when it exists, else the default control.
class CharacterSetup : public Engine::Component {
 public:
  std::string playerClassName;
  std::string npcClassName;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("playerClassName", playerClassName);
    v("npcClassName", npcClassName);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Ravik::GamePlay
