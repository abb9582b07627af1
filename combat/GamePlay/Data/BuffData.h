#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "combat/GamePlay/Data/RecordText.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/KeyParamInfo.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/StackType.h"
#include "engine/json/JSONNode.h"

namespace Data {

// A row of the buff table: how a buff stacks and lives, what drives it, what it changes and runs.
class BuffData {
 public:
  using StackType = Ravik::GamePlay::BuffSystem::StackType;
  using StackDeductType = Ravik::GamePlay::BuffSystem::StackDeductType;
  using KeyParamInfo = Ravik::GamePlay::BuffSystem::KeyParamInfo;

  // The display texts of the stack and deduct types in the table.
  static constexpr std::pair<std::string_view, StackType> StackTypeMapping[] = {
      {"Ignore", StackType::Ignore},
      {"Refresh Life Time", StackType::Refresh},
      {"Add Stack + Refresh Life Time", StackType::StackAndRefresh},
      {"Add Stack Only", StackType::StackOnly},
  };
  static constexpr std::pair<std::string_view, StackDeductType> StackDeductTypeMapping[] = {
      {"Remove All", StackDeductType::RemoveAll},
      {"Per Stack", StackDeductType::RemoveOne},
  };

  BuffData() = default;
  // A deep copy: own lists, cloned conditions, the condition map left to be built again.
  BuffData(const BuffData& origin);
  BuffData& operator=(const BuffData& origin);
  BuffData(BuffData&&) noexcept = default;
  BuffData& operator=(BuffData&&) noexcept = default;
  ~BuffData() = default;

  int id = 0;
  // Key of the buff table.
  std::string key;
  // JSON "buffGroup".
  std::vector<std::string> buffGroupName;
  // JSON "stackType" as display text.
  StackType stackType = StackType::Refresh;
  // JSON "deductType" as display text.
  StackDeductType stackDeductType = StackDeductType::RemoveOne;
  int maxStackCount = 0;
  std::string lifeTimeFormula;
  // JSON "condition": comma-separated "Key(a,b)" texts.
  std::vector<KeyParamInfo> conditionDataList;
  // JSON "formulaEntry": the stat entry the formula acts on.
  std::string associateFormulaEntry;
  std::string formula;
  // Trigger codes; JSON "triggerEvent" holds their TriggerEventKey names.
  std::vector<int> triggerEvent;
  float tickRate = 0;
  std::string actionCallbackKey;
  float actionCD = 0;
  int actionMaxCount = 0;
  std::vector<std::string> vfxKey;
  std::string description;

  // The conditions by key, built on first use from the list (the first of a repeated key wins).
  const std::map<std::string, KeyParamInfo, std::less<>>& ConditionDataDict() const;

  static StackType StackTypeOfText(std::string_view text);  // Refresh for an unknown text
  static StackDeductType StackDeductTypeOfText(std::string_view text);  // RemoveOne for an unknown text
  static std::string_view TextOf(StackType type);
  static std::string_view TextOf(StackDeductType type);

  KORVANE_RECORD_DECODERS(BuffData)
  static std::string EncodeToJson(const BuffData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const BuffData& targetData);

 private:
  mutable std::map<std::string, KeyParamInfo, std::less<>> _condictionDataDict;
};

}  // namespace Data
