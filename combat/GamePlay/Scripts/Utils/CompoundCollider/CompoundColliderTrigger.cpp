/*
 * Each child forwards its trigger contacts, together with its own collider, to the controller
 * given by Setup, and the compound counts the open contacts of every outside collider. The first
 * contact raises the enter callback, the last one to close raises exit, and FixedUpdate reports
 * those still inside when stay events are on. Colliders can be destroyed in between, so an entry
 * pairs a raw pointer for identity with a reference that tells whether the collider still exists.
 */
#include "combat/GamePlay/Scripts/Utils/CompoundCollider/CompoundColliderTrigger.h"

#include <algorithm>
#include <string>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/core/GameObject.h"

namespace Ravik::GamePlay::CompoundCollider {

// ------------------------------------------------------------------ child

void CompoundColliderTriggerChild::Setup(CompoundColliderTrigger* master) { controller = master; }

Engine::Collider* CompoundColliderTriggerChild::GetCollider() {
  // The flag, not the pointer, marks the search as done, so a child without a collider is not
  // searched again and a collider added later is not picked up.
  if (!colliderSearched_) {
    colliderSearched_ = true;
    _collider = GetComponent<Engine::Collider>();
  }
  return _collider.get();
}

void CompoundColliderTriggerChild::OnTriggerEnter(Engine::Collider* other) {
  if (CompoundColliderTrigger* c = controller.get()) c->OnCompoundTriggerEnter(GetCollider(), other);
}

void CompoundColliderTriggerChild::OnTriggerExit(Engine::Collider* other) {
  if (CompoundColliderTrigger* c = controller.get()) c->OnCompoundTriggerExit(GetCollider(), other);
}

// ------------------------------------------------------------------ compound

void CompoundColliderTrigger::Setup(Callback onTriggerEnter, Callback onTriggerExit, Callback onTriggerStay) {
  OnTriggerEnterCallback = std::move(onTriggerEnter);
  OnTriggerExitCallback = std::move(onTriggerExit);
  OnTriggerStayCallback = std::move(onTriggerStay);
  // Only children listed at this moment are pointed here; one added to the list later needs its
  // own Setup or a controller set beforehand.
  for (const auto& ref : childColliderList) {
    CompoundColliderTriggerChild* child = ref.get();
    if (!child) continue;
    RavikCommon::EditorDebug::Log("CompoundColliderTrigger " + name() + ": child " + child->name());
    child->Setup(this);
  }
}

void CompoundColliderTrigger::OnCompoundTriggerEnter(Engine::Collider* child, Engine::Collider* other) {
  if (!other) return;
  _lastActiveCollider = child;
  // Must come before the search: a new collider could be allocated at a destroyed one's address
  // and would match its stale key.
  ForgetDestroyed();
  auto it = std::find_if(colliderEnterCountDict.begin(), colliderEnterCountDict.end(),
                         [other](const Entry& e) { return e.key == other; });
  if (it != colliderEnterCountDict.end()) {
    // An outside collider touching children A and B has a count of 2. Leaving A lowers it to 1
    // silently; leaving B brings it to 0, and only then is the exit reported.
    ++it->count;
    return;
  }
  Engine::Ref<Engine::Collider> alive(other);
  // The entry is added after the callback, so EnterCount for this collider is still 0 inside it.
  if (OnTriggerEnterCallback) OnTriggerEnterCallback(other);
  // The callback may have removed `other`.
  if (alive) colliderEnterCountDict.push_back({other, alive, 1});
}

void CompoundColliderTrigger::ForgetDestroyed() {
  // Outside colliders destroyed without their exit reaching a child.
  std::erase_if(colliderEnterCountDict, [](const Entry& e) { return !e.alive; });
}

void CompoundColliderTrigger::OnCompoundTriggerExit(Engine::Collider* child, Engine::Collider* other) {
  ForgetDestroyed();
  auto it = std::find_if(colliderEnterCountDict.begin(), colliderEnterCountDict.end(),
                         [other](const Entry& e) { return e.key == other; });
  if (it == colliderEnterCountDict.end()) return;  // never counted, or forgotten by Reset
  if (--it->count > 0) return;
  // Removed before the callback, which then sees the collider as outside and may change the counts
  // without upsetting an iterator still in use.
  colliderEnterCountDict.erase(it);
  if (OnTriggerExitCallback) OnTriggerExitCallback(other);
}

void CompoundColliderTrigger::SetChildrenEnabled(bool enabled) {
  for (const auto& ref : childColliderList)
    if (CompoundColliderTriggerChild* child = ref.get())
      if (Engine::Collider* c = child->GetCollider()) c->SetEnabled(enabled);
}

void CompoundColliderTrigger::EnableCollider() { SetChildrenEnabled(true); }
void CompoundColliderTrigger::DisableCollider() { SetChildrenEnabled(false); }

// A collider that is still inside counts as new at its next contact with another child and raises
// enter again. The last active collider is kept.
void CompoundColliderTrigger::Reset() { colliderEnterCountDict.clear(); }

const std::vector<Engine::Collider*>& CompoundColliderTrigger::GetColliderList() {
  _colList.clear();
  for (const auto& ref : childColliderList) {
    CompoundColliderTriggerChild* child = ref.get();
    _colList.push_back(child ? child->GetCollider() : nullptr);
  }
  return _colList;
}

Engine::Collider* CompoundColliderTrigger::LastActiveCollider() {
  // The fallback below also applies once the last reporting collider has been destroyed.
  if (Engine::Collider* last = _lastActiveCollider.get()) return last;
  if (childColliderList.empty()) return nullptr;
  CompoundColliderTriggerChild* first = childColliderList.front().get();
  return first ? first->GetCollider() : nullptr;
}

int CompoundColliderTrigger::EnterCount(const Engine::Collider* other) const {
  for (const Entry& e : colliderEnterCountDict)
    if (e.key == other && e.alive) return e.count;
  return 0;
}

void CompoundColliderTrigger::FixedUpdate() {
  if (!fireOnTriggerStayEvent || !OnTriggerStayCallback || colliderEnterCountDict.empty()) return;
  // Over a snapshot, since the callback may change the counts. The snapshot's storage is kept
  // between steps; it is held locally while the callbacks run, which may destroy this component.
  std::vector<Engine::Ref<Engine::Collider>> inside = std::move(staySnapshot_);
  inside.clear();
  for (const Entry& e : colliderEnterCountDict) inside.push_back(e.alive);
  const Engine::Ref<CompoundColliderTrigger> self(this);
  for (const auto& c : inside) {
    // Tested before any member is read, since the previous callback may have destroyed this
    // component. The stay callback is tested again as well, because it may have been emptied
    // meanwhile.
    if (!self) return;
    if (c && OnTriggerStayCallback) OnTriggerStayCallback(c.get());
  }
  if (self) staySnapshot_ = std::move(inside);
}

}  // namespace Ravik::GamePlay::CompoundCollider
