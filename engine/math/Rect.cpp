/*
 * Adds inverse-tolerant tests, coordinate mapping and text output to the rectangle type. Negative
 * sizes are first turned into an equivalent ordered rectangle, then handed to the plain Contains
 * or Overlaps.
 */
#include "engine/math/Rect.h"

#include <cstdio>
#include <ostream>

namespace Engine {

namespace {
// Same rectangle with non-negative width and height.
Rect OrderedRect(const Rect& r) {
  // With x = 5 and width = -3 the edges are 5 and 2, so the result starts at 2 with width 3.
  return Rect::MinMaxRect(Mathf::Min(r.x, r.x + r.width), Mathf::Min(r.y, r.y + r.height),
                          Mathf::Max(r.x, r.x + r.width), Mathf::Max(r.y, r.y + r.height));
}
}  // namespace

bool Rect::Contains(Vector2 point, bool allowInverse) const {
  return allowInverse ? OrderedRect(*this).Contains(point) : Contains(point);
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const {
  if (!allowInverse) return Overlaps(other);
  // Both rectangles are ordered, since either one may have a negative size.
  return OrderedRect(*this).Overlaps(OrderedRect(other));
}

Vector2 Rect::NormalizedToPoint(const Rect& r, Vector2 n) {
  // n is a fraction of each side: (0.5, 0.5) gives the centre. PointToNormalized maps the other
  // way.
  return {Mathf::Lerp(r.x, r.xMax(), n.x), Mathf::Lerp(r.y, r.yMax(), n.y)};
}

Vector2 Rect::PointToNormalized(const Rect& r, Vector2 p) {
  return {Mathf::InverseLerp(r.x, r.xMax(), p.x), Mathf::InverseLerp(r.y, r.yMax(), p.y)};
}

std::string Rect::ToString() const {
  char buf[160];
  std::snprintf(buf, sizeof buf, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", double(x), double(y),
                double(width), double(height));
  return buf;
}

std::ostream& operator<<(std::ostream& os, const Rect& r) { return os << r.ToString(); }

}  // namespace Engine
