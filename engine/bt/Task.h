#pragma once
// Behaviour-tree tasks: leaves (actions, conditionals) and composites over ordered children.
// A Tree (Tree.h) owns one instance of every task of one tree and drives their hooks.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/EnumNames.h"
#include "engine/core/Extends.h"
#include "engine/core/GameObject.h"

namespace Engine::Bt {

class Tree;
class TreeDefinition;

enum class TaskStatus : std::uint8_t { Inactive, Failure, Success, Running };

// Which marked conditionals a composite keeps re-checking while it or what follows it runs.
//   Self: its own conditional children, while the composite runs a later child.
//   LowerPriority: its conditional children, while its parent runs a later child.
enum class AbortType : std::uint8_t { None, Self, LowerPriority, Both };

// Base of every task. Hooks, in the order the tree calls them:
//   OnSetUp once when the tree is built for its owner (children are linked by then);
//   OnStart when the task begins to run; OnUpdate once per tick while it runs (leaves only);
//   OnEnd when it stops, by its own result or because the branch was aborted or stopped.
// Authored parameters are declared once with VisitFields, as components do:
//   template <class V> void VisitFields(V& v) { Base::VisitFields(v); v("speed", speed); }
class Task {
 public:
  using Extends = Engine::Root<Task>;
  Task() = default;
  virtual ~Task() = default;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  virtual void OnSetUp() {}
  virtual void OnStart() {}
  // Running keeps the task active; success or failure ends it (any other value counts as failure).
  virtual TaskStatus OnUpdate() { return TaskStatus::Success; }
  virtual void OnEnd() {}

  template <class V>
  void VisitFields(V&) {}

  Tree* tree() const { return tree_; }
  // The tree's object (null for a tree without an owner).
  GameObject* gameObject() const;
  template <class T>
  T* GetComponent() const {
    GameObject* go = gameObject();
    return go ? go->GetComponent<T>() : nullptr;
  }
  // Running while it runs; afterwards its last result (Inactive when aborted or never run).
  TaskStatus status() const { return status_; }
  int index() const { return index_; }  // place in the tree, root first (pre-order)

 private:
  friend class Tree;
  friend class TreeDefinition;
  Tree* tree_ = nullptr;
  int index_ = -1;
  TaskStatus status_ = TaskStatus::Inactive;
};

class Action : public Task {
 public:
  using Extends = Engine::Extends<Action, Task>;
};

// A question answered with success or failure. Conditionals that are direct children of a
// composite with an abort type are re-checked every tick while the abort type watches them.
class Conditional : public Task {
 public:
  using Extends = Engine::Extends<Conditional, Task>;
};

// A task over ordered children. The tree asks CanExecute and CurrentChildIndex to pick the
// next child, runs it, and reports its result with OnChildExecuted. When CanExecute says no,
// the composite ends with Decorate(status of the last child that ended), or with failure when
// no child ran in this run.
class Composite : public Task {
 public:
  using Extends = Engine::Extends<Composite, Task>;
  AbortType abortType() const { return abortType_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Task* child(int i) const { return children_[static_cast<std::size_t>(i)]; }

  // The child to run next (a value outside the children ends the composite).
  virtual int CurrentChildIndex() const = 0;
  virtual bool CanExecute() const = 0;
  // The child at `childIndex` ended with success or failure.
  virtual void OnChildExecuted(int childIndex, TaskStatus status) = 0;
  // A watched conditional changed: the branch below was ended and the run goes on here.
  // `childIndex` is the child to resume at: the conditional itself (Self) or the composite
  // that owns it (LowerPriority, called on that composite's parent).
  virtual void OnConditionalAbort(int childIndex) = 0;
  // The composite's result from the last child's.
  virtual TaskStatus Decorate(TaskStatus status) const { return status; }

 private:
  friend class Tree;
  friend class TreeDefinition;
  std::vector<Task*> children_;
  AbortType abortType_ = AbortType::None;
};

}  // namespace Engine::Bt

namespace Engine {
template <>
struct EnumNames<Bt::TaskStatus> {
  static constexpr std::pair<Bt::TaskStatus, std::string_view> entries[] = {
      {Bt::TaskStatus::Inactive, "Inactive"},
      {Bt::TaskStatus::Failure, "Failure"},
      {Bt::TaskStatus::Success, "Success"},
      {Bt::TaskStatus::Running, "Running"},
  };
};
template <>
struct EnumNames<Bt::AbortType> {
  static constexpr std::pair<Bt::AbortType, std::string_view> entries[] = {
      {Bt::AbortType::None, "None"},
      {Bt::AbortType::Self, "Self"},
      {Bt::AbortType::LowerPriority, "LowerPriority"},
      {Bt::AbortType::Both, "Both"},
  };
};
}  // namespace Engine
