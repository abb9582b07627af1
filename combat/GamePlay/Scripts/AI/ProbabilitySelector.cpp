/*
 * Picks one child by weighted lottery and offers it to the behavior tree as a one-entry stack.
 * OnSetUp trims the weights to the child count, and OnStart has Draw push the chosen index.
 * OnChildExecuted pops it, after which CanExecute refuses, so one start runs one child whatever
 * its result.
 */
#include "combat/GamePlay/Scripts/AI/ProbabilitySelector.h"

#include <cmath>
#include <set>
#include <string>

#include "engine/bt/Tree.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"

namespace Ravik::GamePlay {

using Engine::Bt::TaskStatus;

namespace {
// A single NaN let through would make the sum NaN, and no comparison in Draw would then succeed.
float Weight(float w) { return std::isfinite(w) && w > 0 ? w : 0.0f; }
}  // namespace

void ProbabilitySelector::OnSetUp() {
  if (useSeed) Engine::Random::InitState(seed);
  const int n = childCount();
  // Too few weights are not padded: children beyond the last weight are never drawn.
  if (static_cast<int>(probailities.size()) > n) {
    // Once per tree: every NPC's copy would say the same.
    static std::set<std::string, std::less<>> warned;
    const std::string treeName = tree() ? tree()->name() : std::string();
    if (warned.emplace(treeName + "#" + std::to_string(index())).second)
      Engine::Log::Warning("Behavior tree \"" + treeName + "\": ProbabilitySelector has " +
                           std::to_string(probailities.size()) + " weights for " + std::to_string(n) +
                           " children; the extra weights are dropped");
    probailities.resize(static_cast<std::size_t>(n));
  }
  childIndexList.clear();
  for (int i = 0; i < n; ++i) childIndexList.push_back(i);
  childrenExecutionOrder.reserve(1);
}

void ProbabilitySelector::Draw() {
  float sum = 0;
  for (float w : probailities) sum += Weight(w);
  // With weights 1, 0, 3 the sum is 4; a random value of 0.5 gives 2, the running total goes 1,
  // then 4, and child 2 is chosen.
  randomedNumber = Engine::Random::value() * sum;
  float running = 0;
  int last = -1;
  for (std::size_t i = 0; i < probailities.size(); ++i) {
    const float w = Weight(probailities[i]);
    if (w <= 0) continue;
    last = static_cast<int>(i);
    running += w;
    if (running > randomedNumber) {
      childrenExecutionOrder.push_back(last);
      return;
    }
  }
  if (last >= 0) childrenExecutionOrder.push_back(last);  // the draw landed on the sum
}

void ProbabilitySelector::OnStart() { Draw(); }

void ProbabilitySelector::OnEnd() {
  executionStatus = TaskStatus::Inactive;
  childrenExecutionOrder.clear();
}

void ProbabilitySelector::Reset() {
  seed = 0;
  useSeed = false;
}

int ProbabilitySelector::CurrentChildIndex() const {
  return childrenExecutionOrder.empty() ? -1 : childrenExecutionOrder.back();
}

bool ProbabilitySelector::CanExecute() const {
  return !childrenExecutionOrder.empty() && executionStatus != TaskStatus::Success;
}

void ProbabilitySelector::OnChildExecuted(int, TaskStatus status) {
  if (!childrenExecutionOrder.empty()) childrenExecutionOrder.pop_back();
  executionStatus = status;
}

// The old choice must go before the new draw, or the stack would hold two children.
void ProbabilitySelector::OnConditionalAbort(int) {
  childrenExecutionOrder.clear();
  executionStatus = TaskStatus::Inactive;
  Draw();
}

}  // namespace Ravik::GamePlay
