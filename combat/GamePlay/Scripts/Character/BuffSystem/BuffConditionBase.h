#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/KeyParamInfo.h"
#include "engine/core/Extends.h"

namespace Ravik::GamePlay::BuffSystem {

class BuffEntry;

// A condition a buff row names ("HpBelow_Self(0.3)"): found by its class name in the
// namespace "Ravik.GamePlay.BuffSystem.Condition", one shared object per class.
class BuffConditionBase {
 public:
  using Extends = Engine::Root<BuffConditionBase>;
  virtual ~BuffConditionBase() = default;
  // Whether the buff may act or count now. `param` is null when the condition has no brackets.
  virtual bool Invoke(BuffEntry* buff, const std::vector<TypedParameter>* param) = 0;
};

}  // namespace Ravik::GamePlay::BuffSystem
