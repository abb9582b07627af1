#pragma once
// Building the registry's lookup tables from table assets.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "GoogleSheetTool/Scripts/TableAssetLoading.h"
#include "combat/Core/Scripts/OrderedDictionary.h"

namespace Game::TableBuilding {

// What a table does with a row whose key is already present.
enum class RepeatedKey {
  KeepFirst,  // the row is skipped
  Error,      // reported as a data error; the first row stays and the table is still built
};

void ReportLoadFailure(std::string_view address, const std::string& why);
void ReportRepeatedKey(std::string_view address, std::string_view keyName, std::string_view key);

inline std::string KeyText(const std::string& key) { return "\"" + key + "\""; }
template <class K>
std::string KeyText(const K& key) {
  if constexpr (std::is_enum_v<K>) {
    return std::to_string(static_cast<long long>(key));
  } else {
    return std::to_string(key);
  }
}

// The rows of the table asset at `address` as TDB, or null after reporting the failure once.
template <class TDB>
std::shared_ptr<TDB> LoadRows(std::string_view address) {
  std::string why;
  auto table = GoogleSheetConnectTool::LoadTableAsset<TDB>(address, &why);
  if (!table) ReportLoadFailure(address, why);
  return table;
}

// Fills `out` with the rows of the table asset, keyed by `keyOf(row)`, in table order.
template <class TDB, class K, class V, class KeyOf>
void BuildKeyed(OrderedDictionary<K, std::shared_ptr<V>>& out, std::string_view address, std::string_view keyName,
                RepeatedKey policy, KeyOf keyOf) {
  auto table = LoadRows<TDB>(address);
  if (!table) return;
  out.Reserve(table->data.size());
  for (const auto& row : table->data) {
    if (!row) continue;
    K key = keyOf(*row);
    if (!out.TryAdd(key, row) && policy == RepeatedKey::Error) ReportRepeatedKey(address, keyName, KeyText(key));
  }
}

// Fills `out` with one list of rows per key, each list in table order.
template <class TDB, class K, class V, class KeyOf>
void BuildGrouped(OrderedDictionary<K, std::vector<std::shared_ptr<V>>>& out, std::string_view address, KeyOf keyOf) {
  auto table = LoadRows<TDB>(address);
  if (!table) return;
  for (const auto& row : table->data)
    if (row) out.GetOrAdd(keyOf(*row)).push_back(row);
}

}  // namespace Game::TableBuilding
