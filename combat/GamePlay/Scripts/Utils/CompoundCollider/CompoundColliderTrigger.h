#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

namespace Ravik::GamePlay::CompoundCollider {

class CompoundColliderTrigger;

// One trigger collider of a compound; passes its contacts to its controller.
class CompoundColliderTriggerChild : public Engine::Component {
 public:
  using Extends = Engine::Extends<CompoundColliderTriggerChild, Engine::Component>;
  Engine::Ref<CompoundColliderTrigger> controller;

  void Setup(CompoundColliderTrigger* master);
  // Its own collider, looked up once on first use.
  Engine::Collider* GetCollider();

  void OnTriggerEnter(Engine::Collider* other) override;
  void OnTriggerExit(Engine::Collider* other) override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("controller", controller);
  }

 private:
  Engine::Ref<Engine::Collider> _collider;
  bool colliderSearched_ = false;
};

// Several child trigger colliders acting as one: an outside collider is inside the compound
// while it touches any child; enter and exit are reported once per outside collider.
class CompoundColliderTrigger : public Engine::Component {
 public:
  using Extends = Engine::Extends<CompoundColliderTrigger, Engine::Component>;
  using Callback = std::function<void(Engine::Collider*)>;

  std::vector<Engine::Ref<CompoundColliderTriggerChild>> childColliderList;
  bool fireOnTriggerStayEvent = false;  // report who is inside every physics step
  Callback OnTriggerEnterCallback;
  Callback OnTriggerExitCallback;
  Callback OnTriggerStayCallback;

  // Stores the callbacks (any may be empty) and points every child at this compound.
  void Setup(Callback onTriggerEnter, Callback onTriggerExit, Callback onTriggerStay);
  void OnCompoundTriggerEnter(Engine::Collider* child, Engine::Collider* other);
  void OnCompoundTriggerExit(Engine::Collider* child, Engine::Collider* other);
  void EnableCollider();
  void DisableCollider();
  // Forgets every count without exit callbacks.
  void Reset();
  // Each child's collider in list order (null for a child without one). The list is reused:
  // do not keep it across calls.
  const std::vector<Engine::Collider*>& GetColliderList();
  // The child collider that last reported an entry; before any, the first child's collider.
  Engine::Collider* LastActiveCollider();
  // Number of child colliders `other` touches (0 when it is not inside).
  int EnterCount(const Engine::Collider* other) const;

  void FixedUpdate() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("childColliderList", childColliderList);
    v("fireOnTriggerStayEvent", fireOnTriggerStayEvent);
  }

 private:
  struct Entry {
    Engine::Collider* key;          // identity of the outside collider
    Engine::Ref<Engine::Collider> alive;
    int count;
  };
  // In order of first entry; an entry exists only while its count is at least 1.
  std::vector<Entry> colliderEnterCountDict;
  Engine::Ref<Engine::Collider> _lastActiveCollider;
  std::vector<Engine::Collider*> _colList;
  std::vector<Engine::Ref<Engine::Collider>> staySnapshot_;  // reused by FixedUpdate

  void SetChildrenEnabled(bool enabled);
  void ForgetDestroyed();
};

}  // namespace Ravik::GamePlay::CompoundCollider
