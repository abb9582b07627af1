/*
 * Turns the operands of a buff formula into numbers by looking them up in up to two entry
 * dictionaries, the first hiding the fallback. The static Parse forms make a parser for a single
 * call and give the text to Evaluate. For an operand, GetFloatValue lets the base class try first,
 * then searches by name. Names written with parameters are decoded through a per-thread cache,
 * since the same formulas tend to be read repeatedly.
 */
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffFormulaParser.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffSystemUtility.h"
#include "engine/core/Log.h"

namespace Ravik::GamePlay::BuffSystem {

namespace {

// The range from tab to carriage return also covers line feed, vertical tab and form feed; it does
// not depend on the locale.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// An operand written with parameters ("BuffStack<K>"), decoded once.
struct ParamOperand {
  std::string key;
  std::vector<std::string> param;
};

// Per thread. At the limit the whole cache is emptied: the 257th distinct operand leaves just
// itself stored.
constexpr std::size_t kMaxCachedOperands = 256;

// Held by the reader while the entry computes, which may evaluate formulas that refill the cache.
std::shared_ptr<const ParamOperand> DecodeParamOperand(std::string_view str) {
  // Being thread_local, it needs no lock. The transparent comparison lets find take the
  // string_view without building a string on a hit.
  thread_local std::unordered_map<std::string, std::shared_ptr<const ParamOperand>, FormulaKeyHash, std::equal_to<>> cache;
  if (auto it = cache.find(str); it != cache.end()) return it->second;
  auto decoded = std::make_shared<ParamOperand>();
  BuffSystemUtility::DecodeKeyParamString_WithRawParameter(str, '<', decoded->key, decoded->param);
  if (cache.size() >= kMaxCachedOperands) cache.clear();
  cache.emplace(std::string(str), decoded);
  return decoded;
}

}  // namespace

BuffFormulaParser::BuffFormulaParser(FormulaEntryDict* formulaEntryDict, std::string formula,
                                     FormulaEntryDict* fallbackEntryDict)
    : FormulaParser(std::move(formula)), formulaEntryDict(formulaEntryDict), fallbackEntryDict(fallbackEntryDict) {
  // A lone fallback moves to first place, so testing formulaEntryDict for null is enough to know
  // whether there is any dictionary.
  if (!this->formulaEntryDict) std::swap(this->formulaEntryDict, this->fallbackEntryDict);
}

bool BuffFormulaParser::Parse(FormulaEntryDict* formulaEntryDict, FormulaEntryDict* fallbackEntryDict,
                              std::string_view formula, float& result) {
  // The dictionaries are borrowed, not copied, and need to live only for this call.
  return BuffFormulaParser(formulaEntryDict, std::string(), fallbackEntryDict).Evaluate(formula, result);
}

bool BuffFormulaParser::Parse(FormulaEntryDict* formulaEntryDict, std::string_view formula, float& result) {
  return BuffFormulaParser(formulaEntryDict, std::string()).Evaluate(formula, result);
}

bool BuffFormulaParser::Parse(FormulaEntryDict& formulaEntryDict, std::string_view formula, float& result) {
  return Parse(&formulaEntryDict, formula, result);
}

// Requires a non-null formulaEntryDict, which GetFloatValue checks beforehand. A key present in
// the first dictionary with a null entry returns null and does not reach the fallback.
FormulaEntry* BuffFormulaParser::FindEntry(std::string_view key) const {
  if (auto it = formulaEntryDict->find(key); it != formulaEntryDict->end()) return it->second.get();
  if (fallbackEntryDict)
    if (auto own = fallbackEntryDict->find(key); own != fallbackEntryDict->end()) return own->second.get();
  return nullptr;
}

bool BuffFormulaParser::GetFloatValue(std::string_view str, float& f) {
  // Text the base class can read by itself wins, so an entry of the same name is not consulted.
  if (FormulaParser::GetFloatValue(str, f)) return true;
  // Clears whatever the failed attempt may have left, so an operand with no entry yields 0 along
  // with false.
  f = 0;
  if (!formulaEntryDict) {
    Engine::Log::Error("FormulaEntry " + std::string(str) + " Not found");
    return false;
  }
  // A plain name is looked up as it stands (trimmed); only a parameterised one is decoded.
  std::string_view name = str;
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  // " ATK " is looked up as "ATK" without touching the cache; an unknown name fails without a log
  // line.
  if (name.find('<') == std::string_view::npos) {
    FormulaEntry* entry = FindEntry(name);
    return entry && entry->TryGetValue(f);
  }
  // The local shared_ptr keeps the decoded operand alive even if a nested formula empties the
  // cache during TryGetValue.
  const std::shared_ptr<const ParamOperand> operand = DecodeParamOperand(str);
  FormulaEntry* entry = FindEntry(operand->key);
  if (!entry) return false;
  // An operand whose brackets yield no parameters is read like a plain name.
  return operand->param.empty() ? entry->TryGetValue(f) : entry->TryGetValue(operand->param, f);
}

}  // namespace Ravik::GamePlay::BuffSystem
