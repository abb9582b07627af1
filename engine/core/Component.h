#pragma once
#include <string>
#include <vector>

#include "engine/core/Extends.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {

class GameObject;
class Transform;
class Collider;
class World;

// Base of every behaviour attached to a scene object. The world calls the life-cycle
// operations: Awake at creation (or first activation), OnEnable, Start before the first
// Update/FixedUpdate, Update, LateUpdate, FixedUpdate on the fixed step, OnDisable, OnDestroy.
class Component : public Object {
 public:
  using Extends = Engine::Root<Component>;
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;
  // Start has run (the world steps a component from then on).
  bool started() const { return started_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // Routines owned by this component; they stop when it is destroyed or its object is deactivated.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  // Authored fields, declared once per class; templates, the field serialiser and debug printing
  // all walk this list. A subclass lists its base first:
  //   template <class V> void VisitFields(V& v) { Base::VisitFields(v); v("speed", speed); }
  template <class V>
  void VisitFields(V&) {}

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The empty steps mark the component when they run, so the world calls them no more.
  virtual void Update() { emptySteps_ |= kEmptyUpdate; }
  virtual void LateUpdate() { emptySteps_ |= kEmptyLateUpdate; }
  virtual void FixedUpdate() { emptySteps_ |= kEmptyFixedUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider* other) {}
  virtual void OnTriggerExit(Collider* other) {}

 protected:
  // Transforms and other passive components take no part in the update loop.
  virtual bool ReceivesUpdates() const { return true; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableDelivered_ = false;  // OnEnable called and not yet matched by OnDisable
  bool destroyed_ = false;        // OnDestroy delivered
  // Places in the world's lists (-1: not in it): every live component; those not yet started;
  // those whose Update, LateUpdate, FixedUpdate it calls.
  int allSlot_ = -1, startSlot_ = -1;
  int updateSlot_ = -1, lateSlot_ = -1, fixedSlot_ = -1;
  static constexpr unsigned char kEmptyUpdate = 1, kEmptyLateUpdate = 2, kEmptyFixedUpdate = 4;
  unsigned char emptySteps_ = 0;  // the steps its class leaves as they are (seen when one ran)
};

}  // namespace Engine
