/*
 * Keeps one process-wide state of registered passes, queued presses and recorded buttons.
 * RunPasses collects the Button calls in `building` and swaps that into `drawn` at the end, so
 * LastButtons still shows the previous run while passes are running.
 */
#include "engine/ui/DebugGui.h"

#include <algorithm>

namespace Engine {

namespace {
struct State {
  std::vector<std::pair<const void*, std::function<void()>>> passes;
  std::vector<std::string> presses;
  std::vector<std::pair<std::string, DebugGui::Rect>> drawn, building;
  DebugGui::Backend* backend = nullptr;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void DebugGui::AddPass(const void* owner, std::function<void()> pass) {
  // Removing first keeps one pass per owner: adding again replaces the old pass and moves it to
  // the end, and an empty function just unregisters.
  RemovePass(owner);
  if (pass) S().passes.emplace_back(owner, std::move(pass));
}

void DebugGui::RemovePass(const void* owner) {
  std::erase_if(S().passes, [owner](const auto& p) { return p.first == owner; });
}

std::size_t DebugGui::PassCount() { return S().passes.size(); }

void DebugGui::RunPasses() {
  S().building.clear();
  // A copy: a pass may add or remove passes.
  auto passes = S().passes;
  for (auto& [owner, pass] : passes)
    if (pass) pass();
  S().drawn.swap(S().building);
}

bool DebugGui::Button(const Rect& rect, std::string_view label) {
  S().building.emplace_back(std::string(label), rect);
  bool pressed = S().backend && S().backend->Button(rect, label);
  auto& queued = S().presses;
  // Each call uses up at most one queued press, so a label queued twice answers two Button calls.
  if (auto it = std::find(queued.begin(), queued.end(), label); it != queued.end()) {
    queued.erase(it);
    pressed = true;
  }
  return pressed;
}

void DebugGui::Press(std::string label) { S().presses.push_back(std::move(label)); }
const std::vector<std::pair<std::string, DebugGui::Rect>>& DebugGui::LastButtons() { return S().drawn; }
void DebugGui::SetBackend(Backend* backend) { S().backend = backend; }
void DebugGui::Reset() {
  S().passes.clear();
  S().presses.clear();
  S().drawn.clear();
}

}  // namespace Engine
