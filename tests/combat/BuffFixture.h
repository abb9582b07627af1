#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "combat/Core/Scripts/Database.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffSystemUtility.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"
#include "tests/combat/CharacterFixture.h"

namespace BuffTesting {

using namespace Ravik::GamePlay;
using namespace Ravik::GamePlay::BuffSystem;
using CharacterTesting::CharacterTest;

// A hit record of the shape the hit resolution hands the buff controls.
struct StandInHit {
  struct AttackInfo {
    int skillID = -1;
  };
  CharacterBase* attacker = nullptr;
  CharacterBase* victimCharacter = nullptr;
  int damage = 0;
  AttackInfo attackInfo;
  const Data::AttackData* attackData = nullptr;
  CharacterBase* victim() const { return victimCharacter; }
  const Data::AttackData* AttackData() const { return attackData; }
};

// Raises the trigger codes of one hit in the order the hit resolution raises them, with the
// hit set on both controls: an absorbed hit (level > 0) raises 31..35 on the victim, any other
// 7 and 2 on the attacker, then 11 on the victim when it took damage and 5, 12 when it died;
// 3 on the attacker last.
inline void RaiseHit(StandInHit& hit, int immunityLevel, bool kills) {
  BuffControlBase* a = hit.attacker->BuffControl();
  BuffControlBase* v = hit.victimCharacter->BuffControl();
  a->SetBattleRuntimeData(&hit);
  v->SetBattleRuntimeData(&hit);
  if (immunityLevel > 0) {
    if (immunityLevel <= 5) v->InvokeBuffTrigger(TriggerEventKey::OnImmune_Lv1 + immunityLevel - 1);
    hit.damage = 0;
  } else {
    a->InvokeBuffTrigger(TriggerEventKey::OnPreAttackHit);
    a->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
    if (hit.damage > 0) v->InvokeBuffTrigger(TriggerEventKey::OnHurt);
    if (kills) {
      a->InvokeBuffTrigger(TriggerEventKey::OnKill);
      v->InvokeBuffTrigger(TriggerEventKey::OnDeath);
    }
  }
  a->InvokeBuffTrigger(TriggerEventKey::OnAttackEnd);
  a->ResetBattleRuntimeData();
  v->ResetBattleRuntimeData();
}

// Hears a control's notifications as "added:Key", "stacked:Key", ...
class RecordingListener : public IBuffEventListener {
 public:
  std::vector<std::string> heard;
  void OnBuffAdded(BuffEntry* e) override { heard.push_back("added:" + e->key); }
  void OnBuffRemoved(BuffEntry* e) override { heard.push_back("removed:" + e->key); }
  void OnBuffStacked(BuffEntry* e) override { heard.push_back("stacked:" + e->key); }
  void OnBuffUnStacked(BuffEntry* e) override { heard.push_back("unstacked:" + e->key); }
  int Count(const std::string& line) const { return int(std::count(heard.begin(), heard.end(), line)); }
};

// An action that counts its runs and remembers what it saw.
class ProbeAction : public BuffActionBase {
 public:
  static int runs;
  static std::vector<std::string> lastParam;
  static CharacterBase* lastVictim;
  void Invoke(BuffControlBase* control, BuffEntry*, const std::vector<std::string>& param) override {
    ++runs;
    lastParam = param;
    lastVictim = control ? control->victim() : nullptr;
  }
};
inline int ProbeAction::runs = 0;
inline std::vector<std::string> ProbeAction::lastParam;
inline CharacterBase* ProbeAction::lastVictim = nullptr;

// A condition that never passes, and one that counts its calls.
class NeverCondition : public BuffConditionBase {
 public:
  static int calls;
  bool Invoke(BuffEntry*, const std::vector<TypedParameter>*) override {
    ++calls;
    return false;
  }
};
inline int NeverCondition::calls = 0;

// Battles over the shipped templates and buff table, with the probe action and condition.
class BuffTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    BuffControlBase::AddAction("Probe", std::make_unique<ProbeAction>());
    BuffControlBase::AddCondition("Never", std::make_unique<NeverCondition>());
    ProbeAction::runs = 0;
    ProbeAction::lastParam.clear();
    ProbeAction::lastVictim = nullptr;
    NeverCondition::calls = 0;
  }

  // A new entry from the table's row of `key` (or a marker), shaped by `edit`.
  template <class F>
  static BuffEntryPtr Row(const std::string& key, F&& edit) {
    BuffEntryPtr e = BuffSystemUtility::CreateBuffEntry(key);
    edit(*e);
    return e;
  }
  static BuffEntryPtr Row(const std::string& key) {
    return Row(key, [](BuffEntry&) {});
  }
  // A marker entry that runs `action` on `trigger`.
  static BuffEntryPtr Acting(const std::string& key, int trigger, const std::string& action) {
    return Row(key, [&](BuffEntry& e) {
      e.triggerEvent = {trigger};
      e.actionCallbackKey = action;
      e.actionMaxCount = 0;
    });
  }
};

}  // namespace BuffTesting
