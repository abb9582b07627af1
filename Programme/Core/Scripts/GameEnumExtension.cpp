/*
 * Classifies item types by numeric range, maps equipment rarities to display tiers through a table
 * and builds translated task names.
 */
#include "Programme/Core/Scripts/GameEnumExtension.h"

#include "Programme/Core/Scripts/Translate.h"

namespace Game {

bool GameEnumExtension::IsStackableItem(GameEnum::ItemType itemType) {
  const int v = static_cast<int>(itemType);
  // Leaves out 10 (Equipment), and 4 and 17, which IsCurrency rejects too.
  return (v >= 5 && v <= 9) || (v >= 11 && v <= 16);
}

bool GameEnumExtension::IsCurrency(GameEnum::ItemType itemType) {
  const int v = static_cast<int>(itemType);
  return v >= 1 && v <= 3;
}

GameEnum::EquipmentDisplayRarity GameEnumExtension::EquipmentRarityToDisplay(int rarity) {
  using R = GameEnum::EquipmentDisplayRarity;
  static constexpr R table[10] = {R::Normal, R::Great, R::Rare, R::Epic, R::Epic,
                                  R::Epic, R::Legendary, R::Legendary, R::Legendary, R::Legendary};
  // Guards the index below: rarity 10 reads table[9], while 0 and 11 stop here.
  if (rarity < 1 || rarity > 10) return R::Mythic;
  return table[rarity - 1];
}

std::string GameEnumExtension::TaskTypeName(GameEnum::TaskType taskType) {
  return Translate::T("UI/TaskType_" + NameOf(taskType));
}

}  // namespace Game
