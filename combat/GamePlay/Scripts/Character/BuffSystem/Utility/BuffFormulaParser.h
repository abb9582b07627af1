#pragma once
#include <string>
#include <string_view>

#include "GeneralModule/Scripts/FormulaParser.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/FormulaEntry.h"

namespace Ravik::GamePlay {
class CharacterBase;
}

namespace Ravik::GamePlay::BuffSystem {

// The formula evaluator over stat entries: operands are numbers or entry names, a
// parameterised entry written "BuffStack<K>". Names are looked up by view; a parameterised
// operand is decoded once into a bounded per-thread cache.
class BuffFormulaParser : public RavikCommon::FormulaParser {
 public:
  // The maps may be null; they must outlive the parser. A name missing from the first map is
  // looked up in `fallbackEntryDict` (a buff entry's own entries behind its control's).
  BuffFormulaParser(FormulaEntryDict* formulaEntryDict, std::string formula,
                    FormulaEntryDict* fallbackEntryDict = nullptr);

  // True with the value when the formula could be evaluated; false with 0 otherwise.
  static bool Parse(FormulaEntryDict* formulaEntryDict, std::string_view formula, float& result);
  static bool Parse(FormulaEntryDict& formulaEntryDict, std::string_view formula, float& result);
  static bool Parse(FormulaEntryDict* formulaEntryDict, FormulaEntryDict* fallbackEntryDict, std::string_view formula,
                    float& result);

  // Over the stat entries of the character's buff control; over none without one. Built with
  // the buff control (the battle layer).
  static bool Parse(CharacterBase* character, std::string_view formula, float& result);

  bool GetFloatValue(std::string_view str, float& f) override;

  FormulaEntryDict* formulaEntryDict = nullptr;
  FormulaEntryDict* fallbackEntryDict = nullptr;

 private:
  // In the first map, then the fallback; formulaEntryDict must be set.
  FormulaEntry* FindEntry(std::string_view key) const;
};

}  // namespace Ravik::GamePlay::BuffSystem
