/*
 * Gives stat values on demand from a plain function, a parameterised one, or a value stored in
 * advance. Each read goes through TryGetValue, which calls Refresh when the cache is empty or
 * skipped and then hands out cacheValue. Both kinds of read share that single cached value.
 */
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/FormulaEntry.h"

#include <utility>

#include "GeneralModule/Scripts/FormulaParser.h"

namespace Ravik::GamePlay::BuffSystem {

FormulaEntry::FormulaEntry(std::string key) : key(std::move(key)) {}

FormulaEntry::FormulaEntry(std::string key, GetValueFunc getValueFunc)
    : key(std::move(key)), _GetValue(std::move(getValueFunc)), skipCacheCheck(true) {}

FormulaEntry::FormulaEntry(std::string key, GetValueWithParamFunc getValueWithParamFunc)
    : key(std::move(key)), _GetValueWithParam(std::move(getValueWithParamFunc)), skipCacheCheck(true) {}

FormulaEntry::FormulaEntry(std::string key, GetValueFunc getValueFunc, GetValueWithParamFunc getValueWithParamFunc)
    : key(std::move(key)),
      _GetValue(std::move(getValueFunc)),
      _GetValueWithParam(std::move(getValueWithParamFunc)),
      skipCacheCheck(true) {}

FormulaEntry& FormulaEntry::SetSkipCacheCheck(bool skip) {
  skipCacheCheck = skip;
  return *this;
}

bool FormulaEntry::TryGetValue(float& value) {
  // A stored value answers only while skipCacheCheck is false; with it true, a missing function
  // makes the read fail even if cacheValue is set.
  if (!cacheValue || skipCacheCheck) {
    if (!_GetValue) {
      value = 0;
      return false;
    }
    Refresh();
  }
  value = *cacheValue;
  return true;
}

bool FormulaEntry::TryGetValue(const std::vector<std::string>& param, float& value) {
  // The cache does not record which parameters produced it, so an entry whose result depends on
  // them needs skipCacheCheck left true.
  if (!cacheValue || skipCacheCheck) {
    if (!_GetValueWithParam) {
      value = 0;
      return false;
    }
    Refresh(param);
  }
  value = *cacheValue;
  return true;
}

float FormulaEntry::GetValue() {
  float value = 0;
  TryGetValue(value);
  return value;
}

float FormulaEntry::GetValue(const std::vector<std::string>& param) {
  float value = 0;
  TryGetValue(param, value);
  return value;
}

void FormulaEntry::Refresh() {
  // Without a function the cached value stays as it was.
  if (_GetValue) cacheValue = _GetValue();
}

void FormulaEntry::Refresh(const std::vector<std::string>& param) {
  if (_GetValueWithParam) cacheValue = _GetValueWithParam(param);
}

std::string FormulaEntry::ToString() { return key + ": " + RavikCommon::FormulaParser::NumberToText(GetValue()); }

}  // namespace Ravik::GamePlay::BuffSystem
