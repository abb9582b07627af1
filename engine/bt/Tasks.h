#pragma once
// The built-in tasks: Sequence, Selector, Inverter, Repeater, Wait.
#include "engine/bt/Task.h"

namespace Engine::Bt {

// Runs its children in order until one fails; ends with the last child's result.
class Sequence : public Composite {
 public:
  using Extends = Engine::Extends<Sequence, Composite>;
  void OnStart() override;
  int CurrentChildIndex() const override { return current_; }
  bool CanExecute() const override;
  void OnChildExecuted(int childIndex, TaskStatus status) override;
  void OnConditionalAbort(int childIndex) override;
  void OnEnd() override;

 protected:
  int current_ = 0;
  TaskStatus last_ = TaskStatus::Inactive;
};

// Runs its children in order until one succeeds; ends with the last child's result.
class Selector : public Sequence {
 public:
  using Extends = Engine::Extends<Selector, Sequence>;
  bool CanExecute() const override;
};

// Runs its first child once; success and failure swap.
class Inverter : public Composite {
 public:
  using Extends = Engine::Extends<Inverter, Composite>;
  void OnStart() override { ran_ = false; }
  int CurrentChildIndex() const override { return 0; }
  bool CanExecute() const override { return !ran_ && childCount() > 0; }
  void OnChildExecuted(int, TaskStatus) override { ran_ = true; }
  void OnConditionalAbort(int) override { ran_ = false; }
  TaskStatus Decorate(TaskStatus status) const override;

 private:
  bool ran_ = false;
};

// Runs its first child `count` times, or for ever; with `endOnFailure` a failure ends it.
// Ends with the last run's result.
class Repeater : public Composite {
 public:
  using Extends = Engine::Extends<Repeater, Composite>;
  int count = 1;
  bool repeatForever = false;
  bool endOnFailure = false;

  template <class V>
  void VisitFields(V& v) {
    v("count", count);
    v("repeatForever", repeatForever);
    v("endOnFailure", endOnFailure);
  }

  void OnStart() override;
  int CurrentChildIndex() const override { return 0; }
  bool CanExecute() const override;
  void OnChildExecuted(int childIndex, TaskStatus status) override;
  void OnConditionalAbort(int) override { last_ = TaskStatus::Inactive; }

 private:
  int runs_ = 0;
  TaskStatus last_ = TaskStatus::Inactive;
};

// Succeeds once `waitTime` seconds of game time (scaled) have passed since it started.
class Wait : public Action {
 public:
  using Extends = Engine::Extends<Wait, Action>;
  float waitTime = 1.0f;

  template <class V>
  void VisitFields(V& v) {
    v("waitTime", waitTime);
  }

  void OnStart() override;
  TaskStatus OnUpdate() override;

 private:
  double startTime_ = 0;
};

}  // namespace Engine::Bt
