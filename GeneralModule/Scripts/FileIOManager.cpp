/*
 * Turns a folder and a file name into one checked path under the write root, then writes the bytes
 * with POSIX calls. Both WriteFile overloads feed the same Write, which resolves root, folder and
 * file in that order and compares each with the one before. No folder is created and no file
 * opened until these checks pass. The one piece of shared state is the root override, read afresh
 * for each write, so a changed root takes effect from the next call.
 */
#include "GeneralModule/Scripts/FileIOManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "engine/core/Log.h"
#include "engine/io/DataPaths.h"

namespace fs = std::filesystem;

namespace RavikCommon {

namespace {

std::optional<fs::path>& RootOverride() {
  static std::optional<fs::path> root;
  return root;
}

bool HasDotDot(const fs::path& path) {
  // Compares whole components, so a name such as "a..b" passes.
  return std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

// Component-wise, so "/data2" is not inside "/data".
bool Inside(const fs::path& child, const fs::path& root) {
  // Equal paths count as inside: the walk only has to use up every component of root.
  auto [r, c] = std::mismatch(root.begin(), root.end(), child.begin(), child.end());
  return r == root.end();
}

fs::path Resolved(const fs::path& path, std::error_code& ec) {
  fs::path result = fs::weakly_canonical(path, ec);
  // A trailing slash leaves an empty last component that would break the comparison in Inside, so
  // "/data/" becomes "/data"; "/" itself stays.
  if (!result.has_filename() && result.has_relative_path()) result = result.parent_path();
  return result;
}

// Control characters (a NUL above all) are not echoed into the log.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return out;
}

bool Refuse(std::string_view path, std::string_view fileName, const std::string& why) {
  Engine::Log::Warning("FileIOManager: not writing \"" + Printable(fileName) + "\" into \"" + Printable(path) +
                       "\": " + why);
  return false;
}

bool Write(std::string_view path, std::string_view fileName, std::string_view bytes,
           FileIOManager::OpenFileOption openOption) {
  // The system call takes a C string that ends at the first NUL, so the opened file would differ
  // from the checked one.
  if (path.find('\0') != std::string_view::npos || fileName.find('\0') != std::string_view::npos)
    return Refuse(path, fileName, "the name holds a NUL character");

  std::error_code ec;
  const fs::path root = Resolved(FileIOManager::WriteRoot(), ec);
  if (ec || root.empty()) return Refuse(path, fileName, "the write root cannot be resolved");

  const fs::path given(path);
  // Tested on the raw text because resolving folds ".." away; even "a/../b", which stays inside,
  // is refused.
  if (HasDotDot(given)) return Refuse(path, fileName, "the folder leaves the write root " + root.string());
  const fs::path folder = Resolved(given.empty() ? root : root / given, ec);  // an absolute `given` replaces root
  if (ec || !Inside(folder, root))
    return Refuse(path, fileName, "the folder is outside the write root " + root.string());

  // "name" and "/name" are the same file: the folder, "/" and the name.
  std::string_view name = fileName;
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  if (name.empty() || name.back() == '/') return Refuse(path, fileName, "no file name");
  const fs::path relative(name);
  if (HasDotDot(relative)) return Refuse(path, fileName, "the file name leaves the folder");

  // Resolved before anything is created, so a symbolic link inside the root cannot lead out.
  const fs::path file = Resolved(folder / relative, ec);
  if (ec || !Inside(file, folder)) return Refuse(path, fileName, "the file resolves outside the folder");

  // Creating the root first, with mode 0700, leaves create_directories only the folders beneath
  // it.
  if (!fs::exists(root, ec) && !Engine::CreateFolders(root, 0700, ec))
    return Refuse(path, fileName, "cannot create the write root: " + ec.message());
  fs::create_directories(file.parent_path(), ec);
  if (ec) return Refuse(path, fileName, "cannot create the folder: " + ec.message());

  // The path is already resolved, so O_NOFOLLOW catches a link placed at the last component since
  // then. O_TRUNC empties an existing file here, so a later write error leaves it incomplete.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return Refuse(path, fileName, std::strerror(errno));
  // A write may take only part: if 4 of 10 bytes go out, the next pass sends the other 6. Empty
  // content skips the loop and leaves an empty file.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, since close may overwrite errno.
      int err = errno;
      ::close(fd);
      return Refuse(path, fileName, std::strerror(err));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  // Some write errors surface only at close, so success is reported after it.
  if (::close(fd) != 0) return Refuse(path, fileName, std::strerror(errno));

  if (openOption != FileIOManager::OpenFileOption::NONE)
    Engine::Log::Info("FileIOManager: opening files or folders with the system is not supported; wrote " +
                      file.string());
  return true;
}

}  // namespace

std::string FileIOManager::RootPath() {
  std::string data = Engine::DataPaths::PersistentDataPath().string();
  constexpr const char* kSpace = " \t\r\n\v\f";
  auto first = data.find_first_not_of(kSpace);
  if (first == std::string::npos) return "";
  data = data.substr(first, data.find_last_not_of(kSpace) - first + 1);
  // "/data/app" gives "/data"; without any separator the result is empty.
  auto cut = data.find_last_of("\\/");
  if (cut == std::string::npos) return "";
  if (cut == 0) return data.substr(0, 1);  // a folder right under "/" is contained by "/"
  return data.substr(0, cut);
}

void FileIOManager::SetWriteRoot(const fs::path& root) {
  if (root.empty())
    RootOverride().reset();
  else
    RootOverride() = root;
}

fs::path FileIOManager::WriteRoot() {
  if (!RootOverride()) return Engine::DataPaths::PersistentDataPath();
  std::error_code ec;
  // A relative override is resolved against the current directory at each call; on failure the
  // empty path makes Write refuse.
  fs::path root = fs::absolute(*RootOverride(), ec);
  return ec ? fs::path() : root;
}

bool FileIOManager::WriteFile(std::string_view path, std::string_view fileName, std::string_view content,
                              OpenFileOption openOption) {
  return Write(path, fileName, content, openOption);
}

bool FileIOManager::WriteFile(std::string_view path, std::string_view fileName,
                              std::span<const std::uint8_t> content, OpenFileOption openOption) {
  return Write(path, fileName, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()),
               openOption);
}

void FileIOManager::ResetForTests() { RootOverride().reset(); }

}  // namespace RavikCommon
