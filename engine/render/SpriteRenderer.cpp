/*
 * Works out a sprite's local box from its pixel size, pixels per unit and normalised pivot.
 */
#include "engine/render/SpriteRenderer.h"

namespace Engine {

Bounds SpriteRenderer::ComputeLocalBounds() const {
  if (sprite.empty()) return {};
  const SpritePtr s = Sprites::Find(sprite);
  if (!s || !(s->pixelsPerUnit > 0)) return {};
  const Vector2 size = s->size() / s->pixelsPerUnit;
  // A 2 x 1 unit sprite with pivot (0, 0) gets its centre at (1, 0.5); pivot (0.5, 0.5) gives the
  // origin.
  const Vector2 centre = (Vector2(0.5f, 0.5f) - s->pivot) * size;
  return Bounds(Vector3(centre.x, centre.y, 0), Vector3(size.x, size.y, 0));
}

}  // namespace Engine
