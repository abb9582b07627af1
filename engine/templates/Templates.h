#pragma once
#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/templates/ObjectTemplate.h"

namespace Engine {

class Component;
class GameObject;
class Scene;
class Transform;

namespace Templates {

// Makes the template's object tree in the current world and returns its root (the first root of
// a scene template); null for a template without objects.
//
// The tree is built inactive: every object, component, field and reference is in place before
// the first Awake. The root then takes the template's active flag, so Awake and OnEnable run in
// the engine's order (each object, parents before children, components in template order),
// unless the template root or `parent` is inactive (then they run at its activation).
// With a parent and worldPositionStays false the template's transform is local to the parent;
// with true it is the world pose kept while attaching. Names are the template's.
GameObject* Instantiate(const ObjectTemplate& objectTemplate, Transform* parent = nullptr,
                        bool worldPositionStays = false);
GameObject* Instantiate(const std::shared_ptr<const ObjectTemplate>& objectTemplate, Transform* parent = nullptr,
                        bool worldPositionStays = false);
// The root placed at a world position and rotation (under `parent` when given).
GameObject* Instantiate(const ObjectTemplate& objectTemplate, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Every root of `objectTemplate` as root objects of `scene` (scenes use this). Returns the roots.
std::vector<GameObject*> InstantiateRoots(const ObjectTemplate& objectTemplate, Scene* scene);

// A template of a live object tree (names, flags, transforms, components through their field
// lists; references inside the tree become paths, references outside it keep their target).
// Components whose class is not registered are left out (one warning per class).
std::shared_ptr<const ObjectTemplate> FromObject(const GameObject& root);

// The JSON template of a live tree (references outside it are written as null).
JSONNode ToJson(const GameObject& root);

// Indented text of a live tree: objects, components and their field values.
std::string DebugString(const GameObject& root);

}  // namespace Templates

// A copy of a live object tree, made through the field lists (object pools use it). The copy
// is placed like `original` relative to `parent` (local pose) or keeps its world pose.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
// A copy of the component's object; returns the copy's matching component.
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr, bool worldPositionStays = false);

// Registers what the templates and assets layer adds by name (idempotent): the animator
// controller resolver over the asset catalogue.
void RegisterTemplateClasses();

namespace TemplatesDetail {
Component* MatchingComponent(const Component& original, GameObject& copy);
}

template <class T>
T* Instantiate(const T* component, Transform* parent, bool worldPositionStays) {
  if (!component) return nullptr;
  GameObject* copy = Instantiate(component->gameObject(), parent, worldPositionStays);
  if (!copy) return nullptr;
  return dynamic_cast<T*>(TemplatesDetail::MatchingComponent(*component, *copy));
}

}  // namespace Engine
