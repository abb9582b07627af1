/*
 * Builds and tears down the engine state around a test and loads fixture text. Set-up clears the
 * singletons, points the data path at a new temporary folder and only then creates the world;
 * teardown drops the world first and the folder last.
 */
#include "tests/support/TestWorld.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <random>
#include <unistd.h>

#include "engine/core/Singletons.h"
#include "engine/io/DataPaths.h"
#include "engine/io/PlayerPrefs.h"

namespace Korvane::Testing {

std::string ReadFixture(const std::string& name) {
  const std::filesystem::path path = FixturePath(name);
  std::ifstream in(path);
  // ADD_FAILURE does not stop the test: the caller still gets a string, empty here.
  if (!in) ADD_FAILURE() << "no fixture " << path;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("korvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                             std::to_string(rd() % 100000));
    std::error_code ec;
    // True only when this call made the folder; a name already taken gives false and the loop
    // draws another.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      break;
    }
  }
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void WorldTest::SetUp() {
  Engine::Singletons::ResetAll();
  dataDir_ = std::make_unique<TempDir>();
  Engine::DataPaths::SetPersistentDataPath(dataDir_->path());
  Engine::PlayerPrefs::ResetForTests();
  world_ = std::make_unique<Engine::World>(Options());
}

void WorldTest::TearDown() {
  world_.reset();
  Engine::Singletons::ResetAll();
  Engine::PlayerPrefs::ResetForTests();
  // The data path lets go of the folder before it is deleted.
  Engine::DataPaths::ResetForTests();
  dataDir_.reset();
}

void WorldTest::Frames(int frames, float dt) {
  for (int i = 0; i < frames; ++i) world_->Tick(dt);
}

}  // namespace Korvane::Testing
