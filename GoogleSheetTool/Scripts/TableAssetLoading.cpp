/*
 * Loads table rows through the resource controller and caches the tables decoded from them, one
 * entry per address and class. LoadTableAsset gets the rows first, then asks FindDecoded, and on a
 * miss decodes them and hands the result to KeepDecoded.
 */
#include "GoogleSheetTool/Scripts/TableAssetLoading.h"

#include <map>
#include <utility>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "engine/assets/Assets.h"
#include "engine/core/Singletons.h"

namespace GoogleSheetConnectTool {

namespace {

struct Decoded {
  // Weak, so the cache does not keep the loaded asset alive; the decoded table is held strongly
  // until its entry is erased, replaced or reset.
  std::weak_ptr<const Engine::TableAsset> rows;
  std::shared_ptr<GoogleSheetLinkedDB<>> table;
};

struct State {
  std::map<std::pair<std::string, std::type_index>, Decoded> decoded;
};

State& S() {
  static State* state = [] {
    // The callback empties the cache but keeps the State object, which is never deleted and so
    // outlives static destruction.
    Engine::Singletons::Register([] { S() = State{}; });
    return new State();
  }();
  return *state;
}

}  // namespace

std::shared_ptr<const Engine::TableAsset> LoadTableRows(std::string_view address, std::string* error) {
  // The resource controller's profile holds the asset; a failed load is silent and not remembered.
  auto rows = RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::TableAsset>(address, kTableProfileName);
  if (!rows && error) {
    *error = Engine::Assets::LoadFailure(address);  // names the file and the fault
    if (error->empty()) *error = "\"" + std::string(address) + "\" could not be loaded as a table";
  }
  return rows;
}

namespace TableAssetDetail {

std::shared_ptr<GoogleSheetLinkedDB<>> FindDecoded(std::string_view address, std::type_index type,
                                                   const std::shared_ptr<const Engine::TableAsset>& rows) {
  auto& decoded = S().decoded;
  auto it = decoded.find({std::string(address), type});
  if (it == decoded.end()) return nullptr;
  // Compares identity, not content. An expired pointer locks to null, which cannot equal the
  // non-null rows LoadTableAsset passes.
  if (it->second.rows.lock() != rows) {
    decoded.erase(it);  // the asset was loaded again: decode again
    return nullptr;
  }
  return it->second.table;
}

void KeepDecoded(std::string_view address, std::type_index type, const std::shared_ptr<const Engine::TableAsset>& rows,
                 std::shared_ptr<GoogleSheetLinkedDB<>> table) {
  S().decoded[{std::string(address), type}] = Decoded{rows, std::move(table)};
}

}  // namespace TableAssetDetail
}  // namespace GoogleSheetConnectTool
