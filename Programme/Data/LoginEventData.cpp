#include "Programme/Data/LoginEventData.h"

#include <map>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RecordJson.h"
#include "engine/json/NumberText.h"

namespace Data {

using Engine::JSONNode;
using RavikCommon::EditorDebug;

std::string LoginEventData::GetTranslatedName() const { return Game::Translate::Get("LoginEvent/Name_" + id); }

LoginEventDataPtr LoginEventData::DecodeFromJson(const JSONNode& json) {
  auto event = std::make_shared<LoginEventData>();
  event->id = json["id"].Value();
  event->firstDate = json["firstDate"].Value();
  event->lastDate = json["lastDate"].Value();
  event->startTime = json["startTime"].AsInt();
  event->endTime = json["endTime"].AsInt();

  std::map<int, std::vector<ItemDataPtr>> days;
  const JSONNode items = json["items"];
  if (items.IsObject()) {
    for (const auto& [name, value] : items) {
      int day = 0;
      if (!Engine::ParseInt32(name, day)) {
        EditorDebug::LogWarning("LoginEventData " + event->id + ": skipped day \"" + name + "\"");
        continue;
      }
      if (!days.try_emplace(day, InventoryData::DecodeItemList(value)).second) {
        EditorDebug::LogWarning("LoginEventData " + event->id + ": day " + std::to_string(day) + " given twice");
      }
    }
  }
  if (days.empty()) return event;

  const long long first = days.begin()->first;
  const long long span = static_cast<long long>(days.rbegin()->first) - first + 1;
  if (span != static_cast<long long>(days.size())) {
    EditorDebug::LogWarning("LoginEventData " + event->id + ": days missing between " + std::to_string(first) +
                            " and " + std::to_string(days.rbegin()->first));
  }
  if (span > kMaxDays) {
    // No padding for an absurd range: the days given, in order.
    for (auto& [day, list] : days) event->itemList.push_back(std::move(list));
    return event;
  }
  event->itemList.resize(static_cast<size_t>(span));
  for (auto& [day, list] : days) event->itemList[static_cast<size_t>(day - first)] = std::move(list);
  return event;
}

LoginEventDataPtr LoginEventData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "LoginEventData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode LoginEventData::EncodeToJson(const LoginEventData* targetData) {
  JSONNode json = JSONNode::Object();
  if (!targetData) return json;
  json["id"] = targetData->id;
  json["firstDate"] = targetData->firstDate;
  json["lastDate"] = targetData->lastDate;
  json["startTime"] = targetData->startTime;
  json["endTime"] = targetData->endTime;
  JSONNode items = JSONNode::Object();
  for (size_t k = 0; k < targetData->itemList.size(); ++k) {
    items[std::to_string(k + 1)] = ItemData::EncodeToJson_List(targetData->itemList[k]);
  }
  json["items"] = items;
  return json;
}

}  // namespace Data
