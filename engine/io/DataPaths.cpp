/*
 * Decides which folder holds the persistent data, remembers it and creates it on request. The path
 * is worked out from the environment on first use, or set by an override, and then kept in one
 * shared state until it is reset. Creation goes through CreateFolders, which also serves other
 * callers.
 */
#include "engine/io/DataPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace Engine {
namespace {

struct PathState {
  std::optional<fs::path> current;
};
PathState& State() {
  static PathState state;
  return state;
}

const char* NonEmptyEnv(const char* name) {
  // A variable set to nothing counts as unset.
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Absolute, lexically normal, without a trailing separator.
fs::path Normalize(const fs::path& path) {
  std::error_code ec;
  fs::path result = fs::absolute(path, ec);
  if (ec) result = path;
  result = result.lexically_normal();
  // "/a/b/" has no filename and becomes "/a/b"; the root "/" has no relative part and stays as it
  // is.
  if (!result.has_filename() && result.has_relative_path()) result = result.parent_path();
  return result;
}

fs::path HomeFolder() {
  if (const char* home = NonEmptyEnv("HOME")) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return fs::temp_directory_path();
}

}  // namespace

fs::path DataPaths::DefaultPersistentDataPath() {
  if (const char* dir = NonEmptyEnv("KORVANE_DATA_DIR")) return Normalize(dir);
  // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
  if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
    return Normalize(fs::path(xdg) / "korvane");
  return Normalize(HomeFolder() / ".local" / "share" / "korvane");
}

const fs::path& DataPaths::PersistentDataPath() {
  auto& s = State();
  // Kept after the first call, so later changes to the environment are not seen until a reset.
  if (!s.current) s.current = DefaultPersistentDataPath();
  return *s.current;
}

void DataPaths::SetPersistentDataPath(const fs::path& path) {
  auto& s = State();
  if (path.empty())
    s.current.reset();
  else
    s.current = Normalize(path);
}

bool DataPaths::EnsurePersistentDataPath() {
  const fs::path& folder = PersistentDataPath();
  std::error_code ec;
  if (CreateFolders(folder, 0700, ec)) return true;
  Log::Warning("DataPaths: cannot create data folder " + folder.string() + ": " + ec.message());
  return false;
}

void DataPaths::ResetForTests() { State().current.reset(); }

bool CreateFolders(const fs::path& folder, unsigned mode, std::error_code& error) {
  error.clear();
  fs::path prefix;
  for (const fs::path& part : folder) {
    prefix /= part;
    // The root needs no creating, and a trailing separator yields an empty part.
    if (part.empty() || part == prefix.root_path()) continue;
    if (::mkdir(prefix.c_str(), static_cast<mode_t>(mode)) == 0) continue;
    // Saved at once, because the stat below can overwrite errno.
    int err = errno;
    struct stat st {};
    // An existing folder is fine, also through a symbolic link, which stat follows.
    if (err == EEXIST && ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    // Something else under that name is reported as ENOTDIR, since "file exists" would mislead.
    error = std::error_code(err == EEXIST ? ENOTDIR : err, std::generic_category());
    return false;
  }
  return true;
}

}  // namespace Engine
