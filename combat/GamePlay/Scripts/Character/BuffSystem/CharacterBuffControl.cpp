// The stat entries of the control every character carries, and the buff system's classes.
#include <algorithm>

#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Action/RealDamage.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffCallbackReceiver.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/core/ClassRegistry.h"

namespace Ravik::GamePlay::BuffSystem {

namespace {
// num / den, 0 for a zero denominator.
float Share(float num, float den) { return den != 0 ? num / den : 0.0f; }
}  // namespace

// The summed buff values act as a factor on the base: a sum of 1.25 turns a baseATK of 200 into
// 250. There is no lower bound, so a negative sum gives a negative result.
float CharacterBuffControl::CalculateATK(float baseATK, const std::vector<BuffEntryPtr>& entries) {
  return SumUpSameCategoryBuffValue(entries, "ATK", 1) * baseATK;
}

float CharacterBuffControl::CalculateDEF(float baseDEF, const std::vector<BuffEntryPtr>& entries) {
  // The factor is clamped before the multiplication, so a sum of -0.2 gives 0 instead of a
  // negative defence. The argument order matters as well: with 0 first, std::max also turns a NaN
  // sum into 0.
  return std::max(0.0f, SumUpSameCategoryBuffValue(entries, "DEF", 1)) * baseDEF;
}

// The getters registered here look up the character when they are called, not now, so setup may
// run before the control has a character or the character has its data; until then those stats
// read 0. They capture this, so they must not be called after the control is gone.
void CharacterBuffControl::SetupFormulaEntry() {
  BuffControlBase::SetupFormulaEntry();
  auto entry = [this](const char* key, FormulaEntry::GetValueFunc f) {
    AddFormulaEntry(std::make_shared<FormulaEntry>(key, std::move(f)));
  };
  // Fetched anew by each getter call, because a stored pointer would go stale if the character's
  // data were replaced.
  auto record = [this]() -> const Data::CharacterDataBase* {
    CharacterBase* c = character.get();
    return c ? c->characterData.get() : nullptr;
  };
  entry("baseATK", [record] { return record() ? float(record()->baseAttack) : 0.0f; });
  entry("baseDEF", [record] { return record() ? float(record()->baseDefence) : 0.0f; });
  entry("baseHP", [record] { return record() ? float(record()->baseHP) : 0.0f; });
  entry("MaxHP", [record] { return record() ? float(record()->MaxHP()) : 0.0f; });
  entry("CurrentMP", [this] {
    CharacterBase* c = character.get();
    // A share, not an amount: 30 of 120 reads as 0.25. Share keeps a character with no maximum at
    // 0 instead of dividing by zero.
    return c ? Share(c->CurrentMPValue(), c->MaxMPValue()) : 0.0f;
  });
  entry("HpRemainPercent",
        [record] { return record() ? Share(float(record()->currentHP), float(record()->baseHP)) : 0.0f; });
  // Asks the victim's own control for the stat, so the victim's data is used; without a victim or
  // a control on it the value is 0.
  entry("VictimHpRemainPercent", [this] {
    CharacterBase* v = victim();
    BuffControlBase* con = v ? v->BuffControl() : nullptr;
    return con ? con->StatOf("HpRemainPercent") : 0.0f;
  });
  entry("VictimPosturePercent", [this] {
    CharacterBase* c = character.get();
    if (!c) return 0.0f;
    auto it = c->accumulateStatusDict.find("Posture");
    if (it == c->accumulateStatusDict.end() || !it->second) return 0.0f;
    return Share(it->second->currentAccumulatedValue, it->second->MaxValue());
  });
  // Goes through the "baseATK" entry registered above instead of the record, so both names must
  // stay in step.
  entry("ATK", [this] { return CalculateATK(StatOf("baseATK"), buffEntryDict); });
  entry("DEF", [this] { return CalculateDEF(StatOf("baseDEF"), buffEntryDict); });
  // One key serves as both the entry's name and the buff category summed. The lambda keeps the
  // bare pointer, not a copy of the text, so pass string literals only. Buffs added later count
  // too, since buffEntryDict is read at call time.
  auto sum = [this](const char* key, float base) {
    AddFormulaEntry(std::make_shared<FormulaEntry>(key, FormulaEntry::GetValueFunc([this, key, base] {
                                                     return SumUpSameCategoryBuffValue(buffEntryDict, key, base);
                                                   })));
  };
  sum("FinalDamageMultiplier", 1);
  sum("VictimDamageMultiplier", 1);
  sum("ElementDamageMultiplier", 1);
  sum("ElementAdvantageDamageMultiplier", 0);
  sum("DefenceRatioPlusMinus", 0);
  sum("PostureDamageBuffMultiplier", 1);
  sum("PostureVictimBuffMultiplier", 1);
}

void RegisterBuffSystemClasses() {
  using Engine::ClassRegistry;
  // BuffControlBase stands for the whole set: once it is registered, a repeated call returns at
  // once. Registering it elsewhere beforehand would therefore skip all the others.
  if (ClassRegistry::Find<BuffControlBase>()) return;
  ClassRegistry::Register<BuffControlBase>("Ravik.GamePlay.BuffSystem.BuffControlBase");
  ClassRegistry::Register<Action::RealDamage>("Ravik.GamePlay.BuffSystem.Action.RealDamage");
  ClassRegistry::Register<CharacterBuffControl>("Ravik.GamePlay.BuffSystem.CharacterBuffControl");
  ClassRegistry::Register<BuffCallbackReceiver>("Ravik.GamePlay.BuffSystem.BuffCallbackReceiver");
  ClassRegistry::Register<BuffCallbackReceiver_EngineEvent>(
      "Ravik.GamePlay.BuffSystem.BuffCallbackReceiver_EngineEvent");
}

}  // namespace Ravik::GamePlay::BuffSystem
