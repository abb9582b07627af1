#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetTypes.h"

namespace Engine {

enum class AsyncOperationStatus { None, Succeeded, Failed };

struct DownloadStatus {
  std::int64_t totalBytes = 0;
  std::int64_t downloadedBytes = 0;
  bool isDone = false;
  float Percent() const {
    if (totalBytes <= 0) return isDone ? 1.0f : 0.0f;
    float p = static_cast<float>(downloadedBytes) / static_cast<float>(totalBytes);
    return p > 1.0f ? 1.0f : p;
  }
};

namespace AssetsDetail {
struct Operation;
}

// The handle of an asset operation (a load by address or label, a label download, a scene load
// or unload). Copies share the operation.
//
// - Operations complete on a later frame, in the asset system's step before Update, never
//   inside the call that started them. Status stays None until then.
// - OnCompleted callbacks run once each, in subscription order, when the operation completes.
//   Subscribing to an operation that has already completed runs the callback in the next
//   frame's asset step (never inside OnCompleted itself).
// - WaitForCompletion finishes the operation now (the blocking wait) and runs the pending
//   callbacks before it returns.
// - Release gives up the handle's hold on its addresses (reference counted per address; the
//   assets stay cached until Assets::ReleaseUnreferenced). Every copy then reads as invalid
//   with no result, and callbacks not yet run are dropped. Releasing twice does nothing.
// - A failed operation reports Failed with the reason in OperationException; it still holds
//   its addresses until released.
class AssetHandle {
 public:
  using Callback = std::function<void(AssetHandle&)>;

  AssetHandle() = default;
  explicit AssetHandle(std::shared_ptr<AssetsDetail::Operation> op) : op_(std::move(op)) {}

  bool IsValid() const;  // made by an operation and not released
  bool IsDone() const;
  float PercentComplete() const;  // 0..1
  AsyncOperationStatus Status() const;
  // The loaded asset (the first one of a label load); null until it succeeded.
  std::shared_ptr<Asset> Result() const;
  template <class T>
  std::shared_ptr<T> Result() const {
    return std::dynamic_pointer_cast<T>(Result());
  }
  // Every asset of a label load, in the label's order (the one asset of an address load).
  const std::vector<std::shared_ptr<Asset>>& Results() const;
  // Why the operation failed ("" unless Failed).
  const std::string& OperationException() const;
  // The address or label.
  const std::string& Key() const;
  DownloadStatus GetDownloadStatus() const;

  void OnCompleted(Callback callback);
  std::shared_ptr<Asset> WaitForCompletion();
  void Release();

  int id() const;
  bool operator==(const AssetHandle& other) const { return op_ == other.op_; }
  const std::shared_ptr<AssetsDetail::Operation>& operation() const { return op_; }

 private:
  std::shared_ptr<AssetsDetail::Operation> op_;
};

}  // namespace Engine
