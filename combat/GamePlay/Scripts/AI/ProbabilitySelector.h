#pragma once
#include <vector>

#include "engine/bt/Task.h"

namespace Ravik::GamePlay {

// Runs one of its children, drawn by weight each time it starts: child i with probability
// weight i over the sum. Weights that are negative or not finite count 0; a draw that lands on
// the sum takes the last child weighted above 0; with nothing to pick the selector fails.
// With useSeed the tree's set-up seeds the shared random generator, which fixes every later draw
// of the game too.
class ProbabilitySelector : public Engine::Bt::Composite {
 public:
  using Extends = Engine::Extends<ProbabilitySelector, Engine::Bt::Composite>;
  int seed = 0;
  bool useSeed = false;
  float randomedNumber = 0;  // output: the last draw
  std::vector<int> childIndexList;
  std::vector<int> childrenExecutionOrder;  // a stack: the child chosen to run
  Engine::Bt::TaskStatus executionStatus = Engine::Bt::TaskStatus::Inactive;
  std::vector<float> probailities;  // one weight per child, in child order

  template <class V>
  void VisitFields(V& v) {
    v("seed", seed);
    v("useSeed", useSeed);
    v("probailities", probailities);
  }

  void OnSetUp() override;
  void OnStart() override;
  void OnEnd() override;
  // Editing tools.
  void Reset();
  int CurrentChildIndex() const override;
  bool CanExecute() const override;
  void OnChildExecuted(int childIndex, Engine::Bt::TaskStatus status) override;
  void OnConditionalAbort(int childIndex) override;

 private:
  void Draw();
};

}  // namespace Ravik::GamePlay
