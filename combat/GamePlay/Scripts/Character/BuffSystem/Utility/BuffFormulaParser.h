#pragma once
#include <string>
#include <string_view>

#include "GeneralModule/Scripts/FormulaParser.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/FormulaEntry.h"

namespace Ravik::GamePlay::BuffSystem {

// The formula evaluator over stat entries: operands are numbers or entry names, a
// parameterised entry written "BuffStack<K>".
class BuffFormulaParser : public RavikCommon::FormulaParser {
 public:
  // The map may be null; it must outlive the parser.
  BuffFormulaParser(FormulaEntryDict* formulaEntryDict, std::string formula);

  // True with the value when the formula could be evaluated; false with 0 otherwise.
  static bool Parse(FormulaEntryDict* formulaEntryDict, std::string_view formula, float& result);
  static bool Parse(FormulaEntryDict& formulaEntryDict, std::string_view formula, float& result);

  bool GetFloatValue(std::string_view str, float& f) override;

  FormulaEntryDict* formulaEntryDict = nullptr;
};

}  // namespace Ravik::GamePlay::BuffSystem
