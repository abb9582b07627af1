#pragma once
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "engine/json/JSONNode.h"

namespace API {

// Answers carry currency totals; the client applies them as differences. A total that is
// absent or not a number is left alone, so a missing key never zeroes a balance.
inline bool NumericMember(const Engine::JSONNode& data, std::string_view key, int& out) {
  const Engine::JSONNode node = data[key];
  if (!node.IsNumber()) return false;
  const std::int64_t v = node.AsLong();
  if (v < INT_MIN || v > INT_MAX)
    RavikCommon::EditorDebug::LogWarning("Answer: \"" + std::string(key) + "\" " + std::to_string(v) + " is clamped to the int range");
  out = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
  return true;
}

inline bool NumericMember(const Engine::JSONNode& data, std::string_view key, std::int64_t& out) {
  const Engine::JSONNode node = data[key];
  if (!node.IsNumber()) return false;
  out = node.AsLong();
  return true;
}

// Calls update(total - current) when the total is present and numeric.
inline bool ApplyTotal(const Engine::JSONNode& data, std::string_view key, int current,
                       const std::function<void(int)>& update) {
  int total = 0;
  if (!NumericMember(data, key, total)) return false;
  const std::int64_t delta = static_cast<std::int64_t>(total) - current;
  update(static_cast<int>(delta < INT_MIN ? INT_MIN : delta > INT_MAX ? INT_MAX : delta));
  return true;
}

// The gem totals "gemP" and "gemF", each when present.
void ApplyGemTotals(const Engine::JSONNode& data);
// The "stone" total when present.
void ApplyStoneTotal(const Engine::JSONNode& data);
// "stamina" and "lastStaminaTime" when both are numbers.
bool ApplyStamina(const Engine::JSONNode& data);
// Decodes an item array and credits each element; returns the decoded items.
std::vector<Data::ItemDataPtr> CreditItems(const Engine::JSONNode& list, bool cleanUp = true);

}  // namespace API
