#include "Programme/Data/IAPProductData.h"

#include <map>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"

namespace Data {

namespace {

using PassItemDict = std::map<std::string, std::vector<ItemDataPtr>>;

std::optional<std::vector<ItemDataPtr>> PassItems(const std::string& passID, PassItemDict GameSettingData::*dict) {
  if (passID.empty()) return std::nullopt;
  const auto setting = AccountSource::Get().Setting();
  if (!setting) return std::nullopt;
  const PassItemDict& items = (*setting).*dict;
  auto it = items.find(passID);
  if (it == items.end()) return std::nullopt;
  std::vector<ItemDataPtr> copy;
  copy.reserve(it->second.size());
  for (const auto& item : it->second)
    if (item) copy.push_back(ItemData::Clone(item));
  return copy;
}

}  // namespace

std::string IAPProductData::GetProductName() const { return Game::Translate::T("IAPProductName/" + id); }

std::optional<std::vector<ItemDataPtr>> IAPProductData::MonthPassItemList() {
  auto items = PassItems(monthPassID, &GameSettingData::monthPassItemDict);
  if (items) itemList = *items;
  return items;
}

std::optional<std::vector<ItemDataPtr>> IAPProductData::ForeverPassItemList() {
  auto items = PassItems(foreverPassID, &GameSettingData::foreverPassItemDict);
  if (items) itemList = *items;
  return items;
}

int IAPProductData::PurchaseCount() const { return PurchaseRecordSource::Get().IAPPurchaseCount(id); }

int IAPProductData::TotalGem() const {
  int total = 0;
  for (const auto& item : itemList)
    if (item && item->ItemType() == Game::GameEnum::ItemType::Gem) total += item->quantity;
  return total;
}

IAPProductDataPtr IAPProductData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<IAPProductData>();
  data->id = json["id"].Value();
  data->itemList = ReadItemList(json, "IAPProductData");
  data->storeProductKey = json["storeProductKey"].Value();
  data->limitedCount = json["limitedCount"].AsInt();
  if (json.HasKey("rankRequire")) data->rankRequire = json["rankRequire"].AsInt();
  data->startTime = json["startTime"].AsInt();
  data->endTime = json["endTime"].AsInt();
  data->limitedTime = json["limitedTime"].AsInt();
  data->resourcePath = json["resourcePath"].Value();
  data->extraInfo = json["extraInfo"].Value();
  if (json.HasKey("Price")) data->placeholderPrice = json["Price"].Value();
  if (json.HasKey("weight")) data->weight = json["weight"].AsInt();
  if (json.HasKey("overridePrefabPath")) data->overridePrefabPath = json["overridePrefabPath"].Value();
  if (json.HasKey("HideID")) data->hideID = json["HideID"].Value();

  Engine::JSONNode extra;
  if (!Engine::JSONNode::TryParse(data->extraInfo, extra) || !extra.IsObject()) {
    RavikCommon::EditorDebug::LogWarning("IAPProductData " + data->id + ": extraInfo is not a JSON object");
    return data;
  }
  if (extra.HasKey("monthPass")) data->monthPassID = extra["monthPass"].Value();
  if (extra.HasKey("foreverPass")) data->foreverPassID = extra["foreverPass"].Value();
  if (extra.HasKey("clearStage")) data->clearStageID = extra["clearStage"].Value();
  return data;
}

IAPProductDataPtr IAPProductData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "IAPProductData"));
}

Engine::JSONNode IAPProductData::EncodeToJson(const IAPProductData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("id", Engine::JSONNode(targetData.id));
  out.Add("item", ItemData::EncodeToJson_List(targetData.itemList));
  out.Add("storeProductKey", Engine::JSONNode(targetData.storeProductKey));
  out.Add("limitedCount", Engine::JSONNode(targetData.limitedCount));
  out.Add("rankRequire", Engine::JSONNode(targetData.rankRequire));
  out.Add("startTime", Engine::JSONNode(targetData.startTime));
  out.Add("endTime", Engine::JSONNode(targetData.endTime));
  out.Add("weight", Engine::JSONNode(targetData.weight));
  out.Add("HideID", Engine::JSONNode(targetData.hideID));
  out.Add("limitedTime", Engine::JSONNode(targetData.limitedTime));
  out.Add("resourcePath", Engine::JSONNode(targetData.resourcePath));
  out.Add("extraInfo", Engine::JSONNode(targetData.extraInfo.empty() ? std::string("{}") : targetData.extraInfo));
  out.Add("Price", Engine::JSONNode(targetData.placeholderPrice));
  out.Add("overridePrefabPath", Engine::JSONNode(targetData.overridePrefabPath));
  return out;
}

}  // namespace Data
