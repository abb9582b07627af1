/*
 * Checks that FileIOManager writes land on disk as given and stay inside one root folder. The
 * fixture builds a real temporary folder tree and hands its root to the manager; a test then calls
 * WriteFile and looks at the disk through plain streams and directory listings, so the result does
 * not rest on the manager's own word. The write root and the data path are static state that
 * outlives a test, which is why TearDown resets both. Refusals and unsupported options are checked
 * by the log lines they leave.
 */
#include "GeneralModule/Scripts/FileIOManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/DataPaths.h"

namespace fs = std::filesystem;
using Engine::DataPaths;
using Engine::LogCapture;
using Engine::LogLevel;
using RavikCommon::FileIOManager;
using Option = FileIOManager::OpenFileOption;

namespace {

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Lists entries relative to the folder. The iterator does not descend into directory symlinks, so
// a link shows up as one name and the files behind it stay out. Directory order is unspecified,
// hence the sort before comparing.
std::vector<std::string> Tree(const fs::path& folder) {
  std::vector<std::string> names;
  for (auto& e : fs::recursive_directory_iterator(folder))
    names.push_back(e.path().lexically_relative(folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// A write root inside a fresh temporary folder, with an "outside" folder and a look-alike
// sibling ("root2") next to it that no write may reach.
class FileIOManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    // Process id, clock and counter together keep test processes that run side by side, and tests
    // within one process, out of each other's folders.
    base_ = fs::temp_directory_path() /
            ("korvane-fileio-" + std::to_string(::getpid()) + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
             std::to_string(counter++));
    root_ = base_ / "root";
    outside_ = base_ / "outside";
    fs::create_directories(root_);
    fs::create_directories(outside_);
    fs::create_directories(base_ / "root2");
    std::ofstream(outside_ / "target.txt") << "keep";
    FileIOManager::SetWriteRoot(root_);
  }
  void TearDown() override {
    FileIOManager::ResetForTests();
    DataPaths::ResetForTests();
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  std::string In(const fs::path& p) const { return (root_ / p).string(); }

  fs::path base_, root_, outside_;
};

TEST_F(FileIOManagerTest, FileNameWithOrWithoutLeadingSlashIsTheSameFile) {
  EXPECT_TRUE(FileIOManager::WriteFile("out", "a.txt", "one"));
  EXPECT_TRUE(FileIOManager::WriteFile("out", "/a.txt", "two"));
  EXPECT_TRUE(FileIOManager::WriteFile(In("out"), "a.txt", "three"));  // absolute, inside the root
  EXPECT_EQ(Tree(root_), (std::vector<std::string>{"out", "out/a.txt"}));
  EXPECT_EQ(ReadBytes(root_ / "out" / "a.txt"), "three");
}

TEST_F(FileIOManagerTest, CreatesMissingFoldersAndReplacesTheFile) {
  EXPECT_TRUE(FileIOManager::WriteFile("x/y/z", "deep.json", "a much longer first version"));
  EXPECT_TRUE(FileIOManager::WriteFile("x/y/z", "deep.json", "short"));
  EXPECT_EQ(ReadBytes(root_ / "x/y/z/deep.json"), "short");  // replaced, not overwritten in place
  // The file name may carry folders of its own, and these are created just like those in the path.
  EXPECT_TRUE(FileIOManager::WriteFile("", "sub/inner.txt", "i"));
  EXPECT_EQ(ReadBytes(root_ / "sub/inner.txt"), "i");
  EXPECT_TRUE(FileIOManager::WriteFile("", "empty.txt", ""));
  EXPECT_TRUE(fs::is_regular_file(root_ / "empty.txt"));
  EXPECT_EQ(fs::file_size(root_ / "empty.txt"), 0u);
}

TEST_F(FileIOManagerTest, TextAndBytesAreWrittenAsGiven) {
  EXPECT_TRUE(FileIOManager::WriteFile("t", "text.txt", "h\xC3\xA9llo\r\n"));
  EXPECT_EQ(ReadBytes(root_ / "t/text.txt"), "h\xC3\xA9llo\r\n");  // UTF-8, no byte-order mark

  // Zero bytes at both ends would expose handling as a C string, the byte-order mark in the middle
  // would expose stripping, and 0x0A and 0x0D would expose line-end translation.
  const std::vector<std::uint8_t> bytes = {0x00, 0xEF, 0xBB, 0xBF, 0xFF, 0x0A, 0x0D, 0x00};
  EXPECT_TRUE(FileIOManager::WriteFile("t", "/bytes.bin", bytes));
  const std::string read = ReadBytes(root_ / "t/bytes.bin");
  EXPECT_EQ(std::vector<std::uint8_t>(read.begin(), read.end()), bytes);
}

TEST_F(FileIOManagerTest, WritesThatLeaveTheRootAreRefused) {
  fs::create_symlink(outside_, root_ / "link");
  fs::create_symlink(outside_ / "target.txt", root_ / "filelink");
  fs::create_directories(root_ / "dir");
  struct Case {
    std::string path, fileName;
  };
  // The cases climb out with "..", go through a folder link or a file link, give an absolute path
  // elsewhere, or name no file at all. The last one needs the explicit length 3, since the literal
  // would otherwise end at its zero byte.
  const std::vector<Case> cases = {
      {outside_.string(), "x.txt"},
      {(base_ / "root2").string(), "x.txt"},  // shares the root's spelling as a prefix
      {"../outside", "x.txt"},
      {"a/../../outside", "x.txt"},
      {"link", "x.txt"},
      {"link/new", "x.txt"},
      {"", "link/x.txt"},
      {"", "../outside/x.txt"},
      {"", "/../outside/x.txt"},
      {"dir", "../../outside/x.txt"},
      {"", "sub/../../outside/x.txt"},
      {"", "filelink"},
      {"", ""},
      {"", "/"},
      {"dir", "name/"},
      {"", std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("path \"" + c.path + "\", file \"" + c.fileName + "\"");
    // A new capture for each case means the count of 1 belongs to that refusal alone.
    LogCapture log;
    EXPECT_FALSE(FileIOManager::WriteFile(c.path, c.fileName, "escaped"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  }
  EXPECT_EQ(Tree(outside_), std::vector<std::string>{"target.txt"});
  EXPECT_EQ(ReadBytes(outside_ / "target.txt"), "keep");
  EXPECT_TRUE(fs::is_empty(base_ / "root2"));
  // Just the three entries made above remain, so a refused write leaves no half-made folders
  // behind, such as "a" or "sub".
  EXPECT_EQ(Tree(root_), (std::vector<std::string>{"dir", "filelink", "link"}));
}

TEST_F(FileIOManagerTest, OpenOptionsNeverOpenAnythingAndOnlySaySo) {
  for (Option option : {Option::FILE, Option::PATH}) {
    LogCapture log;
    EXPECT_TRUE(FileIOManager::WriteFile("o", "f.txt", "x", option));
    EXPECT_EQ(log.Count(LogLevel::Info), 1);
    EXPECT_TRUE(log.Contains("not supported"));
  }
  // With NONE a successful write logs nothing, so the single Info line above comes from the
  // option.
  LogCapture log;
  EXPECT_TRUE(FileIOManager::WriteFile("o", "f.txt", "x", Option::NONE));
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(static_cast<int>(Option::NONE), 0);
  EXPECT_EQ(static_cast<int>(Option::FILE), 1);
  EXPECT_EQ(static_cast<int>(Option::PATH), 2);
}

TEST_F(FileIOManagerTest, DefaultRootIsTheDataFolderAndRootPathIsItsParent) {
  // An empty root drops the one set in SetUp, and the data path takes over as the write root.
  FileIOManager::SetWriteRoot("");
  DataPaths::SetPersistentDataPath(base_ / "data");
  EXPECT_EQ(FileIOManager::RootPath(), base_.string());
  EXPECT_TRUE(FileIOManager::WriteFile("logs", "a.txt", "x"));
  EXPECT_EQ(ReadBytes(base_ / "data/logs/a.txt"), "x");
  struct stat st {};
  ASSERT_EQ(::stat((base_ / "data").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // the data folder is created owner-only
  // This folder was the write root until the top of this test; it lies beside "data", so it is now
  // refused.
  EXPECT_FALSE(FileIOManager::WriteFile(root_.string(), "a.txt", "x"));

  const struct {
    const char* data;
    const char* root;
  } cases[] = {
      {"/srv/korvane/data", "/srv/korvane"},
      {"/srv/korvane/data/", "/srv/korvane"},
      {"/srv/korvane/data  ", "/srv/korvane"},  // white space is trimmed first
      {"/data", "/"},
  };
  for (const auto& c : cases) {
    DataPaths::SetPersistentDataPath(c.data);
    EXPECT_EQ(FileIOManager::RootPath(), c.root) << c.data;
  }
}

}  // namespace
