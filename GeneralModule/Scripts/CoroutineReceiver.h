#pragma once
#include <functional>

#include "engine/core/Component.h"

namespace RavikCommon {

// Runs one action once after a delay, on scaled game time or on real time. Each call lives on
// its own scene object that survives scene changes; firing (or Kill) destroys it.
class CoroutineReceiver : public Engine::Component {
 public:
  // Running count of receivers made by this process; the first receiver is number 1.
  static int id;
  int myID = 0;
  bool ignoreTimeScale = false;

  // Null when `action` is empty. A delay of 0 or less means the next frame.
  static CoroutineReceiver* Register(std::function<void()> action, float time, bool ignoreTimeScale = false);

  void Setup(int id, std::function<void()> action, float time, bool ignoreTimeScale);
  void RunAfter(std::function<void()> action, float time);
  void Kill();

 private:
  Engine::Routine Wait(std::function<void()> action, float time);
};

}  // namespace RavikCommon
