#pragma once
// Development inspectors that designers place in a battle scene to try formulas and watch a
// character. A shipping build (KORVANE_SHIPPING) contains none of them.
#ifndef KORVANE_SHIPPING
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/json/JSONNode.h"

namespace Ravik::GamePlay {

class CharacterBase;
class SkillControl;

// Evaluates `formula` with the plain formula evaluator.
class FormulaDebug : public Engine::Component {
 public:
  using Extends = Engine::Extends<FormulaDebug, Engine::Component>;
  std::string formula;
  std::string result;  // the last value's text

  // On success writes "Formula Result: " and the value to the engine's log and keeps the
  // value's text in `result`; a failure changes nothing.
  void Run();

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("formula", formula);
    v("result", result);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Evaluates `formula` over a character's stat entries ("ATK*2").
class BuffFormulaDebug : public Engine::Component {
 public:
  using Extends = Engine::Extends<BuffFormulaDebug, Engine::Component>;
  std::string formula;
  std::string result;
  Engine::Ref<CharacterBase> _character;

  // The set character; without one, the battle's current player character, kept once found.
  CharacterBase* Character();
  void SetCharacter(CharacterBase* character);
  // As FormulaDebug::Run, with the character's stat entries as named operands.
  void Run();

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("formula", formula);
    v("result", result);
    v("_character", _character);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A headless view of one character's runtime state.
class CharacterRuntimeInspector : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterRuntimeInspector, Engine::Component>;
  Engine::Ref<CharacterBase> character;
  std::vector<Engine::Ref<SkillControl>> currentActiveSkillList;

  void Setup(CharacterBase* target);
  // Fills currentActiveSkillList with the character's running skill controls.
  void Refresh();
  // HP, extra HP, MP, control condition, interrupts, gauges, runtime flags, prepared and
  // running skills, through the field serialiser; an empty object without a character.
  Engine::JSONNode Describe();

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("character", character);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Registers the three by name.
void RegisterBattleInspectorClasses();

}  // namespace Ravik::GamePlay
#endif
