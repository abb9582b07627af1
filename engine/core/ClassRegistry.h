#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MessageArg.h"
#include "engine/templates/FieldType.h"

namespace Engine {

using MethodFn = std::function<void(Component&, std::span<const MessageArg>)>;

struct ClassInfo {
  std::string fullName;   // "Ravik.GamePlay.BattleSystem"
  std::string nameSpace;  // "Ravik.GamePlay"
  std::string shortName;  // "BattleSystem"
  std::type_index type = typeid(void);
  std::vector<std::type_index> bases;  // declared ancestors, nearest first
  int order = 0;                       // registration order
  // Makes a new instance viewed as the keyed type (the class itself or a declared base).
  std::unordered_map<std::type_index, std::function<void*()>> makers;
  std::function<Component*(GameObject&)> addTo;  // components only
  std::unordered_map<std::string, MethodFn> methods;
  // The class's authored field list (components only): templates, the field serialiser and
  // debug printing walk it.
  void (*visitFields)(Component& component, FieldSink& sink) = nullptr;
  // The same for other classes with a field list; `object` is the instance's most-derived
  // address (dynamic_cast<void*>).
  void (*visitObjectFields)(void* object, FieldSink& sink) = nullptr;
};

// Explicit registry of the classes that may be made by name. Names that arrive in data reach
// nothing but this table: an unknown name gives null and the caller's fallback.
class ClassRegistry {
 public:
  template <class T, class... Bases>
  static ClassInfo& Register(std::string fullName);

  static const ClassInfo* Find(std::string_view fullName);
  static const ClassInfo* Find(std::type_index type);
  template <class T>
  static const ClassInfo* Find() { return Find(std::type_index(typeid(T))); }

  // A new instance of the named class as a Base, or null when the name is unknown or the
  // class was not registered as a Base.
  template <class Base>
  static std::unique_ptr<Base> Create(std::string_view fullName) {
    const ClassInfo* info = Find(fullName);
    if (!info) return nullptr;
    auto it = info->makers.find(std::type_index(typeid(Base)));
    if (it == info->makers.end()) return nullptr;
    return std::unique_ptr<Base>(static_cast<Base*>(it->second()));
  }

  // Registered classes that declared `base` among their ancestors, in registration order.
  static std::vector<const ClassInfo*> DerivedFrom(std::type_index base);
  template <class Base>
  static std::vector<const ClassInfo*> DerivedFrom() { return DerivedFrom(std::type_index(typeid(Base))); }
  static std::vector<const ClassInfo*> InNamespace(std::string_view nameSpace);

  template <class T>
  static void RegisterMethod(std::string name, std::function<void(T&, std::span<const MessageArg>)> fn);
  // The method of the component's class (or of a registered ancestor), or null.
  static const MethodFn* FindMethod(const Component& component, std::string_view name);
  // Full name of the component's most derived registered class; empty when unregistered.
  static std::string_view NameOf(const Component& component);

 private:
  static ClassInfo& Emplace(std::string fullName, std::type_index type);
};

template <class T, class... Bases>
ClassInfo& ClassRegistry::Register(std::string fullName) {
  ClassInfo& info = Emplace(std::move(fullName), std::type_index(typeid(T)));
  info.bases = {std::type_index(typeid(Bases))...};
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    info.makers[std::type_index(typeid(T))] = [] { return static_cast<void*>(new T()); };
    (info.makers.emplace(std::type_index(typeid(Bases)),
                         [] { return static_cast<void*>(static_cast<Bases*>(new T())); }),
     ...);
    if constexpr (std::is_base_of_v<Component, T>) {
      info.addTo = [](GameObject& go) -> Component* { return go.template AddComponent<T>(); };
    }
  }
  if constexpr (std::is_base_of_v<Component, T>) {
    info.visitFields = [](Component& c, FieldSink& sink) { VisitFieldsErased(static_cast<T&>(c), sink); };
  } else if constexpr (FieldDetail::HasVisitFields<T>) {
    info.visitObjectFields = [](void* o, FieldSink& sink) { VisitFieldsErased(*static_cast<T*>(o), sink); };
  }
  return info;
}

template <class T>
void ClassRegistry::RegisterMethod(std::string name, std::function<void(T&, std::span<const MessageArg>)> fn) {
  const ClassInfo* found = Find<T>();
  if (!found) return;
  auto& info = const_cast<ClassInfo&>(*found);
  info.methods[std::move(name)] = [fn = std::move(fn)](Component& c, std::span<const MessageArg> args) {
    fn(static_cast<T&>(c), args);
  };
}

}  // namespace Engine
