#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/ClassRegistry.h"

namespace RavikCommon {

// Questions about the system's own classes, answered from the class registry.
class ReflectionHelpers {
 public:
  // Every registered class deriving (directly or not) from Base, not Base itself, in
  // registration order.
  template <class Base>
  static std::vector<const Engine::ClassInfo*> GetAllDerivedTypes() {
    return Engine::ClassRegistry::DerivedFrom<Base>();
  }
  // Every registered class whose namespace is exactly `in_namespace`.
  static std::vector<const Engine::ClassInfo*> GetAllTypesInNamespace(std::string_view in_namespace) {
    return Engine::ClassRegistry::InNamespace(in_namespace);
  }
  // A new instance of `in_namespace` + "." + `in_className` (or `in_className` alone for an
  // empty namespace) as a T; null when there is no such class or it is not a T.
  template <class T>
  static std::unique_ptr<T> ActivatorCreateInstance(std::string_view in_namespace, std::string_view in_className) {
    std::string name = in_namespace.empty() ? std::string(in_className)
                                            : std::string(in_namespace) + "." + std::string(in_className);
    return Engine::ClassRegistry::Create<T>(name);
  }
};

}  // namespace RavikCommon
