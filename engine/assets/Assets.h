#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/Catalog.h"
#include "engine/assets/ContentSource.h"
#include "engine/core/World.h"

namespace Engine {

// The asset catalogue and its loads (main thread only).
//
// Content root: $KORVANE_CONTENT_DIR when set; else the build's KORVANE_DEFAULT_CONTENT_DIR when
// that is defined and exists; else the source tree's content/ when it holds catalog.json; else
// the first "content" folder holding catalog.json found from the executable's folder upwards;
// else ./content. SetContentRoot overrides it (tests, tools).
// The catalogue is content/catalog.json (see Catalog.h). Files are read from the download cache
// (a folder under the persistent data path) when it holds them, else from the content root.
namespace Assets {

const std::filesystem::path& ContentRoot();
// Switches to another content folder (empty: back to the default); drops everything cached.
void SetContentRoot(const std::filesystem::path& root);
const Catalog& GetCatalog();
const CatalogEntry* FindEntry(std::string_view address);
bool Exists(std::string_view address);
// Addresses of a label in order; empty for an unknown label.
std::vector<std::string> AddressesOfLabel(std::string_view label);

// Loads by address; the handle holds the address until released.
AssetHandle LoadAsync(std::string address);
// Loads every address of a label; `perAsset` runs for each loaded asset, in the label's order,
// when the operation completes (before the completion callbacks). Fails when the label is
// unknown or any of its assets fails (the others are still in Results()).
AssetHandle LoadByLabel(std::string label, std::function<void(const std::shared_ptr<Asset>&)> perAsset = {});
// A blocking load without a handle: the asset stays cached until ReleaseUnreferenced frees it
// (nothing holds the address). Null when it cannot be loaded; `error` says why.
std::shared_ptr<Asset> LoadNow(std::string_view address, std::string* error = nullptr);
// Why the last load of `address` failed, naming its file when the catalogue has one; "" when it
// has not failed or loaded since.
std::string LoadFailure(std::string_view address);

// The object template at a catalogue address, else at a built-in path (Resources); blocking and
// without a handle, like LoadNow. Nested {"template": ...} entries are found this way.
std::shared_ptr<const ObjectTemplate> LoadTemplate(std::string_view address);

// Handles holding the address now.
int ReferenceCount(std::string_view address);
bool IsLoaded(std::string_view address);
// Drops the cached assets that no handle holds (and built-in resources used by nobody else).
// Returns how many were dropped.
int ReleaseUnreferenced();

struct Stats {
  int loadsStarted = 0;  // LoadAsync and LoadByLabel calls
  int fileLoads = 0;     // files read and parsed
};
Stats GetStats();
int PendingOperationCount();

// ---- label download
// Where label downloads copy from (default: a folder source over the content root).
void SetContentSource(std::shared_ptr<IContentSource> source);
IContentSource& ContentSource();
std::filesystem::path CacheFolder();  // PersistentDataPath()/AssetCache
bool IsCached(std::string_view address);
void ClearCache();
// Bytes of the label's files that the cache does not hold yet (the catalogue's sizes, else the
// source's); 0 for an unknown label.
std::int64_t GetDownloadSize(std::string_view label);
// Copies the label's missing files from the content source into the cache, a share of
// `budget` bytes per frame (GetDownloadStatus gives bytes done and total). A file that is
// missing or unreadable fails the operation, naming the file; a file being written is kept
// under a temporary name and removed on failure, so the cache never holds half a file.
AssetHandle DownloadDependencies(std::string label);
void SetDownloadBudgetPerFrame(std::int64_t bytes);  // default 4 MiB
// Catalogue updates: none are offered (the handle completes with no result).
AssetHandle CheckForCatalogUpdates();

// Completes due operations; the asset system of the world calls it every frame.
void Step();

}  // namespace Assets

// Steps the asset operations before Update. Added to the current world by the first operation.
class AssetSystem : public WorldSystem {
 public:
  void PreUpdate() override { Assets::Step(); }
};

}  // namespace Engine
