#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Engine {
class ObjectTemplate;
}

namespace ObjectPool {

// What a pool copies: an object template, or a live object (copied through its field lists).
// Its id keys the queues: the template's id (negative) or the live object's instance id.
// The pool does not keep it alive; the caller holds it during the call.
class PoolTemplate {
 public:
  PoolTemplate() = default;
  PoolTemplate(std::nullptr_t) {}
  PoolTemplate(const Engine::ObjectTemplate* objectTemplate) : template_(objectTemplate) {}
  PoolTemplate(const std::shared_ptr<const Engine::ObjectTemplate>& objectTemplate)
      : template_(objectTemplate.get()) {}
  PoolTemplate(const Engine::GameObject* object) : object_(object) {}

  bool IsMissing() const { return !template_ && !object_; }
  int GetInstanceID() const;
  Engine::GameObject* Instantiate() const;

 private:
  const Engine::ObjectTemplate* template_ = nullptr;
  Engine::Ref<const Engine::GameObject> object_;
};

// Keeps returned instances, inactive under a collection root, in one first-in first-out queue
// per template and hands them out again. One live pool at a time; it lives in the current
// scene, and the next GetInstance after its destruction makes a new one.
class ObjectInstancePool : public Engine::Component {
 public:
  using Extends = Engine::Extends<ObjectInstancePool, Engine::Component>;
  static Engine::Ref<ObjectInstancePool> instance;

  // A vector per queue: handing out and taking back reuse its room (a deque frees and takes
  // blocks as the queue cycles).
  std::unordered_map<int, std::vector<Engine::Ref<Engine::GameObject>>> poolItemDict;
  int cahcedSize = 0;  // instances waiting in all queues

  static ObjectInstancePool* GetInstance();
  Engine::Transform* CollectionRoot();

  // An instance of the template: the oldest queued one (still a child of the collection root)
  // or a new one at the scene root with the template's placement. Null for a missing template.
  Engine::GameObject* GetItem(const PoolTemplate& refGameObj, bool activate = true);
  template <class T>
  T* GetItem(const PoolTemplate& refGameObj) {
    Engine::GameObject* go = GetItem(refGameObj, true);
    return go ? go->GetComponent<T>() : nullptr;
  }
  Engine::GameObject* CreateItem(const PoolTemplate& refGameObj);
  void AddItemToPool(Engine::GameObject* item);
  // Forgets everything; when any template was seen, the pool object goes with all it keeps.
  void Clear();

  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void Unqueue(int instanceID);
  Engine::Ref<Engine::Transform> collectionRoot;
  // Instance ids now in a queue, sorted (a set without a node per entry).
  std::vector<int> queued_;
};

}  // namespace ObjectPool
