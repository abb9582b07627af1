#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/bt/Tree.h"
#include "engine/core/Component.h"

namespace Engine {

class BehaviorTreeAsset;

// Runs one tree on its object: this object's own copy of an external tree asset, ticked once
// per frame in Update while the tick gate is open.
class BehaviorTree : public Component {
 public:
  using Extends = Engine::Extends<BehaviorTree, Component>;
  using TickGate = bool (*)();

  bool startWhenEnabled = true;
  bool restartWhenComplete = false;  // start again on the tick after the tree completes
  std::string externalTree;          // path of a tree asset (built-in resources) read at Awake

  template <class V>
  void VisitFields(V& v) {
    v("startWhenEnabled", startWhenEnabled);
    v("restartWhenComplete", restartWhenComplete);
    v("externalTree", externalTree);
  }

  // Builds this object's copy of the tree (null removes it). A running tree is stopped first;
  // the new one starts when the component is active and enabled and starts when enabled. Set
  // from a hook of the running tree, it takes over once that tick or stop is done.
  void SetExternalTree(std::shared_ptr<const Bt::TreeDefinition> definition);
  void SetExternalTree(const std::shared_ptr<const BehaviorTreeAsset>& asset);
  const Bt::TreeDefinition* externalTreeDefinition() const { return definition_.get(); }
  Bt::Tree* tree() const { return tree_.get(); }

  // Enables the component and starts the tree when it is not running.
  void EnableBehavior();
  // Stops the tree and disables the component.
  void DisableBehavior();
  // Running, the tree's result once complete, or Inactive.
  Bt::TaskStatus status() const { return tree_ ? tree_->status() : Bt::TaskStatus::Inactive; }

  // ---- variables of the tree (none without one)
  Bt::Variable* GetVariable(std::string_view name) const { return tree_ ? tree_->GetVariable(name) : nullptr; }
  template <class T>
  bool SetVariableValue(std::string_view name, T value) {
    return tree_ && tree_->SetVariableValue<T>(name, std::move(value));
  }
  template <class T>
  const T* GetVariableValue(std::string_view name) const {
    return tree_ ? tree_->GetVariableValue<T>(name) : nullptr;
  }

  // The tree ticks only in frames where `gate` answers true; null ticks every frame.
  void SetTickGate(TickGate gate) { gate_ = gate; }
  TickGate tickGate() const { return gate_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void ApplyPending();
  void StopTree();

  std::shared_ptr<const Bt::TreeDefinition> definition_;
  std::unique_ptr<Bt::Tree> tree_;
  // A tree set while hooks of the current one run (a tick, a stop) takes its place afterwards.
  std::shared_ptr<const Bt::TreeDefinition> pending_;
  bool hasPending_ = false;
  bool busy_ = false;
  TickGate gate_ = nullptr;
};

// Registers the component, the built-in tasks and the built-in variable types
// ("Engine.BehaviorTree", "Engine.Bt.Sequence", "Engine.Bt.SharedFloat", ...).
void RegisterBehaviorTreeClasses();

}  // namespace Engine
