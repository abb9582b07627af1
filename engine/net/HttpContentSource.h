#pragma once
#include <string>

#include "engine/assets/ContentSource.h"

namespace Engine::Net {

// Label downloads from the game server: each file is `GET <baseUrl>/content/<file>` over the
// current world's HTTP client. The answer is filled in off the main thread, so a blocking wait
// for a download works too.
class HttpContentSource : public IContentSource {
 public:
  explicit HttpContentSource(std::string baseUrl);
  std::string Describe() const override { return "server " + baseUrl_; }
  std::optional<std::uint64_t> Size(std::string_view) override { return std::nullopt; }
  // Null with `error` set for a path that is not a plain relative one, or without a world.
  std::unique_ptr<ContentReader> Open(std::string_view file, std::string& error) override;

  static bool IsPlainRelativePath(std::string_view file);

 private:
  std::string baseUrl_;
};

}  // namespace Engine::Net
