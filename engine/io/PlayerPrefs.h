#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// The device's key-value store: typed values (int, float, text) in one JSON file,
// "prefs.json" in DataPaths' persistent folder. Loaded on first use and again when that
// folder changes. Changes live in memory until Save(), which replaces the file atomically
// (owner-only). A value read with a different type than it was set gives the default.
// A file that cannot be used is set aside (owner-only; the newest three are kept) and the store
// starts empty; temporary files of a save that was interrupted are removed when the store opens.
// Values may be secrets (login tokens): only keys ever reach the log. Main thread only.
class PlayerPrefs {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetFloat(std::string_view key, float value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  // Key and value must be valid UTF-8; anything else is refused with a warning.
  static void SetString(std::string_view key, std::string_view value);

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the file when something changed since the last write. False (with a warning)
  // when the write failed; the changes stay pending and the next Save tries again.
  static bool Save();
  // When on, every change is saved at once.
  static void SetAutoSave(bool enabled);

  // The file the store reads and writes for the current data folder.
  static std::filesystem::path FilePath();

  // Forgets everything in memory, unsaved changes included, and turns auto-save off;
  // the next access loads from disk as a new process would.
  static void ResetForTests();
};

}  // namespace Engine
