#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/World.h"

namespace Korvane::Testing {

// A folder of its own under the system's temp folder, removed at the end.
// tests/fixtures/<name>, and its text (a missing file fails the test).
inline std::filesystem::path FixturePath(const std::string& name) { return std::filesystem::path(KORVANE_TEST_FIXTURES) / name; }
std::string ReadFixture(const std::string& name);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Fresh world, fresh data folder and reset singletons for every test.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  Engine::World& world() { return *world_; }
  // Ticks `frames` frames of `dt` seconds.
  void Frames(int frames, float dt = 1.0f / 60.0f);

  virtual Engine::WorldOptions Options() const { return {}; }

  std::unique_ptr<TempDir> dataDir_;
  std::unique_ptr<Engine::World> world_;
};

}  // namespace Korvane::Testing
