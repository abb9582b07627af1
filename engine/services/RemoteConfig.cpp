/*
 * Keeps text settings in one process-wide map and answers reads according to readiness and test
 * mode. Files and strings both end in LoadJson, which swaps the whole map; MakeReady then opens
 * reads and raises the event. A successful load discards what SetValue stored earlier, so
 * overrides belong after loading.
 */
#include "engine/services/RemoteConfig.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/json/JSONNode.h"
#include "engine/services/LocalContent.h"

namespace fs = std::filesystem;

namespace Engine {
namespace {

struct State {
  std::map<std::string, std::string, std::less<>> values;
  bool ready = false;
  RemoteConfig::TestMode mode = RemoteConfig::TestMode::Normal;
  Event<> onReady;
};

State& S() {
  // Not deleted, so the state stays usable while other static objects are destroyed. The reset
  // hook is registered on first use.
  static State* state = [] {
    Singletons::Register([] { RemoteConfig::Reset(); });
    return new State();
  }();
  return *state;
}

}  // namespace

bool RemoteConfig::LoadJson(std::string_view jsonObjectText) {
  JSONNode root;
  if (!JSONNode::TryParse(jsonObjectText, root) || !root.IsObject()) {
    Log::Warning("RemoteConfig: the values are not a JSON object" +
                 (root.IsError() ? ": " + root.Error() : std::string()));
    return false;
  }
  // Filled apart from the live map: rejected text leaves the old values in place, and accepted
  // text drops the keys it lacks.
  std::map<std::string, std::string, std::less<>> values;
  for (const auto& m : root) values[m.key] = m.value.Value();
  S().values = std::move(values);
  return true;
}

bool RemoteConfig::LoadFile(const fs::path& path) {
  std::string error;
  std::optional<std::string> text = ReadTextFile(path, &error);
  if (!text) {
    Log::Warning("RemoteConfig: cannot read " + path.string() + ": " + error);
    return false;
  }
  return LoadJson(*text);
}

fs::path RemoteConfig::DefaultFile() { return LocalContentRoot() / "remote_config.json"; }

void RemoteConfig::Initialize() {
  const fs::path file = DefaultFile();
  std::error_code ec;
  // The result is ignored: with a missing or unreadable file the configuration can still become
  // ready, on whatever values it already held.
  if (fs::exists(file, ec)) LoadFile(file);
  MakeReady();
}

bool RemoteConfig::InitializeWithJson(std::string_view jsonObjectText) {
  bool ok = LoadJson(jsonObjectText);
  MakeReady();
  return ok;
}

void RemoteConfig::SetValue(std::string_view key, std::string_view value) {
  S().values.insert_or_assign(std::string(key), std::string(value));
}

void RemoteConfig::MakeReady() {
  State& s = S();
  if (s.ready || s.mode == TestMode::StayNotReady) return;
  // Set before the event so that listeners can read the loaded values and a nested call returns at
  // once.
  s.ready = true;
  s.onReady.Invoke();
}

bool RemoteConfig::IsReady() { return S().ready; }

// Fail wins over readiness. With B stored and A as the default, the result is nothing in Fail
// mode, A before readiness and B after.
std::optional<std::string> RemoteConfig::TryGetValue(std::string_view key, std::string_view defaultValue) {
  State& s = S();
  if (s.mode == TestMode::Fail) return std::nullopt;
  if (!s.ready) return std::string(defaultValue);
  auto it = s.values.find(key);
  return it == s.values.end() ? std::string(defaultValue) : it->second;
}

std::string RemoteConfig::GetValue(std::string_view key, std::string_view defaultValue) {
  if (std::optional<std::string> v = TryGetValue(key, defaultValue)) return std::move(*v);
  Log::Warning("RemoteConfig: reading " + std::string(key) + " failed; using the default");
  return std::string(defaultValue);
}

std::vector<std::string> RemoteConfig::Keys() {
  std::vector<std::string> out;
  for (const auto& [k, v] : S().values) out.push_back(k);
  return out;
}

Event<>& RemoteConfig::OnReady() { return S().onReady; }

void RemoteConfig::SetTestMode(TestMode mode) {
  S().mode = mode;
  // Going back to Normal does not restore readiness; MakeReady must run again, and it then raises
  // the event.
  if (mode == TestMode::StayNotReady) S().ready = false;
}
RemoteConfig::TestMode RemoteConfig::GetTestMode() { return S().mode; }

void RemoteConfig::Reset() {
  State& s = S();
  s.values.clear();
  s.ready = false;
  s.mode = TestMode::Normal;
  s.onReady.Clear();
}

}  // namespace Engine
