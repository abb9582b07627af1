/*
 * Exercises PlayerPrefs and DataPaths against real folders: typed values, saving, restarts,
 * damaged files, leftovers and folder permissions. The fixture points DataPaths at a private
 * folder and drops the store's memory, and Restart drops it again so that the next read must come
 * from disk. Several tests write the store's file by hand before a Restart, then read a key to
 * trigger the load and look at the folder and the captured log. The last tests cover how the data
 * folder itself is chosen and created.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/DataPaths.h"
#include "engine/io/PlayerPrefs.h"

namespace fs = std::filesystem;
using Engine::DataPaths;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::PlayerPrefs;

namespace {

// Builds a path without creating it. The process id separates parallel test runs, and the counter
// separates two calls that see the same clock value.
fs::path UniqueTempFolder(const char* tag) {
  static std::atomic<int> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return fs::temp_directory_path() /
         (std::string(tag) + "-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + "-" +
          std::to_string(counter++));
}

// Binary mode keeps the bytes as they are, so a set-aside file can be compared exactly with what
// was written. A file that is missing or empty gives an empty string.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The stream is a temporary, so the file is flushed and closed at the end of the statement, before
// the store can read it.
void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Directory order is unspecified, so the names are sorted to be comparable with a fixed list.
// Names that begin with a dot are included.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps the nine permission bits and drops the file type. The struct starts zeroed, so a path that
// cannot be examined gives 0 and matches no expected mode.
unsigned Mode(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

// Each test gets its own data folder (not yet created) and a store that has loaded nothing.
class PlayerPrefsTest : public ::testing::Test {
 protected:
  // Only base_ is created; data_ is just a name, so the first Save has to make that folder itself.
  void SetUp() override {
    base_ = UniqueTempFolder("korvane-prefs");
    fs::create_directories(base_);
    data_ = base_ / "data";
    DataPaths::SetPersistentDataPath(data_);
    PlayerPrefs::ResetForTests();
  }
  // The error_code overload keeps a failed removal from throwing out of the clean-up.
  void TearDown() override {
    PlayerPrefs::ResetForTests();
    DataPaths::ResetForTests();
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  // What a new process would see: memory dropped, the same folder read again.
  static void Restart() { PlayerPrefs::ResetForTests(); }

  fs::path base_;
  fs::path data_;
};

TEST_F(PlayerPrefsTest, ValuesAreTypedAndMissingOnesGiveTheDefault) {
  EXPECT_EQ(PlayerPrefs::GetInt("none"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("none", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetFloat("none", 2.5f), 2.5f);
  EXPECT_EQ(PlayerPrefs::GetString("none"), "");
  EXPECT_EQ(PlayerPrefs::GetString("none", "dflt"), "dflt");
  EXPECT_FALSE(PlayerPrefs::HasKey("none"));

  PlayerPrefs::SetInt("i", 7);
  PlayerPrefs::SetFloat("f", 0.25f);
  PlayerPrefs::SetString("s", "text");
  EXPECT_EQ(PlayerPrefs::GetInt("i", -1), 7);
  EXPECT_EQ(PlayerPrefs::GetFloat("f", -1), 0.25f);
  EXPECT_EQ(PlayerPrefs::GetString("s", "d"), "text");

  // Read as another type: the default, never a conversion.
  EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
  // The default -1 differs from the stored 7 and from the 0 that a failed conversion might give,
  // so either would show up here.
  EXPECT_EQ(PlayerPrefs::GetFloat("i", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);

  // Setting another type replaces the value and its type.
  PlayerPrefs::SetString("i", "now text");
  EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("i"), "now text");
}

TEST_F(PlayerPrefsTest, HasKeyDeleteKeyAndDeleteAll) {
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetString("b", "");
  EXPECT_TRUE(PlayerPrefs::HasKey("a"));
  EXPECT_TRUE(PlayerPrefs::HasKey("b"));  // an empty text is still a value
  PlayerPrefs::DeleteKey("a");
  PlayerPrefs::DeleteKey("never-set");
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_EQ(PlayerPrefs::GetInt("a", 9), 9);
  // This Save puts "b" on disk. Without it, the check after the restart would pass even if
  // DeleteAll were not written by the next Save.
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  ASSERT_TRUE(PlayerPrefs::Save());
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, SavedValuesSurviveARestartExactly) {
  // JSON has no number for NaN or infinity, so these values need a form of their own in the file.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The zero byte is appended as a char because a string built from a literal ends at its first
  // zero. The two escaped sequences are UTF-8 characters of two and four bytes.
  const std::string tricky = std::string("quote\" back\\slash\nnew line \xC3\xA9 \xF0\x9F\x8E\xAE nul:") + '\0' + "end";
  PlayerPrefs::SetInt("max", INT_MAX);
  PlayerPrefs::SetInt("min", INT_MIN);
  PlayerPrefs::SetFloat("tenth", 0.1f);
  PlayerPrefs::SetFloat("tiny", std::numeric_limits<float>::denorm_min());
  PlayerPrefs::SetFloat("big", std::numeric_limits<float>::max());
  // Negative zero compares equal to zero, so the check below looks at the sign bit, with a
  // positive default that would give a missing value away.
  PlayerPrefs::SetFloat("negzero", -0.0f);
  PlayerPrefs::SetFloat("nan", nan);
  PlayerPrefs::SetFloat("inf", -inf);
  PlayerPrefs::SetString("tricky", tricky);
  PlayerPrefs::SetString("", "empty key");
  ASSERT_TRUE(PlayerPrefs::Save());
  ASSERT_TRUE(fs::exists(data_ / "prefs.json"));
  EXPECT_EQ(PlayerPrefs::FilePath(), data_ / "prefs.json");

  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("max"), INT_MAX);
  EXPECT_EQ(PlayerPrefs::GetInt("min"), INT_MIN);
  EXPECT_EQ(PlayerPrefs::GetFloat("tenth"), 0.1f);
  EXPECT_EQ(PlayerPrefs::GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(PlayerPrefs::GetFloat("big"), std::numeric_limits<float>::max());
  EXPECT_TRUE(std::signbit(PlayerPrefs::GetFloat("negzero", 1)));
  EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
  EXPECT_EQ(PlayerPrefs::GetFloat("inf"), -inf);
  EXPECT_EQ(PlayerPrefs::GetString("tricky"), tricky);
  EXPECT_EQ(PlayerPrefs::GetString(""), "empty key");
}

TEST_F(PlayerPrefsTest, ChangesWithoutSaveAreLostAndCleanSaveWritesNothing) {
  // Nothing changed: no file appears.
  EXPECT_EQ(PlayerPrefs::GetInt("x"), 0);
  // Having nothing to write counts as success.
  EXPECT_TRUE(PlayerPrefs::Save());
  EXPECT_FALSE(fs::exists(data_ / "prefs.json"));

  PlayerPrefs::SetInt("x", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::SetInt("x", 2);
  PlayerPrefs::SetString("y", "unsaved");
  Restart();  // exit without Save
  EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("y"));

  // Setting the value it already has is no change: a removed file is not written again.
  fs::remove(data_ / "prefs.json");
  // The deleted file serves as a probe: if this call marked the store as changed, the next Save
  // would bring the file back.
  PlayerPrefs::SetInt("x", 1);
  EXPECT_TRUE(PlayerPrefs::Save());
  EXPECT_FALSE(fs::exists(data_ / "prefs.json"));
}

TEST_F(PlayerPrefsTest, AutoSaveWritesEveryChange) {
  PlayerPrefs::SetInt("before", 1);
  PlayerPrefs::SetAutoSave(true);  // flushes what is pending
  PlayerPrefs::SetString("token", "abc");
  PlayerPrefs::DeleteKey("before");
  // No Save was called, so what the restart finds was written by SetAutoSave and by the two
  // changes after it.
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("before"));
  EXPECT_EQ(PlayerPrefs::GetString("token"), "abc");
}

TEST_F(PlayerPrefsTest, FileIsOwnerOnlyAndNoTemporaryFileRemains) {
  PlayerPrefs::SetString("token", "secret");
  ASSERT_TRUE(PlayerPrefs::Save());
  // A second save replaces an existing file, so the mode and the listing are checked for the
  // replacement as well as for a first write.
  PlayerPrefs::SetInt("second", 2);
  ASSERT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(Mode(data_ / "prefs.json"), 0600u);
  EXPECT_EQ(Mode(data_), 0700u);  // created on demand
  EXPECT_EQ(Listing(data_), std::vector<std::string>{"prefs.json"});
}

TEST_F(PlayerPrefsTest, FollowsTheDataFolderAndFlushesPendingChangesToTheOldOne) {
  const fs::path other = base_ / "other";
  PlayerPrefs::SetInt("where", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  // This change comes after the Save, and no later Save runs while this folder is current. Reading
  // 5 on the return shows that leaving the folder wrote it.
  PlayerPrefs::SetInt("pending", 5);

  DataPaths::SetPersistentDataPath(other);
  // Values do not travel between folders: the new one starts without "where" and then holds its
  // own 2 beside the first folder's 1.
  EXPECT_FALSE(PlayerPrefs::HasKey("where"));
  PlayerPrefs::SetInt("where", 2);
  ASSERT_TRUE(PlayerPrefs::Save());

  DataPaths::SetPersistentDataPath(data_);
  EXPECT_EQ(PlayerPrefs::GetInt("where"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("pending"), 5);
  DataPaths::SetPersistentDataPath(other.string() + "/");  // same folder, spelled differently
  EXPECT_EQ(PlayerPrefs::GetInt("where"), 2);
}

TEST_F(PlayerPrefsTest, FailedSaveWarnsKeepsChangesAndRetries) {
  // A regular file in the middle of the path makes creating the folder impossible whatever the
  // user's rights, which a permission change would not do for root.
  WriteText(base_ / "blocker", "a file where the data folder should be");
  DataPaths::SetPersistentDataPath(base_ / "blocker" / "data");
  PlayerPrefs::SetString("token", "s3cret-value");
  {
    LogCapture log;
    // The warning must tell of the failure without quoting the stored value, since a player's
    // token would otherwise end up in the log.
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_GE(log.Count(LogLevel::Warning), 1);
    EXPECT_FALSE(log.Contains("s3cret-value"));
  }
  EXPECT_EQ(PlayerPrefs::GetString("token"), "s3cret-value");
  fs::remove(base_ / "blocker");
  // Nothing was set since the failed attempt, so this Save writes only if the change was still
  // marked as pending. The restart then proves that it reached the disk.
  EXPECT_TRUE(PlayerPrefs::Save());
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("token"), "s3cret-value");
}

TEST_F(PlayerPrefsTest, InvalidUtf8IsRefusedAndDoesNotBreakSaving) {
  LogCapture log;
  // 0xC3 opens a two-byte sequence, but "(" is 0x28 and not a continuation byte (0x80 to 0xBF).
  PlayerPrefs::SetString("bad", "\xC3(");          // broken sequence
  // These bytes would encode U+D800, a code point UTF-8 does not allow.
  PlayerPrefs::SetString("surrogate", "\xED\xA0\x80");  // UTF-16 surrogate
  // The byte 0xFF occurs nowhere in UTF-8, so here the key is refused and not the value. That
  // makes three refusals and at least three warnings.
  PlayerPrefs::SetInt("\xFFkey", 1);
  EXPECT_GE(log.Count(LogLevel::Warning), 3);
  EXPECT_FALSE(PlayerPrefs::HasKey("bad"));
  EXPECT_FALSE(PlayerPrefs::HasKey("surrogate"));
  PlayerPrefs::SetString("good", "ok");
  EXPECT_TRUE(PlayerPrefs::Save());
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("good"), "ok");
}

// A store file that cannot be trusted is moved aside whole; the store starts empty and works.
TEST_F(PlayerPrefsTest, CorruptFileIsSetAsideWithAWarning) {
  // Kept for the end of the test, where it shows that this layout loads and that the cases are
  // rejected for their own defects.
  const std::string valid = R"({"version":1,"entries":{"ok":{"int":1}}})";
  struct Case {
    const char* what;
    std::string text;
  };
  // The binary case passes its length, 3 + 8 = 11, because its first byte is zero. 4294967296 is
  // 2^32, which would become 0 if cut to 32 bits, and 1e300 fits a double but not a float. The
  // last case has a good "token" before a bad entry, so a load that kept the good part would be
  // noticed.
  const std::vector<Case> cases = {
      {"empty file", ""},
      {"not JSON", "{\"version\":1,\"entries\":{\"token\":{\"string\":\"s3cret-value\"}"},
      {"binary", std::string("\x00\xFF\xFE garbage", 11)},
      {"array at top", "[1,2,3]"},
      {"no version", R"({"entries":{}})"},
      {"future version", R"({"version":2,"entries":{}})"},
      {"entries not an object", R"({"version":1,"entries":[]})"},
      {"entry not an object", R"({"version":1,"entries":{"a":5}})"},
      {"entry with two types", R"({"version":1,"entries":{"a":{"int":1,"string":"x"}}})"},
      {"unknown type", R"({"version":1,"entries":{"a":{"bool":true}}})"},
      {"int as text", R"({"version":1,"entries":{"a":{"int":"5"}}})"},
      {"int with fraction", R"({"version":1,"entries":{"a":{"int":1.5}}})"},
      {"int out of range", R"({"version":1,"entries":{"a":{"int":4294967296}}})"},
      {"float out of range", R"({"version":1,"entries":{"a":{"float":1e300}}})"},
      {"float as other text", R"({"version":1,"entries":{"a":{"float":"s3cret-value"}}})"},
      {"string as number", R"({"version":1,"entries":{"token":{"string":"s3cret-value"},"a":{"string":5}}})"},
  };
  const fs::path file = data_ / "prefs.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the folder first leaves exactly one file to find after the load.
    fs::remove_all(data_);
    WriteText(file, c.text);
    Restart();
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("a", -7), -7);
    EXPECT_FALSE(PlayerPrefs::HasKey("token"));
    // Two reads have happened by now, yet there is one warning: the file is loaded and set aside
    // once.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("prefs.json"));
    EXPECT_FALSE(log.Contains("s3cret-value"));  // values may be secrets

    // The old bytes are kept beside, under a new name.
    auto names = Listing(data_);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("prefs.json.corrupt-", 0), 0u) << names[0];
    EXPECT_EQ(ReadText(data_ / names[0]), c.text);

    // After setting a file aside the store must be fully usable, so a value is saved and read back
    // from disk.
    PlayerPrefs::SetInt("a", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 3);
  }

  // Two corrupt files in the same second keep both copies.
  fs::remove_all(data_);
  WriteText(file, "bad one");
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("x"));
  WriteText(file, "bad two");
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("x"));
  // Nothing was saved in between, so both entries are set-aside copies and the second did not
  // overwrite the first.
  EXPECT_EQ(Listing(data_).size(), 2u);

  // The reference: a well-formed file loads without a warning.
  fs::remove_all(data_);
  WriteText(file, valid);
  Restart();
  LogCapture log;
  EXPECT_EQ(PlayerPrefs::GetInt("ok"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(PlayerPrefsTest, SetAsideStoresAreOwnerOnlyAndOnlyTheNewestThreeKept) {
  const fs::path file = data_ / "prefs.json";
  // With this one there are 1 + 5 = 6 numbered copies for three places. Its low number makes it
  // the oldest, so it has to go although this run did not create it.
  WriteText(data_ / "prefs.json.corrupt-100", "old secret");  // from an earlier run
  WriteText(data_ / "prefs.json.corrupt-notes", "not ours");  // another name: left alone
  for (int i = 0; i < 5; ++i) {
    // The text breaks off inside a string and so cannot be parsed. Its last character is the round
    // number, which identifies the copy later. The file is made readable by others before the
    // load, so that the 0600 found afterwards is the store's work.
    WriteText(file, "{\"version\":1,\"entries\":{\"token\":{\"string\":\"s3cret-" + std::to_string(i));
    ::chmod(file.c_str(), 0644);
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("token"));
  }
  std::vector<std::string> aside;
  for (const std::string& name : Listing(data_))
    if (name.rfind("prefs.json.corrupt-", 0) == 0 && name != "prefs.json.corrupt-notes") aside.push_back(name);
  ASSERT_EQ(aside.size(), 3u);
  std::vector<std::string> kept;
  for (const std::string& name : aside) {
    EXPECT_EQ(Mode(data_ / name), 0600u) << name;
    kept.push_back(ReadText(data_ / name));
  }
  // The copies differ only in their last digit, so sorting the texts puts them in round order. The
  // older "old secret" would sort first and be caught by the next check.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept.front().substr(kept.front().size() - 8), "s3cret-2");  // the three newest
  EXPECT_EQ(kept.back().substr(kept.back().size() - 8), "s3cret-4");
  EXPECT_TRUE(fs::exists(data_ / "prefs.json.corrupt-notes"));
}

TEST_F(PlayerPrefsTest, TemporariesOfAnInterruptedSaveAreRemovedWhenTheStoreOpens) {
  PlayerPrefs::SetString("token", "s3cret-value");
  ASSERT_TRUE(PlayerPrefs::Save());
  const std::string saved = ReadText(data_ / "prefs.json");
  // The removed names have six characters after ".prefs.json.", while the kept ".prefs.json.keep"
  // has four. Even a complete copy is discarded and not loaded in place of the real file.
  WriteText(data_ / ".prefs.json.Xy12Zq", saved);  // killed before its rename
  WriteText(data_ / ".prefs.json.a1b2c3", saved.substr(0, 20));
  WriteText(data_ / ".prefs.json.keep", "not a temporary of ours");
  WriteText(data_ / "notes.txt", "mine");
  Restart();
  LogCapture log;
  EXPECT_EQ(PlayerPrefs::GetString("token"), "s3cret-value");
  EXPECT_EQ(Listing(data_), (std::vector<std::string>{".prefs.json.keep", "notes.txt", "prefs.json"}));
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_FALSE(log.Contains("s3cret-value"));
}

TEST_F(PlayerPrefsTest, UnreadableStoreWarnsAndStartsEmpty) {
  // Reading a folder as a file fails whatever the permissions, which makes this a dependable way
  // to get an unreadable store.
  fs::create_directories(data_ / "prefs.json");  // a folder where the file should be
  LogCapture log;
  EXPECT_EQ(PlayerPrefs::GetInt("a", 4), 4);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("unreadable"));
  EXPECT_FALSE(fs::exists(data_ / "prefs.json"));  // moved aside, not to be replaced by the next Save
  PlayerPrefs::SetInt("a", 1);
  EXPECT_TRUE(PlayerPrefs::Save());
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

// Sets or clears environment variables for one scope.
class ScopedEnv {
 public:
  // A null value unsets the variable. The old value is remembered on the first call for a name
  // only; a second Set would otherwise save the test's own value and restore that.
  void Set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    for (auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  // An empty optional means the variable was not set at all, which the destructor restores by
  // unsetting it; an empty string would be a different state.
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(PrefsDataPaths, DefaultFolderComesFromTheEnvironment) {
  ScopedEnv env;
  env.Set("HOME", "/home/player");
  env.Set("KORVANE_DATA_DIR", "/srv/korvane-data/");
  env.Set("XDG_DATA_HOME", "/xdg");
  // KORVANE_DATA_DIR wins over the other two and is used as it stands, less its trailing slash;
  // the others get a "korvane" folder added.
  EXPECT_EQ(DataPaths::DefaultPersistentDataPath(), fs::path("/srv/korvane-data"));
  // An empty variable counts as unset, so the choice falls to XDG_DATA_HOME.
  env.Set("KORVANE_DATA_DIR", "");
  EXPECT_EQ(DataPaths::DefaultPersistentDataPath(), fs::path("/xdg/korvane"));
  // A relative XDG_DATA_HOME is passed over, with the same result as none: the folder under HOME.
  env.Set("XDG_DATA_HOME", "relative/ignored");
  EXPECT_EQ(DataPaths::DefaultPersistentDataPath(), fs::path("/home/player/.local/share/korvane"));
  env.Set("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(DataPaths::DefaultPersistentDataPath(), fs::path("/home/player/.local/share/korvane"));

  DataPaths::ResetForTests();
  EXPECT_EQ(DataPaths::PersistentDataPath(), fs::path("/home/player/.local/share/korvane"));
  // A relative path is made absolute from the current folder, and an empty one returns to the
  // default.
  DataPaths::SetPersistentDataPath("relative/dir/");
  EXPECT_EQ(DataPaths::PersistentDataPath(), fs::current_path() / "relative" / "dir");
  DataPaths::SetPersistentDataPath("");
  EXPECT_EQ(DataPaths::PersistentDataPath(), fs::path("/home/player/.local/share/korvane"));
  DataPaths::ResetForTests();
}

TEST(PrefsDataPaths, EnsureCreatesOwnerOnlyFolders) {
  const fs::path base = UniqueTempFolder("korvane-paths");
  // Not even base exists yet, so three levels have to be made, and the parent "a" must be as
  // private as the last folder.
  DataPaths::SetPersistentDataPath(base / "a" / "b");
  EXPECT_TRUE(DataPaths::EnsurePersistentDataPath());
  EXPECT_TRUE(fs::is_directory(base / "a" / "b"));
  EXPECT_EQ(Mode(base / "a"), 0700u);
  EXPECT_EQ(Mode(base / "a" / "b"), 0700u);
  EXPECT_TRUE(DataPaths::EnsurePersistentDataPath());  // already there

  WriteText(base / "file", "x");
  // A file cannot contain a folder, so creation has to fail, with false and one warning.
  DataPaths::SetPersistentDataPath(base / "file" / "sub");
  LogCapture log;
  EXPECT_FALSE(DataPaths::EnsurePersistentDataPath());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  DataPaths::ResetForTests();
  fs::remove_all(base);
}

}  // namespace
