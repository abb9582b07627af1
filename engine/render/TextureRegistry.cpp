#include "engine/render/TextureRegistry.h"

#include <deque>
#include <limits>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Singletons.h"

namespace Engine {
namespace {

// The largest side a texture may have (GL 3.3 guarantees 1024; desktop drivers give 8192+).
constexpr int kMaxSide = 16384;

struct State {
  std::deque<TextureRegistry::Entry> entries;  // stable addresses
  std::unordered_map<std::string, int> byName;
  State() { entries.emplace_back(); }
};

State& S() {
  static State state;
  static bool registered = [] {
    Singletons::Register([] { state = State{}; });
    return true;
  }();
  (void)registered;
  return state;
}

bool GoodShape(int handle, int width, int height, int channels, const char* what) {
  if (handle <= 0 || handle >= static_cast<int>(S().entries.size())) {
    Log::Error(std::string("TextureRegistry::") + what + ": unknown handle " + std::to_string(handle));
    return false;
  }
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || (channels != 1 && channels != 4)) {
    Log::Error(std::string("TextureRegistry::") + what + ": bad texture " + std::to_string(width) + "x" +
               std::to_string(height) + "x" + std::to_string(channels) + " for \"" + S().entries[handle].name + "\"");
    return false;
  }
  return true;
}

}  // namespace

int TextureRegistry::Handle(std::string_view name) {
  if (name.empty()) return 0;
  State& s = S();
  auto it = s.byName.find(std::string(name));
  if (it != s.byName.end()) return it->second;
  const int handle = static_cast<int>(s.entries.size());
  s.entries.emplace_back().name = std::string(name);
  s.byName.emplace(std::string(name), handle);
  return handle;
}

int TextureRegistry::Find(std::string_view name) {
  if (name.empty()) return 0;
  auto it = S().byName.find(std::string(name));
  return it == S().byName.end() ? -1 : it->second;
}

bool TextureRegistry::SetPixels(int handle, int width, int height, int channels, const std::uint8_t* data,
                                std::size_t bytes) {
  if (!GoodShape(handle, width, height, channels, "SetPixels")) return false;
  const std::size_t need = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels;
  Entry& e = S().entries[handle];
  if (!data || bytes < need) {
    Log::Error("TextureRegistry::SetPixels: \"" + e.name + "\" needs " + std::to_string(need) + " bytes, got " +
               std::to_string(data ? bytes : 0));
    return false;
  }
  e.width = width;
  e.height = height;
  e.channels = channels;
  e.owned.assign(data, data + need);
  e.external = nullptr;
  ++e.version;
  return true;
}

bool TextureRegistry::SetExternal(int handle, int width, int height, int channels, const std::uint8_t* data,
                                  std::uint64_t version) {
  if (!GoodShape(handle, width, height, channels, "SetExternal")) return false;
  Entry& e = S().entries[handle];
  e.width = width;
  e.height = height;
  e.channels = channels;
  e.owned.clear();
  e.external = data;
  // Versions start at 1 so a front end's "never uploaded" 0 never matches.
  e.version = version == std::numeric_limits<std::uint64_t>::max() ? version : version + 1;
  return true;
}

const TextureRegistry::Entry* TextureRegistry::Get(int handle) {
  if (handle < 0 || handle >= static_cast<int>(S().entries.size())) return nullptr;
  return &S().entries[handle];
}

int TextureRegistry::count() { return static_cast<int>(S().entries.size()); }

void TextureRegistry::Clear() { S() = State{}; }

}  // namespace Engine
