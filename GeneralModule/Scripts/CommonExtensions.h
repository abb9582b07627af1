#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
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

  // A deep copy: value types copy deeply; owned pointers are cloned through their copy.
  template <class T>
  static T DeepClone(const T& obj) {
    if constexpr (requires { obj.Clone(); }) {
      return obj.Clone();
    } else {
      return T(obj);
    }
  }
  template <class T>
  static std::vector<T> Clone(const std::vector<T>& listToClone) {
    std::vector<T> out;
    out.reserve(listToClone.size());
    for (const auto& e : listToClone) out.push_back(DeepClone(e));
    return out;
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
