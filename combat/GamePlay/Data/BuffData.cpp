#include "combat/GamePlay/Data/BuffData.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"
#include "engine/core/Log.h"

namespace Data {

namespace {

using Ravik::GamePlay::BuffSystem::TriggerEventKey;

// Condition texts split at the commas between conditions; a comma inside a condition's
// brackets separates its parameters. Empty parts are dropped, nothing is trimmed.
std::vector<std::string_view> SplitConditions(std::string_view text) {
  std::vector<std::string_view> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size()) {
      char c = text[i];
      if (c == '(') ++depth;
      else if (c == ')' && depth > 0) --depth;
      if (c != ',' || depth > 0) continue;
    }
    if (i > start) parts.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

// A condition as the reader reads it back: a key alone has no parameters ("Key()" would read
// as one empty parameter).
std::string ConditionText(const BuffData::KeyParamInfo& condition) {
  return condition.parameters.empty() ? condition.key : condition.ToKeyParamString();
}

std::vector<std::string_view> SplitPlain(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (!part.empty()) parts.push_back(part);
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

}  // namespace

BuffData::BuffData(const BuffData& origin)
    : id(origin.id),
      key(origin.key),
      buffGroupName(origin.buffGroupName),
      stackType(origin.stackType),
      stackDeductType(origin.stackDeductType),
      maxStackCount(origin.maxStackCount),
      lifeTimeFormula(origin.lifeTimeFormula),
      associateFormulaEntry(origin.associateFormulaEntry),
      formula(origin.formula),
      triggerEvent(origin.triggerEvent),
      tickRate(origin.tickRate),
      actionCallbackKey(origin.actionCallbackKey),
      actionCD(origin.actionCD),
      actionMaxCount(origin.actionMaxCount),
      vfxKey(origin.vfxKey),
      description(origin.description) {
  conditionDataList.reserve(origin.conditionDataList.size());
  for (const KeyParamInfo& condition : origin.conditionDataList) conditionDataList.push_back(condition.Clone());
}

BuffData& BuffData::operator=(const BuffData& origin) {
  if (this != &origin) *this = BuffData(origin);
  return *this;
}

const std::map<std::string, BuffData::KeyParamInfo, std::less<>>& BuffData::ConditionDataDict() const {
  if (!_condictionDataDict.empty()) return _condictionDataDict;
  for (const KeyParamInfo& condition : conditionDataList) {
    if (!_condictionDataDict.emplace(condition.key, condition.Clone()).second)
      RavikCommon::EditorDebug::LogWarning("BuffData " + key + ": condition " + condition.key + " repeated; the first counts");
  }
  return _condictionDataDict;
}

BuffData::StackType BuffData::StackTypeOfText(std::string_view text) {
  for (const auto& [name, type] : StackTypeMapping)
    if (name == text) return type;
  return StackType::Refresh;
}

BuffData::StackDeductType BuffData::StackDeductTypeOfText(std::string_view text) {
  for (const auto& [name, type] : StackDeductTypeMapping)
    if (name == text) return type;
  return StackDeductType::RemoveOne;
}

std::string_view BuffData::TextOf(StackType type) {
  for (const auto& [name, t] : StackTypeMapping)
    if (t == type) return name;
  return {};
}

std::string_view BuffData::TextOf(StackDeductType type) {
  for (const auto& [name, t] : StackDeductTypeMapping)
    if (t == type) return name;
  return {};
}

std::shared_ptr<BuffData> BuffData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<BuffData>();
  const Engine::JSONNode row = RecordText::Nested(json);
  data->id = row["id"].AsInt();
  data->key = row["key"].Value();
  data->buffGroupName = RecordText::SplitCell(row["buffGroup"].Value());
  data->stackType = StackTypeOfText(row["stackType"].Value());
  data->stackDeductType = StackDeductTypeOfText(row["deductType"].Value());
  data->maxStackCount = row["maxStackCount"].AsInt();
  data->lifeTimeFormula = row["lifeTimeFormula"].Value();
  const std::string conditionText = row["condition"].Value();
  for (std::string_view part : SplitConditions(conditionText)) data->conditionDataList.emplace_back(part);
  data->associateFormulaEntry = row["formulaEntry"].Value();
  data->formula = row["formula"].Value();
  const std::string triggerText = row["triggerEvent"].Value();
  for (std::string_view name : SplitPlain(triggerText)) {
    if (auto code = TriggerEventKey::GetValue(name)) data->triggerEvent.push_back(*code);
    else Engine::Log::Warning(std::string(name) + ": Not Found!");
  }
  data->tickRate = row["tickRate"].AsFloat();
  data->actionCallbackKey = row["actionCallbackKey"].Value();
  data->actionCD = row["actionCD"].AsFloat();
  data->actionMaxCount = row["actionMaxCount"].AsInt();
  data->vfxKey = RecordText::SplitCell(row["vfxKey"].Value());
  data->description = row["description"].Value();
  return data;
}

std::shared_ptr<BuffData> BuffData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "BuffData"));
}

Engine::JSONNode BuffData::EncodeToJsonNode(const BuffData& targetData) {
  const BuffData& d = targetData;
  std::vector<std::string> conditions;
  conditions.reserve(d.conditionDataList.size());
  for (const KeyParamInfo& condition : d.conditionDataList) conditions.push_back(ConditionText(condition));

  const std::map<int, std::string> names = TriggerEventKey::GetValueToFieldMap();
  std::vector<std::string> triggers;
  for (int code : d.triggerEvent) {
    auto it = names.find(code);
    if (it != names.end()) triggers.push_back(it->second);
    else Engine::Log::Warning("BuffData " + d.key + ": trigger code " + std::to_string(code) + " has no name; not written");
  }
  std::string triggerText;
  for (std::size_t i = 0; i < triggers.size(); ++i) triggerText += (i > 0 ? "," : "") + triggers[i];

  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("id", Engine::JSONNode(d.id));
  out.Add("key", Engine::JSONNode(d.key));
  out.Add("buffGroup", Engine::JSONNode(RecordText::JoinCell(d.buffGroupName)));
  out.Add("stackType", Engine::JSONNode(TextOf(d.stackType)));
  out.Add("deductType", Engine::JSONNode(TextOf(d.stackDeductType)));
  out.Add("maxStackCount", Engine::JSONNode(d.maxStackCount));
  out.Add("lifeTimeFormula", Engine::JSONNode(d.lifeTimeFormula));
  out.Add("condition", Engine::JSONNode(RecordText::JoinCell(conditions)));
  out.Add("formulaEntry", Engine::JSONNode(d.associateFormulaEntry));
  out.Add("formula", Engine::JSONNode(d.formula));
  out.Add("triggerEvent", Engine::JSONNode(triggerText));
  out.Add("tickRate", Engine::JSONNode(d.tickRate));
  out.Add("actionCallbackKey", Engine::JSONNode(d.actionCallbackKey));
  out.Add("actionCD", Engine::JSONNode(d.actionCD));
  out.Add("actionMaxCount", Engine::JSONNode(d.actionMaxCount));
  out.Add("vfxKey", Engine::JSONNode(RecordText::JoinCell(d.vfxKey)));
  out.Add("description", Engine::JSONNode(d.description));
  return out;
}

std::string BuffData::EncodeToJson(const BuffData& targetData) { return EncodeToJsonNode(targetData).ToString(); }

}  // namespace Data
