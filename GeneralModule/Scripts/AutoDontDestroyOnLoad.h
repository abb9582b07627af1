#pragma once
#include "engine/core/Component.h"

namespace RavikCommon {

// Keeps its object alive across scene loads from its first frame on.
class AutoDontDestroyOnLoad : public Engine::Component {
 public:
  using Extends = Engine::Extends<AutoDontDestroyOnLoad, Engine::Component>;
  void Start() override;
};

}  // namespace RavikCommon
