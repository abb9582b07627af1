#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/EnumNames.h"
#include "engine/core/Log.h"
#include "engine/math/Math.h"

namespace RavikCommon {

class CommonExtensions {
 public:
  // True when `str` is one of the names of E (case-sensitive).
  template <Engine::NamedEnum E>
  static bool Contain(E, std::string_view str) {
    return Engine::EnumFromName<E>(str).has_value();
  }

  // A deep copy: nothing of the copy is shared with `obj`. Containers copy element by element,
  // smart pointers point at a new copy of what they point at (null stays null), objects with a
  // Clone() are copied through it (it keeps the dynamic class of a record), objects with a
  // field list (VisitFields) get deep copies of their listed fields, other values their copy. Shared pointers that meet again in `obj` are copied once, so the copy keeps the
  // original's sharing. A pointer to a polymorphic class without Clone() does not compile:
  // copying it by its static class could drop the derived part.
  template <class T>
  static T DeepClone(const T& obj) {
    CloneMemo memo;
    return DeepCloneWith(obj, memo);
  }
  template <class T>
  static std::vector<T> Clone(const std::vector<T>& listToClone) {
    return DeepClone(listToClone);
  }
  static Engine::Vector3 Copy(const Engine::Vector3& origin) { return origin; }

  // One engine log line per element: "index: text".
  template <class T>
  static void Print(const std::vector<T>& listToPrint) {
    for (size_t i = 0; i < listToPrint.size(); ++i)
      Engine::Log::Info(std::to_string(i) + ": " + Text(listToPrint[i]));
  }

  // A uniformly drawn element; the list must not be empty (callers check).
  template <class T>
  static T& Random(std::vector<T>& list) {
    return list[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(list.size())))];
  }

  // Fisher-Yates from the end, with a generator of its own seeded from the clock.
  template <class T>
  static std::vector<T>& Shuffle(std::vector<T>& list) {
    auto seed = static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count());
    return Shuffle(list, seed);
  }
  template <class T>
  static std::vector<T>& Shuffle(std::vector<T>& list, int seed) {
    Engine::RandomSource rng(seed);
    size_t n = list.size();
    while (n > 1) {
      size_t k = static_cast<size_t>(rng.Range(0, static_cast<int>(n)));
      --n;
      std::swap(list[k], list[n]);
    }
    return list;
  }

 private:
  // Copies already made, by the address of the original.
  using CloneMemo = std::unordered_map<const void*, std::shared_ptr<void>>;
  struct FieldCloner;

  template <class T>
  struct IsSharedPtr : std::false_type {};
  template <class U>
  struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {};
  template <class T>
  struct IsUniquePtr : std::false_type {};
  template <class U, class D>
  struct IsUniquePtr<std::unique_ptr<U, D>> : std::true_type {};
  template <class T>
  struct IsOptional : std::false_type {};
  template <class U>
  struct IsOptional<std::optional<U>> : std::true_type {};
  template <class T>
  struct IsPair : std::false_type {};
  template <class A, class B>
  struct IsPair<std::pair<A, B>> : std::true_type {};

  // A new object copied from `from`, of its own dynamic class.
  template <class U>
  static std::shared_ptr<U> CopyPointee(const U& from, CloneMemo& memo) {
    using V = std::remove_const_t<U>;
    if constexpr (requires { from.Clone(); }) {
      auto made = from.Clone();
      if constexpr (IsSharedPtr<decltype(made)>::value || IsUniquePtr<decltype(made)>::value) {
        std::shared_ptr<typename decltype(made)::element_type> shared = std::move(made);
        return std::dynamic_pointer_cast<U>(shared);
      } else {
        return std::make_shared<V>(std::move(made));
      }
    } else {
      static_assert(!std::is_polymorphic_v<V> || std::is_final_v<V>,
                    "DeepClone: a polymorphic class needs a Clone() that keeps its dynamic class");
      return std::make_shared<V>(DeepCloneWith(static_cast<const V&>(from), memo));
    }
  }

  template <class T>
  static T DeepCloneWith(const T& obj, CloneMemo& memo) {
    if constexpr (IsSharedPtr<T>::value) {
      using U = typename T::element_type;
      if (!obj) return nullptr;
      const void* key = static_cast<const void*>(obj.get());
      if (auto seen = memo.find(key); seen != memo.end()) return std::static_pointer_cast<U>(seen->second);
      std::shared_ptr<U> copy = CopyPointee<U>(*obj, memo);
      memo.emplace(key, std::const_pointer_cast<std::remove_const_t<U>>(copy));
      return copy;
    } else if constexpr (IsUniquePtr<T>::value) {
      using U = typename T::element_type;
      if (!obj) return nullptr;
      if constexpr (requires { obj->Clone(); }) {
        auto made = obj->Clone();
        if constexpr (IsUniquePtr<decltype(made)>::value) {
          return T(static_cast<U*>(made.release()));
        } else {
          return T(new U(std::move(made)));
        }
      } else {
        static_assert(!std::is_polymorphic_v<U> || std::is_final_v<U>,
                      "DeepClone: a polymorphic class needs a Clone() that keeps its dynamic class");
        return T(new U(DeepCloneWith(static_cast<const U&>(*obj), memo)));
      }
    } else if constexpr (IsOptional<T>::value) {
      if (!obj) return std::nullopt;
      return T(DeepCloneWith(*obj, memo));
    } else if constexpr (IsPair<T>::value) {
      return T(DeepCloneWith(obj.first, memo), DeepCloneWith(obj.second, memo));
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string>) {
      return obj;
    } else if constexpr (requires { obj.Clone(); requires std::is_same_v<decltype(obj.Clone()), T>; }) {
      return obj.Clone();
    } else if constexpr (requires { typename T::key_type; typename T::mapped_type; obj.begin(); }) {
      T out;
      for (const auto& [key, value] : obj) out.emplace(DeepCloneWith(key, memo), DeepCloneWith(value, memo));
      return out;
    } else if constexpr (requires { typename T::value_type; obj.begin(); obj.end(); }) {
      T out;
      if constexpr (requires { out.reserve(obj.size()); }) out.reserve(obj.size());
      for (const auto& e : obj) out.push_back(DeepCloneWith(e, memo));
      return out;
    } else if constexpr (requires(T& t, FieldCloner& v) { t.VisitFields(v); }) {
      // Objects with a field list: a copy whose listed fields are deep copies.
      T copy(obj);
      FieldCloner cloner{memo};
      copy.VisitFields(cloner);
      return copy;
    } else {
      // Plain values: their copy shares nothing.
      return T(obj);
    }
  }

  // Replaces each listed field of a fresh copy by its deep copy.
  struct FieldCloner {
    CloneMemo& memo;
    template <class U, class... Rest>
    void operator()(std::string_view, U& field, Rest&&...) {
      field = DeepCloneWith(field, memo);
    }
  };

  template <class T>
  static std::string Text(const T& v) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(v));
    } else if constexpr (requires { v.ToString(); }) {
      return v.ToString();
    } else if constexpr (requires { v == nullptr; *v; }) {
      return v == nullptr ? std::string() : Text(*v);
    } else {
      std::ostringstream out;
      out << v;
      return out.str();
    }
  }
};

}  // namespace RavikCommon
