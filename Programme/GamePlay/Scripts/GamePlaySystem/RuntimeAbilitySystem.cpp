/*
 * Decides which abilities a party can be offered during a run and records what it picks. Setup
 * filters the ability table by the party's character ids into primaryAbilityPool, BuildAbilityPool
 * narrows that to the current offer, and Roll draws from the offer. Pick stores a choice and
 * rebuilds the offer, so its effect shows in the next Roll.
 */
#include "Programme/GamePlay/Scripts/GamePlaySystem/RuntimeAbilitySystem.h"

#include <algorithm>
#include <climits>

#include "GeneralModule/Scripts/CommonExtensions.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/math/Random.h"

namespace Ravik::GamePlay {

namespace {
// Null when there is no project database; the pool then stays empty and GetPickedAbilities returns
// nothing.
const Game::Database::ById<Data::RuntimeAbilityData>* Table() {
  auto db = Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>();
  return db ? &db->RuntimeAbilityDataDict() : nullptr;
}
bool Picked(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }
}  // namespace

std::unique_ptr<RuntimeAbilitySystem> RuntimeAbilitySystem::CreateInstance(
    const std::vector<CharacterBase*>& characterList) {
  auto system = std::make_unique<RuntimeAbilitySystem>();
  system->Setup(characterList);
  return system;
}

void RuntimeAbilitySystem::Setup(const std::vector<CharacterBase*>& characterList) {
  characterList_.clear();
  std::vector<int> ids;
  for (CharacterBase* c : characterList) {
    // A null character keeps its slot but adds no id, which is why ApplyBuff tests each entry.
    characterList_.emplace_back(c);
    if (c && c->characterData) ids.push_back(c->characterData->id);
  }
  primaryAbilityPool.clear();
  if (const auto* table = Table()) {
    for (const auto& [id, row] : *table) {
      if (!row) continue;
      // A restrictCharacterID of 0 or less suits any party. With party ids 3 and 7, a row
      // restricted to 7 enters the pool and one restricted to 5 does not.
      if (row->restrictCharacterID <= 0 || Picked(ids, row->restrictCharacterID)) primaryAbilityPool.push_back(id);
    }
  }
  BuildAbilityPool();
}

void RuntimeAbilitySystem::BuildAbilityPool() {
  availableAbilityDict.Clear();
  const auto* table = Table();
  if (!table) return;
  for (int id : primaryAbilityPool) {
    if (Picked(allSelectledList, id)) continue;
    AbilityPtr row;
    if (!table->TryGetValue(id, row) || !row) continue;
    // A row with prerequisite 12 stays out until 12 is in allSelectledList.
    if (row->prerequisite <= 0 || Picked(allSelectledList, row->prerequisite)) availableAbilityDict.TryAdd(id, row);
  }
}

std::vector<RuntimeAbilitySystem::AbilityPtr> RuntimeAbilitySystem::Roll(int rollCount) const {
  std::vector<int> keys;
  for (const auto& [id, row] : availableAbilityDict) keys.push_back(id);
  if (rollCount < static_cast<int>(keys.size()))
    RavikCommon::CommonExtensions::Shuffle(keys, Engine::Random::Range(INT_MIN, INT_MAX));
  std::vector<AbilityPtr> out;
  // Asking for 5 with 3 keys gives 3, and a negative count gives an empty result.
  const int n = std::clamp(rollCount, 0, static_cast<int>(keys.size()));
  for (int i = 0; i < n; ++i) out.push_back(availableAbilityDict.GetValueOrDefault(keys[i]));
  return out;
}

void RuntimeAbilitySystem::Pick(const Data::RuntimeAbilityData& pickData) {
  levelSelectedDict[currentLevel].push_back(pickData.id);
  // Must come before the rebuild, which reads this list to drop the picked id and to let in the
  // rows that depend on it.
  allSelectledList.push_back(pickData.id);
  BuildAbilityPool();
}

void RuntimeAbilitySystem::ApplyBuff(const std::string& buffKey) const {
  for (const auto& c : characterList_)
    if (c)
      if (BuffSystem::BuffControlBase* buffs = c->BuffControl()) buffs->AddBuff(buffKey, nullptr, 1);
}

// Keeps pick order and leaves out ids that have no row in the table.
std::vector<RuntimeAbilitySystem::AbilityPtr> RuntimeAbilitySystem::GetPickedAbilities() const {
  std::vector<AbilityPtr> out;
  const auto* table = Table();
  for (int id : allSelectledList) {
    AbilityPtr row;
    if (table && table->TryGetValue(id, row) && row) out.push_back(row);
  }
  return out;
}

void RuntimeAbilitySystem::Reset() {
  currentLevel = 0;
  availableAbilityDict.Clear();
  levelSelectedDict.clear();
}

}  // namespace Ravik::GamePlay
