#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffSystemUtility.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"

namespace Ravik::GamePlay::BuffSystem {

void BuffControlBase::Setup(CharacterBase* characterBase) {
  character = characterBase;
  SetupFormulaEntry();
  if (!conditionsAndActionsReady_) {
    conditionsAndActionsReady_ = true;
    SetupCondition();
    SetupAction();
  }
  if (characterBase &&
      std::find(buffEventListenerList.begin(), buffEventListenerList.end(), characterBase) ==
          buffEventListenerList.end())
    buffEventListenerList.push_back(characterBase);
}

void BuffControlBase::AddFormulaEntry(std::shared_ptr<FormulaEntry> entry) {
  if (entry) formulaEntryDict[entry->key] = std::move(entry);
}

float BuffControlBase::StatOf(std::string_view key) const {
  auto entry = GetFormulaEntry(key);
  return entry ? entry->GetValue() : 0.0f;
}

void BuffControlBase::SetupFormulaEntry() {
  auto sum = [this](const char* key, float base) {
    AddFormulaEntry(std::make_shared<FormulaEntry>(
        key, FormulaEntry::GetValueFunc([this, key, base] { return SumUpSameCategoryBuffValue(buffList, key, base); })));
  };
  sum("MoveSpeedMultiplier", 1);
  sum("AttackSpeed", 1);
  sum("StaggerThresholdModifier", 0);
  sum("BlowThresholdModifier", 0);
  sum("CriticalChance", 0);
  sum("CriticalDamage", 1);
  AddFormulaEntry(std::make_shared<FormulaEntry>(
      "ImmunityLevel", FormulaEntry::GetValueFunc([this] { return float(CalculateMaxValue(buffList, "ImmunityLevel")); })));
  sum("SkillCD", 0);
  sum("ExtraHP", 0);
  sum("MPGainMultiplier", 1);
  sum("HealMultiplier", 1);
  AddFormulaEntry(std::make_shared<FormulaEntry>(
      "BuffStack", FormulaEntry::GetValueWithParamFunc([this](const std::vector<std::string>& param) {
        BuffEntry* held = param.empty() ? nullptr : GetBuffEntry(param.front());
        return held ? float(held->stackCount) : 0.0f;
      })));
  // The victim's stacks are read once hits are resolved; until then no hit is being resolved.
  AddFormulaEntry(std::make_shared<FormulaEntry>(
      "VictimBuffStack", FormulaEntry::GetValueWithParamFunc([](const std::vector<std::string>&) { return 0.0f; })));

  // The character's own numbers.
  auto record = [this](const char* key, auto read) {
    AddFormulaEntry(std::make_shared<FormulaEntry>(key, FormulaEntry::GetValueFunc([this, read] {
                                                     const CharacterBase* c = character.get();
                                                     return c && c->characterData ? float(read(*c->characterData)) : 0.0f;
                                                   })));
  };
  record("baseATK", [](const Data::CharacterDataBase& d) { return d.baseAttack; });
  record("baseDEF", [](const Data::CharacterDataBase& d) { return d.baseDefence; });
  record("baseHP", [](const Data::CharacterDataBase& d) { return d.baseHP; });
  record("MaxHP", [](const Data::CharacterDataBase& d) { return d.MaxHP(); });
  AddFormulaEntry(std::make_shared<FormulaEntry>("ATK", FormulaEntry::GetValueFunc([this] {
                                                   return SumUpSameCategoryBuffValue(buffList, "ATK", 1) *
                                                          StatOf("baseATK");
                                                 })));
  AddFormulaEntry(std::make_shared<FormulaEntry>("DEF", FormulaEntry::GetValueFunc([this] {
                                                   return std::max(0.0f, SumUpSameCategoryBuffValue(buffList, "DEF", 1)) *
                                                          StatOf("baseDEF");
                                                 })));
}

std::shared_ptr<FormulaEntry> BuffControlBase::GetFormulaEntry(std::string_view key) const {
  auto it = formulaEntryDict.find(std::string(key));
  return it == formulaEntryDict.end() ? nullptr : it->second;
}

bool BuffControlBase::TryGetFormulaEntry(std::string_view key, std::shared_ptr<FormulaEntry>& formulaEntry) const {
  formulaEntry = GetFormulaEntry(key);
  return formulaEntry != nullptr;
}

float BuffControlBase::SumUpSameCategoryBuffValue(const std::vector<BuffEntryPtr>& entries, std::string_view associateKey,
                                                  float baseValue) {
  float sum = baseValue;
  for (const BuffEntryPtr& e : entries)
    if (e && e->associateFormulaEntry == associateKey && e->GetIsBuffAvailable() && !e->pending) sum += e->GetValue();
  return sum;
}

int BuffControlBase::CalculateMaxValue(const std::vector<BuffEntryPtr>& entries, std::string_view associateKey) {
  int best = 0;
  for (const BuffEntryPtr& e : entries) {
    if (!e || e->associateFormulaEntry != associateKey || !e->GetIsBuffAvailable() || e->pending) continue;
    const float v = std::trunc(e->GetValue());
    if (std::isfinite(v) && v > float(best)) best = v >= float(INT_MAX) ? INT_MAX : int(v);
  }
  return best;
}

BuffEntry* BuffControlBase::GetBuffEntry(std::string_view key) const {
  for (const BuffEntryPtr& e : buffList)
    if (e && e->key == key) return e.get();
  return nullptr;
}

std::vector<BuffEntryPtr> BuffControlBase::AddBuff(std::string_view buffKey, CharacterBase* giver, int addCount) {
  std::vector<BuffEntryPtr> changed;
  if (buffKey.empty() || addCount < 1) return changed;
  if (auto group = BuffSystemUtility::GetBuffEntryListInGroup(buffKey)) {
    for (BuffEntryPtr& member : *group)
      if (BuffEntryPtr e = AddEntry(member, giver, addCount)) changed.push_back(e);
    return changed;
  }
  if (BuffEntryPtr e = AddEntry(BuffSystemUtility::CreateBuffEntry(buffKey), giver, addCount)) changed.push_back(e);
  return changed;
}

BuffEntryPtr BuffControlBase::AddEntry(BuffEntryPtr entry, CharacterBase* giver, int addCount) {
  if (!entry) return nullptr;
  const int cap = entry->maxStackCount > 0 ? entry->maxStackCount : INT_MAX;
  for (const BuffEntryPtr& held : buffList) {
    if (!held || held->key != entry->key) continue;
    const int before = held->stackCount;
    auto stack = [&] { held->stackCount = int(std::min<long long>((long long)before + addCount, cap)); };
    switch (held->stackType) {
      case StackType::Ignore: return held;
      case StackType::Refresh: RefreshLifeTime(*held); return held;
      case StackType::StackAndRefresh: stack(); RefreshLifeTime(*held); break;
      case StackType::StackOnly: stack(); break;
    }
    if (held->stackCount != before) OnBuffStacked(held.get());
    return held;
  }
  entry->holder = this;
  entry->giver = giver;
  entry->stackCount = std::min(addCount, cap);
  buffList.push_back(entry);
  RefreshLifeTime(*entry);
  OnBuffAdded(entry.get());
  return entry;
}

void BuffControlBase::RefreshLifeTime(BuffEntry& entry) {
  float lifeTime = -1;
  if (!entry.lifeTimeFormula.empty() && !entry.EvaluateFormula(entry.lifeTimeFormula, lifeTime)) lifeTime = -1;
  if (!std::isfinite(lifeTime)) lifeTime = -1;
  entry.MaxLifeTime = lifeTime;
  entry.remainLifeTime = lifeTime;
}

bool BuffControlBase::RemoveBuff(std::string_view buffKey) {
  auto it = std::find_if(buffList.begin(), buffList.end(), [&](const BuffEntryPtr& e) { return e && e->key == buffKey; });
  if (it == buffList.end()) return false;
  BuffEntryPtr removed = *it;
  buffList.erase(it);
  removed->holder = nullptr;
  OnBuffRemoved(removed.get());
  return true;
}

bool BuffControlBase::UnStackBuff(std::string_view buffKey, int count) {
  BuffEntry* held = GetBuffEntry(buffKey);
  if (!held || count < 1) return false;
  if (held->stackCount <= count) return RemoveBuff(buffKey);
  held->stackCount -= count;
  OnBuffUnStacked(held);
  return true;
}

void BuffControlBase::InvokeBuffTrigger(int trigger) {
  const std::vector<BuffEntryPtr> snapshot = buffList;
  for (const BuffEntryPtr& e : snapshot) {
    if (!e || std::find(e->triggerEvent.begin(), e->triggerEvent.end(), trigger) == e->triggerEvent.end()) continue;
    e->pending = false;
    RunBuffAction(*e);
  }
  OnBuffTrigger.Invoke(trigger);
}

template <class F>
void BuffControlBase::Notify(F&& f) {
  const std::vector<IBuffEventListener*> listeners = buffEventListenerList;
  for (IBuffEventListener* l : listeners)
    if (l) f(*l);
}

void BuffControlBase::RefreshStat(const BuffEntry& entry) {
  if (entry.associateFormulaEntry.empty()) return;
  if (auto stat = GetFormulaEntry(entry.associateFormulaEntry); stat && stat->_GetValue) stat->Refresh();
}

void BuffControlBase::OnBuffAdded(BuffEntry* entry) {
  RefreshStat(*entry);
  Notify([entry](IBuffEventListener& l) { l.OnBuffAdded(entry); });
}

void BuffControlBase::OnBuffRemoved(BuffEntry* entry) {
  RefreshStat(*entry);
  Notify([entry](IBuffEventListener& l) { l.OnBuffRemoved(entry); });
}

void BuffControlBase::OnBuffStacked(BuffEntry* entry) {
  RefreshStat(*entry);
  Notify([entry](IBuffEventListener& l) { l.OnBuffStacked(entry); });
}

void BuffControlBase::OnBuffUnStacked(BuffEntry* entry) {
  RefreshStat(*entry);
  Notify([entry](IBuffEventListener& l) { l.OnBuffUnStacked(entry); });
}

}  // namespace Ravik::GamePlay::BuffSystem
