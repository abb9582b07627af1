#pragma once
#include <filesystem>

namespace Engine {

// Where the game keeps what must survive a restart (prefs, caches, downloaded content).
// Default: $KORVANE_DATA_DIR, else $XDG_DATA_HOME/korvane, else ~/.local/share/korvane.
// Paths are made absolute and carry no trailing separator. Main thread only.
class DataPaths {
 public:
  // The persistent data folder. It may not exist yet: EnsurePersistentDataPath creates it.
  static const std::filesystem::path& PersistentDataPath();
  // Overrides the folder (tests, the app's command line); an empty path goes back to the default.
  static void SetPersistentDataPath(const std::filesystem::path& path);
  // Creates the folder (and missing parents) owner-only (0700). False, with a warning, on failure.
  static bool EnsurePersistentDataPath();
  // The default from the environment, read now.
  static std::filesystem::path DefaultPersistentDataPath();
  // Drops any override; the default is read again on next use.
  static void ResetForTests();
};

// Creates `folder` and its missing parents with the given mode; existing folders are left as they are.
bool CreateFolders(const std::filesystem::path& folder, unsigned mode, std::error_code& error);

}  // namespace Engine
