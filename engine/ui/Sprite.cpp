/*
 * Turns JSON atlas descriptions into shared, read-only sprites and finds them by combined name.
 * Find splits the name and asks LoadAtlas, which answers from one process-wide store or parses the
 * resource and stores the result. Failed loads are stored as well, as null, and last until
 * AddAtlas replaces the entry or Clear empties the store.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace Engine {

Rect Sprite::uv() const {
  // A texture side of zero or less counts as 1, which avoids dividing by zero. A rect at x 32, 64
  // wide, in a 256-pixel texture gives x 0.125 and width 0.25.
  float w = textureSize.x > 0 ? textureSize.x : 1, h = textureSize.y > 0 ? textureSize.y : 1;
  return Rect(rect.x / w, rect.y / h, rect.width / w, rect.height / h);
}

SpritePtr SpriteAtlas::GetSprite(std::string_view spriteName) const {
  auto it = sprites.find(spriteName);
  return it == sprites.end() ? nullptr : it->second;
}

namespace {
struct Store {
  std::map<std::string, std::shared_ptr<const SpriteAtlas>, std::less<>> atlases;
  std::set<std::string, std::less<>> warned;
};
Store& TheStore() {
  static Store s;
  return s;
}
// Gives the fallback for a value that is not a number and for one that is not finite, so the
// parser's later comparisons and divisions never see a NaN.
float Num(const JSONNode& n, float fallback) {
  float v = n.IsNumber() ? n.AsFloat() : fallback;
  return std::isfinite(v) ? v : fallback;
}
void WarnOnce(const std::string& what) {
  if (TheStore().warned.insert(what).second) Log::Warning(what);
}

std::shared_ptr<const SpriteAtlas> ParseAtlas(std::string_view address, const JSONNode& root) {
  auto atlas = std::make_shared<SpriteAtlas>();
  atlas->name = std::string(address);
  // An atlas without a "texture" string uses its own address as the texture's address.
  std::string texture = root["texture"].IsString() ? root["texture"].AsString() : std::string(address);
  Vector2 size{std::max(1.0f, Num(root["size"][0], 1)), std::max(1.0f, Num(root["size"][1], 1))};
  float ppu = Num(root["pixelsPerUnit"], 100);
  if (ppu <= 0) ppu = 100;
  for (const auto& key : root["sprites"].Keys()) {
    JSONNode s = root["sprites"][key];
    auto sprite = std::make_shared<Sprite>();
    sprite->name = atlas->name + ":" + key;
    sprite->texture = texture;
    sprite->textureSize = size;
    sprite->pixelsPerUnit = ppu;
    float w = std::max(0.0f, Num(s["rect"][2], 0)), h = std::max(0.0f, Num(s["rect"][3], 0));
    sprite->rect = Rect(Num(s["rect"][0], 0), Num(s["rect"][1], 0), w, h);
    // Borders clamp into the sprite: each pair together covers at most its side.
    float l = std::max(0.0f, Num(s["border"][0], 0)), b = std::max(0.0f, Num(s["border"][1], 0));
    float r = std::max(0.0f, Num(s["border"][2], 0)), t = std::max(0.0f, Num(s["border"][3], 0));
    // Both borders shrink by the same factor, which keeps their ratio. With l 30, r 10 and w 20, k
    // is 0.5 and they become 15 and 5. The sum is above zero here because w is at least 0.
    if (l + r > w) {
      float k = w / (l + r);
      l *= k;
      r *= k;
    }
    if (b + t > h) {
      float k = h / (b + t);
      b *= k;
      t *= k;
    }
    sprite->border = {l, b, r, t};
    atlas->sprites[key] = sprite;
  }
  return atlas;
}
}  // namespace

namespace Sprites {

std::shared_ptr<const SpriteAtlas> LoadAtlas(std::string_view address) {
  auto& s = TheStore();
  // A stored null is a hit too, so a missing atlas is not loaded again on every lookup.
  if (auto it = s.atlases.find(address); it != s.atlases.end()) return it->second;
  auto json = Resources::Load<JsonAsset>(address);
  if (!json || !json->root.IsObject()) {
    WarnOnce("Sprites: no sprite atlas at " + std::string(address));
    s.atlases[std::string(address)] = nullptr;
    return nullptr;
  }
  auto atlas = ParseAtlas(address, json->root);
  s.atlases[std::string(address)] = atlas;
  return atlas;
}

SpritePtr Find(std::string_view fullName) {
  if (fullName.empty()) return nullptr;
  // Splits at the last colon, so the address may contain colons itself: "a:b:c" is sprite "c" in
  // atlas "a:b".
  size_t colon = fullName.rfind(':');
  if (colon == std::string_view::npos) {
    WarnOnce("Sprites: sprite name without atlas: " + std::string(fullName));
    return nullptr;
  }
  auto atlas = LoadAtlas(fullName.substr(0, colon));
  if (!atlas) return nullptr;
  auto sprite = atlas->GetSprite(fullName.substr(colon + 1));
  if (!sprite) WarnOnce("Sprites: no sprite " + std::string(fullName));
  return sprite;
}

void AddAtlas(std::string_view address, std::shared_ptr<const SpriteAtlas> atlas) {
  // Replaces whatever is stored under the address, including the null left by a failed load.
  // Sprites already handed out live on through their shared pointers.
  TheStore().atlases[std::string(address)] = std::move(atlas);
}

// Also forgets which warnings were given, so a name that is still missing warns again.
void Clear() { TheStore() = {}; }

}  // namespace Sprites
}  // namespace Engine
