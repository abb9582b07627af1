/*
 * Copies buff rows and converts them to and from JSON, including the cells that hold lists of
 * conditions or trigger names. Those cells are split into parts on reading and joined again on
 * writing. Stack types are translated through mapping tables, with a default for unknown text. The
 * condition dictionary is a cache filled from the condition list when first asked for.
 */
#include "combat/GamePlay/Data/BuffData.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Data/RecordFields.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"
#include "engine/core/Log.h"

namespace Data {

namespace {

using Ravik::GamePlay::BuffSystem::TriggerEventKey;

// Condition texts split at the commas between conditions; a comma inside a condition's
// brackets separates its parameters. Empty parts are dropped, nothing is trimmed.
std::vector<std::string_view> SplitConditions(std::string_view text) {
  // "A(1,2),B,,C" gives "A(1,2)", "B" and "C". The parts are views into the text, which must
  // outlive them.
  std::vector<std::string_view> parts;
  int depth = 0;
  std::size_t start = 0;
  // Runs one step past the last character so that the end closes the final part like a comma.
  // Depth is not checked there, so an unclosed "A(1,2" still comes out as one part.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size()) {
      char c = text[i];
      // A stray ")" is not counted. In "A),B(1,2)" it would otherwise take depth to -1, the next
      // "(" only back to 0, and B would be split at its inner comma.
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

// Splits at every comma, brackets or not, and drops empty parts: "a,,b" gives "a" and "b". The
// parts are views into the text.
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

// Fields are listed by hand: one added to the class but not here is left out of copies. The
// condition cache is not copied, so the new row builds its own from its cloned conditions.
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
  // Copies first and then moves the copy in, so a copy that throws leaves this row unchanged. It
  // depends on a separate move assignment; without one this line would call itself endlessly.
  if (this != &origin) *this = BuffData(origin);
  return *this;
}

const std::map<std::string, BuffData::KeyParamInfo, std::less<>>& BuffData::ConditionDataDict() const {
  // Once filled, the cache is returned as it is, so the condition list has to be complete before
  // the first call. The call writes to the row although it is const, so first calls must not run
  // in parallel.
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
  // Unknown or misspelled text ends up here without a log entry.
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
  // An empty name means the value is not in the mapping.
  return {};
}

std::string_view BuffData::TextOf(StackDeductType type) {
  for (const auto& [name, t] : StackDeductTypeMapping)
    if (t == type) return name;
  return {};
}

void BuffData::Conditions::Read(const Engine::JSONNode& value, std::vector<KeyParamInfo>& field) const {
  field.clear();
  // Held in a local because the parts are views into it.
  const std::string text = value.Value();
  for (std::string_view part : SplitConditions(text)) field.emplace_back(part);
}

Engine::JSONNode BuffData::Conditions::Write(const std::vector<KeyParamInfo>& field) const {
  std::vector<std::string> conditions;
  conditions.reserve(field.size());
  for (const KeyParamInfo& condition : field) conditions.push_back(ConditionText(condition));
  return Engine::JSONNode(RecordText::JoinCell(conditions));
}

void BuffData::TriggerNames::Read(const Engine::JSONNode& value, std::vector<int>& field) const {
  field.clear();
  const std::string text = value.Value();
  for (std::string_view name : SplitPlain(text)) {
    // An unknown name is logged and left out, so the list can be shorter than the text.
    if (auto code = TriggerEventKey::GetValue(name)) field.push_back(*code);
    else Engine::Log::Warning(std::string(name) + ": Not Found!");
  }
}

Engine::JSONNode BuffData::TriggerNames::Write(const std::vector<int>& field) const {
  const std::map<int, std::string> names = TriggerEventKey::GetValueToFieldMap();
  std::string text;
  for (int code : field) {
    auto it = names.find(code);
    if (it == names.end()) {
      Engine::Log::Warning("BuffData " + buffKey + ": trigger code " + std::to_string(code) + " has no name; not written");
      continue;
    }
    // Tests the text rather than the position, so a skipped code leaves no empty part: if the
    // middle one of three codes has no name, the result is "X,Y", not "X,,Y".
    if (!text.empty()) text += ",";
    text += it->second;
  }
  return Engine::JSONNode(text);
}

std::shared_ptr<BuffData> BuffData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<BuffData>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<BuffData> BuffData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "BuffData"));
}

Engine::JSONNode BuffData::EncodeToJsonNode(const BuffData& targetData) { return RecordFields::Write(targetData); }

std::string BuffData::EncodeToJson(const BuffData& targetData) { return EncodeToJsonNode(targetData).ToString(); }

}  // namespace Data
