#pragma once
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "Programme/Core/Scripts/ResourceID.h"

namespace RavikCommon {

// A public static field of a constants holder, for RegisterResourcesIdentifierName.
struct ResourceIdentifierField;

// The small integer id of an object template. The value and its operations live here; the
// game's named constants come from its own list (Programme/Core/Scripts/ResourceID.h).
struct ResourceIdentifier {
  int id = 0;

  constexpr ResourceIdentifier() = default;
  constexpr ResourceIdentifier(int value) : id(value) {}
  constexpr operator int() const { return id; }

  constexpr bool Equals(const ResourceIdentifier& other) const { return id == other.id; }
  friend constexpr bool operator==(ResourceIdentifier a, ResourceIdentifier b) { return a.id == b.id; }
  friend constexpr bool operator!=(ResourceIdentifier a, ResourceIdentifier b) { return a.id != b.id; }
  std::size_t GetHashCode() const { return std::hash<int>{}(id); }
  std::string ToString() const { return std::to_string(id); }

#define KORVANE_DECLARE_RESOURCE_ID(name, value) static const ResourceIdentifier name;
  KORVANE_RESOURCE_IDENTIFIERS(KORVANE_DECLARE_RESOURCE_ID)
#undef KORVANE_DECLARE_RESOURCE_ID

  // The named constants in the order they are listed.
  static std::span<const ResourceIdentifierField> ResourceIdentifierFields();
};

#define KORVANE_DEFINE_RESOURCE_ID(name, value) inline constexpr ResourceIdentifier ResourceIdentifier::name{value};
KORVANE_RESOURCE_IDENTIFIERS(KORVANE_DEFINE_RESOURCE_ID)
#undef KORVANE_DEFINE_RESOURCE_ID

struct ResourceIdentifierField {
  std::string_view name;
  ResourceIdentifier value;
};

inline std::span<const ResourceIdentifierField> ResourceIdentifier::ResourceIdentifierFields() {
#define KORVANE_RESOURCE_ID_FIELD(name, value) {#name, ResourceIdentifier{value}},
  static constexpr ResourceIdentifierField fields[] = {KORVANE_RESOURCE_IDENTIFIERS(KORVANE_RESOURCE_ID_FIELD)};
#undef KORVANE_RESOURCE_ID_FIELD
  return fields;
}

}  // namespace RavikCommon

template <>
struct std::hash<RavikCommon::ResourceIdentifier> {
  std::size_t operator()(const RavikCommon::ResourceIdentifier& r) const noexcept { return std::hash<int>{}(r.id); }
};
