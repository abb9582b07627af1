#pragma once
#include "combat/GamePlay/Scripts/Entity/GamePlayEnum.h"

namespace Ravik::GamePlay {

// An entity that can become a character's aiming target.
class ITargetable {
 public:
  virtual ~ITargetable() = default;
  virtual int TargetPriority() const = 0;
  virtual void SetTargetPriority(int value) = 0;
  // Became the aiming target of a character of party `targetFrom`.
  virtual void OnTargeted_On(EntityParty targetFrom) = 0;
  // Stopped being that character's aiming target.
  virtual void OnTargeted_Off() = 0;
};

}  // namespace Ravik::GamePlay
