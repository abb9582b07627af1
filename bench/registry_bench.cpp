// Building the design-table registry: from the sample content, from ten times the sample content
// (every table's sample rows repeated ten times) and from the sample tables repeated to 1,000 rows
// each. "Cold" loads and decodes the table files as at start-up; "Warm" is the cost of every
// battle entry, a fresh registry over the assets the profile still holds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <unistd.h>

#include "Programme/Database/RuntimeDB_Project.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/json/JSONNode.h"

namespace {

namespace fs = std::filesystem;

const char* const kTables[] = {"AttackDataDB",        "BattlefieldDataDB",       "BuffDataDB",
                               "CharacterDataDB",     "CharacterResourceDataDB", "CharacterTheaterDialogueDataDB",
                               "ProjectileDataDB",    "RuntimeAbilityDataDB",    "SkillDataDB",
                               "StageDataDB",         "TeamSkillTreeDataDB",     "WeaponResourceDataDB"};

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Touches every table of a fresh registry; returns the rows it holds.
std::size_t BuildRegistry() {
  Game::RuntimeDB_Project db;
  std::size_t rows = db.CharacterDataDict().Count() + db.SkillDataDict().Count() + db.AttackDataDict().Count() +
                     db.ProjectileDataDict().Count() + db.BattlefieldDataDict().Count() + db.StageDataDict().Count() +
                     db.BuffDataDict().Count() + db.BuffGroupDict().Count() + db.CharacterResourceDataDict().Count() +
                     db.CharacterTheaterDialogueDataDict().Count() + db.RuntimeAbilityDataDict().Count() +
                     db.TeamSkillTreeDataDict().Count() + db.WeaponResourceDataDict().Count();
  return rows;
}

// The shipped content folder (found before any test root is set).
const fs::path& SampleRoot() {
  static const fs::path root = [] {
    Engine::Log::SetConsoleEnabled(false);  // the character and stage readers log every row
    return Engine::Assets::ContentRoot();
  }();
  return root;
}

// A content folder whose tables hold the sample rows repeated, each with its own id (and key,
// for the buff table): `times` times the sample rows of each table, or `rows` rows when given.
struct TempFolder {
  fs::path path;
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

const fs::path& RepeatedRoot(int times, int rows = 0) {
  static std::map<std::pair<int, int>, TempFolder> made;
  TempFolder& folder = made[{times, rows}];
  if (!folder.path.empty()) return folder.path;
  fs::path dir = fs::temp_directory_path() / ("korvane-registry-bench-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(times) + "x" + std::to_string(rows));
  fs::create_directories(dir / "tables");
  fs::copy_file(SampleRoot() / "tables" / "catalog.tables.json", dir / "catalog.json",
                fs::copy_options::overwrite_existing);
  for (const char* table : kTables) {
    Engine::JSONNode sample = Engine::JSONNode::Parse(ReadFile(SampleRoot() / "tables" / (std::string(table) + ".json")));
    const int count = sample.Count() == 0 ? 0 : rows > 0 ? rows : times * sample.Count();
    Engine::JSONNode out = Engine::JSONNode::Array();
    for (int i = 0; i < count; ++i) {
      Engine::JSONNode row = sample[i % sample.Count()].Clone();
      row["id"] = 100000 + i;
      if (std::string(table) == "BuffDataDB") row["key"] = row["key"].Value() + "_" + std::to_string(i);
      out.Add(row);
    }
    std::ofstream(dir / "tables" / (std::string(table) + ".json")) << out.ToString();
  }
  folder.path = dir;
  return folder.path;
}

void UseRoot(const fs::path& root) {
  Engine::Singletons::ResetAll();
  Engine::Assets::SetContentRoot(root);
}

void BM_Registry_Sample_Cold(benchmark::State& state) {
  const fs::path root = SampleRoot();
  for (auto _ : state) {
    UseRoot(root);
    benchmark::DoNotOptimize(BuildRegistry());
  }
  Engine::Singletons::ResetAll();
}
BENCHMARK(BM_Registry_Sample_Cold)->Unit(benchmark::kMicrosecond);

void BM_Registry_Sample_Warm(benchmark::State& state) {
  UseRoot(SampleRoot());
  BuildRegistry();
  for (auto _ : state) benchmark::DoNotOptimize(BuildRegistry());
  Engine::Singletons::ResetAll();
}
BENCHMARK(BM_Registry_Sample_Warm)->Unit(benchmark::kMicrosecond);

void BM_Registry_10xSample_Cold(benchmark::State& state) {
  const fs::path root = RepeatedRoot(10);
  for (auto _ : state) {
    UseRoot(root);
    benchmark::DoNotOptimize(BuildRegistry());
  }
  Engine::Singletons::ResetAll();
}
BENCHMARK(BM_Registry_10xSample_Cold)->Unit(benchmark::kMicrosecond);

void BM_Registry_10xSample_Warm(benchmark::State& state) {
  UseRoot(RepeatedRoot(10));
  BuildRegistry();
  for (auto _ : state) benchmark::DoNotOptimize(BuildRegistry());
  Engine::Singletons::ResetAll();
}
BENCHMARK(BM_Registry_10xSample_Warm)->Unit(benchmark::kMicrosecond);

void BM_Registry_1000Rows_Cold(benchmark::State& state) {
  const fs::path root = RepeatedRoot(1, 1000);
  for (auto _ : state) {
    UseRoot(root);
    benchmark::DoNotOptimize(BuildRegistry());
  }
  Engine::Singletons::ResetAll();
}
BENCHMARK(BM_Registry_1000Rows_Cold)->Unit(benchmark::kMillisecond);

void BM_Registry_1000Rows_Warm(benchmark::State& state) {
  UseRoot(RepeatedRoot(1, 1000));
  BuildRegistry();
  for (auto _ : state) benchmark::DoNotOptimize(BuildRegistry());
  Engine::Singletons::ResetAll();
}
BENCHMARK(BM_Registry_1000Rows_Warm)->Unit(benchmark::kMicrosecond);

}  // namespace
