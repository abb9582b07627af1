#pragma once
#include <string>

#include "engine/assets/ContentSource.h"

namespace Engine::Net {

// Label downloads from the game server: each file is `GET <baseUrl>/content/<file>` (with a
// Range from the resume offset), the signed manifest `GET <baseUrl>/contentManifest`, over the
// current world's HTTP client. Bytes are handed over as they arrive, off the main thread, so a
// blocking wait for a download works too and a transfer cut short keeps what came.
class HttpContentSource : public IContentSource {
 public:
  static constexpr std::uint64_t kMaxManifestBytes = 4u << 20;

  explicit HttpContentSource(std::string baseUrl);
  std::string Describe() const override { return "server " + baseUrl_; }
  std::optional<std::uint64_t> Size(std::string_view) override { return std::nullopt; }
  // Null with `error` set for a path that is not a plain relative one, or without a world.
  std::unique_ptr<ContentReader> Open(std::string_view file, std::string& error) override;
  std::unique_ptr<ContentReader> OpenAt(std::string_view file, std::uint64_t offset, std::uint64_t maxBytes,
                                        std::string& error) override;
  std::unique_ptr<ContentReader> OpenManifest(std::string& error) override;

  static bool IsPlainRelativePath(std::string_view file);

 private:
  std::unique_ptr<ContentReader> Fetch(std::string path, std::string what, std::uint64_t offset, std::uint64_t maxBytes,
                                       std::string& error);
  std::string baseUrl_;
};

}  // namespace Engine::Net
