#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Math.h"

namespace Engine {

// A region of a texture: its pixel rectangle, 9-slice borders and pixel density.
struct Sprite {
  std::string name;     // "atlas:name"
  std::string texture;  // the texture's address
  Vector2 textureSize{1, 1};
  Rect rect;                       // pixels in the texture
  Vector4 border{0, 0, 0, 0};      // left, bottom, right, top (pixels)
  float pixelsPerUnit = 100.0f;
  Vector2 pivot{0.5f, 0.5f};

  Vector2 size() const { return rect.size(); }
  // The sprite's rectangle in 0..1 texture coordinates.
  Rect uv() const;
};
using SpritePtr = std::shared_ptr<const Sprite>;

// A set of sprites on one texture, read from a JSON resource:
//   {"texture": "UI/Common", "size": [w, h], "pixelsPerUnit": 100,
//    "sprites": {"Panel": {"rect": [x, y, w, h], "border": [l, b, r, t]}, ...}}
class SpriteAtlas {
 public:
  std::string name;
  std::map<std::string, SpritePtr, std::less<>> sprites;
  SpritePtr GetSprite(std::string_view spriteName) const;
};

// Sprites by name "atlasAddress:spriteName"; atlases load from the built-in resources on first
// use. A missing atlas or sprite warns once and gives null.
namespace Sprites {
SpritePtr Find(std::string_view fullName);
std::shared_ptr<const SpriteAtlas> LoadAtlas(std::string_view address);
// An atlas made in code (tests, generated sprites) under `address`.
void AddAtlas(std::string_view address, std::shared_ptr<const SpriteAtlas> atlas);
void Clear();
}  // namespace Sprites

}  // namespace Engine
