#pragma once
#include <string>
#include <vector>

#include "engine/core/Extends.h"

namespace Ravik::GamePlay::BuffSystem {

class BuffControlBase;
class BuffEntry;

// An action a buff row names ("RealDamage(25)"): found by its class name in the namespace
// "Ravik.GamePlay.BuffSystem.Action", one shared object per class.
class BuffActionBase {
 public:
  using Extends = Engine::Root<BuffActionBase>;
  virtual ~BuffActionBase() = default;
  // Runs for the buff held by `buffControl`; the parameters are the raw texts of the key.
  virtual void Invoke(BuffControlBase* buffControl, BuffEntry* buff, const std::vector<std::string>& param) = 0;
};

}  // namespace Ravik::GamePlay::BuffSystem
