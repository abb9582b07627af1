/*
 * Maps texture names to integer handles and keeps, per handle, the pixels or render-target state a
 * front end needs. A handle is an index into a deque that only grows until the whole state is
 * reset, and a side map finds it by name. Writers go through GoodShape before touching an entry's
 * pixels or size. Pixel updates raise the version, render textures mark their entry as owned, and
 * captures leave a flag that SetPixels clears.
 */
#include "engine/render/TextureRegistry.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/render/Texture.h"

namespace Engine {
namespace {

// The largest side a texture may have (GL 3.3 guarantees 1024; desktop drivers give 8192+).
constexpr int kMaxSide = 16384;

struct State {
  std::deque<TextureRegistry::Entry> entries;  // stable addresses
  // Looked up by views, so a frame's look-up of a known name allocates nothing.
  struct Hash {
    using is_transparent = void;
    // Hashing a string_view, together with the transparent equal_to, lets find() take a view
    // without building a std::string.
    std::size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
  };
  std::unordered_map<std::string, int, Hash, std::equal_to<>> byName;
  // Entry 0 is the white texture, so it must exist before the first name is added; named handles
  // therefore start at 1.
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

// Guards the writing methods: handle 0 is refused along with unknown ones, which keeps the white
// entry unchanged. Sides must be 1 to kMaxSide and channels 1 or 4.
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
  auto it = s.byName.find(name);
  if (it != s.byName.end()) return it->second;
  // Taken before the append, the size is the index the new entry will get: with only the white
  // entry present, the first name gets 1.
  const int handle = static_cast<int>(s.entries.size());
  s.entries.emplace_back().name = std::string(name);
  s.byName.emplace(std::string(name), handle);
  return handle;
}

int TextureRegistry::Find(std::string_view name) {
  if (name.empty()) return 0;
  auto it = S().byName.find(name);
  return it == S().byName.end() ? -1 : it->second;
}

bool TextureRegistry::SetPixels(int handle, int width, int height, int channels, const std::uint8_t* data,
                                std::size_t bytes) {
  if (!GoodShape(handle, width, height, channels, "SetPixels")) return false;
  // Multiplied as size_t; the shape check bounds it at 16384 x 16384 x 4 = 1073741824 bytes.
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
  // pixels() prefers the external pointer, so it must be cleared for the owned copy to show.
  e.external = nullptr;
  // New pixels answer a waiting capture, so it drops out of WantedCaptures.
  e.captureWanted = false;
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
  // The entry now only borrows the caller's memory, so its own copy is dropped.
  e.owned.clear();
  e.external = data;
  // Versions start at 1 so a front end's "never uploaded" 0 never matches.
  e.version = version == std::numeric_limits<std::uint64_t>::max() ? version : version + 1;
  return true;
}

namespace {
// An unnamed texture is known by its native id, which no other texture shares.
const std::string& NameOf(Texture& texture, const char* kind) {
  // The made-up name is written back to the texture, so later calls find the same entry.
  if (texture.name.empty()) texture.name = std::string(kind) + "#" + std::to_string(texture.GetNativeTexturePtr());
  return texture.name;
}
}  // namespace

int TextureRegistry::Register(Texture2D& texture) {
  const int handle = Handle(NameOf(texture, "Texture2D"));
  Entry& e = S().entries[handle];
  // Registering a Texture2D under a render texture's name takes the entry over, and that render
  // texture's Release then leaves it alone.
  e.renderTarget = false;
  if (!texture.hasPixels()) return handle;  // none written yet: drawn white until they are
  const std::vector<Color> colors = texture.GetPixels();
  const std::size_t need = static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(std::max(texture.height, 0));
  // The public size may have grown since the pixels were written: 4 colours held for a 4 x 4
  // texture fall short of 16 and are refused.
  if (colors.size() < need || !GoodShape(handle, texture.width, texture.height, 4, "Register")) {
    Log::Error("TextureRegistry::Register: \"" + e.name + "\" holds " + std::to_string(colors.size()) +
               " pixels for " + std::to_string(texture.width) + "x" + std::to_string(texture.height));
    return -1;
  }
  // Clamps to 0..1 before scaling, so 0.5 becomes 127.5 and rounds to 128, and 1.7 becomes 255.
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  std::vector<std::uint8_t> rgba(need * 4);
  for (std::size_t i = 0; i < need; ++i) {
    rgba[i * 4 + 0] = byte(colors[i].r);
    rgba[i * 4 + 1] = byte(colors[i].g);
    rgba[i * 4 + 2] = byte(colors[i].b);
    rgba[i * 4 + 3] = byte(colors[i].a);
  }
  return SetPixels(handle, texture.width, texture.height, 4, rgba.data(), rgba.size()) ? handle : -1;
}

int TextureRegistry::Register(RenderTexture& texture) {
  const int handle = Handle(NameOf(texture, "RenderTexture"));
  if (!GoodShape(handle, texture.width, texture.height, 4, "Register")) return -1;
  Entry& e = S().entries[handle];
  e.width = texture.width;
  e.height = texture.height;
  e.channels = 4;
  e.owned.clear();
  e.external = nullptr;
  e.renderTarget = true;
  // When two render textures share a name, the last to register becomes the owner, and a Release
  // from the earlier one does nothing.
  e.renderTargetOwner = texture.GetNativeTexturePtr();
  return handle;
}

void TextureRegistry::Release(RenderTexture& texture) {
  if (texture.name.empty()) return;
  const int handle = Find(texture.name);
  // Covers both an unknown name (-1) and the white entry (0).
  if (handle <= 0) return;
  Entry& e = S().entries[handle];
  if (!e.renderTarget || e.renderTargetOwner != texture.GetNativeTexturePtr()) return;
  e.renderTarget = false;
  e.renderTargetOwner = 0;
  e.width = e.height = 0;
  // Version 0 marks the entry as having no pixels; the name and handle remain, so a texture
  // registered later under that name reuses them.
  e.version = 0;
}

int TextureRegistry::renderTargetCount() {
  int n = 0;
  for (const Entry& e : S().entries) n += e.renderTarget ? 1 : 0;
  return n;
}

int TextureRegistry::RequestCapture(Texture2D& target) {
  const int handle = Handle(NameOf(target, "Texture2D"));
  if (!GoodShape(handle, target.width, target.height, 4, "RequestCapture")) return -1;
  Entry& e = S().entries[handle];
  e.renderTarget = false;
  // Stays set until SetPixels fills this handle, so repeated requests before then collapse into
  // one.
  e.captureWanted = true;
  return handle;
}

void TextureRegistry::WantedCaptures(std::vector<int>& out) {
  const State& s = S();
  // Starts past the white entry; results are appended, so the caller empties the list if it wants
  // only fresh ones.
  for (std::size_t i = 1; i < s.entries.size(); ++i)
    if (s.entries[i].captureWanted) out.push_back(static_cast<int>(i));
}

const TextureRegistry::Entry* TextureRegistry::Get(int handle) {
  if (handle < 0 || handle >= static_cast<int>(S().entries.size())) return nullptr;
  return &S().entries[handle];
}

int TextureRegistry::count() { return static_cast<int>(S().entries.size()); }

// Handles are given out again from 1 afterwards, so one kept from before may be unknown or stand
// for another texture. Pointers from Get are invalid too.
void TextureRegistry::Clear() { S() = State{}; }

}  // namespace Engine
