/*
 * Holds a character's buffs, drives them through time and triggers, and turns them into stat
 * values. AddBuff stores a new entry or stacks the held one of the same key; expiry and the remove
 * calls run through UnstackBuff and the PopOrPend methods. Adding, stacking, unstacking and
 * removing end in an OnBuff method, which refreshes the linked stat before it tells the listeners,
 * so the held list must be changed first. Actions can re-enter this class, so triggers and the
 * frame update walk separate lists instead of buffEntryDict. Setup has to come first, because it
 * fills the stat entries and the shared registries.
 */
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/Core/Scripts/Database.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffCallbackReceiver.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffFormulaParser.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffSystemUtility.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"

namespace Ravik::GamePlay::BuffSystem {

// Defined above the reset registration below, so both maps are constructed before the code that
// clears them is registered.
BuffControlBase::ConditionMap BuffControlBase::conditionDict;
BuffControlBase::ActionMap BuffControlBase::actionDict;

namespace {
// The condition and action registries are process-wide: they reset with the other singletons.
const bool g_registriesReset = [] {
  // After a reset both maps are empty, so IsConditionInited and IsActionInited turn false and the
  // next Setup fills them again. The maps own their objects, so a pointer taken from
  // TryGetCondition or TryGetAction must not be kept across a reset.
  Engine::Singletons::Register([] {
    BuffControlBase::conditionDict.clear();
    BuffControlBase::actionDict.clear();
  });
  return true;
}();
}  // namespace

BuffControlBase::BuffControlBase() = default;
BuffControlBase::~BuffControlBase() { DropWaveStart(); }

// ---- set-up and listeners

void BuffControlBase::Setup(CharacterBase* characterBase) {
  character = characterBase;
  SetupFormulaEntry();
  // The maps are shared, so a control that finds them filled skips the scan of the class registry.
  if (!IsConditionInited()) SetupCondition();
  if (!IsActionInited()) SetupAction();
  SetupCallbackListener();
}

void BuffControlBase::SetupCallbackListener() {
  // The list is rebuilt from nothing, so listeners added before this call are dropped and have to
  // be added again.
  eventListenerList.clear();
  if (BuffCallbackReceiver* receiver = callbackReceiver.get()) eventListenerList.push_back(receiver);
  if (CharacterBase* c = character.get()) eventListenerList.push_back(c);
}

void BuffControlBase::AddEventListener(IBuffEventListener* listener) {
  // A null listener is ignored, and one that is already listed is not added twice, so it is told
  // once per change.
  if (listener && std::find(eventListenerList.begin(), eventListenerList.end(), listener) == eventListenerList.end())
    eventListenerList.push_back(listener);
}

void BuffControlBase::RemoveEventListener(IBuffEventListener* listener) { std::erase(eventListenerList, listener); }

void BuffControlBase::ClearEventListener(IBuffEventListener*) { eventListenerList.clear(); }

// ---- adding and stacking

std::vector<BuffEntryPtr> BuffControlBase::AddBuff(std::string_view buffKey, CharacterBase* giver, int addCount) {
  std::vector<BuffEntryPtr> list;
  // A group name yields the entries of its members. Without a group, or with an empty one, a
  // single entry is made from the key itself.
  if (auto group = BuffSystemUtility::GetBuffEntryListInGroup(buffKey)) list = std::move(*group);
  if (list.empty()) list.push_back(BuffSystemUtility::CreateBuffEntry(buffKey));
  for (const BuffEntryPtr& entry : list) AddBuff(entry, giver, addCount);
  return list;
}

void BuffControlBase::AddBuff(const BuffEntryPtr& buffEntry, CharacterBase* giver, int addCount) {
  if (!buffEntry) return;
  BuffEntry& e = *buffEntry;
  // The control is set before MaxLifeTime, whose formula may read the control's stat entries.
  // SetupFormulaEntry runs before SetGiver, which reads the entry's own "GiverATK" to lock its
  // value.
  e.buffControl = this;
  e.stackCount = 1;
  e.remainLifeTime = e.MaxLifeTime();
  e.tickCD = 0;
  e.SetupFormulaEntry();
  e.SetGiver(giver);
  if (!GetBuffEntry(e.key)) {
    // Stored before OnBuffAdded, so the refreshed stat already counts it and StackBuff can find it
    // by key. The entry starts with one stack, so the rest is stacked on top: addCount 3 gives 1,
    // then Stack with 2, which makes 3 when the stack type counts stacks and the maximum allows
    // it.
    buffEntryDict.push_back(buffEntry);
    OnBuffAdded(&e);
    if (addCount >= 2) StackBuff(&e, addCount - 1);
    return;
  }
  // The key is already held, so the new entry is not stored; the held one takes the full addCount
  // under its own stack type.
  StackBuff(&e, addCount);
}

void BuffControlBase::StackBuff(BuffEntry* newBuff, int addCount) {
  if (!newBuff) return;
  // newBuff serves to find the held entry by key; the stack type and the maximum applied are those
  // of the held entry.
  if (BuffEntry* held = GetBuffEntry(newBuff->key)) {
    held->Stack(newBuff, addCount);
    OnBuffStacked(held);
  }
}

void BuffControlBase::StackBuff(std::string_view buffKey, int addCount) {
  if (BuffEntry* held = GetBuffEntry(buffKey)) {
    held->Stack(held, addCount);
    OnBuffStacked(held);
  }
}

void BuffControlBase::ReplaceBuff(const BuffEntryPtr& newBuff) {
  if (!newBuff) return;
  for (BuffEntryPtr& slot : buffEntryDict)
    if (slot && slot->key == newBuff->key) {
      // The slot keeps its place in the list, so the order of the held buffs does not change.
      // Nothing happens when the key is not held.
      slot = newBuff;
      return;
    }
}

// ---- removing

void BuffControlBase::UnStackBuff(std::string_view buffKey) {
  if (BuffEntry* held = GetBuffEntry(buffKey)) UnstackBuff(held);
}

void BuffControlBase::UnstackBuff(BuffEntry* buff) {
  if (!buff) return;
  // At 1 stack, 1 - 1 is 0 and the entry goes as a whole; at 3 stacks one is taken and 2 stay,
  // unless the deduct type is RemoveAll.
  if (buff->stackDeductType == StackDeductType::RemoveAll || buff->stackCount - 1 <= 0) {
    PopOrPendExistingBuff(buff);
    return;
  }
  buff->UnStack();
  OnBuffUnStacked(buff);
}

void BuffControlBase::RemoveBuff(BuffEntry* buff) {
  if (!buff) return;
  auto it = std::find_if(buffEntryDict.begin(), buffEntryDict.end(),
                         [&](const BuffEntryPtr& e) { return e && e->key == buff->key; });
  if (it == buffEntryDict.end()) return;
  // The removed entry lives on while a dispatch or the caller still holds it.
  BuffEntryPtr keep = *it;
  // Erased before the notification, so the stat refreshed in OnBuffRemoved no longer counts the
  // entry.
  buffEntryDict.erase(it);
  OnBuffRemoved(buff);
}

void BuffControlBase::PopOrPendSingleBuff(BuffEntry* buff) {
  if (!buff) return;
  if (!buff->pendingBuffInsteadOfRemove) {
    RemoveBuff(buff);
    return;
  }
  // The entry stays in buffEntryDict with no stacks. While it is pending, Update and the stat sums
  // skip it, yet listeners are told of a removal. InvokeBuffTrigger clears the flag when one of
  // its triggers is raised.
  buff->stackCount = 0;
  buff->isPending = true;
  OnBuffRemoved(buff);
}

void BuffControlBase::PopOrPendExistingBuff(BuffEntry* buff) {
  if (!buff) return;
  if (!buff->group) {
    PopOrPendSingleBuff(buff);
    return;
  }
  // Keep the group alive: removing its last holder may release it.
  const std::shared_ptr<BuffGroup> group = buff->group;
  // The group holds its members weakly, so released ones are skipped. The locked pointer keeps a
  // member alive until its own removal has finished.
  for (const auto& weak : group->buffEntryList)
    if (BuffEntryPtr member = weak.lock()) PopOrPendSingleBuff(member.get());
}

template <class F>
void BuffControlBase::ForEachResolvedBuffKey(std::string_view buffKey, F&& f) {
  const auto db = Game::RuntimeData::GetDatabase();  // held while the members are walked
  // A group found with no members makes no call at all; the key itself is used just when no group
  // has that name.
  if (const std::vector<std::string>* members = db ? db->BuffGroupDict().Find(buffKey) : nullptr) {
    for (const std::string& key : *members) f(std::string_view(key));
    return;
  }
  f(buffKey);
}

void BuffControlBase::PopOrPendBuffByKey(std::string_view buffKey) {
  ForEachResolvedBuffKey(buffKey, [this](std::string_view key) {
    if (BuffEntry* held = GetBuffEntry(key)) PopOrPendSingleBuff(held);
  });
}

void BuffControlBase::ModifyBuffLifeTimeByKey(std::string_view buffKey, float delta) {
  ForEachResolvedBuffKey(buffKey, [this, delta](std::string_view key) {
    if (BuffEntry* held = GetBuffEntry(key)) held->ModifyLifeTime(delta);
  });
}

// ---- queries

BuffEntry* BuffControlBase::GetBuffEntry(std::string_view key) const {
  for (const BuffEntryPtr& e : buffEntryDict)
    if (e && e->key == key) return e.get();
  return nullptr;
}

bool BuffControlBase::TryGetBuffEntry(std::string_view key, BuffEntry*& buffEntry) const {
  buffEntry = GetBuffEntry(key);
  return buffEntry != nullptr;
}

void BuffControlBase::AddFormulaEntry(std::shared_ptr<FormulaEntry> entry) {
  // The key is read before the assignment takes the pointer. An entry already stored under that
  // key is replaced, which is how a derived set-up can override a base stat.
  if (entry) formulaEntryDict[entry->key] = std::move(entry);
}

std::shared_ptr<FormulaEntry> BuffControlBase::GetFormulaEntry(std::string_view key) const {
  auto it = formulaEntryDict.find(key);
  return it == formulaEntryDict.end() ? nullptr : it->second;
}

bool BuffControlBase::TryGetFormulaEntry(std::string_view key, std::shared_ptr<FormulaEntry>& formulaEntry) const {
  formulaEntry = GetFormulaEntry(key);
  return formulaEntry != nullptr;
}

float BuffControlBase::StatOf(std::string_view key) const {
  auto entry = GetFormulaEntry(key);
  return entry ? entry->GetValue() : 0.0f;
}

std::string BuffControlBase::GetBuffCheckPrintString() const {
  std::string out;
  char number[64];
  for (const BuffEntryPtr& e : buffEntryDict) {
    if (!e) continue;
    const float value = e->GetValue();
    // The grey tag opened here is closed after the line, under the same test on the same value. An
    // entry with 3 stacks, value 0.3 and 4.5 seconds left prints its key, then "x 3 v 0.30 | 4.50"
    // with padding.
    if (value == 0) out += "<color=grey>";
    out += e->key;
    if (e->isPending) out += "[P]";
    out += " x " + std::to_string(e->stackCount);
    std::snprintf(number, sizeof number, "%.2f", double(value));
    out += " v " + std::string(number) + " | ";
    std::snprintf(number, sizeof number, "%-20.2f", double(e->remainLifeTime));
    out += number;
    out += "\n";
    if (value == 0) out += "</color>";
  }
  out += "<color=red>";
  if (CharacterBase* c = character.get())
    for (const auto& [key, interrupt] : c->interruptDict)
      out += key + " | " + std::string(CharacterBase::InterruptControlNamespace) + "." + key + "\n";
  out += "</color>";
  return out;
}

SkillControlBase* BuffControlBase::battleActiveSkill() const {
  CharacterBase* a = attacker();
  return a && hit_.record ? a->GetSkillControl(hit_.skillID(hit_.record)) : nullptr;
}

// ---- triggers

void BuffControlBase::InvokeBuffTrigger(int trigger) {
  // Each nesting level has its own list: an action that raises another trigger during level 0
  // fills snapshots_[1] and leaves the outer list alone. A deque keeps the reference to the outer
  // list valid when a level is appended; a vector could move it.
  if (dispatchDepth_ >= int(snapshots_.size())) snapshots_.emplace_back();
  std::vector<BuffEntryPtr>& snapshot = snapshots_[dispatchDepth_];
  // The copy shares ownership, so an action may add or remove buffs during the walk. A buff added
  // meanwhile is not run in this pass, and one removed meanwhile is still run.
  snapshot.assign(buffEntryDict.begin(), buffEntryDict.end());
  ++dispatchDepth_;
  for (const BuffEntryPtr& e : snapshot) {
    if (!e || !e->HasTrigger(trigger)) continue;
    // Woken before its action, so stats read by the conditions or the action already count this
    // entry.
    e->isPending = false;
    e->RunBuffAction(character.get(), victim());
  }
  --dispatchDepth_;
  // Releases the entries that were removed during the pass, while the list keeps its memory for
  // the next dispatch.
  snapshot.clear();
  OnTriggerEvent.Invoke(trigger);
}

// ---- the battle frame

void BuffControlBase::Update() {
  if (!character || !GamePlaySystem::ShouldUpdate()) return;
  const float dt = Engine::Time::deltaTime();
  // Entries are gathered first and handled after the loop, because unstacking and actions can
  // change buffEntryDict and break the iteration.
  expiredQueue_.clear();
  tickQueue_.clear();
  for (const BuffEntryPtr& e : buffEntryDict) {
    if (!e || e->isPending) continue;
    if (e->HasTrigger(TriggerEventKey::OnTick)) {
      e->tickCD -= dt;
      // tickCD starts at 0, so the first tick falls in the first frame after adding. There is at
      // most one tick per frame and the overshoot is dropped: a rate of 0.1 with a frame of 0.25
      // runs once. A rate of 0 ticks every frame.
      if (e->tickCD <= 0) {
        e->tickCD = e->tickRate;
        tickQueue_.push_back(e);
      }
    }
    if (e->buffActionCD > 0) e->buffActionCD -= dt;
    // A negative life means endless and is never counted down. With 0.01 left and a frame of 0.02
    // the result is -0.01, so the entry expires in this frame; a life of 0 expires at the next
    // update.
    if (e->remainLifeTime >= 0) {
      e->remainLifeTime -= dt;
      if (e->remainLifeTime <= 0) expiredQueue_.push_back(e);
    }
  }
  for (const BuffEntryPtr& e : expiredQueue_)
    // An entry a group removal already took away this frame is not unstacked again.
    if (GetBuffEntry(e->key) == e.get()) UnstackBuff(e.get());
  // Ticks come after expiries. An entry that expired in this frame still gets its tick, since the
  // queue keeps it alive.
  for (const BuffEntryPtr& e : tickQueue_) e->RunBuffAction(character.get(), victim());
  expiredQueue_.clear();
  tickQueue_.clear();
}

void BuffControlBase::OnDestroy() { DropWaveStart(); }

// ---- notifications

void BuffControlBase::RefreshStat(const BuffEntry& entry) {
  if (entry.associateFormulaEntry.empty()) return;
  // An entry linked to no known stat, or to one without a _GetValue function, has nothing to
  // refresh.
  if (auto stat = GetFormulaEntry(entry.associateFormulaEntry); stat && stat->_GetValue) stat->Refresh();
}

template <class F>
void BuffControlBase::Notify(F&& f) {
  // By index: a listener may add or remove listeners while it is told.
  for (std::size_t i = 0; i < eventListenerList.size(); ++i)
    if (IBuffEventListener* l = eventListenerList[i]) f(*l);
}

void BuffControlBase::OnBuffAdded(BuffEntry* entry) {
  RefreshStat(*entry);
  Notify([entry](IBuffEventListener& l) { l.OnBuffAdded(entry); });
  // Listeners hear of the buff before its start action runs, so changes made by that action are
  // reported after the add itself.
  if (entry->HasTrigger(TriggerEventKey::OnBuffStart)) entry->RunBuffAction(character.get(), victim());
  if (entry->HasTrigger(TriggerEventKey::OnWaveStart)) SubscribeWaveStart();
}

void BuffControlBase::OnBuffRemoved(BuffEntry* entry) {
  RefreshStat(*entry);
  Notify([entry](IBuffEventListener& l) { l.OnBuffRemoved(entry); });
  if (entry->HasTrigger(TriggerEventKey::OnBuffEnd)) entry->RunBuffAction(character.get(), victim());
  // Comes last, because the end action can play effects through RunBuffAction and these have to be
  // returned too.
  entry->ResetAllVFX();
}

void BuffControlBase::OnBuffStacked(BuffEntry* entry) {
  RefreshStat(*entry);
  Notify([entry](IBuffEventListener& l) { l.OnBuffStacked(entry); });
}

void BuffControlBase::OnBuffUnStacked(BuffEntry* entry) {
  RefreshStat(*entry);
  Notify([entry](IBuffEventListener& l) { l.OnBuffUnStacked(entry); });
}

// One subscription per control, to the battle's current event handler.
void BuffControlBase::SubscribeWaveStart() {
  GamePlaySystem* gp = GamePlaySystem::GetInstance();
  GamePlayEventHandlerBase* handler = gp ? gp->eventHandler() : nullptr;
  // Several buffs with this trigger share one subscription. When the battle has a different
  // handler, the old subscription is dropped before the new one is made.
  if (!handler || (waveToken_ && waveHandler_.get() == handler)) return;
  DropWaveStart();
  // The callback holds a Ref instead of a bare this and tests it on each call, so a wave raised
  // after the control is gone does nothing.
  Engine::Ref<BuffControlBase> self(this);
  waveHandler_ = handler;
  waveToken_ = handler->OnWaveStartEvent.Subscribe([self](const Data::WaveData*, const std::vector<int>&) {
    if (BuffControlBase* control = self.get()) control->InvokeBuffTrigger(TriggerEventKey::OnWaveStart);
  });
}

void BuffControlBase::DropWaveStart() {
  // If the handler no longer exists there is nothing to unsubscribe from. Token 0 stands for no
  // subscription, so calling this twice does no harm.
  if (GamePlayEventHandlerBase* handler = waveHandler_.get(); handler && waveToken_)
    handler->OnWaveStartEvent.Unsubscribe(waveToken_);
  waveHandler_ = nullptr;
  waveToken_ = 0;
}

// ---- registries

void BuffControlBase::AddCondition(std::string key, std::unique_ptr<BuffConditionBase> condition) {
  // A second object under the same key replaces the first and destroys it, so earlier raw pointers
  // to it become invalid.
  if (condition) conditionDict[std::move(key)] = std::move(condition);
}

void BuffControlBase::AddAction(std::string key, std::unique_ptr<BuffActionBase> action) {
  if (action) actionDict[std::move(key)] = std::move(action);
}

bool BuffControlBase::AddConditionByTypeName(std::string_view typeName) {
  auto condition = Engine::ClassRegistry::Create<BuffConditionBase>(std::string(ConditionNamespace) + "." +
                                                                    std::string(typeName));
  if (!condition) return false;
  AddCondition(std::string(typeName), std::move(condition));
  return true;
}

bool BuffControlBase::AddActionByTypeName(std::string_view typeName) {
  auto action =
      Engine::ClassRegistry::Create<BuffActionBase>(std::string(ActionNamespace) + "." + std::string(typeName));
  if (!action) return false;
  AddAction(std::string(typeName), std::move(action));
  return true;
}

bool BuffControlBase::TryGetCondition(std::string_view key, BuffConditionBase*& condition) {
  auto it = conditionDict.find(key);
  // The caller gets a borrowed pointer; the map stays the owner.
  condition = it == conditionDict.end() ? nullptr : it->second.get();
  return condition != nullptr;
}

bool BuffControlBase::TryGetAction(std::string_view key, BuffActionBase*& action) {
  auto it = actionDict.find(key);
  action = it == actionDict.end() ? nullptr : it->second.get();
  return action != nullptr;
}

void BuffControlBase::SetupCondition() {
  for (const Engine::ClassInfo* info : Engine::ClassRegistry::InNamespace(ConditionNamespace))
    if (auto condition = Engine::ClassRegistry::Create<BuffConditionBase>(info->fullName))
      AddCondition(info->shortName, std::move(condition));
}

void BuffControlBase::SetupAction() {
  for (const Engine::ClassInfo* info : Engine::ClassRegistry::InNamespace(ActionNamespace)) {
    auto action = Engine::ClassRegistry::Create<BuffActionBase>(info->fullName);
    if (!action) {
      // The class is skipped with a warning and the others are still registered.
      RavikCommon::EditorDebug::LogWarning(info->shortName + " | not a buff action with a parameterless constructor");
      continue;
    }
    AddAction(info->shortName, std::move(action));
  }
}

// ---- aggregation

float BuffControlBase::SumUpSameCategoryBuffValue(const std::vector<BuffEntryPtr>& entries, std::string_view associateKey,
                                                  float baseValue) {
  // With base 1 and two available buffs of 0.2 and -0.5 the result is 0.7. Conditions are checked
  // at each evaluation, so a buff can stop counting without being removed.
  float sum = baseValue;
  for (const BuffEntryPtr& e : entries)
    if (e && e->associateFormulaEntry == associateKey && e->GetIsBuffAvailable() && !e->isPending) sum += e->GetValue();
  return sum;
}

int BuffControlBase::CalculateMaxValue(const std::vector<BuffEntryPtr>& entries, std::string_view associateKey) {
  int best = 0;
  for (const BuffEntryPtr& e : entries) {
    if (!e || e->associateFormulaEntry != associateKey || !e->GetIsBuffAvailable() || e->isPending) continue;
    // Fractions are cut toward zero, so 2.9 counts as 2, and negative values never beat the
    // starting 0. float(INT_MAX) rounds up to 2147483648, which does not fit an int, so values
    // from there on are set to INT_MAX instead of being cast.
    const float v = std::trunc(e->GetValue());
    if (std::isfinite(v) && v > float(best)) best = v >= float(INT_MAX) ? INT_MAX : int(v);
  }
  return best;
}

// ---- stat entries of every control

void BuffControlBase::SetupFormulaEntry() {
  // The function captures this and the bare key pointer, so the key must be a literal or otherwise
  // outlive the entry. Base 1 suits stats used as factors, where a buff of 0.3 gives 1.3; base 0
  // leaves just the sum of the buffs.
  auto sum = [this](const char* key, float base) {
    AddFormulaEntry(std::make_shared<FormulaEntry>(key, FormulaEntry::GetValueFunc([this, key, base] {
                                                     return SumUpSameCategoryBuffValue(buffEntryDict, key, base);
                                                   })));
  };
  sum("MoveSpeedMultiplier", 1);
  sum("AttackSpeed", 1);
  sum("StaggerThresholdModifier", 0);
  sum("BlowThresholdModifier", 0);
  sum("CriticalChance", 0);
  sum("CriticalDamage", 1);
  AddFormulaEntry(std::make_shared<FormulaEntry>("ImmunityLevel", FormulaEntry::GetValueFunc([this] {
                                                   return float(CalculateMaxValue(buffEntryDict, "ImmunityLevel"));
                                                 })));
  sum("SkillCD", 0);
  sum("ExtraHP", 0);
  sum("MPGainMultiplier", 1);
  sum("HealMultiplier", 1);
  AddFormulaEntry(std::make_shared<FormulaEntry>(
      "BuffStack", FormulaEntry::GetValueWithParamFunc([this](const std::vector<std::string>& param) {
        // A missing parameter or a buff that is not held reads as 0 stacks, so a formula can ask
        // about any key.
        BuffEntry* held = param.empty() ? nullptr : GetBuffEntry(param.front());
        return held ? float(held->stackCount) : 0.0f;
      })));
  AddFormulaEntry(std::make_shared<FormulaEntry>(
      "VictimBuffStack", FormulaEntry::GetValueWithParamFunc([this](const std::vector<std::string>& param) {
        CharacterBase* v = victim();
        BuffControlBase* con = v ? v->BuffControl() : nullptr;
        BuffEntry* held = con && !param.empty() ? con->GetBuffEntry(param.front()) : nullptr;
        return held ? float(held->stackCount) : 0.0f;
      })));
}

void BuffControlBase::SetBattleRuntimeData(const std::shared_ptr<DamageInfo>& record) {
  // The pointer overload clears hitRecord_, so the shared record has to be stored after that call.
  SetBattleRuntimeData(record.get());
  hitRecord_ = record;
}

}  // namespace Ravik::GamePlay::BuffSystem

namespace Ravik::GamePlay::BuffSystem {

bool BuffFormulaParser::Parse(CharacterBase* character, std::string_view formula, float& result) {
  // Here just the control's stats are visible, not those of a single buff. Without a character or
  // a control the parser gets no dictionary.
  BuffControlBase* control = character ? character->BuffControl() : nullptr;
  return Parse(control ? &control->formulaEntryDict : nullptr, formula, result);
}

}  // namespace Ravik::GamePlay::BuffSystem
