/*
 * Converts banners to and from JSON and counts a player's draws through a replaceable,
 * process-wide source.
 */
#include "Programme/Data/GachaData.h"

#include "GeneralModule/Scripts/JsonExtension.h"
#include "engine/core/Singletons.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

namespace {

std::shared_ptr<const GachaRecordSource>& InstalledSource() {
  static std::shared_ptr<const GachaRecordSource> source = [] {
    // Registered once, on first use. The callback calls this function again, so it must not run
    // while the static is still being initialised.
    Engine::Singletons::Register([] { InstalledSource().reset(); });
    return std::shared_ptr<const GachaRecordSource>();
  }();
  return source;
}

}  // namespace

void GachaRecordSource::Set(std::shared_ptr<const GachaRecordSource> source) { InstalledSource() = std::move(source); }

const GachaRecordSource& GachaRecordSource::Get() {
  // The static base gives Get something to return when no source is installed. A reference to an
  // installed source is good only while that source stays alive, so callers should not keep it
  // across Set.
  static const GachaRecordSource base;
  const auto& source = InstalledSource();
  return source ? *source : base;
}

int GachaData::GachaedCount() const { return GachaRecordSource::Get().GachaCount(typeStr, id); }

GachaDataPtr GachaData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<GachaData>();
  RecordFields::Read(*data, json);
  return data;
}

GachaDataPtr GachaData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "GachaData"));
}

Engine::JSONNode GachaData::EncodeToJson(const GachaData& targetData) { return RecordFields::Write(targetData); }

}  // namespace Data
