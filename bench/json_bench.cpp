// Reading a login-payload-like document through JSONNode against plain nlohmann.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/json/JSONNode.h"

namespace {

using Engine::JSONNode;
using ordered_json = nlohmann::ordered_json;

// About 1.5 MB: a user record, an inventory keyed by item type then item id, owned characters,
// missions and a settings block with long number tables. Fixed seed, so runs compare.
const std::string& Payload() {
  // Built on the first call and shared by reference afterwards. Being local to the function, it is
  // also ready when kPayloadReady asks for it during static initialisation.
  static const std::string text = [] {
    std::uint32_t seed = 12345;
    // A linear congruential generator that wraps at 32 bits. The low bits of such a generator
    // repeat quickly, so they are shifted out, leaving values from 0 to 16777215. Each draw
    // depends on the ones before it: adding or removing one changes all the data that follows.
    auto next = [&] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    ordered_json root;
    ordered_json& user = root["user"];
    user["id"] = "u_0001";
    user["name"] = "Player One";
    user["rank"] = 42;
    user["rankExp"] = 123456;
    user["paidGem"] = 300;
    user["freeGem"] = 4500;
    // Too large for 32 bits, which is why WalkNode reads this field with AsLong and the others
    // with AsInt.
    user["gold"] = 9876543210LL;
    user["stamina"] = 88;
    user["lastRecoverTime"] = 1718000000;
    for (int t = 0; t < 4; ++t) {
      ordered_json& set = user["teamSets"][std::to_string(t)];
      // Written as text, \"10001\" to \"10050\", so both walks also have to turn strings into
      // numbers.
      for (int p = 0; p < 3; ++p) set[std::to_string(p)] = std::to_string(10001 + next() % 50);
      for (int s = 0; s < 12; ++s) set["skillNodes"].push_back(next() % 400);
    }
    // ordered_json keeps an object's members in a vector, so adding a key to root can move the
    // earlier ones. The user reference must not be used from here on, and the same holds for
    // inventory, characters and missions once the next block is added.
    ordered_json& inventory = root["inventory"];
    for (int type = 1; type <= 6; ++type) {
      ordered_json& items = inventory[std::to_string(type)];
      for (int i = 0; i < 1400; ++i) {
        // The middle part always has six digits, so the index starts at a fixed place and no two
        // ids of a type can collide. Type 2 with a draw of 345678 at index 12 gives 2_44567812.
        std::string id = std::to_string(type) + "_" + std::to_string(100000 + next() % 900000) + std::to_string(i);
        ordered_json item;
        item["id"] = id;
        item["itemType"] = type;
        item["subID"] = static_cast<int>(next() % 5000);
        item["quantity"] = static_cast<int>(next() % 999);
        item["rarity"] = static_cast<int>(1 + next() % 5);
        // Types 5 and 6 carry a JSON object as text inside a string, so its quotes are escaped in
        // the payload and the parsers must unescape them. The other types carry an empty string.
        item["info"] = type >= 5 ? R"({"level":)" + std::to_string(next() % 80) + R"(,"exp":)" +
                                       std::to_string(next() % 10000) + R"(,"break":)" + std::to_string(next() % 6) +
                                       "}"
                                 : "";
        items[id] = std::move(item);
      }
    }
    ordered_json& characters = root["characters"];
    for (int c = 0; c < 300; ++c) {
      ordered_json ch;
      ch["id"] = 10001 + c;
      ch["level"] = static_cast<int>(next() % 80);
      ch["grade"] = static_cast<int>(next() % 6);
      ch["exp"] = static_cast<int>(next() % 100000);
      ch["favorite"] = (next() % 2) == 0;
      // Dividing by 7 gives most values a long fraction, so number parsing is exercised on more
      // than short integers.
      ch["power"] = static_cast<double>(next() % 100000) / 7.0;
      for (int e = 0; e < 4; ++e) ch["equipment"].push_back(std::to_string(5) + "_" + std::to_string(next()));
      for (int b = 0; b < 6; ++b) ch["breakItems"].push_back(static_cast<int>(next() % 1000));
      characters.push_back(std::move(ch));
    }
    ordered_json& missions = root["missions"];
    for (const char* group : {"Daily", "Weekly", "Achievement"}) {
      for (int m = 0; m < 200; ++m) {
        // Each inner pair starts with a string, so nlohmann builds an object from the braces
        // rather than an array of arrays.
        missions[group].push_back({{"id", m}, {"progress", static_cast<int>(next() % 100)},
                                   {"target", 100}, {"claimed", (next() % 3) == 0}});
      }
    }
    ordered_json& setting = root["setting"];
    for (const char* table : {"expTable", "goldTable", "staminaTable", "rankExpTable"}) {
      // 8000 numbers in all, each below 1000000, which gives the parsers long runs of plain array
      // elements.
      for (int l = 0; l < 2000; ++l) setting[table].push_back(static_cast<int>(next() % 1000000));
    }
    setting["levelCap"] = 80;
    setting["gradeCap"] = 6;
    return root.dump();
  }();
  return text;
}

// ---- the same walk over both trees ----

std::int64_t WalkNode(const JSONNode& root) {
  // The sum acts as a checksum over the fields visited. WalkPlain has to visit the same fields
  // with the same conversions, so a change here needs its twin there, or CheckSameResult aborts
  // the program.
  std::int64_t sum = 0;
  const JSONNode user = root["user"];
  sum += user["rank"].AsInt() + user["rankExp"].AsInt() + user["gold"].AsLong() + user["stamina"].AsInt();
  // Strings add their length, so their text has to be fetched without its contents affecting the
  // sum.
  sum += static_cast<std::int64_t>(user["name"].AsString().size());
  for (const auto& [key, set] : user["teamSets"]) {
    sum += set["0"].AsInt() + set["1"].AsInt() + set["2"].AsInt();
    for (const JSONNode& node : set["skillNodes"].Children()) sum += node.AsInt();
  }
  for (const auto& [type, items] : root["inventory"]) {
    for (const auto& [id, item] : items) {
      sum += static_cast<std::int64_t>(item["id"].AsString().size());
      sum += item["itemType"].AsInt() + item["subID"].AsInt() + item["quantity"].AsInt() + item["rarity"].AsInt();
      sum += static_cast<std::int64_t>(item["info"].AsString().size());
    }
  }
  for (const JSONNode& ch : root["characters"].Children()) {
    sum += ch["id"].AsInt() + ch["level"].AsInt() + ch["grade"].AsInt() + ch["exp"].AsInt();
    sum += ch["favorite"].AsBool() ? 1 : 0;
    sum += static_cast<std::int64_t>(ch["power"].AsFloat());
    for (const JSONNode& e : ch["equipment"].Children()) sum += static_cast<std::int64_t>(e.AsString().size());
    for (const JSONNode& b : ch["breakItems"].Children()) sum += b.AsInt();
  }
  for (const auto& [group, list] : root["missions"]) {
    for (const JSONNode& m : list.Children()) {
      sum += m["id"].AsInt() + m["progress"].AsInt() + m["target"].AsInt() + (m["claimed"].AsBool() ? 1 : 0);
    }
  }
  const JSONNode setting = root["setting"];
  for (const char* table : {"expTable", "goldTable", "staminaTable", "rankExpTable"}) {
    for (const JSONNode& v : setting[table].Children()) sum += v.AsInt();
  }
  sum += setting["levelCap"].AsInt() + setting["gradeCap"].AsInt();
  return sum;
}

// Plain nlohmann with just enough care to read a missing or mistyped key as 0 / "".
const ordered_json& Member(const ordered_json& j, const char* key) {
  // Static because a reference to it is returned. Iterating over a null value yields no elements,
  // so loops over a missing list or object simply do not run.
  static const ordered_json kNull;
  if (!j.is_object()) return kNull;
  // A linear scan over the keys in insertion order, since ordered_json has no index. The cost of a
  // lookup grows with the key's position in the object.
  auto it = j.find(key);
  return it == j.end() ? kNull : *it;
}
// A floating-point number is truncated toward zero; strings, booleans and null count as 0.
std::int64_t Int(const ordered_json& j) { return j.is_number() ? j.get<std::int64_t>() : 0; }
std::int64_t Int(const ordered_json& j, const char* key) { return Int(Member(j, key)); }
// get_ref reads the stored string in place, so measuring its length makes no copy.
std::int64_t TextSize(const ordered_json& j) {
  return j.is_string() ? static_cast<std::int64_t>(j.get_ref<const std::string&>().size()) : 0;
}
// Only a real JSON true counts; the number 1 gives false.
bool Bool(const ordered_json& j) { return j.is_boolean() && j.get<bool>(); }

std::int64_t WalkPlain(const ordered_json& root) {
  std::int64_t sum = 0;
  const ordered_json& user = Member(root, "user");
  sum += Int(user, "rank") + Int(user, "rankExp") + Int(user, "gold") + Int(user, "stamina");
  sum += TextSize(Member(user, "name"));
  for (const auto& [key, set] : Member(user, "teamSets").items()) {
    // get_ref throws if the value is not a string, so these three reads rely on Payload writing
    // every team position as text.
    sum += std::atoi(Member(set, "0").get_ref<const std::string&>().c_str()) +
           std::atoi(Member(set, "1").get_ref<const std::string&>().c_str()) +
           std::atoi(Member(set, "2").get_ref<const std::string&>().c_str());
    for (const auto& node : Member(set, "skillNodes")) sum += Int(node);
  }
  for (const auto& [type, items] : Member(root, "inventory").items()) {
    for (const auto& [id, item] : items.items()) {
      sum += TextSize(Member(item, "id"));
      sum += Int(item, "itemType") + Int(item, "subID") + Int(item, "quantity") + Int(item, "rarity");
      sum += TextSize(Member(item, "info"));
    }
  }
  for (const auto& ch : Member(root, "characters")) {
    sum += Int(ch, "id") + Int(ch, "level") + Int(ch, "grade") + Int(ch, "exp");
    sum += Bool(Member(ch, "favorite")) ? 1 : 0;
    const ordered_json& power = Member(ch, "power");
    // Goes through float because WalkNode uses AsFloat, so both truncate the same value: 50000 / 7
    // is about 7142.857 and adds 7142.
    sum += power.is_number() ? static_cast<std::int64_t>(power.get<float>()) : 0;
    for (const auto& e : Member(ch, "equipment")) sum += TextSize(e);
    for (const auto& b : Member(ch, "breakItems")) sum += Int(b);
  }
  for (const auto& [group, list] : Member(root, "missions").items()) {
    for (const auto& m : list) {
      sum += Int(m, "id") + Int(m, "progress") + Int(m, "target") + (Bool(Member(m, "claimed")) ? 1 : 0);
    }
  }
  const ordered_json& setting = Member(root, "setting");
  for (const char* table : {"expTable", "goldTable", "staminaTable", "rankExpTable"}) {
    for (const auto& v : Member(setting, table)) sum += Int(v);
  }
  sum += Int(setting, "levelCap") + Int(setting, "gradeCap");
  return sum;
}

// Parses and walks the payload once with each library. A difference would mean the two sides do
// different work and their timings cannot be compared, so the program stops before any benchmark
// runs.
void CheckSameResult() {
  static const bool checked = [] {
    const std::string& text = Payload();
    std::int64_t a = WalkNode(JSONNode::Parse(text));
    std::int64_t b = WalkPlain(ordered_json::parse(text));
    if (a != b) {
      std::fprintf(stderr, "json_bench: walks disagree (%lld vs %lld)\n", static_cast<long long>(a),
                   static_cast<long long>(b));
      std::abort();
    }
    return true;
  }();
  (void)checked;
}

// Built and checked before the first benchmark, so none of them pays for the first touch.
const bool kPayloadReady = (CheckSameResult(), true);

// Call it after the timing loop, when iterations() holds the final count. The library turns the
// byte total into a throughput: 100 iterations over 1.5 MB count as 150 MB.
void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Payload().size()));
  state.counters["payload_KB"] = static_cast<double>(Payload().size()) / 1024.0;
}

void BM_Json_ParseWalk_JSONNode(benchmark::State& state) {
  for (auto _ : state) {
    // Declared inside the loop, so each iteration also pays for freeing the tree.
    JSONNode root = JSONNode::Parse(Payload());
    benchmark::DoNotOptimize(WalkNode(root));
  }
  SetBytes(state);
}
BENCHMARK(BM_Json_ParseWalk_JSONNode)->Unit(benchmark::kMillisecond);

void BM_Json_ParseWalk_Nlohmann(benchmark::State& state) {
  for (auto _ : state) {
    // Kept as ordered_json, the type WalkPlain takes, and freed within the iteration like its
    // counterpart.
    ordered_json root = ordered_json::parse(Payload());
    benchmark::DoNotOptimize(WalkPlain(root));
  }
  SetBytes(state);
}
BENCHMARK(BM_Json_ParseWalk_Nlohmann)->Unit(benchmark::kMillisecond);

void BM_Json_Parse_JSONNode(benchmark::State& state) {
  // The temporary lives until the end of the statement, so building and freeing the tree are both
  // timed.
  for (auto _ : state) benchmark::DoNotOptimize(JSONNode::Parse(Payload()));
  SetBytes(state);
}
BENCHMARK(BM_Json_Parse_JSONNode)->Unit(benchmark::kMillisecond);

void BM_Json_Parse_Nlohmann(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ordered_json::parse(Payload()));
  SetBytes(state);
}
BENCHMARK(BM_Json_Parse_Nlohmann)->Unit(benchmark::kMillisecond);

void BM_Json_Walk_JSONNode(benchmark::State& state) {
  // Parsed once outside the loop, leaving only member lookups and conversions in the time. The
  // throughput is still given against the text size, so it can be set beside the parse results.
  JSONNode root = JSONNode::Parse(Payload());
  for (auto _ : state) benchmark::DoNotOptimize(WalkNode(root));
  SetBytes(state);
}
BENCHMARK(BM_Json_Walk_JSONNode)->Unit(benchmark::kMillisecond);

void BM_Json_Walk_Nlohmann(benchmark::State& state) {
  ordered_json root = ordered_json::parse(Payload());
  for (auto _ : state) benchmark::DoNotOptimize(WalkPlain(root));
  SetBytes(state);
}
BENCHMARK(BM_Json_Walk_Nlohmann)->Unit(benchmark::kMillisecond);

void BM_Json_Write_JSONNode(benchmark::State& state) {
  // What a record writer does: build objects member by member, then take the text.
  for (auto _ : state) {
    JSONNode root = JSONNode::Object();
    JSONNode items = root["items"];
    for (int i = 0; i < 5000; ++i) {
      JSONNode item = JSONNode::Object();
      item["id"] = "1_" + std::to_string(i);
      item["itemType"] = 1;
      item["quantity"] = i;
      // 0.5 is exact in binary, so float and double hold the same value and the text needs no long
      // run of digits.
      item["rate"] = 0.5f;
      items.Add(item);
    }
    benchmark::DoNotOptimize(root.ToString());
  }
}
BENCHMARK(BM_Json_Write_JSONNode)->Unit(benchmark::kMillisecond);

void BM_Json_Write_Nlohmann(benchmark::State& state) {
  for (auto _ : state) {
    ordered_json root;
    // Has to be a reference: ordered_json copies by value, so a plain variable would collect the
    // items while root kept a null. The first push_back turns that null into an array.
    ordered_json& items = root["items"];
    for (int i = 0; i < 5000; ++i) {
      ordered_json item;
      item["id"] = "1_" + std::to_string(i);
      item["itemType"] = 1;
      item["quantity"] = i;
      item["rate"] = 0.5f;
      // Moved in, so the four members are not copied a second time.
      items.push_back(std::move(item));
    }
    benchmark::DoNotOptimize(root.dump());
  }
}
BENCHMARK(BM_Json_Write_Nlohmann)->Unit(benchmark::kMillisecond);

}  // namespace
