/*
 * Keeps the target frame rate in one process-wide atomic, so threads can read and set it without a
 * lock.
 */
#include "engine/core/Application.h"

#include <atomic>

#include "engine/core/Singletons.h"

namespace Engine {

namespace {

std::atomic<int>& TargetRate() {
  static std::atomic<int> rate{Application::kDefaultTargetFrameRate};
  // A static initialiser runs once, so the callback restoring the default is registered only on
  // first use.
  static const bool registered = [] {
    Singletons::Register([] { TargetRate() = Application::kDefaultTargetFrameRate; });
    return true;
  }();
  (void)registered;
  return rate;
}

}  // namespace

int Application::targetFrameRate() { return TargetRate().load(); }

void Application::SetTargetFrameRate(int framesPerSecond) { TargetRate() = framesPerSecond; }

}  // namespace Engine
