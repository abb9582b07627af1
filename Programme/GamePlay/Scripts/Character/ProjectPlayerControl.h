#pragma once
#include <string>

namespace Ravik::GamePlay {

// What the game's buff actions ask of the game's player control (the control itself lives in
// the gameplay layer): weapon appearances and injury healing.
class IProjectPlayerControl {
 public:
  virtual ~IProjectPlayerControl() = default;
  virtual void ApplyAppearence(const std::string& appearenceKey) = 0;
  virtual void HealInjure(int value) = 0;
};

}  // namespace Ravik::GamePlay
