#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/Extends.h"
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
  std::vector<std::type_index> bases;  // the declared chain of bases (Extends.h), nearest first
  int order = 0;                       // registration order
  // Makes a new instance viewed as the keyed type (the class itself or a declared base).
  std::unordered_map<std::type_index, std::function<void*()>> makers;
  std::function<Component*(GameObject&)> addTo;  // components only
  std::unordered_map<std::string, MethodFn> methods;
  // The class's authored field list (VisitFields) over an instance given by its most derived
  // address (dynamic_cast<void*>): templates, the field serialiser and debug printing walk it.
  // Set for every class that declares one (components, state behaviours, ...).
  void (*visitFields)(void* object, FieldSink& sink) = nullptr;
};

// Explicit registry of the classes that may be made by name. Names that arrive in data reach
// nothing but this table: an unknown name gives null and the caller's fallback.
class ClassRegistry {
 public:
  // Registers T under its full name; its bases are the chain T declares (`using Extends`).
  template <class T>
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

  // Whether the class is T or declared T among its ancestors.
  template <class T>
  static bool IsA(const ClassInfo& info) {
    const std::type_index t(typeid(T));
    return info.type == t || std::find(info.bases.begin(), info.bases.end(), t) != info.bases.end();
  }
  // Adds the named class to `go` when it is a registered component class that IsA<T>; null, and
  // nothing added, when the name is unknown, names another kind of class or cannot be made.
  // Callers fall back on their default class.
  template <class T>
  static T* AddComponentAs(GameObject& go, std::string_view fullName) {
    const ClassInfo* info = fullName.empty() ? nullptr : Find(fullName);
    if (!info || !info->addTo || !IsA<T>(*info)) return nullptr;
    return dynamic_cast<T*>(info->addTo(go));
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
  template <class T, class... Bases>
  static ClassInfo& RegisterChain(std::string fullName, ClassChain::List<Bases...>);
};

template <class T>
ClassInfo& ClassRegistry::Register(std::string fullName) {
  return RegisterChain<T>(std::move(fullName), typename ClassChain::Of<T>::type{});
}

template <class T, class... Bases>
ClassInfo& ClassRegistry::RegisterChain(std::string fullName, ClassChain::List<Bases...>) {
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
  if constexpr (FieldDetail::HasVisitFields<T>) {
    info.visitFields = [](void* object, FieldSink& sink) { VisitFieldsErased(*static_cast<T*>(object), sink); };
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
