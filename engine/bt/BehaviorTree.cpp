/*
 * Runs a component's own tree instance and replaces it without pulling it out from under its
 * hooks. A new definition waits in pending_ until ApplyPending can stop the old tree, instantiate
 * the new one and perhaps start it. busy_ is raised around instantiation, ticks and stops, so a
 * request made there is only recorded; whoever raised the flag calls ApplyPending afterwards,
 * except on destruction, which drops it.
 */
#include "engine/bt/BehaviorTree.h"

#include "engine/assets/AssetTypes.h"
#include "engine/assets/Resources.h"
#include "engine/bt/Tasks.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Engine {

void BehaviorTree::SetExternalTree(std::shared_ptr<const Bt::TreeDefinition> definition) {
  pending_ = std::move(definition);
  hasPending_ = true;
  ApplyPending();
}

void BehaviorTree::SetExternalTree(const std::shared_ptr<const BehaviorTreeAsset>& asset) {
  SetExternalTree(asset ? asset->tree : nullptr);
}

// Tasks may set a tree from their hooks; the tree they run in is replaced only once no hook of
// it is running.
void BehaviorTree::ApplyPending() {
  // Loops because stopping or instantiating a tree can itself leave another request behind; the
  // last one set wins.
  while (hasPending_ && !busy_) {
    hasPending_ = false;
    auto definition = std::move(pending_);
    pending_.reset();
    StopTree();
    if (hasPending_) continue;  // an ending task set another one
    tree_.reset();
    definition_ = std::move(definition);
    if (!definition_) continue;
    busy_ = true;
    tree_ = definition_->Instantiate(gameObject());
    busy_ = false;
    if (startWhenEnabled && isActiveAndEnabled()) tree_->Start();
  }
}

void BehaviorTree::StopTree() {
  if (!tree_) return;
  // Restores the earlier value rather than false, since a hook may stop the tree during a tick
  // that still needs the flag.
  const bool wasBusy = busy_;
  busy_ = true;
  tree_->Stop();
  busy_ = wasBusy;
}

void BehaviorTree::EnableBehavior() {
  SetEnabled(true);
  if (tree_ && !tree_->isRunning()) tree_->Start();
}

void BehaviorTree::DisableBehavior() {
  StopTree();
  SetEnabled(false);
  ApplyPending();
}

void BehaviorTree::Awake() {
  // A tree set from code before Awake takes precedence over the path.
  if (definition_ || externalTree.empty()) return;
  auto asset = Resources::Load<BehaviorTreeAsset>(externalTree);
  if (!asset || !asset->tree) {
    Log::Warning("BehaviorTree on \"" + gameObject()->name() + "\": tree \"" + externalTree + "\" not found");
    return;
  }
  SetExternalTree(asset->tree);
}

void BehaviorTree::OnEnable() {
  if (startWhenEnabled && tree_ && !tree_->isRunning()) tree_->Start();
}

void BehaviorTree::OnDisable() {
  StopTree();
  ApplyPending();
}

void BehaviorTree::OnDestroy() {
  StopTree();
  // Cleared after the stop, so a tree requested by an ending task is not built on a dying
  // component.
  hasPending_ = false;
  pending_.reset();
}

void BehaviorTree::Update() {
  if (!tree_ || busy_ || (gate_ && !gate_())) return;
  if (tree_->isComplete()) {
    if (!restartWhenComplete) return;
    // The restarted tree is also ticked below, in this same frame.
    tree_->Start();
  }
  busy_ = true;
  tree_->Tick();
  busy_ = false;
  ApplyPending();
}

void RegisterBehaviorTreeClasses() {
  // The component's entry stands for the whole set, making repeated calls harmless.
  if (ClassRegistry::Find("Engine.BehaviorTree")) return;
  using namespace Bt;
  ClassRegistry::Register<BehaviorTree>("Engine.BehaviorTree");
  ClassRegistry::Register<Sequence>("Engine.Bt.Sequence");
  ClassRegistry::Register<Selector>("Engine.Bt.Selector");
  ClassRegistry::Register<Inverter>("Engine.Bt.Inverter");
  ClassRegistry::Register<Repeater>("Engine.Bt.Repeater");
  ClassRegistry::Register<Wait>("Engine.Bt.Wait");
  ClassRegistry::Register<SharedBool>("Engine.Bt.SharedBool");
  ClassRegistry::Register<SharedInt>("Engine.Bt.SharedInt");
  ClassRegistry::Register<SharedFloat>("Engine.Bt.SharedFloat");
  ClassRegistry::Register<SharedString>("Engine.Bt.SharedString");
  ClassRegistry::Register<SharedVector3>("Engine.Bt.SharedVector3");
  ClassRegistry::Register<SharedGameObject>("Engine.Bt.SharedGameObject");
}

}  // namespace Engine
