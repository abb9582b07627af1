#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Data/BuffData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/FormulaEntry.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
}

namespace Ravik::GamePlay {
class CharacterBase;
class SkillControlBase;
}  // namespace Ravik::GamePlay

namespace Ravik::GamePlay::BuffSystem {

class BuffControlBase;
class BuffEntry;

// Buffs added together under one group name: when one member runs out, all go.
class BuffGroup {
 public:
  BuffGroup() = default;
  explicit BuffGroup(std::string groupKey) : key(std::move(groupKey)) {}

  // Stores both and points every member to the group.
  void Setup(std::string groupKey, const std::vector<std::shared_ptr<BuffEntry>>& buffList,
             const std::shared_ptr<BuffGroup>& self);
  // A new map of the members by key.
  std::map<std::string, std::shared_ptr<BuffEntry>> GetBuffDict() const;
  // Copies the pending flag and the remaining life of `buff` to every member.
  void GroupSync(const BuffEntry& buff);

  std::string key;
  // The members; the group does not keep them alive.
  std::vector<std::weak_ptr<BuffEntry>> buffEntryList;
};

// One buff as a control holds it: a copy of its table row (or only its key) with the run-time
// state: stacks, life, tick and action counters, giver and effect objects.
class BuffEntry : public Data::BuffData {
 public:
  // An empty row.
  BuffEntry();
  // The marker for a key without a row: Refresh, one stack, one action run, endless.
  explicit BuffEntry(std::string buffKey);
  explicit BuffEntry(const Data::BuffData& row);
  virtual ~BuffEntry();

  int stackCount = 0;
  float remainLifeTime = 0;  // below 0: endless
  float tickCD = 0;
  float buffActionCD = 0;
  int buffActionCount = 0;
  bool pendingBuffInsteadOfRemove = false;
  Engine::Ref<BuffControlBase> buffControl;
  bool isPending = false;
  std::shared_ptr<BuffGroup> group;
  FormulaEntryDict formulaEntryDict;  // the entry's own entries ("Stack", "LifeTime", ...)
  std::vector<Engine::Ref<Engine::GameObject>> vfxList;
  Engine::Ref<SkillControlBase> sourceSkill;
  Engine::Ref<CharacterBase> Giver;
  float giverLockedATK = 0;
  std::optional<float> maxLifeTimeCache;

  CharacterBase* Character() const;
  bool HaveBuffValue() const { return !associateFormulaEntry.empty(); }
  bool HaveBuffAction() const { return !triggerEvent.empty(); }
  bool IsGroup() const { return group != nullptr; }
  bool HasTrigger(int trigger) const;

  // Seconds of one life: the life-time text as a number (kept), else its formula read now.
  // 0, with an error, when the formula fails or is not finite.
  float MaxLifeTime();

  // Every registered condition passes (unknown keys are skipped).
  virtual bool GetIsBuffAvailable();
  // The value formula; 0 when it is empty, fails, is not finite or reads its own stat.
  virtual float GetValue();
  virtual void SetupParameter(const std::vector<float>& param) {}
  // Runs the action unless cooling down, spent or unavailable: an action class by exact name,
  // else one of the verbs.
  virtual void RunBuffAction(CharacterBase* me, CharacterBase* victim);
  // Adds the entry's own formula entries.
  virtual void SetupFormulaEntry();
  virtual void OnStackCountReachMax() {}

  // Held by `buffCon` with one stack, a full life and a tick due.
  void Setup(BuffControlBase* buffCon);
  // The giver, and its "ATK" at this moment.
  void SetGiver(CharacterBase* giver);
  void SetupSourceSkill(SkillControlBase* skill);
  void AddFormulaEntry(std::shared_ptr<FormulaEntry> entry);
  // A new map: the control's entries, then the entry's own under keys not yet present.
  FormulaEntryDict GetMergedFormulaEntryDict() const;
  // Evaluates a formula over the control's entries first, then the entry's own.
  bool EvaluateFormula(std::string_view text, float& result);

  // The stacking rule of the held entry's stack type (`newBuff` is not read).
  void Stack(BuffEntry* newBuff, int addCount);
  // Adds stacks (saturating, never below one), caps at maxStackCount and spends the action runs.
  void AddStackCount(int addCount);
  void UnStack();
  void RefreshLifeTime() { remainLifeTime = MaxLifeTime(); }
  void RefreshTickCD() { tickCD = tickRate; }
  void RefreshBuffActionCount() { buffActionCount = actionMaxCount; }
  // Only a positive remaining life changes, clamped at 0.
  void ModifyLifeTime(float delta);

  // Replays this entry's effect of each key, or spawns it through the effect center.
  void PlayVFX();
  // Hands the active effect objects back to the pool and forgets them all.
  void ResetAllVFX();

 private:
  void RunVerb(CharacterBase* me, CharacterBase* victim);
  const std::string& ObjectName() const;

  bool evaluating_ = false;      // reading the value formula
  bool lifeEvaluating_ = false;  // reading the life-time formula
  // The value formula as a plain number, kept while the text stays the same.
  std::string valueNumberSource_;
  std::optional<float> valueNumber_;
  bool valueNumberRead_ = false;
  // The action key as last decoded; decoded again only when the key text changes.
  std::string decodedActionSource_;
  bool actionDecoded_ = false;
  bool actionHasParams_ = false;
  std::string actionName_;
  std::string actionVerb_;  // lower case
  std::vector<std::string> actionParams_;
};

using BuffEntryPtr = std::shared_ptr<BuffEntry>;

}  // namespace Ravik::GamePlay::BuffSystem
