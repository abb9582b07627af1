#include "Programme/Data/ExchangeData.h"

#include "Programme/Core/Scripts/GameCommon.h"

namespace Data {

std::string ExchangeData::GetExchangeName() const {
  const ItemDataPtr item = GetItem();
  return item ? Game::GameCommon::GetItemText(item->ItemType(), item->subID) : std::string();
}

int ExchangeData::PurchaseCount() const { return PurchaseRecordSource::Get().ExchangePurchaseCount(id); }

ExchangeDataPtr ExchangeData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<ExchangeData>();
  data->id = json["id"].Value();
  data->groupNameKey = json["groupNameKey"].Value();
  data->cost = ItemData::DecodeFromJson(json["cost"]);
  data->itemList = ReadItemList(json, "ExchangeData");
  data->typeStr = json["typeStr"].Value();
  data->type = json["type"].AsInt();
  data->limitedCount = json["limitedCount"].AsInt();
  data->startTime = json["startTime"].AsInt();
  data->endTime = json["endTime"].AsInt();
  if (json.HasKey("weight")) data->weight = json["weight"].AsInt();
  return data;
}

ExchangeDataPtr ExchangeData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "ExchangeData"));
}

Engine::JSONNode ExchangeData::EncodeToJson(const ExchangeData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("id", Engine::JSONNode(targetData.id));
  out.Add("groupNameKey", Engine::JSONNode(targetData.groupNameKey));
  out.Add("cost", ItemData::EncodeToJson(targetData.cost));
  out.Add("item", ItemData::EncodeToJson_List(targetData.itemList));
  out.Add("typeStr", Engine::JSONNode(targetData.typeStr));
  out.Add("type", Engine::JSONNode(targetData.type));
  out.Add("limitedCount", Engine::JSONNode(targetData.limitedCount));
  out.Add("startTime", Engine::JSONNode(targetData.startTime));
  out.Add("endTime", Engine::JSONNode(targetData.endTime));
  out.Add("weight", Engine::JSONNode(targetData.weight));
  return out;
}

}  // namespace Data
