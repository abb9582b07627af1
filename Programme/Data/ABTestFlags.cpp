/*
 * Decides once per run whether the player is in group A or B and keeps the answer in one shared
 * state. Initialize asks the remote configuration first and otherwise hashes an id. A hashed group
 * stays provisional: remoteApplied remains false, so the runner or a direct refresh can still
 * replace it with the remote one. Once a remote group is taken, later refreshes do nothing.
 */
#include "Programme/Data/ABTestFlags.h"

#include <fstream>
#include <optional>
#include <vector>

#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/json/NumberText.h"
#include "engine/services/RemoteConfig.h"

namespace Data {

namespace {

struct FlagsState {
  bool forceSkipAds = false;
  std::string groupLabel = "A";
  bool initialized = false;
  bool remoteApplied = false;
  std::function<std::string()> playerID;
  std::function<std::string()> deviceID;
};

// The reset callback calls State() again, so it must not run before this initializer has returned.
// A reset also drops the installed id sources.
FlagsState& State() {
  static FlagsState state = [] {
    Engine::Singletons::Register([] { State() = FlagsState(); });
    return FlagsState();
  }();
  return state;
}

std::string MachineID() {
  std::ifstream in("/etc/machine-id");
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  return std::string(Engine::TrimSpace(line));
}

// Accepts a lone B in either case with space around it, so " b " is group B; anything else, empty
// text included, is group A.
bool IsGroupB(std::string_view value) {
  value = Engine::TrimSpace(value);
  return value.size() == 1 && (value[0] == 'B' || value[0] == 'b');
}

void Assign(bool groupB) {
  FlagsState& s = State();
  s.groupLabel = groupB ? "B" : "A";
  s.forceSkipAds = groupB;
}

// The remote group, when the configuration answers; false when reading it fails.
bool ApplyRemote(std::string_view defaultValue) {
  std::optional<std::string> value = Engine::RemoteConfig::TryGetValue(ABTestFlags::kRemoteKey, defaultValue);
  // A failed read leaves the state untouched, so the caller can still fall back or keep its group.
  if (!value) return false;
  Assign(IsGroupB(*value));
  State().remoteApplied = true;
  ABTestFlags::LogAssign("remote");
  return true;
}

// The signed-in player's id; "" while there is no player record. Never makes the records.
std::string SignedInPlayerID() {
  if (!Game::RuntimeData::InstanceExist()) return {};
  const auto& user = Game::RuntimeData::GetInstance()._userData;
  return user ? user->id : std::string();
}

void ApplyFallback() {
  FlagsState& s = State();
  // An installed source replaces the default instead of preceding it: if it returns "", the device
  // id is next, not SignedInPlayerID.
  std::string seed = s.playerID ? s.playerID() : SignedInPlayerID();
  if (seed.empty()) seed = s.deviceID ? s.deviceID() : MachineID();
  // Even hashes give B. Testing against 0 also suits negative hashes, where an odd value leaves
  // -1. An empty seed hashes to an even number and so lands in B.
  Assign(ABTestFlags::StableHash(seed) % 2 == 0);
  ABTestFlags::LogAssign("fallback");
}

// UTF-16 code units of UTF-8 text; malformed bytes become U+FFFD.
std::vector<std::uint16_t> Utf16Units(std::string_view text) {
  std::vector<std::uint16_t> units;
  units.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = 0xFFFD;
    size_t length = 1;
    size_t extra = 0;
    // Smallest code point allowed for the sequence length; it rejects overlong forms such as C0
    // 80, which would decode to 0.
    std::uint32_t min = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
      cp = 0xFFFD;
    }
    if (extra > 0) {
      bool ok = i + extra < text.size();
      for (size_t k = 1; ok && k <= extra; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) {
          ok = false;
        } else {
          cp = (cp << 6) | (c & 0x3F);
        }
      }
      if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
      if (ok) {
        length = extra + 1;
      } else {
        // The length stays 1, so decoding resumes at the very next byte: a cut-off E2 82 becomes
        // two U+FFFD units.
        cp = 0xFFFD;
      }
    }
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, giving D83D and DE00.
      cp -= 0x10000;
      units.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<std::uint16_t>(cp));
    }
    i += length;
  }
  return units;
}

}  // namespace

bool ABTestFlags::ForceSkipAds() {
  if (!State().initialized) Initialize();
  return State().forceSkipAds;
}

// Changes the flag alone, not the group label; a later Initialize or remote refresh overwrites it
// through Assign.
void ABTestFlags::SetForceSkipAds(bool value) { State().forceSkipAds = value; }

const std::string& ABTestFlags::GroupLabel() { return State().groupLabel; }

void ABTestFlags::SetGroupLabel(std::string value) { State().groupLabel = std::move(value); }

void ABTestFlags::Initialize() {
  FlagsState& s = State();
  if (s.initialized) return;
  // Set before any group is chosen, so an id source that calls ForceSkipAds does not start
  // initialization again.
  s.initialized = true;
  if (Engine::RemoteConfig::IsReady() && ApplyRemote("B")) return;
  ApplyFallback();
}

void ABTestFlags::TryRefreshFromRemoteConfig() {
  if (!State().initialized) Initialize();
  if (State().remoteApplied || !Engine::RemoteConfig::IsReady()) return;
  const std::string current = State().groupLabel;
  ApplyRemote(current);
}

void ABTestFlags::RuntimeEarlyInit() { Initialize(); }

void ABTestFlags::RuntimeLateRemoteRefresh() {
  if (!State().remoteApplied) ABTestFlagsRunner::Create();
}

bool ABTestFlags::IsInitialized() { return State().initialized; }

bool ABTestFlags::IsRemoteApplied() { return State().remoteApplied; }

// Units at even positions feed one half and those at odd positions the other, stopping at a zero
// unit. The arithmetic is unsigned so that overflow wraps; changing a constant would move players
// between groups.
std::int32_t ABTestFlags::StableHash(std::string_view text) {
  std::uint32_t a = 5381;
  std::uint32_t b = 5381;
  std::uint32_t i = 0;
  for (std::uint16_t c : Utf16Units(text)) {
    if (c == 0) break;
    if (i % 2 == 0) {
      a = (a * 33u) ^ c;
    } else {
      b = (b * 33u) ^ c;
    }
    ++i;
  }
  return static_cast<std::int32_t>(a + b * 1566083941u);
}

void ABTestFlags::SetPlayerIDSource(std::function<std::string()> source) { State().playerID = std::move(source); }

void ABTestFlags::SetDeviceIDSource(std::function<std::string()> source) { State().deviceID = std::move(source); }

// ---- Runner

ABTestFlags::ABTestFlagsRunner* ABTestFlags::ABTestFlagsRunner::Create() {
  Engine::GameObject* go = Engine::GameObject::Create(kObjectName);
  Engine::DontDestroyOnLoad(go);
  return go->AddComponent<ABTestFlagsRunner>();
}

void ABTestFlags::ABTestFlagsRunner::Awake() { _start = Engine::Time::realtimeSinceStartup(); }

void ABTestFlags::ABTestFlagsRunner::Update() {
  if (ABTestFlags::IsRemoteApplied()) {
    Engine::Destroy(gameObject());
  } else if (Engine::RemoteConfig::IsReady()) {
    // One attempt is enough to end the runner: if the read fails, the current group stays.
    ABTestFlags::TryRefreshFromRemoteConfig();
    Engine::Destroy(gameObject());
  } else if (Engine::Time::realtimeSinceStartup() - _start > _timeout) {
    Engine::Destroy(gameObject());
  }
}

}  // namespace Data
