/*
 * Converts login events between JSON and records, the reward days being the part with its own
 * rules. Reading collects the days in a map sorted by number, then lays them out as a list whose
 * first entry is the lowest day. Writing numbers the entries from 1, so an event whose first day
 * is 3 is written back starting at day 1.
 */
#include "Programme/Data/LoginEventData.h"

#include <map>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RecordJson.h"
#include "engine/json/NumberText.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;
using RavikCommon::EditorDebug;

std::string LoginEventData::GetTranslatedName() const { return Game::Translate::Get("LoginEvent/Name_" + id); }

void LoginEventData::Days::Read(const JSONNode& items, std::vector<std::vector<ItemDataPtr>>& field) const {
  std::map<int, std::vector<ItemDataPtr>> days;
  if (items.IsObject()) {
    for (const auto& [name, value] : items) {
      int day = 0;
      if (!Engine::ParseInt32(name, day)) {
        EditorDebug::LogWarning("LoginEventData " + *id + ": skipped day \"" + name + "\"");
        continue;
      }
      // The first list for a day number wins: try_emplace leaves the stored one alone, and the
      // later one is dropped with a warning.
      if (!days.try_emplace(day, InventoryData::DecodeItemList(value)).second) {
        EditorDebug::LogWarning("LoginEventData " + *id + ": day " + std::to_string(day) + " given twice");
      }
    }
  }
  if (days.empty()) return;

  const long long first = days.begin()->first;
  // Counted in 64 bits because the difference of two far-apart int days could overflow an int.
  // Days 3 and 5 give 5 - 3 + 1 = 3 against 2 stored, so a day is missing.
  const long long span = static_cast<long long>(days.rbegin()->first) - first + 1;
  if (span != static_cast<long long>(days.size())) {
    EditorDebug::LogWarning("LoginEventData " + *id + ": days missing between " + std::to_string(first) + " and " +
                            std::to_string(days.rbegin()->first));
  }
  if (span > kMaxDays) {
    // No padding for an absurd range: the days given, in order.
    for (auto& [day, list] : days) field.push_back(std::move(list));
    return;
  }
  field.resize(static_cast<size_t>(span));
  // Days 3 and 5 go to entries 0 and 2; entry 1 keeps the empty list from resize.
  for (auto& [day, list] : days) field[static_cast<size_t>(day - first)] = std::move(list);
}

JSONNode LoginEventData::Days::Write(const std::vector<std::vector<ItemDataPtr>>& field) const {
  JSONNode items = JSONNode::Object();
  for (size_t k = 0; k < field.size(); ++k) items.Add(std::to_string(k + 1), ItemData::EncodeToJson_List(field[k]));
  return items;
}

LoginEventDataPtr LoginEventData::DecodeFromJson(const JSONNode& json) {
  auto event = std::make_shared<LoginEventData>();
  RecordFields::Read(*event, json);
  return event;
}

LoginEventDataPtr LoginEventData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "LoginEventData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode LoginEventData::EncodeToJson(const LoginEventData* targetData) {
  return targetData ? RecordFields::Write(*targetData) : JSONNode::Object();
}

}  // namespace Data
