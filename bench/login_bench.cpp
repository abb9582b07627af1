// The login payload read into the player's records, against a plain nlohmann parse of the same text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "Programme/Data/LoginPayload.h"
#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// info is taken by value so that callers can pass either an empty string or a braced list of
// pairs, which nlohmann turns into an object. Readers of the payload therefore meet both kinds
// under the same key.
ordered_json Item(int type, const std::string& id, int subID, int quantity, ordered_json info) {
  return ordered_json{{"id", id}, {"itemType", type}, {"subID", subID}, {"quantity", quantity}, {"info", std::move(info)}};
}

// About 1 MB: an inventory of stacks, equipment and characters, a settings block, character and
// equipment settings, many missions with tasks and score rewards, mission passes, gifts, login
// events and events. Fixed seed, so runs compare.
const std::string& Payload() {
  static const std::string text = [] {
    std::uint32_t seed = 2024;
    // Dropping nine bits leaves 23, from 0 to 8388607. The result fits a non-negative int, so
    // next() % n can never be negative.
    auto next = [&] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<int>(seed >> 9);
    };
    ordered_json root;
    root["newLogin"] = false;
    root["loginDate"] = "2026-03-14";
    ordered_json& inventory = root["inventory"];
    // Six types with 220 stacks each, 1320 entries. The id serves both as the member key and as
    // the id field, so the two must stay equal.
    for (int type : {5, 6, 7, 8, 9, 12}) {
      for (int i = 0; i < 220; ++i) {
        const std::string id = std::to_string(type) + "_" + std::to_string(i);
        inventory[std::to_string(type)][id] = Item(type, id, i, next() % 999, "");
      }
    }
    for (int i = 0; i < 1400; ++i) {
      const std::string id = "10_" + std::to_string(100000 + i);
      // Sub ids run from 3000 to 3039, the same range that equipmentSetting is filled with below,
      // so every piece has a settings entry.
      inventory["10"][id] = Item(10, id, 3000 + next() % 40, 1,
                                 {{"level", next() % 60}, {"grade", next() % 5}, {"rarity", 1 + next() % 5},
                                  {"break", next() % 3}, {"exp", next() % 9000},
                                  {"subAttribute", {{{"buffKey", "Sub_ATK"}, {"rolledValue", next() % 30}}}}});
    }
    for (int i = 0; i < 120; ++i) {
      const std::string id = "11_" + std::to_string(1000 + i);
      // Every character wears the same two pieces, and both ids exist among the 10_100000 to
      // 10_101399 written above. Only the first 40 of the 120 characters, 1000 to 1039, have an
      // entry in characterSetting.
      inventory["11"][id] = Item(11, id, 1000 + i, 1,
                                 {{"level", next() % 80}, {"grade", next() % 4}, {"exp", next() % 9000}, {"break", 0},
                                  {"equipment", {{"1", "10_100001"}, {"2", "10_100002"}}}});
    }
    // Adding a key to root can move its existing members, because ordered_json stores them in a
    // vector. The inventory reference is finished with by now, and setting must be finished with
    // before dynamicSetting is added.
    ordered_json& setting = root["setting"];
    setting["characterGradeClamp"] = 5;
    setting["equipmentGradeClamp"] = 5;
    for (int i = 0; i < 100; ++i) {
      // Each table rises from 0 in equal steps; this one ends at 9900.
      setting["userRankExpTable"].push_back(100 * i);
      setting["characterLevelExpTable"].push_back(37 * i);
      setting["equipmentLevelExpTable"].push_back(21 * i);
    }
    root["dynamicSetting"] = {{"tutorialStageOverride", {3, 4}}, {"showAnouncement", true}};
    for (int i = 0; i < 40; ++i) {
      // Five grades, the first with all values and its cost at 0. Products such as 0.1 * 3 are not
      // exact and are written as 0.30000000000000004, so the payload holds long decimals as well
      // as short ones.
      ordered_json grade = ordered_json::array();
      for (int g = 0; g < 5; ++g) grade.push_back({{"hp", 0.1 * g}, {"atk", 0.1 * g}, {"def", 0.1 * g}, {"cost", {{"7_1", 5 * g}}}});
      // grade is copied here and again into the equipment entry, so the same five rows appear 80
      // times in the text.
      root["characterSetting"][std::to_string(1000 + i)] = {{"id", 1000 + i}, {"nameKey", "Character/Name"},
                                                           {"expose", true}, {"gradeUpInfo", grade},
                                                           {"breakLevelInfo", ordered_json::array()}};
      root["equipmentSetting"][std::to_string(3000 + i)] = {{"id", 3000 + i}, {"key", "EQ_" + std::to_string(i)},
                                                           {"type", 1 + i % 6}, {"baseATK", 10 + i},
                                                           {"gradeUpInfo", grade},
                                                           {"breakLevelInfo", ordered_json::array()}};
    }
    // Builds count tasks under the keys t0, t1 and so on. It draws from next, so the number of
    // tasks asked for also shifts the values of everything generated later.
    auto tasks = [&](int count) {
      // Starts as an object so that a count of 0 would give {} rather than null.
      ordered_json out = ordered_json::object();
      for (int t = 0; t < count; ++t) {
        // extraInfo is an object for t0, t3, t6 and t9 and an empty string for the rest, so a
        // decoder has to accept both. Task types count up from 1, reaching 6 for a mission and 10
        // for a pass.
        out["t" + std::to_string(t)] = {{"taskType", 1 + t % 11},
                                        {"count", 1 + next() % 20},
                                        {"score", 10},
                                        {"reward", {Item(2, "2_0", 0, 100, "")}},
                                        {"extraInfo", t % 3 == 0 ? ordered_json{{"theater", "Theater_1_1"}} : ordered_json("")}};
      }
      return out;
    };
    for (int m = 0; m < 300; ++m) {
      ordered_json rewards = ordered_json::object();
      // Five reward steps with scores 20, 40, 60, 80 and 100, which makes 1500 across the 300
      // missions.
      for (int r = 1; r <= 5; ++r) rewards["r" + std::to_string(r)] = {{"score", 20 * r}, {"item", {Item(1, "1_2", 2, 10 * r, "")}}};
      root["missionData"].push_back({{"id", "M" + std::to_string(m)}, {"nameKey", "Mission/Name"},
                                     {"firstDate", "2026-03-14"}, {"lastDate", "2026-03-15"},
                                     {"startTime", 1773446400 + m}, {"endTime", 1773532800},
                                     {"reward", rewards}, {"task", tasks(6)}});
    }
    for (int p = 0; p < 12; ++p) {
      ordered_json rewards = ordered_json::object();
      // Levels start at 1 and each adds one entry of class 0 and one of class 1, so a pass holds
      // 100 rewards with the two classes interleaved.
      for (int lv = 1; lv <= 50; ++lv) {
        rewards["b" + std::to_string(lv)] = {{"lv", lv}, {"class", 0}, {"item", {Item(2, "2_0", 0, 100, "")}}};
        rewards["v" + std::to_string(lv)] = {{"lv", lv}, {"class", 1}, {"item", {Item(1, "1_2", 2, 10, "")}}};
      }
      // startTime is drawn, not counted up, so the passes do not arrive in time order.
      root["missionPassData"].push_back({{"id", "S" + std::to_string(p)}, {"startTime", next() % 1000},
                                         {"levelScore", 100}, {"levelUpGem", Item(1, "1_2", 2, 100, "")},
                                         {"vipGem", Item(1, "1_1", 1, 980, "")}, {"vvipGem", Item(1, "1_1", 1, 1980, "")},
                                         {"reward", rewards}, {"task", tasks(10)}, {"bannerURL", "https://example.invalid/b.png"}});
    }
    for (int g = 0; g < 200; ++g) {
      // The g in the second item's id keeps it apart from the inventory's own type 10 ids, which
      // have only digits there.
      root["giftData"].push_back({{"id", "G" + std::to_string(g)}, {"des", "Gift"}, {"expire", 1774000000 + g},
                                  {"item", {Item(2, "2_0", 0, 1000, ""), Item(10, "10_g" + std::to_string(g), 3001, 1, {{"rarity", 3}})}}});
    }
    for (int e = 0; e < 10; ++e) {
      ordered_json days = ordered_json::object();
      // Inserted from day 7 down to day 1, and ordered_json keeps that order in the text, so a
      // reader cannot take the order of the members for the order of the days.
      for (int d = 7; d >= 1; --d) days[std::to_string(d)] = {Item(2, "2_0", 0, 100 * d, "")};
      root["loginEvent"].push_back({{"id", "L" + std::to_string(e)}, {"startTime", 1}, {"endTime", 2}, {"items", days}});
      // Both times are above 2147483647, so a decoder that reads them as signed 32-bit values
      // would lose them.
      root["eventData"].push_back({{"id", "E" + std::to_string(e)}, {"eventIndex", e}, {"startTime", 2840140800LL},
                                   {"endTime", 2840745600LL}, {"folderTextColor", "#33AAFF"}});
    }
    return root.dump();
  }();
  return text;
}

// Switches console logging off at the first call and does nothing on later ones, so each benchmark
// that runs engine code can call it whatever the order they run in. Nothing here switches it back
// on.
void Quiet() {
  static const bool once = [] {
    Engine::Log::SetConsoleEnabled(false);
    return true;
  }();
  (void)once;
}

void BM_LoginPayloadDecode(benchmark::State& state) {
  Quiet();
  // Fetched before the loop, so that generating the text on the first call is not timed.
  const std::string& text = Payload();
  for (auto _ : state) {
    // New records for each iteration, so no run decodes on top of an earlier result. Their
    // destruction falls within the timed part.
    Data::LoginPayload::Records records;
    // The parsed tree is a temporary that is freed at the end of this statement, so the time
    // covers parsing, filling the records and dropping the tree.
    Data::LoginPayload::Apply(Data::LoginPayload::TargetOf(records), Engine::JSONNode::Parse(text));
    benchmark::DoNotOptimize(records.missionDataDict.Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoginPayloadDecode)->Unit(benchmark::kMillisecond);

// The records alone, from a tree parsed once.
void BM_LoginPayloadApplyOnly(benchmark::State& state) {
  Quiet();
  // Const and shared by all iterations: each one fills fresh records from the same tree.
  const Engine::JSONNode root = Engine::JSONNode::Parse(Payload());
  for (auto _ : state) {
    Data::LoginPayload::Records records;
    Data::LoginPayload::Apply(Data::LoginPayload::TargetOf(records), root);
    benchmark::DoNotOptimize(records.missionDataDict.Count());
  }
}
BENCHMARK(BM_LoginPayloadApplyOnly)->Unit(benchmark::kMillisecond);

// The tree alone: the text parsed into a JSONNode and dropped.
void BM_LoginPayloadParseOnly(benchmark::State& state) {
  Quiet();
  const std::string& text = Payload();
  for (auto _ : state) {
    Engine::JSONNode root = Engine::JSONNode::Parse(text);
    benchmark::DoNotOptimize(root.Count());
  }
}
BENCHMARK(BM_LoginPayloadParseOnly)->Unit(benchmark::kMillisecond);

void BM_LoginPayloadNlohmannParse(benchmark::State& state) {
  const std::string& text = Payload();
  for (auto _ : state) {
    // Uses the default json type, whose objects are sorted maps, not the ordered_json that built
    // the text. It is freed within the iteration, as the tree is in the decode benchmark.
    nlohmann::json parsed = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(parsed.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LoginPayloadNlohmannParse)->Unit(benchmark::kMillisecond);

// Decode and plain parse taken in turn within each iteration, so both meet the same load on a
// shared machine: "ratio" is decode time over parse time (the goal is 1.0 or less).
void BM_LoginPayloadDecodeOverParse(benchmark::State& state) {
  Quiet();
  using Clock = std::chrono::steady_clock;
  const std::string& text = Payload();
  // The braces matter: a duration declared without them starts with an indeterminate value, and
  // both are only ever added to.
  Clock::duration decode{}, parse{};
  // The inner block ends before the clock is read again, so freeing the records counts as decode
  // time. timeParse is laid out the same way, which keeps the two comparable.
  auto timeDecode = [&] {
    const auto start = Clock::now();
    {
      Data::LoginPayload::Records records;
      Data::LoginPayload::Apply(Data::LoginPayload::TargetOf(records), Engine::JSONNode::Parse(text));
      benchmark::DoNotOptimize(records.missionDataDict.Count());
    }
    decode += Clock::now() - start;
  };
  auto timeParse = [&] {
    const auto start = Clock::now();
    {
      nlohmann::json parsed = nlohmann::json::parse(text);
      benchmark::DoNotOptimize(parsed.size());
    }
    parse += Clock::now() - start;
  };
  // The order flips on each iteration: decode, parse, then parse, decode. Neither side always runs
  // on the cache and heap state that the other left behind.
  bool decodeFirst = true;
  // The time the library itself reports for this benchmark covers both halves together; the
  // separate figures are in the counters.
  for (auto _ : state) {
    if (decodeFirst) {
      timeDecode();
      timeParse();
    } else {
      timeParse();
      timeDecode();
    }
    decodeFirst = !decodeFirst;
  }
  const double n = static_cast<double>(state.iterations());
  const double decodeMs = std::chrono::duration<double, std::milli>(decode).count() / n;
  const double parseMs = std::chrono::duration<double, std::milli>(parse).count() / n;
  state.counters["decode_ms"] = decodeMs;
  state.counters["parse_ms"] = parseMs;
  // 12 ms of decoding against 15 ms of parsing gives 0.8. A parse time of zero gives 0 instead of
  // a division by zero.
  state.counters["ratio"] = parseMs > 0.0 ? decodeMs / parseMs : 0.0;
}
BENCHMARK(BM_LoginPayloadDecodeOverParse)->Unit(benchmark::kMillisecond);

}  // namespace
