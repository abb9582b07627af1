#pragma once
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace Engine {

// Names of an enumeration's values, for code that reads or tests them by name.
// Specialise EnumNames<E> with `static constexpr std::pair<E, std::string_view> entries[]`.
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = requires { EnumNames<E>::entries; };

template <NamedEnum E>
std::optional<E> EnumFromName(std::string_view name) {
  for (const auto& [value, n] : EnumNames<E>::entries)
    if (n == name) return value;
  return std::nullopt;
}

template <NamedEnum E>
std::string_view EnumName(E value) {
  for (const auto& [v, n] : EnumNames<E>::entries)
    if (v == value) return n;
  return {};
}

}  // namespace Engine
