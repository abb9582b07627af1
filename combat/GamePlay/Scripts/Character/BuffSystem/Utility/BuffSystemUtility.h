#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/Core/Scripts/OrderedDictionary.h"

namespace Ravik::GamePlay::BuffSystem {

class BuffEntry;

// The key-and-parameters notation of buff rows: "Name(a,b)" in conditions and actions,
// "Name<a>" for parameterised stat operands in formulas.
class BuffSystemUtility {
 public:
  // Trims the input. Without openChar the key is the trimmed text and there are no parameters;
  // otherwise the key is the trimmed text before the first openChar and the parameters are the
  // text after it up to (not including) the last character, split at every "," with empty
  // pieces kept and nothing trimmed.
  static void DecodeKeyParamString_WithRawParameter(std::string_view input, std::string& key,
                                                    std::vector<std::string>& param);
  static void DecodeKeyParamString_WithRawParameter(std::string_view input, char openChar, std::string& key,
                                                    std::vector<std::string>& param);

  // As the raw variant, but the input is not trimmed first and each piece becomes a number
  // (0 for a piece that does not read as one).
  static void DecodeKeyParamString(std::string_view input, std::string& key, std::vector<float>& param);
  static void DecodeKeyParamString(std::string_view input, char openChar, std::string& key,
                                   std::vector<float>& param);

  // key + "(" + the parameters joined with "," + ")".
  static std::string EncodeKeyParamString(std::string_view key, const std::vector<float>& param);
  static std::string EncodeKeyParamString(std::string_view key, const std::vector<std::string>& param);

  // Buff entries from the registry's tables (RuntimeData's database). These are built with the
  // buff system (the battle layer), not with the notation above.

  // A new entry from the buff table's row of `key`, or one that carries only the key.
  static std::shared_ptr<BuffEntry> CreateBuffEntry(std::string_view key);
  // None when the buff-group map has no such group; otherwise a new entry of each member key in
  // the map's order, all tied to one new BuffGroup of that name.
  static std::optional<std::vector<std::shared_ptr<BuffEntry>>> GetBuffEntryListInGroup(std::string_view groupName);
  // The text split at ","; for each piece with its blanks removed, every member of the group it
  // names under its own key, else CreateBuffEntry(piece) under the piece. A key that comes again
  // keeps its first entry.
  static Game::OrderedDictionary<std::string, std::shared_ptr<BuffEntry>> CreateBuffDict(std::string_view buffKeys);
};

}  // namespace Ravik::GamePlay::BuffSystem
