#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Engine {

// One file being fetched from a content source, read piece by piece on the main thread.
class ContentReader {
 public:
  enum class State { Data, Pending, End, Error };
  struct Chunk {
    State state = State::End;
    std::size_t bytes = 0;  // filled into the buffer (State::Data)
    std::string error;      // State::Error
  };
  virtual ~ContentReader() = default;
  // Fills up to buffer.size() bytes. Pending: nothing yet, ask again on a later frame.
  virtual Chunk Read(std::span<char> buffer) = 0;
  // Where the bytes read start in the file: the offset asked of OpenAt when the source resumed
  // there, else 0. Known once Read gave something other than Pending.
  virtual std::uint64_t startOffset() const { return 0; }
};

// Where label downloads copy content from (a folder, or the game server). Paths are the
// catalogue's relative file paths.
class IContentSource {
 public:
  virtual ~IContentSource() = default;
  virtual std::string Describe() const = 0;
  // The file's size in bytes, when the source can tell without fetching it.
  virtual std::optional<std::uint64_t> Size(std::string_view file) = 0;
  // Null with `error` set when the file is not there.
  virtual std::unique_ptr<ContentReader> Open(std::string_view file, std::string& error) = 0;
  // The file from byte `offset` on (a resumed download); more than `maxBytes` past it is an
  // error. A source that cannot resume reads from the start (startOffset 0).
  virtual std::unique_ptr<ContentReader> OpenAt(std::string_view file, std::uint64_t offset, std::uint64_t maxBytes,
                                                std::string& error) {
    (void)offset, (void)maxBytes;
    return Open(file, error);
  }
  // The source's signed manifest document (ContentManifest.h); null with `error` empty when the
  // source publishes none.
  virtual std::unique_ptr<ContentReader> OpenManifest(std::string& error) {
    error.clear();
    return nullptr;
  }
};

// Files of a folder.
class FolderContentSource : public IContentSource {
 public:
  explicit FolderContentSource(std::filesystem::path root) : root_(std::move(root)) {}
  std::string Describe() const override { return "folder " + root_.string(); }
  std::optional<std::uint64_t> Size(std::string_view file) override;
  std::unique_ptr<ContentReader> Open(std::string_view file, std::string& error) override;
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace Engine
