#include "engine/assets/ContentSource.h"

#include "engine/assets/Catalog.h"

namespace Engine {

namespace {
class FileReader : public ContentReader {
 public:
  explicit FileReader(const std::filesystem::path& path) : in_(path, std::ios::binary) {}
  bool ok() const { return static_cast<bool>(in_); }
  Chunk Read(std::span<char> buffer) override {
    if (buffer.empty()) return {State::Data, 0, {}};
    in_.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    auto got = static_cast<std::size_t>(in_.gcount());
    if (got > 0) return {State::Data, got, {}};
    if (in_.eof()) return {State::End, 0, {}};
    return {State::Error, 0, "read error"};
  }

 private:
  std::ifstream in_;
};
}  // namespace

std::optional<std::uint64_t> FolderContentSource::Size(std::string_view file) {
  if (!IsConfinedPath(file)) return std::nullopt;
  std::error_code ec;
  auto path = root_ / std::filesystem::path(std::string(file));
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  return size;
}

std::unique_ptr<ContentReader> FolderContentSource::Open(std::string_view file, std::string& error) {
  if (!IsConfinedPath(file)) {
    error = "\"" + std::string(file) + "\" is not a content path";
    return nullptr;
  }
  std::error_code ec;
  auto path = root_ / std::filesystem::path(std::string(file));
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "missing file \"" + std::string(file) + "\" in " + Describe();
    return nullptr;
  }
  auto reader = std::make_unique<FileReader>(path);
  if (!reader->ok()) {
    error = "cannot read \"" + std::string(file) + "\" in " + Describe();
    return nullptr;
  }
  return reader;
}

}  // namespace Engine
