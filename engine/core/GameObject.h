#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MessageArg.h"
#include "engine/core/Object.h"

namespace Engine {

class Scene;
class Transform;
class World;

class GameObject : public Object {
 public:
  // Objects are made through World::CreateGameObject (or GameObject::Create for the current world).
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Transform* transform() const { return transform_; }
  World& world() const { return *world_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);

  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  Scene* scene() const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // By full class name through the class registry; null for an unknown name.
  Component* AddComponent(std::string_view className);

  // The first live component that is a T (derived classes included), or null. Answers are
  // remembered per type until the component list changes or the answer is destroyed.
  template <class T>
  T* GetComponent() const {
    const std::type_info* type = &typeid(T);
    if (const Lookup* hit = FindLookup(type)) return static_cast<T*>(hit->cast);
    Component* owner = nullptr;
    T* found = nullptr;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) {
          owner = c.get();
          found = t;
          break;
        }
    Remember(type, owner, found);
    return found;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    ForEachComponent<T>([&out](T* t) { out.push_back(t); });
    return out;
  }
  // Calls f with each live component of type T, in order, without allocating.
  template <class T, class F>
  void ForEachComponent(F&& f) const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) f(t);
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Changes whenever a component is added or removed; callers that keep something worked out
  // from the component list compare it.
  unsigned componentsVersion() const {
    SyncLookups();
    return componentsVersion_;
  }

  // Calls the registered method `method` on every component that has one; silent when
  // nobody answers.
  void SendMessage(std::string_view method, const MessageArg& arg = {}) const;

  // First active object with this name / tag in the current world.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);

 private:
  friend class World;
  friend class Transform;
  GameObject(World& world, std::string name, std::unique_ptr<Transform> transform);
  void Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy(bool parentActive);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  // A remembered GetComponent answer: the component (null for none) and it cast to the type.
  struct Lookup {
    const std::type_info* type = nullptr;
    Component* component = nullptr;
    void* cast = nullptr;
  };
  static constexpr int kLookupSlots = 8;
  // Components are only appended by Attach (which forgets the answers) and only removed by the
  // world, which shrinks the list: a size other than the one the answers were found in means
  // a removal.
  void SyncLookups() const {
    if (lookupListSize_ != components_.size()) ForgetLookups();
  }
  void ForgetLookups() const {
    lookupCount_ = 0;
    lookupNext_ = 0;
    lookupListSize_ = components_.size();
    ++componentsVersion_;
  }
  const Lookup* FindLookup(const std::type_info* type) const {
    SyncLookups();
    for (int i = 0; i < lookupCount_; ++i) {
      const Lookup& e = lookups_[i];
      if (e.type != type) continue;
      // A destroyed answer gives way to the next live component of the type.
      return e.component && e.component->destroyed_ ? nullptr : &e;
    }
    return nullptr;
  }
  void Remember(const std::type_info* type, Component* component, void* cast) const;

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  Scene* scene_ = nullptr;  // for root objects; children answer their root's scene
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  mutable Lookup lookups_[kLookupSlots];
  mutable int lookupCount_ = 0;
  mutable int lookupNext_ = 0;  // the slot a new answer replaces once all are taken
  mutable size_t lookupListSize_ = 0;
  mutable unsigned componentsVersion_ = 0;
};

}  // namespace Engine

#include "engine/core/Transform.h"

namespace Engine {

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_) {
    if (c->destroyed_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (int i = 0; i < transform_->childCount(); ++i) {
    transform_->GetChild(i)->gameObject()->CollectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, false);
  return out;
}
template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (Transform* t = transform_; t; t = t->parent()) {
    GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (auto* c = go->GetComponent<T>()) return c;
  }
  return nullptr;
}
template <class T>
std::vector<T*> GameObject::GetComponentsInParent(bool includeInactive) const {
  std::vector<T*> out;
  for (Transform* t = transform_; t; t = t->parent()) {
    GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (T* c : go->GetComponents<T>()) out.push_back(c);
  }
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}

}  // namespace Engine
