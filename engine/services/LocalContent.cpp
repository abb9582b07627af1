#include "engine/services/LocalContent.h"

#include <cstdlib>

#include "engine/assets/ContentFile.h"

namespace fs = std::filesystem;

namespace Engine {

fs::path LocalContentRoot() {
  if (const char* dir = std::getenv("KORVANE_CONTENT_DIR"); dir && *dir) return fs::path(dir);
#ifdef KORVANE_DEFAULT_CONTENT_DIR
  return fs::path(KORVANE_DEFAULT_CONTENT_DIR);
#else
  // engine/services/LocalContent.cpp -> content/
  fs::path source(__FILE__);
  if (source.is_absolute()) return (source.parent_path() / ".." / ".." / "content").lexically_normal();
  // Built with a relative source path (a compiler cache may give one): the content folder
  // beside or above the program, as the asset catalogue finds it, not one under the working folder.
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  fs::path dir = ec ? fs::path() : exe.parent_path();
  for (int i = 0; i < 8 && !dir.empty(); ++i) {
    if (fs::is_regular_file(dir / "content" / "catalog.json", ec)) return dir / "content";
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return fs::path("content");
#endif
}

std::optional<std::string> ReadTextFile(const fs::path& path, std::string* error) {
  // Through the content reader: a regular file inside its folder, within the size limit.
  std::string text, why;
  if (ContentFile::Read(path.parent_path(), path.filename().string(), path.filename().string(), text, why) ==
      ContentFile::Status::Ok)
    return text;
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace Engine
