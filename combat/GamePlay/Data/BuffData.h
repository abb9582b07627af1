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

  // The table's texts: stack and deduct types as display texts, conditions as "Key(a,b)" cells,
  // trigger codes as their TriggerEventKey names (an unknown name or code is warned about and left out).
  struct TypeText {
    void Read(const Engine::JSONNode& value, StackType& field) const { field = StackTypeOfText(value.Value()); }
    void Read(const Engine::JSONNode& value, StackDeductType& field) const { field = StackDeductTypeOfText(value.Value()); }
    Engine::JSONNode Write(StackType field) const { return Engine::JSONNode(TextOf(field)); }
    Engine::JSONNode Write(StackDeductType field) const { return Engine::JSONNode(TextOf(field)); }
  };
  struct Conditions {
    void Read(const Engine::JSONNode& value, std::vector<KeyParamInfo>& field) const;
    Engine::JSONNode Write(const std::vector<KeyParamInfo>& field) const;
  };
  struct TriggerNames {
    const std::string& buffKey;
    void Read(const Engine::JSONNode& value, std::vector<int>& field) const;
    Engine::JSONNode Write(const std::vector<int>& field) const;
  };
  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("key", key);
    v("buffGroup", buffGroupName, RecordText::Cell{});
    v("stackType", stackType, TypeText{});
    v("deductType", stackDeductType, TypeText{});
    v("maxStackCount", maxStackCount);
    v("lifeTimeFormula", lifeTimeFormula);
    v("condition", conditionDataList, Conditions{});
    v("formulaEntry", associateFormulaEntry);
    v("formula", formula);
    v("triggerEvent", triggerEvent, TriggerNames{key});
    v("tickRate", tickRate);
    v("actionCallbackKey", actionCallbackKey);
    v("actionCD", actionCD);
    v("actionMaxCount", actionMaxCount);
    v("vfxKey", vfxKey, RecordText::Cell{});
    v("description", description);
  }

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
