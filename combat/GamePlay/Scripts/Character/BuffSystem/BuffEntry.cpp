#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"

#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffFormulaParser.h"

namespace Ravik::GamePlay::BuffSystem {

BuffEntry::BuffEntry(std::string buffKey) { key = std::move(buffKey); }

BuffEntry::BuffEntry(const Data::BuffData& row) : Data::BuffData(row) {}

bool BuffEntry::EvaluateFormula(const std::string& text, float& result) {
  result = 0;
  if (text.empty()) return false;
  // The holder's entries first: equal keys resolve to the holder's.
  FormulaEntryDict merged;
  if (holder) merged = holder->formulaEntryDict;
  merged.try_emplace("Stack", std::make_shared<FormulaEntry>("Stack", [this] { return float(stackCount); }));
  merged.try_emplace("LifeTime",
                     std::make_shared<FormulaEntry>("LifeTime", [this] { return MaxLifeTime - remainLifeTime; }));
  merged.try_emplace("LifeTimeT", std::make_shared<FormulaEntry>("LifeTimeT", [this] {
                       if (MaxLifeTime < 0) return 1.0f;
                       return MaxLifeTime > 0 ? std::clamp(remainLifeTime / MaxLifeTime, 0.0f, 1.0f) : 0.0f;
                     }));
  return BuffFormulaParser::Parse(merged, text, result);
}

float BuffEntry::GetValue() {
  if (evaluating_) {
    RavikCommon::EditorDebug::LogWarning("Buff " + key + ": its formula reads its own stat; taken as 0");
    return 0;
  }
  evaluating_ = true;
  float value = 0;
  EvaluateFormula(formula, value);
  evaluating_ = false;
  return value;
}

}  // namespace Ravik::GamePlay::BuffSystem
