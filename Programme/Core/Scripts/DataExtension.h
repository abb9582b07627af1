#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Data {

// What a buff description reads of a buff: a buff-table row, or a buff as the buff system
// makes it (then possibly a member of a group).
struct BuffTextEntry {
  std::string key;
  std::string formula;
  std::string actionCallbackKey;
  std::vector<std::string> buffGroupName;
  // The group the entry was made as a member of; empty when none.
  std::string groupKey;

  bool IsGroup() const { return !groupKey.empty(); }
};

// The buff system's answers a description needs. The base knows no table: no groups, and every
// buff carries only its key. The battle layer installs one backed by the table registry.
class BuffTextSource {
 public:
  virtual ~BuffTextSource() = default;
  // The members of a group, each tied to it; none when there is no such group.
  virtual std::optional<std::vector<BuffTextEntry>> GetBuffEntryListInGroup(std::string_view groupName) const;
  // The buff of the table row of `key`, or one that carries only the key.
  virtual BuffTextEntry CreateBuffEntry(std::string_view key) const;
  // The buffs named by a comma-separated list of buff or group keys, in order: every member of
  // a named group, else the buff of the piece (blanks removed).
  virtual std::vector<BuffTextEntry> CreateBuffEntries(std::string_view buffKeys) const;
  // Member keys of `groupKey` in the registry's buff-group map; empty without one.
  virtual std::vector<std::string> BuffGroupMembers(std::string_view groupKey) const;
};

class DataExtension {
 public:
  DataExtension() = delete;

  static std::string GetDescriptionKey(const BuffTextEntry& data) { return "Buff/" + data.key; }

  // The buff's sentence with its numbers highlighted in `highlightColorCode` (six hex digits,
  // no "#"). With minValue and maxValue both 0 or more the sentence gets the range as one
  // argument; otherwise the numbers of the buff's formula, times stackCount.
  static std::string GetTranslatedDescription(const BuffTextEntry* data, std::string_view highlightColorCode,
                                              float minValue, float maxValue, int stackCount);

  // Rounds to `digits` decimals, halves to even.
  static double RoundHalfEven(double value, int digits);

  // Null goes back to the base source.
  static void SetBuffTextSource(std::shared_ptr<const BuffTextSource> source);
  static const BuffTextSource& GetBuffTextSource();
};

}  // namespace Data
