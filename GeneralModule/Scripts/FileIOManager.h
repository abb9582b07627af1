#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace RavikCommon {

// Development aid: writes a text or byte file into a folder. Writes are confined to a write
// root (by default the persistent data folder): a folder or file name that resolves outside it,
// through "..", an absolute path or a symbolic link, is refused. Nothing is ever opened with the
// operating system. Failures are warnings on the engine log. Main thread only.
class FileIOManager {
 public:
  enum class OpenFileOption { NONE = 0, FILE = 1, PATH = 2 };

  // The folder that contains the persistent data folder.
  static std::string RootPath();

  // Where writes may go; an empty path goes back to the persistent data folder.
  static void SetWriteRoot(const std::filesystem::path& root);
  static std::filesystem::path WriteRoot();

  // Writes `path` + "/" + `fileName` (a leading "/" on the name is optional), creating missing
  // folders and replacing an existing file. A relative `path` is taken from the write root.
  // Text is written as given (UTF-8, no byte-order mark), bytes as they are.
  // Returns whether the file was written.
  static bool WriteFile(std::string_view path, std::string_view fileName, std::string_view content,
                        OpenFileOption openOption = OpenFileOption::NONE);
  static bool WriteFile(std::string_view path, std::string_view fileName, std::span<const std::uint8_t> content,
                        OpenFileOption openOption = OpenFileOption::NONE);

  static void ResetForTests();
};

}  // namespace RavikCommon
