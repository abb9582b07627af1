#pragma once
// Tree definitions (the content of a "behaviorTree" asset) and tree instances.
//
// JSON:
//   {"variables": {"npc": {"type": "Ravik.GamePlay.SharedNPCControl"},
//                  "speed": {"type": "Engine.Bt.SharedFloat", "value": 2}},
//    "root": {"type": "Engine.Bt.Sequence", "abortType": "LowerPriority",
//             "fields": {...}, "children": [{"type": ...}, ...]}}
// Tasks and variables are made by class name through the class registry and read their
// "fields" (a variable its "value") through their field lists. A task of an unknown class, or
// with fields it does not have or cannot read, fails whenever it runs; the definition logs one
// line for it when it is parsed and the rest of the tree loads.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/bt/Task.h"
#include "engine/bt/Variables.h"
#include "engine/core/Object.h"
#include "engine/json/JSONNode.h"

namespace Engine::Bt {

class Tree;

class TreeDefinition : public std::enable_shared_from_this<TreeDefinition> {
 public:
  struct Node {
    std::string type;              // class name
    nlohmann::ordered_json fields;  // an object (empty when the node had none)
    AbortType abortType = AbortType::None;
    std::vector<int> children;  // node indices
    bool broken = false;        // unknown class or unreadable fields: made as a failing task
  };
  struct VariableEntry {
    std::string name;
    std::string type;
    nlohmann::ordered_json value;  // null: the type's default
  };

  // Null when `root` is not a tree (no "root" task object); `error` says why. `name` names the
  // tree in log lines (its asset address).
  static std::shared_ptr<const TreeDefinition> FromJson(const JSONNode& root, std::string name,
                                                        std::string* error = nullptr);

  const std::string& name() const { return name_; }
  const std::vector<Node>& nodes() const { return nodes_; }  // pre-order; 0 is the root
  const std::vector<VariableEntry>& variables() const { return variables_; }

  // A new instance with tasks of its own, set up (OnSetUp) for `owner`.
  std::unique_ptr<Tree> Instantiate(GameObject* owner = nullptr) const;

 private:
  int ReadNode(const JSONNode& node);

  std::string name_;
  std::vector<Node> nodes_;
  std::vector<VariableEntry> variables_;
};

// One running copy of a tree. Tick runs the tree until a leaf is running, the tree completes,
// or the tick has started its budget of tasks (it then goes on from there on the next tick).
class Tree {
 public:
  static constexpr int kDefaultMaxExecutionsPerTick = 256;

  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  const std::string& name() const { return definition_->name(); }
  const TreeDefinition& definition() const { return *definition_; }
  GameObject* owner() const { return owner_.get(); }
  int taskCount() const { return static_cast<int>(tasks_.size()); }
  Task* task(int index) const { return tasks_[static_cast<std::size_t>(index)].get(); }
  Task* root() const { return tasks_.front().get(); }

  // ---- variables
  Variable* GetVariable(std::string_view name) const;
  template <class V>
  V* GetVariable(std::string_view name) const {
    return dynamic_cast<V*>(GetVariable(name));
  }
  // The value of a SharedValue<T> variable (or a class derived from one); false when there is
  // no such variable of that value type.
  template <class T>
  bool SetVariableValue(std::string_view name, T value) {
    auto* v = GetVariable<SharedValue<T>>(name);
    if (!v) return false;
    v->value = std::move(value);
    return true;
  }
  template <class T>
  const T* GetVariableValue(std::string_view name) const {
    auto* v = GetVariable<SharedValue<T>>(name);
    return v ? &v->value : nullptr;
  }
  int variableCount() const { return static_cast<int>(variables_.size()); }
  Variable* variable(int index) const { return variables_[static_cast<std::size_t>(index)].get(); }

  // ---- running
  // Runs from the root at the next tick; a run in progress is ended first.
  void Start();
  // Ends the running tasks, deepest first.
  void Stop();
  // One tick; returns status().
  TaskStatus Tick();
  // Running while started and not complete; the root's result once complete; Inactive when
  // stopped or never started.
  TaskStatus status() const;
  bool isRunning() const { return state_ == State::Running; }
  bool isComplete() const { return state_ == State::Complete; }

  int maxExecutionsPerTick() const { return maxExecutions_; }
  void SetMaxExecutionsPerTick(int count) { maxExecutions_ = count < 1 ? 1 : count; }
  // Tasks started (and conditionals re-checked) in the last tick.
  int executionsLastTick() const { return executions_; }

 private:
  friend class TreeDefinition;
  enum class State : std::uint8_t { Stopped, Running, Complete };
  struct Node {
    Task* task = nullptr;
    Composite* composite = nullptr;
    int parent = -1;
    int indexInParent = 0;
    int depth = -1;   // place on the running path; -1 when not on it
    int watch = -1;   // the watch of a marked conditional
    TaskStatus lastChild = TaskStatus::Inactive;  // composites: the child that ended last this run
  };
  // A conditional child of a composite with an abort type and the result it had last.
  struct Watch {
    int conditional = -1;
    int composite = -1;
    int parent = -1;  // the composite's parent
    int indexInComposite = 0;
    int compositeIndexInParent = 0;
    AbortType type = AbortType::None;
    TaskStatus recorded = TaskStatus::Inactive;
  };

  Tree() = default;
  bool Push(int node, std::uint32_t generation);
  bool Pop(TaskStatus status, std::uint32_t generation);
  void PopAborted();
  bool Run(std::uint32_t generation);
  bool CheckAborts(std::uint32_t generation);
  bool Budget();
  void ResetWatchesOf(int composite);

  std::shared_ptr<const TreeDefinition> definition_;
  Ref<GameObject> owner_;
  std::vector<std::unique_ptr<Task>> tasks_;
  std::vector<Node> nodes_;
  std::vector<Watch> watches_;
  std::vector<int> path_;  // the running path, root first
  std::vector<std::unique_ptr<Variable>> variables_;
  State state_ = State::Stopped;
  TaskStatus result_ = TaskStatus::Inactive;
  std::uint32_t generation_ = 0;  // changes on every start and stop
  int maxExecutions_ = kDefaultMaxExecutionsPerTick;
  int executions_ = 0;
  bool ticking_ = false;
  bool budgetWarned_ = false;
};

}  // namespace Engine::Bt
