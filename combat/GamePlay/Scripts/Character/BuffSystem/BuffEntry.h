#pragma once
#include <memory>
#include <string>
#include <vector>

#include "combat/GamePlay/Data/BuffData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/FormulaEntry.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {
class CharacterBase;
}

namespace Ravik::GamePlay::BuffSystem {

class BuffControlBase;
class BuffEntry;

// Buffs added together under one group name.
class BuffGroup {
 public:
  BuffGroup(std::string groupKey) : key(std::move(groupKey)) {}
  std::string key;
  // The members; the group does not keep them alive.
  std::vector<std::weak_ptr<BuffEntry>> buffEntryList;
};

// One buff as the buff system holds it: a copy of its table row (or only its key) with the
// holder's run-time state.
class BuffEntry : public Data::BuffData {
 public:
  explicit BuffEntry(std::string buffKey);
  explicit BuffEntry(const Data::BuffData& row);

  // The group it was made as a member of; none otherwise.
  std::shared_ptr<BuffGroup> group;
  bool IsGroup() const { return group != nullptr; }

  int stackCount = 1;
  bool pending = false;
  float remainLifeTime = -1;
  float MaxLifeTime = -1;  // below 0: endless
  Engine::Ref<CharacterBase> giver;
  BuffControlBase* holder = nullptr;  // the control holding it; null while not held

  // Conditions are not evaluated yet: every held buff counts as available.
  bool GetIsBuffAvailable() const { return true; }
  // The value formula over the holder's stat entries and the entry's own; 0 when it cannot be
  // evaluated, and 0 (with a warning) when the formula reads its own value.
  float GetValue();
  // Evaluates a formula of this entry ("Stack", "LifeTime", "LifeTimeT" and the holder's entries).
  bool EvaluateFormula(const std::string& text, float& result);

 private:
  bool evaluating_ = false;
};

using BuffEntryPtr = std::shared_ptr<BuffEntry>;

}  // namespace Ravik::GamePlay::BuffSystem
