#include "GoogleSheetTool/Scripts/TableAssetLoading.h"

#include <map>
#include <utility>

#include "engine/assets/Assets.h"
#include "engine/core/Singletons.h"

namespace GoogleSheetConnectTool {

namespace {

struct Decoded {
  std::weak_ptr<const Engine::TableAsset> rows;
  std::shared_ptr<GoogleSheetLinkedDB<>> table;
};

struct State {
  // The "default" profile's hold on each table address.
  std::map<std::string, Engine::AssetHandle, std::less<>> held;
  std::map<std::pair<std::string, std::type_index>, Decoded> decoded;
};

State& S() {
  static State* state = [] {
    Engine::Singletons::Register([] { S() = State{}; });
    return new State();
  }();
  return *state;
}

}  // namespace

std::shared_ptr<const Engine::TableAsset> LoadTableRows(std::string_view address, std::string* error) {
  State& s = S();
  if (auto it = s.held.find(address); it != s.held.end()) {
    if (auto rows = it->second.Result<Engine::TableAsset>()) return rows;
    it->second.Release();
    s.held.erase(it);
  }
  Engine::AssetHandle handle = Engine::Assets::LoadAsync(std::string(address));
  handle.WaitForCompletion();
  if (handle.Status() != Engine::AsyncOperationStatus::Succeeded) {
    if (error) *error = handle.OperationException();
    handle.Release();
    return nullptr;
  }
  auto rows = handle.Result<Engine::TableAsset>();
  if (!rows) {
    if (error) *error = "\"" + std::string(address) + "\" is not a table";
    handle.Release();
    return nullptr;
  }
  s.held.emplace(std::string(address), std::move(handle));
  return rows;
}

namespace TableAssetDetail {

std::shared_ptr<GoogleSheetLinkedDB<>> FindDecoded(std::string_view address, std::type_index type,
                                                   const std::shared_ptr<const Engine::TableAsset>& rows) {
  auto& decoded = S().decoded;
  auto it = decoded.find({std::string(address), type});
  if (it == decoded.end()) return nullptr;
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
