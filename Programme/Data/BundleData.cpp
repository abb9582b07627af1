#include "Programme/Data/BundleData.h"

#include "Programme/Core/Scripts/Translate.h"

namespace Data {

std::string BundleData::GetBundleName() const { return Game::Translate::T("BundleName/" + id); }

int BundleData::PurchaseCount() const { return PurchaseRecordSource::Get().BundlePurchaseCount(id); }

BundleDataPtr BundleData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<BundleData>();
  data->id = json["id"].Value();
  data->cost = ItemData::DecodeFromJson(json["cost"]);
  data->itemList = ReadItemList(json, "BundleData");
  data->typeStr = json["typeStr"].Value();
  data->type = json["type"].AsInt();
  data->rankRequire = json["rankRequire"].AsInt();
  data->limitedCount = json["limitedCount"].AsInt();
  data->startTime = json["startTime"].AsInt();
  data->endTime = json["endTime"].AsInt();
  data->resourcePath = json["resourcePath"].Value();
  if (json.HasKey("weight")) data->weight = json["weight"].AsInt();
  if (json.HasKey("overridePrefabPath")) data->overridePrefabPath = json["overridePrefabPath"].Value();
  return data;
}

BundleDataPtr BundleData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "BundleData"));
}

Engine::JSONNode BundleData::EncodeToJson(const BundleData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("id", Engine::JSONNode(targetData.id));
  out.Add("cost", ItemData::EncodeToJson(targetData.cost));
  out.Add("item", ItemData::EncodeToJson_List(targetData.itemList));
  out.Add("typeStr", Engine::JSONNode(targetData.typeStr));
  out.Add("type", Engine::JSONNode(targetData.type));
  out.Add("rankRequire", Engine::JSONNode(targetData.rankRequire));
  out.Add("limitedCount", Engine::JSONNode(targetData.limitedCount));
  out.Add("startTime", Engine::JSONNode(targetData.startTime));
  out.Add("endTime", Engine::JSONNode(targetData.endTime));
  out.Add("resourcePath", Engine::JSONNode(targetData.resourcePath));
  out.Add("weight", Engine::JSONNode(targetData.weight));
  // Kept so an offer reads back whole.
  out.Add("overridePrefabPath", Engine::JSONNode(targetData.overridePrefabPath));
  return out;
}

}  // namespace Data
