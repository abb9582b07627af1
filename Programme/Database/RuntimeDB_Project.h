#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "Programme/Data/CharacterSkillDescData.h"
#include "Programme/Data/CharacterTheaterDialogueData.h"
#include "combat/Core/Scripts/Database.h"

namespace Data {
class CharacterData;
class CharacterResourceData;
class RuntimeAbilityData;
class TeamSkillTreeData;
class WeaponResourceData;
}  // namespace Data

namespace Game {

// The game's table registry: the character, attack and projectile tables hold the game's
// extended rows (CharacterData, AttackDataEx, ProjectileDataEx), and five tables of its own are
// added. Made by name ("Game.RuntimeDB_Project") through RuntimeData.
class RuntimeDB_Project : public Database {
 public:
  using Extends = Engine::Extends<RuntimeDB_Project, Database>;
  using TriggerTiming = Data::CharacterTheaterDialogueData::TriggerTiming;

  const ById<Data::CharacterDataBase>& CharacterDataDict() override;
  const ById<Data::AttackData>& AttackDataDict() override;
  const ById<Data::ProjectileData>& ProjectileDataDict() override;

  // Resource rows by character id (repeated id: error).
  const ById<Data::CharacterResourceData>& CharacterResourceDataDict();
  // Skill descriptions by character id, each list in table order.
  const OrderedDictionary<int, std::vector<std::shared_ptr<Data::CharacterSkillDescRow>>>& CharacterSkillDescDataDict();
  // The skills of one character (none without rows).
  std::vector<Data::CharacterSkillDescData> CharacterSkills(int characterID);
  // Dialogue rows by trigger timing, each list in table order.
  const OrderedDictionary<TriggerTiming, std::vector<std::shared_ptr<Data::CharacterTheaterDialogueData>>>&
  CharacterTheaterDialogueDataDict();
  // Ability rows by id (repeated id: error).
  const ById<Data::RuntimeAbilityData>& RuntimeAbilityDataDict();
  // Skill-tree nodes by id (repeated id: error).
  const ById<Data::TeamSkillTreeData>& TeamSkillTreeDataDict();
  // Weapon resource rows by id (repeated id: error).
  const ById<Data::WeaponResourceData>& WeaponResourceDataDict();

  // The character row of the id as the game's row; false (and null) when the table has none.
  bool TryGetCharacterData(int id, std::shared_ptr<Data::CharacterData>& data);
  std::shared_ptr<Data::CharacterData> GetCharacterData(int id);

 protected:
  std::optional<ById<Data::CharacterResourceData>> characterResourceDataDict;
  std::optional<OrderedDictionary<int, std::vector<std::shared_ptr<Data::CharacterSkillDescRow>>>> characterSkillDescDataDict;
  std::optional<OrderedDictionary<TriggerTiming, std::vector<std::shared_ptr<Data::CharacterTheaterDialogueData>>>>
      characterTheaterDialogueDataDict;
  std::optional<ById<Data::RuntimeAbilityData>> runtimeAbilityDataDict;
  std::optional<ById<Data::TeamSkillTreeData>> teamSkillTreeDataDict;
  std::optional<ById<Data::WeaponResourceData>> weaponResourceDataDict;
};

}  // namespace Game
