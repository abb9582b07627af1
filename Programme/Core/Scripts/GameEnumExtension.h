#pragma once
#include <string>

#include "Programme/Core/Scripts/GameEnum.h"
#include "engine/core/EnumNames.h"

namespace Game {

class GameEnumExtension {
 public:
  GameEnumExtension() = delete;

  // One record per type and sub id whose quantity grows and shrinks: 5 to 9 and 11 to 16.
  static bool IsStackableItem(GameEnum::ItemType itemType);
  // Gem, Gold, Stone.
  static bool IsCurrency(GameEnum::ItemType itemType);
  // Rarity 1..10 by table; every other rarity is Mythic.
  static GameEnum::EquipmentDisplayRarity EquipmentRarityToDisplay(int rarity);
  // The term "UI/TaskType_" + the enumerator's name (its number when it has none), translated.
  static std::string TaskTypeName(GameEnum::TaskType taskType);

  // The enumerator's name, or its decimal value when it has none.
  template <Engine::NamedEnum E>
  static std::string NameOf(E value) {
    std::string_view name = Engine::EnumName(value);
    if (!name.empty()) return std::string(name);
    return std::to_string(static_cast<long long>(value));
  }
};

}  // namespace Game
