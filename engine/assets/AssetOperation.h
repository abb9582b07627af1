#pragma once
// Asset operations (the assets layer's own use).
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/assets/ContentManifest.h"
#include "engine/assets/ContentSource.h"

namespace Engine::AssetsDetail {

enum class OpKind { Load, Label, Download, SceneLoad, SceneUnload, CatalogCheck };

struct DownloadFile {
  std::string file;
  std::int64_t size = -1;
  std::string sha256;  // from the content manifest, when one is installed
};

struct Operation {
  int id = 0;
  int generation = 0;  // the asset state it belongs to (a reset starts a new one)
  OpKind kind = OpKind::Load;
  std::string key;
  int startFrame = 0;
  int priority = 0;
  bool done = false;
  bool released = false;
  AsyncOperationStatus status = AsyncOperationStatus::None;
  float progress = 0;
  std::shared_ptr<Asset> result;
  std::vector<std::shared_ptr<Asset>> results;
  std::string error;
  std::vector<std::string> held;  // addresses this operation holds
  std::vector<AssetHandle::Callback> callbacks;
  std::function<void(const std::shared_ptr<Asset>&)> perAsset;

  // Download.
  std::string startError;  // fails on the first step
  std::vector<DownloadFile> files;
  std::size_t fileIndex = 0;
  std::unique_ptr<ContentReader> reader;
  std::ofstream out;
  std::filesystem::path partPath, finalPath;
  std::int64_t totalBytes = 0, doneBytes = 0, fileBytes = 0;
  std::int64_t resumeFrom = 0;  // bytes of the file kept from an earlier, interrupted try
  bool readerStarted = false;   // the current reader gave something other than Pending
  std::unique_ptr<Sha256> hash;

  // Catalogue check: the signed manifest document as it arrives.
  bool manifestOpened = false;
  std::string manifestText;

  // Scenes.
  bool additive = true;
  int sceneHandle = 0;
  std::shared_ptr<Operation> loadOp;  // the scene load an unload ends
  bool releaseLoadOp = false;
};

// Queues a new operation (completes on a later frame) and returns its handle.
AssetHandle Start(std::shared_ptr<Operation> op);
std::shared_ptr<Operation> NewOperation(OpKind kind, std::string key);
void Hold(Operation& op, const std::string& address);
// Ends an operation: sets the status and runs its callbacks.
void Finish(Operation& op, bool succeeded, std::string error = {});

// Scene steps (SceneLoader): true when the operation has finished.
bool StepSceneLoad(Operation& op);
bool StepSceneUnload(Operation& op, bool blocking);

}  // namespace Engine::AssetsDetail

namespace Engine::AssetsDetail {
// Reads (ContentFile) and parses the file `relative` under `root` as `type`; null with `error`
// set on failure. A missing file logs nothing; a refused or malformed one logs one warning
// naming the address, the file and the fault.
std::shared_ptr<Asset> ParseFile(AssetType type, const std::string& address, const std::string& name,
                                 const std::filesystem::path& root, const std::string& relative, std::string& error);
// The nested-template lookup of templates: a catalogue address, else a built-in path.
std::shared_ptr<const ObjectTemplate> NestedTemplate(std::string_view address);
}  // namespace Engine::AssetsDetail
