/*
 * Stores one record per registered class name and answers lookups by name, type, base or
 * namespace. Registration goes through Emplace, which creates the record and indexes it; the
 * templates in the header then fill in its bases, makers and field visitor. Queries see only what
 * has been registered by the time they run.
 */
#include "engine/core/ClassRegistry.h"

#include <algorithm>
#include <map>

namespace Engine {
namespace {
struct Store {
  // Owns the records through pointers, so the addresses held by both maps stay valid as the vector
  // grows.
  std::vector<std::unique_ptr<ClassInfo>> infos;
  std::map<std::string, ClassInfo*, std::less<>> byName;
  std::unordered_map<std::type_index, ClassInfo*> byType;
};
Store& S() {
  static Store store;
  return store;
}
}  // namespace

ClassInfo& ClassRegistry::Emplace(std::string fullName, std::type_index type) {
  auto& s = S();
  // A repeated name gets its existing record back, with its order and methods kept.
  if (auto it = s.byName.find(fullName); it != s.byName.end()) return *it->second;
  auto info = std::make_unique<ClassInfo>();
  info->fullName = fullName;
  // Splits at the last dot: "Engine.AimConstraint" gives "Engine" and "AimConstraint"; without a
  // dot the namespace is empty.
  auto dot = fullName.rfind('.');
  info->nameSpace = dot == std::string::npos ? std::string{} : fullName.substr(0, dot);
  info->shortName = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
  info->type = type;
  info->order = static_cast<int>(s.infos.size());
  ClassInfo* raw = info.get();
  s.infos.push_back(std::move(info));
  s.byName.emplace(std::move(fullName), raw);
  s.byType.emplace(type, raw);  // first name wins for a type registered twice
  return *raw;
}

const ClassInfo* ClassRegistry::Find(std::string_view fullName) {
  auto& s = S();
  auto it = s.byName.find(fullName);
  return it == s.byName.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::Find(std::type_index type) {
  auto& s = S();
  auto it = s.byType.find(type);
  return it == s.byType.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassRegistry::DerivedFrom(std::type_index base) {
  std::vector<const ClassInfo*> out;
  for (auto& info : S().infos)
    if (info->type != base && std::find(info->bases.begin(), info->bases.end(), base) != info->bases.end())
      out.push_back(info.get());
  return out;
}

std::vector<const ClassInfo*> ClassRegistry::InNamespace(std::string_view nameSpace) {
  std::vector<const ClassInfo*> out;
  for (auto& info : S().infos)
    if (info->nameSpace == nameSpace) out.push_back(info.get());
  return out;
}

// Starts from the object's dynamic type, so a component whose own class is unregistered finds
// nothing, even if an ancestor has the method. The bases are stored nearest first, so the closest
// registered ancestor that has the method wins.
const MethodFn* ClassRegistry::FindMethod(const Component& component, std::string_view name) {
  const ClassInfo* info = Find(std::type_index(typeid(component)));
  if (!info) return nullptr;
  std::string key(name);
  if (auto it = info->methods.find(key); it != info->methods.end()) return &it->second;
  for (auto base : info->bases)
    if (const ClassInfo* b = Find(base))
      if (auto it = b->methods.find(key); it != b->methods.end()) return &it->second;
  return nullptr;
}

std::string_view ClassRegistry::NameOf(const Component& component) {
  const ClassInfo* info = Find(std::type_index(typeid(component)));
  return info ? std::string_view(info->fullName) : std::string_view{};
}

}  // namespace Engine
