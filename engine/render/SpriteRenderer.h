#pragma once
#include <string>

#include "engine/math/Color.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Sprite.h"

namespace Engine {

// A sprite drawn flat in the object's XY plane, tinted by `color`. `sprite` names
// "atlasAddress:spriteName"; the local bounds are the sprite's rectangle in world units around
// its pivot (empty without a sprite that can be found).
class SpriteRenderer : public Renderer {
 public:
  using Extends = Engine::Extends<SpriteRenderer, Renderer>;
  std::string sprite;
  Color color{1, 1, 1, 1};
  bool flipX = false;
  bool flipY = false;

  template <class V>
  void VisitFields(V& v) {
    Renderer::VisitFields(v);
    v("sprite", sprite);
    v("color", color);
    v("flipX", flipX);
    v("flipY", flipY);
  }

 protected:
  Bounds ComputeLocalBounds() const override;
};

}  // namespace Engine
