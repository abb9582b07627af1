#include "Programme/Data/GachaData.h"

#include "GeneralModule/Scripts/JsonExtension.h"
#include "engine/core/Singletons.h"

namespace Data {

namespace {

std::shared_ptr<const GachaRecordSource>& InstalledSource() {
  static std::shared_ptr<const GachaRecordSource> source = [] {
    Engine::Singletons::Register([] { InstalledSource().reset(); });
    return std::shared_ptr<const GachaRecordSource>();
  }();
  return source;
}

Engine::JSONNode IntArray(const std::vector<int>& list) {
  Engine::JSONNode out = Engine::JSONNode::Array();
  for (int value : list) out.Add(Engine::JSONNode(value));
  return out;
}

}  // namespace

void GachaRecordSource::Set(std::shared_ptr<const GachaRecordSource> source) { InstalledSource() = std::move(source); }

const GachaRecordSource& GachaRecordSource::Get() {
  static const GachaRecordSource base;
  const auto& source = InstalledSource();
  return source ? *source : base;
}

int GachaData::GachaedCount() const { return GachaRecordSource::Get().GachaCount(typeStr, id); }

GachaDataPtr GachaData::DecodeFromJson(const Engine::JSONNode& json) {
  using RavikCommon::JsonExtension;
  auto data = std::make_shared<GachaData>();
  data->id = json["id"].Value();
  data->nameKey = json["nameKey"].Value();
  for (const Engine::JSONNode& entry : json["pool"].Children())
    data->pool.push_back(GachaPoolEntryData::DecodeFromJson(entry));
  data->cost = ItemData::DecodeFromJson(json["cost"]);
  data->gachaBundle = JsonExtension::ToIntList(json["gachaBundle"]);
  data->limitedCount = json["limitedCount"].AsInt();
  data->typeStr = json["typeStr"].Value();
  data->type = json["type"].AsInt();
  if (json.HasKey("weight")) data->weight = json["weight"].AsInt();
  data->startTime = json["startTime"].AsInt();
  data->endTime = json["endTime"].AsInt();
  data->acceptTicket = JsonExtension::ToIntList(json["acceptTicket"]);
  data->minGuarantee = json["minGuarantee"].AsInt();
  data->promoPath = json["promoPath"].Value();
  data->promoTextKey_1 = json["promoTextKey_1"].Value();
  if (json.HasKey("bannerPath")) data->bannerPath = json["bannerPath"].Value();
  return data;
}

GachaDataPtr GachaData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "GachaData"));
}

Engine::JSONNode GachaData::EncodeToJson(const GachaData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("id", Engine::JSONNode(targetData.id));
  out.Add("nameKey", Engine::JSONNode(targetData.nameKey));
  Engine::JSONNode pool = Engine::JSONNode::Array();
  for (const auto& entry : targetData.pool)
    if (entry) pool.Add(GachaPoolEntryData::EncodeToJson(*entry));
  out.Add("pool", pool);
  out.Add("cost", ItemData::EncodeToJson(targetData.cost));
  out.Add("gachaBundle", IntArray(targetData.gachaBundle));
  out.Add("limitedCount", Engine::JSONNode(targetData.limitedCount));
  out.Add("typeStr", Engine::JSONNode(targetData.typeStr));
  out.Add("type", Engine::JSONNode(targetData.type));
  out.Add("startTime", Engine::JSONNode(targetData.startTime));
  out.Add("endTime", Engine::JSONNode(targetData.endTime));
  out.Add("acceptTicket", IntArray(targetData.acceptTicket));
  out.Add("minGuarantee", Engine::JSONNode(targetData.minGuarantee));
  out.Add("promoPath", Engine::JSONNode(targetData.promoPath));
  out.Add("promoTextKey_1", Engine::JSONNode(targetData.promoTextKey_1));
  out.Add("bannerPath", Engine::JSONNode(targetData.bannerPath));
  // Not among the keys the server's banners are written with, but kept so a banner reads back whole.
  out.Add("weight", Engine::JSONNode(targetData.weight));
  return out;
}

}  // namespace Data
