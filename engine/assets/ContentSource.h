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
};

// Where label downloads copy content from (a folder now; the local server later). Paths are the
// catalogue's relative file paths.
class IContentSource {
 public:
  virtual ~IContentSource() = default;
  virtual std::string Describe() const = 0;
  // The file's size in bytes, when the source can tell without fetching it.
  virtual std::optional<std::uint64_t> Size(std::string_view file) = 0;
  // Null with `error` set when the file is not there.
  virtual std::unique_ptr<ContentReader> Open(std::string_view file, std::string& error) = 0;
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
