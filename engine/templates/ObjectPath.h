#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class Component;
class GameObject;
class Object;

// Paths to objects and components inside one object tree, as templates write them:
//   "."                       the tree's root
//   "Body/Head"               a descendant, by child names from the root
//   "Body/Head:Ravik.X.HitBox" a component of that object by full class name (a registered base
//                             class name matches its subclasses; "Engine.Transform" is the transform)
// Paths never leave the tree: ".." and absolute paths find nothing.
namespace ObjectPath {

GameObject* FindObject(GameObject* root, std::string_view path);

// The component at `path`. Without a class part, the first component of the object for which
// `accepts` is true (any component when `accepts` is empty).
Component* FindComponent(GameObject* root, std::string_view path,
                         const std::function<bool(Component*)>& accepts = {});

// The object or component a path names ("Body" an object, "Body:X.Y" a component).
Object* Find(GameObject* root, std::string_view path, const std::function<bool(Component*)>& accepts = {});

// The path of `target` from `root` ("." for the root); empty when it lies outside the tree.
std::string Of(const GameObject* root, const GameObject* target);
// "path:Class.Name" for a registered component class, "path" otherwise; empty outside the tree.
std::string Of(const GameObject* root, const Component* target);

// Whether `component` is of the registered class `className` or declares it as a base.
bool IsOfClass(const Component& component, std::string_view className);

}  // namespace ObjectPath
}  // namespace Engine
