#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Ravik::GamePlay::BuffSystem {

// A named stat value that formulas read, computed on demand ("ATK", "BuffStack<K>").
class FormulaEntry {
 public:
  using GetValueFunc = std::function<float()>;
  using GetValueWithParamFunc = std::function<float(const std::vector<std::string>&)>;

  // No function: the entry has a value only once cacheValue is set.
  explicit FormulaEntry(std::string key);
  // With a function every read recomputes (skipCacheCheck is true).
  FormulaEntry(std::string key, GetValueFunc getValueFunc);
  FormulaEntry(std::string key, GetValueWithParamFunc getValueWithParamFunc);
  FormulaEntry(std::string key, GetValueFunc getValueFunc, GetValueWithParamFunc getValueWithParamFunc);

  FormulaEntry& SetSkipCacheCheck(bool skip);

  // The value, recomputed when nothing is cached or the entry skips its cache; 0 when the
  // entry has no value of that kind.
  float GetValue();
  float GetValue(const std::vector<std::string>& param);
  // As GetValue, false when the entry has no value of that kind (a parameterised entry read
  // without parameters, a plain entry given some).
  bool TryGetValue(float& value);
  bool TryGetValue(const std::vector<std::string>& param, float& value);

  void Refresh();
  void Refresh(const std::vector<std::string>& param);

  // "key: value".
  std::string ToString();
  operator float() { return GetValue(); }

  std::string key;
  GetValueFunc _GetValue;
  GetValueWithParamFunc _GetValueWithParam;
  std::optional<float> cacheValue;
  bool skipCacheCheck = false;
};

// Stat keys are looked up by view, without making a string.
struct FormulaKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

// Stat entries by key. Entries are shared: a buff entry's formulas see its control's entries
// first and its own after.
using FormulaEntryDict =
    std::unordered_map<std::string, std::shared_ptr<FormulaEntry>, FormulaKeyHash, std::equal_to<>>;

}  // namespace Ravik::GamePlay::BuffSystem
