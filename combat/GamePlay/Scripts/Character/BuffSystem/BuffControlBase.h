#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/IBuffEventListener.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/FormulaEntry.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {
class CharacterBase;
class DamageInfo;
}  // namespace Ravik::GamePlay

namespace Ravik::GamePlay::BuffSystem {

// A character's buffs by key and its stat entries: named values made of a base and the values
// of the held buffs of that category. Buff life times, conditions and actions are not run here.
class BuffControlBase : public Engine::Component {
 public:
  Engine::Ref<CharacterBase> character;
  // Held buffs in the order they were added.
  std::vector<BuffEntryPtr> buffList;
  FormulaEntryDict formulaEntryDict;
  std::vector<IBuffEventListener*> buffEventListenerList;
  // Raised with the code after the buffs of a trigger ran.
  Engine::Event<int> OnBuffTrigger;
  // The hit being resolved (buff actions act on its victim); null otherwise.
  DamageInfo* battleRuntimeData = nullptr;

  // Binds the control to the character: stat entries, conditions and actions once, then the
  // character as listener of every buff change.
  void Setup(CharacterBase* characterBase);

  // Adds the buff of `buffKey`, or every member of the group of that name; stacks one already
  // held by its stack type. The entries added or changed; empty for an empty key or a count
  // below 1.
  std::vector<BuffEntryPtr> AddBuff(std::string_view buffKey, CharacterBase* giver, int addCount);
  // Takes the buff away with all its stacks; false when it is not held.
  bool RemoveBuff(std::string_view buffKey);
  // Removes `count` stacks; the last one removes the buff.
  bool UnStackBuff(std::string_view buffKey, int count);
  BuffEntry* GetBuffEntry(std::string_view key) const;

  std::shared_ptr<FormulaEntry> GetFormulaEntry(std::string_view key) const;
  bool TryGetFormulaEntry(std::string_view key, std::shared_ptr<FormulaEntry>& formulaEntry) const;
  void AddFormulaEntry(std::shared_ptr<FormulaEntry> entry);
  // The value of a stat entry; 0 without one.
  float StatOf(std::string_view key) const;

  // Every buff whose triggers hold the code runs its action (pending flag cleared), in the
  // order they are held; then OnBuffTrigger.
  void InvokeBuffTrigger(int trigger);
  void SetBattleRuntimeData(DamageInfo* damageInfo) { battleRuntimeData = damageInfo; }
  void ResetBattleRuntimeData() { battleRuntimeData = nullptr; }

  // baseValue plus the values of the available, not pending buffs of the category.
  static float SumUpSameCategoryBuffValue(const std::vector<BuffEntryPtr>& entries, std::string_view associateKey,
                                          float baseValue);
  // The largest whole value of the same selection, at least 0.
  static int CalculateMaxValue(const std::vector<BuffEntryPtr>& entries, std::string_view associateKey);

  virtual void OnBuffAdded(BuffEntry* entry);
  virtual void OnBuffRemoved(BuffEntry* entry);
  virtual void OnBuffStacked(BuffEntry* entry);
  virtual void OnBuffUnStacked(BuffEntry* entry);
  virtual void SetupFormulaEntry();
  virtual void SetupCondition() {}
  virtual void SetupAction() {}

 protected:
  // Runs a triggered buff's action; actions are not built yet, so nothing happens.
  virtual void RunBuffAction(BuffEntry& entry) {}
  bool ReceivesUpdates() const override { return false; }

 private:
  BuffEntryPtr AddEntry(BuffEntryPtr entry, CharacterBase* giver, int addCount);
  void RefreshLifeTime(BuffEntry& entry);
  void RefreshStat(const BuffEntry& entry);
  template <class F>
  void Notify(F&& f);
  bool conditionsAndActionsReady_ = false;
};

}  // namespace Ravik::GamePlay::BuffSystem
