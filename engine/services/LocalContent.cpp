#include "engine/services/LocalContent.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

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
  return fs::path("content");
#endif
}

std::optional<std::string> ReadTextFile(const fs::path& path, std::string* error) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    if (error) *error = "is a folder";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    if (error) *error = "read error";
    return std::nullopt;
  }
  return std::move(text).str();
}

}  // namespace Engine
