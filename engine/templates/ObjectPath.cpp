/*
 * Converts between objects in a tree and textual paths relative to a root, such as
 * "Body/Head:Class.Name". Of writes a path by climbing the parents; FindObject and FindComponent
 * read one back, the latter choosing a component by class name and the caller's filter. Failed
 * lookups give null, and a target outside the root gives an empty path.
 */
#include "engine/templates/ObjectPath.h"

#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Engine::ObjectPath {

namespace {
constexpr std::string_view kTransformClass = "Engine.Transform";

// Refuses empty segments and "..", so "/Body", "Body//Head" and "Body/../Head" all fail before
// Transform::Find sees them.
bool SafePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}
}  // namespace

GameObject* FindObject(GameObject* root, std::string_view path) {
  if (!root || path.empty()) return nullptr;
  if (path == ".") return root;
  // "./Body" becomes "Body", while a bare "./" becomes empty and SafePath refuses it.
  if (path.starts_with("./")) path.remove_prefix(2);
  if (!SafePath(path)) return nullptr;
  Transform* t = root->transform()->Find(path);
  return t ? t->gameObject() : nullptr;
}

bool IsOfClass(const Component& component, std::string_view className) {
  if (className == kTransformClass) return dynamic_cast<const Transform*>(&component) != nullptr;
  const ClassInfo* info = ClassRegistry::Find(std::type_index(typeid(component)));
  if (!info) return false;
  if (info->fullName == className) return true;
  // A path may also name a base: one listed base whose registered full name matches is enough.
  for (auto base : info->bases)
    if (const ClassInfo* b = ClassRegistry::Find(base); b && b->fullName == className) return true;
  return false;
}

Component* FindComponent(GameObject* root, std::string_view path, const std::function<bool(Component*)>& accepts) {
  std::string_view objectPath = path;
  std::string_view className;
  // Splitting at the last colon turns "Body:X.Y" into "Body" and "X.Y"; ":X.Y" leaves an empty
  // object path, which then means the root.
  if (auto colon = path.rfind(':'); colon != std::string_view::npos) {
    objectPath = path.substr(0, colon);
    className = path.substr(colon + 1);
  }
  if (objectPath.empty()) objectPath = ".";
  GameObject* go = FindObject(root, objectPath);
  if (!go) return nullptr;
  // The first component to pass wins, so with neither class name nor filter it is the first one
  // not pending destruction.
  for (auto& c : go->components()) {
    if (c->IsDestroyPending()) continue;
    if (!className.empty() && !IsOfClass(*c, className)) continue;
    if (accepts && !accepts(c.get())) continue;
    return c.get();
  }
  return nullptr;
}

Object* Find(GameObject* root, std::string_view path, const std::function<bool(Component*)>& accepts) {
  if (path.find(':') != std::string_view::npos) return FindComponent(root, path, accepts);
  return FindObject(root, path);
}

std::string Of(const GameObject* root, const GameObject* target) {
  if (!root || !target) return {};
  if (root == target) return ".";
  std::vector<const std::string*> names;
  const Transform* t = target->transform();
  for (; t && t != root->transform(); t = t->parent()) names.push_back(&t->gameObject()->name());
  if (!t) return {};
  std::string out;
  // Names were gathered from the target upwards, so Head, Body is joined backwards into
  // "Body/Head".
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += **it;
  }
  return out;
}

std::string Of(const GameObject* root, const Component* target) {
  if (!target) return {};
  std::string path = Of(root, target->gameObject());
  if (path.empty()) return {};
  if (dynamic_cast<const Transform*>(target)) return path + ":" + std::string(kTransformClass);
  std::string_view name = ClassRegistry::NameOf(*target);
  // A class without a registered name leaves the bare object path.
  if (!name.empty()) path += ":" + std::string(name);
  return path;
}

}  // namespace Engine::ObjectPath
