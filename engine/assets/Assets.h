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
// Where label downloads copy from (default: a folder source over the content root). A source may
// publish a signed manifest (ContentManifest.h): CheckForCatalogUpdates fetches it and installs it
// when its signature verifies with the trusted key; from then on a cached file is used only when
// its size and SHA-256 are the listed ones, and a download checks both before a file is stored.
void SetContentSource(std::shared_ptr<IContentSource> source);
IContentSource& ContentSource();
// The Ed25519 public key (PEM) manifests must verify with; default: the content root's
// "keys/content-signing.pub".
void SetTrustedContentKey(std::string publicKeyPem);
bool HasContentManifest();
std::filesystem::path CacheFolder();  // PersistentDataPath()/AssetCache
bool IsCached(std::string_view address);
void ClearCache();
// Bytes of the labels' files that the cache does not hold whole (a file shared by several labels
// counts once): the manifest's sizes, else the catalogue's, else the source's; 0 for an unknown label.
std::int64_t GetDownloadSize(std::string_view label);
// `error`, when given, names an unknown label or a file the installed manifest does not list.
std::int64_t GetDownloadSize(const std::vector<std::string>& labels, std::string* error = nullptr);
// Copies the labels' missing files from the content source into the cache, a share of `budget`
// bytes per frame (GetDownloadStatus gives bytes done and total). Each file is written under a
// temporary name ("<file>.part") and stored by a rename once its size (and, with a manifest, its
// SHA-256) is the listed one. A file the source lacks, cannot send, sends more bytes than listed
// or with another hash fails the operation, naming the file; bytes that broke a check are
// removed, and the good part of a cut transfer is kept for the next try, which resumes it (a
// Range request). What the cache held before stays as it was.
AssetHandle DownloadDependencies(std::string label);
AssetHandle DownloadDependencies(const std::vector<std::string>& labels);
void SetDownloadBudgetPerFrame(std::int64_t bytes);  // default 4 MiB
// Fetches and installs the source's signed manifest (succeeds at once for a source without
// one); fails, changing nothing, when the manifest does not arrive or does not verify.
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
