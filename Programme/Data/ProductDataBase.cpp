/*
 * Holds the process-wide source of purchase counts and reads the item list of shop offers.
 */
#include "Programme/Data/ProductDataBase.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/core/Singletons.h"

namespace Data {

namespace {

std::shared_ptr<const PurchaseRecordSource>& InstalledSource() {
  static std::shared_ptr<const PurchaseRecordSource> source = [] {
    // Registered once, on first use. The callback re-enters this function, so it must not run
    // before the static has finished initializing.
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
  // The reference to an installed source is not owning, so fetch it again after Set or a reset.
  return source ? *source : base;
}

void ProductDataBase::ItemArray::Read(const Engine::JSONNode& items, std::vector<ItemDataPtr>& field) const {
  if (!items.IsArray()) {
    RavikCommon::EditorDebug::LogWarning(std::string(recordName) + " " + *id + " has no item array");
    // Clearing drops items the field held before.
    field.clear();
    return;
  }
  field = ItemData::DecodeFromJson_List(items);
}

}  // namespace Data
