/*
 * Holds the rules by which the built-in composites choose their next child, and the timing of
 * Wait. OnStart resets the progress fields, CanExecute reads them and OnChildExecuted advances
 * them, so the hooks depend on being called in that order. Selector shares Sequence's bookkeeping
 * and differs only in the result that stops it.
 */
#include "engine/bt/Tasks.h"

#include <climits>

#include "engine/core/Time.h"

namespace Engine::Bt {

void Sequence::OnStart() {
  current_ = 0;
  last_ = TaskStatus::Inactive;
}

bool Sequence::CanExecute() const { return current_ < childCount() && last_ != TaskStatus::Failure; }

void Sequence::OnChildExecuted(int childIndex, TaskStatus status) {
  current_ = childIndex + 1;
  last_ = status;
}

void Sequence::OnConditionalAbort(int childIndex) {
  current_ = childIndex;
  // The old result must go too: a Failure left here would make CanExecute refuse the child to
  // resume at.
  last_ = TaskStatus::Inactive;
}

void Sequence::OnEnd() {
  current_ = 0;
  last_ = TaskStatus::Inactive;
}

bool Selector::CanExecute() const { return current_ < childCount() && last_ != TaskStatus::Success; }

TaskStatus Inverter::Decorate(TaskStatus status) const {
  if (status == TaskStatus::Success) return TaskStatus::Failure;
  if (status == TaskStatus::Failure) return TaskStatus::Success;
  return status;
}

void Repeater::OnStart() {
  runs_ = 0;
  last_ = TaskStatus::Inactive;
}

bool Repeater::CanExecute() const {
  if (childCount() == 0) return false;
  if (endOnFailure && last_ == TaskStatus::Failure) return false;
  return repeatForever || runs_ < count;
}

void Repeater::OnChildExecuted(int, TaskStatus status) {
  // Stops at INT_MAX, since with repeatForever the signed counter could otherwise overflow.
  if (runs_ < INT_MAX) ++runs_;
  last_ = status;
}

void Wait::OnStart() { startTime_ = Time::timeAsDouble(); }

TaskStatus Wait::OnUpdate() {
  if (!(waitTime > 0.0f)) return TaskStatus::Success;  // also NaN
  return Time::timeAsDouble() - startTime_ >= static_cast<double>(waitTime) ? TaskStatus::Success
                                                                            : TaskStatus::Running;
}

}  // namespace Engine::Bt
