#pragma once
// A content folder of its own holding the sample design tables (content/tables), with a
// catalogue made of content/tables/catalog.tables.json; tests may replace a table's rows or
// drop a table from the catalogue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/assets/Assets.h"
#include "engine/json/JSONNode.h"
#include "tests/support/TestWorld.h"

namespace Korvane::Testing {

class SampleTablesTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    source_ = Engine::Assets::ContentRoot();
    root_ = dataDir_->path() / "content";
    std::filesystem::create_directories(root_);
    std::filesystem::copy(source_ / "tables", root_ / "tables", std::filesystem::copy_options::recursive);
    catalog_ = Engine::JSONNode::Parse(ReadFile(source_ / "tables" / "catalog.tables.json"));
    ASSERT_TRUE(catalog_.IsObject()) << "content/tables/catalog.tables.json is missing or malformed";
    WriteCatalog();
  }

  void TearDown() override {
    Engine::Assets::SetContentRoot({});
    WorldTest::TearDown();
  }

  // Replaces the rows of a table file (before its first load).
  void WriteRows(std::string_view address, std::string_view rowsJson) {
    std::ofstream(root_ / "tables" / (std::string(address) + ".json"), std::ios::trunc) << rowsJson;
  }
  void DropFromCatalog(std::string_view address) {
    catalog_["assets"].Remove(address);
    WriteCatalog();
  }
  // The rows of a sample table as shipped.
  Engine::JSONNode SampleRows(std::string_view address) const {
    return Engine::JSONNode::Parse(ReadFile(source_ / "tables" / (std::string(address) + ".json")));
  }

  static std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::filesystem::path source_;  // the shipped content folder
  std::filesystem::path root_;    // this test's content folder
  Engine::JSONNode catalog_;

 private:
  void WriteCatalog() {
    std::ofstream(root_ / "catalog.json", std::ios::trunc) << catalog_.ToString(2);
    Engine::Assets::SetContentRoot(root_);
  }
};

}  // namespace Korvane::Testing
