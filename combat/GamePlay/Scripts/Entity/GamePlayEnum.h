#pragma once
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/core/EnumNames.h"

namespace Ravik::GamePlay {

// The side an entity fights for. Stored in design data and compared as numbers.
enum class EntityParty : std::int32_t {
  Player = 0,
  Ally = 1,
  Enemy = 2,
  Neutral = 9,
  SceneObject = 10,
};

// Flags over EntityParty: the bit of a party is 1 << its value.
enum class EntityPartyMask : std::int32_t {
  Nothing = 0,
  Player = 1 << 0,
  Ally = 1 << 1,
  Enemy = 1 << 2,
  Neutral = 1 << 9,
  SceneObject = 1 << 10,
};

constexpr EntityPartyMask operator|(EntityPartyMask a, EntityPartyMask b) {
  return static_cast<EntityPartyMask>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr EntityPartyMask operator&(EntityPartyMask a, EntityPartyMask b) {
  return static_cast<EntityPartyMask>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr EntityPartyMask& operator|=(EntityPartyMask& a, EntityPartyMask b) { return a = a | b; }

// Holder of nothing; the enumerations above share its source unit.
class GamePlayEnum {};

class EnumExtension {
 public:
  // True when the party's bit is set in the mask; false for a value outside EntityParty.
  static bool IsAvailable(EntityPartyMask mask, EntityParty party);
  // The mask bit of a party; Nothing for a value outside EntityParty.
  static EntityPartyMask ToMask(EntityParty party);
};

}  // namespace Ravik::GamePlay

namespace Engine {

template <>
struct EnumNames<Ravik::GamePlay::EntityParty> {
  using E = Ravik::GamePlay::EntityParty;
  static constexpr std::pair<E, std::string_view> entries[] = {{E::Player, "Player"},
                                                              {E::Ally, "Ally"},
                                                              {E::Enemy, "Enemy"},
                                                              {E::Neutral, "Neutral"},
                                                              {E::SceneObject, "SceneObject"}};
};

template <>
struct EnumNames<Ravik::GamePlay::EntityPartyMask> {
  using E = Ravik::GamePlay::EntityPartyMask;
  static constexpr std::pair<E, std::string_view> entries[] = {{E::Nothing, "Nothing"},
                                                              {E::Player, "Player"},
                                                              {E::Ally, "Ally"},
                                                              {E::Enemy, "Enemy"},
                                                              {E::Neutral, "Neutral"},
                                                              {E::SceneObject, "SceneObject"}};
};

}  // namespace Engine
