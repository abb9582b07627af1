#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffFormulaParser.h"

#include <utility>
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffSystemUtility.h"
#include "engine/core/Log.h"

namespace Ravik::GamePlay::BuffSystem {

BuffFormulaParser::BuffFormulaParser(FormulaEntryDict* formulaEntryDict, std::string formula,
                                     FormulaEntryDict* fallbackEntryDict)
    : FormulaParser(std::move(formula)), formulaEntryDict(formulaEntryDict), fallbackEntryDict(fallbackEntryDict) {
  if (!this->formulaEntryDict) std::swap(this->formulaEntryDict, this->fallbackEntryDict);
}

bool BuffFormulaParser::Parse(FormulaEntryDict* formulaEntryDict, FormulaEntryDict* fallbackEntryDict,
                              std::string_view formula, float& result) {
  return BuffFormulaParser(formulaEntryDict, std::string(formula), fallbackEntryDict).Calculate(result);
}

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
  FormulaEntry* entry = nullptr;
  if (auto it = formulaEntryDict->find(key); it != formulaEntryDict->end()) {
    entry = it->second.get();
  } else if (fallbackEntryDict) {
    if (auto own = fallbackEntryDict->find(key); own != fallbackEntryDict->end()) entry = own->second.get();
  }
  if (!entry) return false;
  return param.empty() ? entry->TryGetValue(f) : entry->TryGetValue(param, f);
}

}  // namespace Ravik::GamePlay::BuffSystem
