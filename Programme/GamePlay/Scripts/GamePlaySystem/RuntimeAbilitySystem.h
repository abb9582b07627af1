#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/Core/Scripts/OrderedDictionary.h"
#include "engine/core/Object.h"

namespace Data {
class RuntimeAbilityData;
}

namespace Ravik::GamePlay {

class CharacterBase;

// The run's in-run abilities: which the party may ever get, which can be offered now (not yet
// picked, prerequisite met), which were picked at which pick level, and the offer's draw.
class RuntimeAbilitySystem {
 public:
  using AbilityPtr = std::shared_ptr<Data::RuntimeAbilityData>;

  std::vector<int> primaryAbilityPool;
  Game::OrderedDictionary<int, AbilityPtr> availableAbilityDict;
  std::map<int, std::vector<int>> levelSelectedDict;
  std::vector<int> allSelectledList;
  int currentLevel = 0;

  const std::vector<Engine::Ref<CharacterBase>>& CharacterList() const { return characterList_; }

  static std::unique_ptr<RuntimeAbilitySystem> CreateInstance(const std::vector<CharacterBase*>& characterList);
  void Setup(const std::vector<CharacterBase*>& characterList);
  void BuildAbilityPool();
  // Up to rollCount distinct available abilities; shuffled (from the shared random) only when
  // there are more than asked for, else all of them in pool order.
  std::vector<AbilityPtr> Roll(int rollCount) const;
  void Pick(const Data::RuntimeAbilityData& pickData);
  // The buff on every character of the party that has a buff control.
  void ApplyBuff(const std::string& buffKey) const;
  std::vector<AbilityPtr> GetPickedAbilities() const;
  void GoNextLevel() { ++currentLevel; }
  void Reset();

 private:
  std::vector<Engine::Ref<CharacterBase>> characterList_;
};

}  // namespace Ravik::GamePlay
