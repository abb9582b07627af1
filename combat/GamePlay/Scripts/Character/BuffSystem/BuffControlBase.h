#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffActionBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffConditionBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/IBuffEventListener.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/FormulaEntry.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Data {
class AttackData;
}

namespace Ravik::GamePlay {
class CharacterBase;
class DamageInfo;
class GamePlayEventHandlerBase;
class SkillControlBase;
}  // namespace Ravik::GamePlay

namespace Ravik::GamePlay::BuffSystem {

class BuffCallbackReceiver;

// Reads of a hit record. The hit resolution's record has `attacker`, `victim()`, `damage`,
// `attackInfo` (with `skillID`) and `AttackData()`; pointers, Refs and shared pointers all read.
namespace BattleHitRead {
template <class P>
auto* Raw(const P& p) {
  if constexpr (std::is_pointer_v<P>)
    return p;
  else
    return p.get();
}
template <class Info>
int SkillID(const Info& info) {
  if constexpr (requires { info.skillID; })
    return info.skillID;
  else
    return info ? info->skillID : -1;
}
}  // namespace BattleHitRead

// A character's buffs by key and its stat entries. Adds, stacks, unstacks and removes buffs,
// counts their lives down every battle frame, ticks them, runs their actions when the battle
// raises a trigger, and tells its listeners (the callback receiver first, then the character).
class BuffControlBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<BuffControlBase, Engine::Component>;
  static constexpr std::string_view ConditionNamespace = "Ravik.GamePlay.BuffSystem.Condition";
  static constexpr std::string_view ActionNamespace = "Ravik.GamePlay.BuffSystem.Action";
  using ConditionMap = std::map<std::string, std::unique_ptr<BuffConditionBase>, std::less<>>;
  using ActionMap = std::map<std::string, std::unique_ptr<BuffActionBase>, std::less<>>;

  BuffControlBase();
  ~BuffControlBase() override;

  FormulaEntryDict formulaEntryDict;
  // The held buffs in the order they were added; one entry per key.
  std::vector<BuffEntryPtr> buffEntryDict;
  static ConditionMap conditionDict;
  static ActionMap actionDict;
  Engine::Ref<CharacterBase> character;
  Engine::Ref<BuffCallbackReceiver> callbackReceiver;
  std::vector<IBuffEventListener*> eventListenerList;
  // Raised with each code dispatched through InvokeBuffTrigger, after the buffs ran.
  Engine::Event<int> OnTriggerEvent;

  // ---- set-up and listeners
  // Once, by the character: the character, stat entries, the registries when empty, listeners.
  void Setup(CharacterBase* characterBase);
  // The receiver (when set) first, then the character.
  void SetupCallbackListener();
  void AddEventListener(IBuffEventListener* listener);
  void RemoveEventListener(IBuffEventListener* listener);
  // Empties the whole list (the argument is not used).
  void ClearEventListener(IBuffEventListener* listener = nullptr);

  // ---- adding and stacking
  // A group of that name first, else the single buff (a marker entry without a row). The
  // entries made for the call, also those that only stacked a held one.
  std::vector<BuffEntryPtr> AddBuff(std::string_view buffKey, CharacterBase* giver, int addCount);
  void AddBuff(const BuffEntryPtr& buffEntry, CharacterBase* giver, int addCount);
  std::vector<BuffEntryPtr> AddSubAttributeBuff(std::string_view buffKey, CharacterBase* giver) {
    return AddBuff(buffKey, giver, 1);
  }
  void StackBuff(BuffEntry* newBuff, int addCount);
  void StackBuff(std::string_view buffKey, int addCount);
  // The held entry of that key becomes `newBuff`, without notification or set-up.
  void ReplaceBuff(const BuffEntryPtr& newBuff);

  // ---- removing
  void UnStackBuff(std::string_view buffKey);
  // One stack, or the whole entry (its group too) by the deduct rule or at the last stack.
  void UnstackBuff(BuffEntry* buff);
  // Every held buff the key resolves to (a group's members, or the single key).
  void RemoveBuff(std::string_view buffKey) { PopOrPendBuffByKey(buffKey); }
  void RemoveBuff(BuffEntry* buff);
  void PopOrPendSingleBuff(BuffEntry* buff);
  void PopOrPendExistingBuff(BuffEntry* buff);
  void PopOrPendBuffByKey(std::string_view buffKey);
  // Calls `f` with each member key of the group of that name, else with only the key, walked
  // in place (defined where it is used).
  template <class F>
  static void ForEachResolvedBuffKey(std::string_view buffKey, F&& f);

  // ---- life time
  void ModifyBuffLifeTimeByKey(std::string_view buffKey, float delta);

  // ---- queries
  BuffEntry* GetBuffEntry(std::string_view key) const;
  bool TryGetBuffEntry(std::string_view key, BuffEntry*& buffEntry) const;
  void AddFormulaEntry(std::shared_ptr<FormulaEntry> entry);
  std::shared_ptr<FormulaEntry> GetFormulaEntry(std::string_view key) const;
  bool TryGetFormulaEntry(std::string_view key, std::shared_ptr<FormulaEntry>& formulaEntry) const;
  // The value of a stat entry; 0 without one.
  float StatOf(std::string_view key) const;
  // The held buffs and the character's interrupts, one per line.
  std::string GetBuffCheckPrintString() const;

  // ---- the hit being resolved
  // Set on the attacker's and the victim's control around one hit's resolution.
  template <class Hit>
  void SetBattleRuntimeData(Hit* damageInfo);
  // The same, keeping the shared record so that a reader may hold on to the very hit.
  void SetBattleRuntimeData(const std::shared_ptr<DamageInfo>& record);
  void ResetBattleRuntimeData() {
    hit_ = {};
    hitRecord_.reset();
  }
  // The record set from a DamageInfo; null outside a hit.
  DamageInfo* battleDamageInfo() const { return hit_.damageInfo; }
  // The shared record of the hit being resolved; null outside a hit or when set by pointer.
  const std::shared_ptr<DamageInfo>& battleDamageRecord() const { return hitRecord_; }
  bool IsResolvingHit() const { return hit_.record != nullptr; }
  CharacterBase* attacker() const { return hit_.record ? hit_.attacker(hit_.record) : nullptr; }
  CharacterBase* victim() const { return hit_.record ? hit_.victim(hit_.record) : nullptr; }
  int AttackDamage() const { return hit_.record ? hit_.damage(hit_.record) : 0; }
  const Data::AttackData* battleAttackData() const { return hit_.record ? hit_.attackData(hit_.record) : nullptr; }
  // The attacker's skill control of the hit's skill.
  SkillControlBase* battleActiveSkill() const;

  // ---- triggers
  // Runs every held buff that lists the code (waking a pending one), over a snapshot, then
  // raises OnTriggerEvent.
  void InvokeBuffTrigger(int trigger);

  // ---- registries, shared by all controls
  static void AddCondition(std::string key, std::unique_ptr<BuffConditionBase> condition);
  static void AddAction(std::string key, std::unique_ptr<BuffActionBase> action);
  // Registers a new object of the class named ConditionNamespace + "." + typeName under typeName.
  static bool AddConditionByTypeName(std::string_view typeName);
  static bool AddActionByTypeName(std::string_view typeName);
  static bool TryGetCondition(std::string_view key, BuffConditionBase*& condition);
  static bool TryGetAction(std::string_view key, BuffActionBase*& action);
  static bool IsConditionInited() { return !conditionDict.empty(); }
  static bool IsActionInited() { return !actionDict.empty(); }

  // ---- aggregation
  // baseValue plus the values of the available, not pending entries of the category.
  static float SumUpSameCategoryBuffValue(const std::vector<BuffEntryPtr>& entries, std::string_view associateKey,
                                          float baseValue);
  // The largest whole value of the same selection, at least 0.
  static int CalculateMaxValue(const std::vector<BuffEntryPtr>& entries, std::string_view associateKey);

  virtual void OnBuffAdded(BuffEntry* entry);
  virtual void OnBuffRemoved(BuffEntry* entry);
  virtual void OnBuffStacked(BuffEntry* entry);
  virtual void OnBuffUnStacked(BuffEntry* entry);
  virtual void SetupFormulaEntry();
  // Every registered class of the condition / action namespace, by short name.
  virtual void SetupCondition();
  virtual void SetupAction();

  // The battle frame: lives, action cool-downs and ticks of the held buffs, while the battle
  // runs.
  void Update() override;
  void OnDestroy() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("callbackReceiver", callbackReceiver);
  }

 private:
  struct HitView {
    void* record = nullptr;
    DamageInfo* damageInfo = nullptr;
    CharacterBase* (*attacker)(void*) = nullptr;
    CharacterBase* (*victim)(void*) = nullptr;
    int (*damage)(void*) = nullptr;
    int (*skillID)(void*) = nullptr;
    const Data::AttackData* (*attackData)(void*) = nullptr;
  };

  void RefreshStat(const BuffEntry& entry);
  template <class F>
  void Notify(F&& f);
  void SubscribeWaveStart();
  void DropWaveStart();

  HitView hit_;
  std::shared_ptr<DamageInfo> hitRecord_;
  // Reused lists: dispatch snapshots by nesting depth, the update's two queues.
  std::deque<std::vector<BuffEntryPtr>> snapshots_;
  int dispatchDepth_ = 0;
  std::vector<BuffEntryPtr> expiredQueue_;
  std::vector<BuffEntryPtr> tickQueue_;
  Engine::Ref<GamePlayEventHandlerBase> waveHandler_;
  std::uint64_t waveToken_ = 0;
};

template <class Hit>
void BuffControlBase::SetBattleRuntimeData(Hit* damageInfo) {
  hitRecord_.reset();
  if (!damageInfo) {
    ResetBattleRuntimeData();
    return;
  }
  hit_.record = damageInfo;
  if constexpr (std::is_same_v<Hit, DamageInfo>)
    hit_.damageInfo = damageInfo;
  else
    hit_.damageInfo = nullptr;
  hit_.attacker = [](void* r) -> CharacterBase* { return BattleHitRead::Raw(static_cast<Hit*>(r)->attacker); };
  hit_.victim = [](void* r) -> CharacterBase* { return static_cast<Hit*>(r)->victim(); };
  hit_.damage = [](void* r) -> int { return static_cast<Hit*>(r)->damage; };
  hit_.skillID = [](void* r) -> int { return BattleHitRead::SkillID(static_cast<Hit*>(r)->attackInfo); };
  hit_.attackData = [](void* r) -> const Data::AttackData* {
    return BattleHitRead::Raw(static_cast<Hit*>(r)->AttackData());
  };
}

// The control every character carries: the base entries and the character's own.
class CharacterBuffControl : public BuffControlBase {
 public:
  using Extends = Engine::Extends<CharacterBuffControl, BuffControlBase>;
  void SetupFormulaEntry() override;

  // (1 + the "ATK" buffs) times the base attack.
  static float CalculateATK(float baseATK, const std::vector<BuffEntryPtr>& entries);
  // The larger of 0 and (1 + the "DEF" buffs), times the base defence.
  static float CalculateDEF(float baseDEF, const std::vector<BuffEntryPtr>& entries);
};

// Registers the buff system's components.
void RegisterBuffSystemClasses();

}  // namespace Ravik::GamePlay::BuffSystem
