#pragma once
#include <functional>

namespace Engine {

// Process-wide singletons register how to clear themselves; tests (and a restart) call ResetAll.
class Singletons {
 public:
  static void Register(std::function<void()> reset);
  static void ResetAll();
};

}  // namespace Engine
