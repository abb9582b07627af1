// Feeds arbitrary text to the design-table row readers as a table file would reach them: a list
// of rows (or one row) through every table asset class, each decoded row written back and read
// again through the class's text codec, and each row through the records read from table rows
// elsewhere (theaters, gacha, shop, stages' spots and waves). Nothing may crash or trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Programme/Data/BundleData.h"
#include "Programme/Data/CharacterSkillDescData.h"
#include "Programme/Data/ExchangeData.h"
#include "Programme/Data/GachaData.h"
#include "Programme/Data/GachaPoolEntryData.h"
#include "Programme/Data/IAPProductData.h"
#include "Programme/Data/TheaterData.h"
#include "Programme/Data/TheaterDropData.h"
#include "Programme/Data/TheaterFullRatingData.h"
#include "Programme/Data/TheaterRatingData.h"
#include "Programme/Database/TableAssets_Project.h"
#include "combat/Core/Scripts/Database/TableAssets.h"
#include "combat/GamePlay/Data/SpotData.h"
#include "combat/GamePlay/Data/WaveData.h"
#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"

namespace {

using Engine::JSONNode;

// Loads the rows as TDB, then writes each row and reads the text back.
template <class TDB>
void Table(const JSONNode& rows) {
  TDB table;
  table.LoadRows(rows);
  for (const auto& row : table.GetDataList()) {
    const std::string text = table.DataToJson(row);
    if (!text.empty()) table.AddData(text);
  }
  (void)table.RowCount();
}

template <class... TDB>
void Tables(const JSONNode& rows) {
  (Table<TDB>(rows), ...);
}

template <class... R>
void Records(const JSONNode& row) {
  ((void)R::DecodeFromJson(row), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    Engine::Log::SetConsoleEnabled(false);
    Engine::Log::SetDiagnosticsEnabled(false);  // the row readers describe every row they read
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  JSONNode root;
  JSONNode::TryParse(text, root);
  JSONNode rows = root;
  if (root.IsObject()) {
    rows = JSONNode::Array();
    rows.Add(root);
  }

  Tables<Data::AttackDataDB, Data::BattlefieldDataDB, Data::BuffDataDB, Data::CharacterDataBaseDB, Data::HitBoxDataDB,
         Data::ProjectileDataDB, Data::ProjectileEmitterDataDB, Data::SkillDataDB, Data::StageDataDB,
         Data::AttackDataExDB, Data::CharacterDataDB, Data::CharacterResourceDataDB,
         Data::CharacterTheaterDialogueDataDB, Data::GamePlayBalancingDataDB, Data::ProjectileDataExDB,
         Data::RuntimeAbilityDataDB, Data::TeamSkillTreeDataDB, Data::WeaponResourceDataDB>(rows);

  for (const JSONNode row : rows.Children()) {
    Records<Data::TheaterData, Data::TheaterDropData, Data::TheaterRatingData, Data::TheaterFullRatingData,
            Data::GachaData, Data::GachaPoolEntryData, Data::IAPProductData, Data::BundleData, Data::ExchangeData,
            Data::CharacterSkillDescData, Data::SpotData, Data::WaveData, Data::WaveEnemyData>(row);
  }
  // The text reader's own path, malformed text included.
  (void)Data::StageData::DecodeFromJson(text);
  return 0;
}
