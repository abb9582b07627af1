/*
 * Keeps reset callbacks in one list, built on first use, and runs them in registration order;
 * empty callbacks are dropped.
 */
#include "engine/core/Singletons.h"

#include <vector>

namespace Engine {
namespace {
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace

void Singletons::Register(std::function<void()> reset) {
  if (reset) Resets().push_back(std::move(reset));
}
void Singletons::ResetAll() {
  for (auto& r : Resets()) r();
}

}  // namespace Engine
