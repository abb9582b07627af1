#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "GoogleSheetTool/Scripts/GoogleSheetLinkedDB.h"
#include "engine/assets/AssetTypes.h"

namespace GoogleSheetConnectTool {

// The profile that holds the design tables for the life of the process.
inline constexpr std::string_view kTableProfileName = "default";

// The stored rows of the table asset at `address`, loaded synchronously and held by the asset
// profile "default", so later loads of the address cost a lookup. Null when it cannot be loaded
// (unknown address, unreadable file, not a table), with the reason in `error`; a failed load is
// not remembered, the next call tries again. Logs nothing: the caller reports.
// This is the one place the design tables touch the asset system.
std::shared_ptr<const Engine::TableAsset> LoadTableRows(std::string_view address, std::string* error = nullptr);

namespace TableAssetDetail {
// The table decoded from `rows` as the class `type`, when one was made from these very rows.
std::shared_ptr<GoogleSheetLinkedDB<>> FindDecoded(std::string_view address, std::type_index type,
                                                   const std::shared_ptr<const Engine::TableAsset>& rows);
void KeepDecoded(std::string_view address, std::type_index type, const std::shared_ptr<const Engine::TableAsset>& rows,
                 std::shared_ptr<GoogleSheetLinkedDB<>> table);
}  // namespace TableAssetDetail

// The table asset at `address` as a TDB (a GoogleSheetLinkedDB<Row> class). The rows are
// decoded once per class and kept with the loaded asset: while the profile holds the asset,
// every load of the address as TDB returns the same object. Null on failure, as LoadTableRows.
template <class TDB>
std::shared_ptr<TDB> LoadTableAsset(std::string_view address, std::string* error = nullptr) {
  std::shared_ptr<const Engine::TableAsset> rows = LoadTableRows(address, error);
  if (!rows) return nullptr;
  const std::type_index type(typeid(TDB));
  if (auto found = TableAssetDetail::FindDecoded(address, type, rows)) return std::static_pointer_cast<TDB>(found);
  auto table = std::make_shared<TDB>();
  table->name = rows->name;
  table->address = std::string(address);
  table->LoadRows(rows->rows);
  TableAssetDetail::KeepDecoded(address, type, rows, table);
  return table;
}

}  // namespace GoogleSheetConnectTool
