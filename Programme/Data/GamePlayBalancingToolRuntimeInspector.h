#pragma once
#include "engine/core/Component.h"

namespace Data {

// The balancing tool's inspector hook on a battle object; no behaviour of its own.
class GamePlayBalancingToolRuntimeInspector : public Engine::Component {};

}  // namespace Data
