/*
 * Debug helpers for battles, left out of shipping builds. Two of them evaluate a formula string,
 * one on its own and one against the formula entries of a character's buffs, and both log and
 * store the value through Report. The third looks at one character: Setup picks it, Refresh
 * collects the skills that are on, and Describe copies its state into a RuntimeView and turns that
 * into JSON. RegisterBattleInspectorClasses enters the three classes in the class registry by
 * name.
 */
#include "combat/GamePlay/Scripts/Utils/Debug/BattleInspectors.h"

#ifndef KORVANE_SHIPPING
#include "GeneralModule/Scripts/FormulaParser.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffFormulaParser.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/json/NumberText.h"
#include "engine/templates/Fields.h"

namespace Ravik::GamePlay {

namespace {

void Report(float value, std::string& result) {
  std::string text = Engine::FormatFloat(value);
  Engine::Log::Info("Formula Result: " + text);
  // Moved last, because the log line above still needs the text.
  result = std::move(text);
}

// What Describe writes.
struct RuntimeView {
  // Describe fills Gauge, PreparedSkill and Flags from braced lists by position. Reordering
  // members here without changing the lists there would put values under the wrong keys, and among
  // the bools of Flags the compiler would not notice.
  struct Gauge {
    std::string key;
    float value = 0, maxValue = 0;
    int triggerCount = 0;
    template <class V>
    void VisitFields(V& v) {
      v("key", key);
      v("value", value);
      v("maxValue", maxValue);
      v("triggerCount", triggerCount);
    }
  };
  struct PreparedSkill {
    InputSystem::TriggerType triggerType = InputSystem::TriggerType::NONE;
    int skillID = 0;
    template <class V>
    void VisitFields(V& v) {
      v("triggerType", triggerType);
      v("skillID", skillID);
    }
  };
  struct Flags {
    bool isMoving = false, isIdle = false, isAttacking = false, isFallDown = false, isInAir = false,
         isDied = false, isInBattle = false, isOffStage = false;
    template <class V>
    void VisitFields(V& v) {
      v("isMoving", isMoving);
      v("isIdle", isIdle);
      v("isAttacking", isAttacking);
      v("isFallDown", isFallDown);
      v("isInAir", isInAir);
      v("isDied", isDied);
      v("isInBattle", isInBattle);
      v("isOffStage", isOffStage);
    }
  };

  std::string name;
  int instanceID = 0;
  int hp = 0, extraHP = 0, maxHP = 0;
  float mp = 0, maxMP = 0;
  ControlCondition controlCondition;
  std::vector<std::string> interrupts;
  std::vector<Gauge> gauges;
  Flags runtimeFlags;
  std::vector<PreparedSkill> preparedSkills;
  std::vector<int> activeSkills;

  template <class V>
  void VisitFields(V& v) {
    v("name", name);
    v("instanceID", instanceID);
    v("hp", hp);
    v("extraHP", extraHP);
    v("maxHP", maxHP);
    v("mp", mp);
    v("maxMP", maxMP);
    v("controlCondition", controlCondition);
    v("interrupts", interrupts);
    v("gauges", gauges);
    v("runtimeFlags", runtimeFlags);
    v("preparedSkills", preparedSkills);
    v("activeSkills", activeSkills);
  }
};

}  // namespace

void FormulaDebug::Run() {
  float value = 0;
  // When parsing fails, the result keeps the text of the last successful run.
  if (RavikCommon::FormulaParser::Parse(formula, value)) Report(value, result);
}

CharacterBase* BuffFormulaDebug::Character() {
  // Falls back to the system's character and keeps it for as long as it exists, so a later change
  // of the system's character is not followed. SetCharacter with null makes the next call look it
  // up again.
  if (!_character)
    if (GamePlaySystem* system = GamePlaySystem::GetInstance()) _character = system->character;
  return _character.get();
}

void BuffFormulaDebug::SetCharacter(CharacterBase* character) { _character = character; }

void BuffFormulaDebug::Run() {
  CharacterBase* c = Character();
  BuffSystem::BuffControlBase* buffs = c ? c->BuffControl() : nullptr;
  float value = 0;
  // Without a character or buff control the formula is still parsed, with a null dictionary,
  // rather than skipped.
  if (BuffSystem::BuffFormulaParser::Parse(buffs ? &buffs->formulaEntryDict : nullptr, formula, value))
    Report(value, result);
}

void CharacterRuntimeInspector::Setup(CharacterBase* target) { character = target; }

void CharacterRuntimeInspector::Refresh() {
  // Cleared before the null test, so a character that is gone leaves an empty list and not stale
  // skills.
  currentActiveSkillList.clear();
  CharacterBase* c = character.get();
  if (!c) return;
  // The cast filters out controls that are not a SkillControl, as the skillOn flag is read through
  // that type.
  for (SkillControlBase* control : c->GetAllSkillControl())
    if (auto* skill = dynamic_cast<SkillControl*>(control); skill && skill->skillOn)
      currentActiveSkillList.emplace_back(skill);
}

Engine::JSONNode CharacterRuntimeInspector::Describe() {
  RuntimeView view;
  CharacterBase* c = character.get();
  // With no character the answer is an empty object rather than a view full of zeros, so a reader
  // can tell the two cases apart.
  if (!c) return Engine::JSONNode::Parse("{}");
  // Rebuilds currentActiveSkillList, which the activeSkills loop further down reads; without it
  // the output would show the skills of an earlier refresh.
  Refresh();
  view.name = c->gameObject()->name();
  view.instanceID = c->instanceID;
  // Without character data, hp, extraHP and maxHP stay at 0 in the output.
  if (c->characterData) {
    view.hp = c->characterData->currentHP;
    view.extraHP = c->characterData->extraHP;
    view.maxHP = c->characterData->MaxHP();
  }
  view.mp = c->CurrentMPValue();
  view.maxMP = c->MaxMPValue();
  view.controlCondition = c->currentControlCondition;
  for (const auto& [key, interrupt] : c->interruptDict) view.interrupts.push_back(key);
  for (const auto& [key, gauge] : c->accumulateStatusDict) {
    // An empty gauge is left out altogether, so the output can hold fewer gauges than the
    // dictionary has keys.
    if (!gauge) continue;
    view.gauges.push_back({key, gauge->currentAccumulatedValue, gauge->MaxValue(), gauge->triggerCount});
  }
  // Without a runtime state all the flags stay false, which reads the same as a state with none
  // set.
  if (const CharacterBase::RuntimeStateBase* s = c->runtimeState.get())
    view.runtimeFlags = {s->isMoving, s->isIdle, s->isAttacking, s->isFallDown,
                         s->isInAir,  s->isDied, s->isInBattle,  s->isOffStage};
  for (const auto& [type, id] : c->activeTypeSkillIdDict) view.preparedSkills.push_back({type, id});
  for (const auto& skill : currentActiveSkillList)
    if (skill) view.activeSkills.push_back(skill->skillID);
  return Engine::Fields::ToJson(view);
}

void RegisterBattleInspectorClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<FormulaDebug>("Ravik.GamePlay.FormulaDebug");
  ClassRegistry::Register<BuffFormulaDebug>("Ravik.GamePlay.BuffFormulaDebug");
  ClassRegistry::Register<CharacterRuntimeInspector>("Ravik.GamePlay.CharacterRuntimeInspector");
  // These lambdas ignore their second parameter, so whatever a caller passes along with the method
  // name has no effect on the run.
  ClassRegistry::RegisterMethod<FormulaDebug>("Run", [](FormulaDebug& d, auto) { d.Run(); });
  ClassRegistry::RegisterMethod<BuffFormulaDebug>("Run", [](BuffFormulaDebug& d, auto) { d.Run(); });
  ClassRegistry::RegisterMethod<CharacterRuntimeInspector>("Refresh", [](CharacterRuntimeInspector& i, auto) {
    i.Refresh();
  });
}

}  // namespace Ravik::GamePlay
#endif
