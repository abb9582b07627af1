#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffFormulaParser.h"

#include <utility>
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffSystemUtility.h"
#include "engine/core/Log.h"

namespace Ravik::GamePlay::BuffSystem {

BuffFormulaParser::BuffFormulaParser(FormulaEntryDict* formulaEntryDict, std::string formula)
    : FormulaParser(std::move(formula)), formulaEntryDict(formulaEntryDict) {}

bool BuffFormulaParser::Parse(FormulaEntryDict* formulaEntryDict, std::string_view formula, float& result) {
  return BuffFormulaParser(formulaEntryDict, std::string(formula)).Calculate(result);
}

bool BuffFormulaParser::Parse(FormulaEntryDict& formulaEntryDict, std::string_view formula, float& result) {
  return Parse(&formulaEntryDict, formula, result);
}

bool BuffFormulaParser::GetFloatValue(std::string_view str, float& f) {
  if (FormulaParser::GetFloatValue(str, f)) return true;
  f = 0;
  if (!formulaEntryDict) {
    Engine::Log::Error("FormulaEntry " + std::string(str) + " Not found");
    return false;
  }
  std::string key;
  std::vector<std::string> param;
  BuffSystemUtility::DecodeKeyParamString_WithRawParameter(str, '<', key, param);
  auto it = formulaEntryDict->find(key);
  if (it == formulaEntryDict->end() || !it->second) return false;
  return param.empty() ? it->second->TryGetValue(f) : it->second->TryGetValue(param, f);
}

}  // namespace Ravik::GamePlay::BuffSystem
