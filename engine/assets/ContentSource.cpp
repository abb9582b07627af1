/*
 * Serves files of one folder as readers that hand out pieces. FolderContentSource leaves path
 * checks and limits to ContentFile, and Open moves the opened handle into a FileReader, which
 * keeps the file open for as long as the reader lives.
 */
#include "engine/assets/ContentSource.h"

#include "engine/assets/ContentFile.h"

namespace Engine {

namespace {
class FileReader : public ContentReader {
 public:
  explicit FileReader(ContentFile::Handle file) : file_(std::move(file)) {}
  Chunk Read(std::span<char> buffer) override {
    // A read of zero bytes would look like the end of the file, so an empty buffer is answered
    // before reading.
    if (buffer.empty()) return {State::Data, 0, {}};
    std::string error;
    long got = file_.Read(buffer.data(), buffer.size(), error);
    if (got > 0) return {State::Data, static_cast<std::size_t>(got), {}};
    if (got == 0) return {State::End, 0, {}};
    return {State::Error, 0, error};
  }

 private:
  ContentFile::Handle file_;
};
}  // namespace

std::optional<std::uint64_t> FolderContentSource::Size(std::string_view file) {
  std::int64_t size = 0;
  std::string error;
  if (ContentFile::Inspect(root_, file, size, error) != ContentFile::Status::Ok) return std::nullopt;
  return static_cast<std::uint64_t>(size);
}

std::unique_ptr<ContentReader> FolderContentSource::Open(std::string_view file, std::string& error) {
  ContentFile::Handle handle;
  // The relative path doubles as the address named in a refusal's warning.
  switch (ContentFile::Open(root_, file, file, handle, error)) {
    case ContentFile::Status::Ok: return std::make_unique<FileReader>(std::move(handle));
    case ContentFile::Status::Missing: error = "missing file \"" + std::string(file) + "\" in " + Describe(); break;
    case ContentFile::Status::Refused: error = "refused \"" + std::string(file) + "\": " + error; break;
    case ContentFile::Status::Failed: error = "cannot read \"" + std::string(file) + "\" in " + Describe() + ": " + error; break;
  }
  return nullptr;
}

}  // namespace Engine
