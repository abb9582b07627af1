#include "Programme/Data/ProductDataBase.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/core/Singletons.h"

namespace Data {

namespace {

std::shared_ptr<const PurchaseRecordSource>& InstalledSource() {
  static std::shared_ptr<const PurchaseRecordSource> source = [] {
    Engine::Singletons::Register([] { InstalledSource().reset(); });
    return std::shared_ptr<const PurchaseRecordSource>();
  }();
  return source;
}

}  // namespace

void PurchaseRecordSource::Set(std::shared_ptr<const PurchaseRecordSource> source) {
  InstalledSource() = std::move(source);
}

const PurchaseRecordSource& PurchaseRecordSource::Get() {
  static const PurchaseRecordSource base;
  const auto& source = InstalledSource();
  return source ? *source : base;
}

std::vector<ItemDataPtr> ProductDataBase::ReadItemList(const Engine::JSONNode& json, std::string_view recordName) {
  const Engine::JSONNode items = json["item"];
  if (!items.IsArray()) {
    RavikCommon::EditorDebug::LogWarning(std::string(recordName) + " " + json["id"].Value() + " has no item array");
    return {};
  }
  return ItemData::DecodeFromJson_List(items);
}

}  // namespace Data
