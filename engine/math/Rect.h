#pragma once
#include <iosfwd>
#include <string>

#include "engine/math/Vector.h"

namespace Engine {

// Axis-aligned 2D rectangle: position (x, y) is the minimum corner.
struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_)
      : x(x_), y(y_), width(width_), height(height_) {}
  constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static constexpr Rect zero() { return {}; }
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  // Edges as stored: with a negative width xMin is above xMax.
  float xMin() const { return x; }
  float xMax() const { return x + width; }
  float yMin() const { return y; }
  float yMax() const { return y + height; }
  // Moving one edge keeps the opposite edge in place.
  void SetXMin(float v) { float old = xMax(); x = v; width = old - x; }
  void SetXMax(float v) { width = v - x; }
  void SetYMin(float v) { float old = yMax(); y = v; height = old - y; }
  void SetYMax(float v) { height = v - y; }

  Vector2 position() const { return {x, y}; }
  void SetPosition(Vector2 p) { x = p.x; y = p.y; }
  Vector2 size() const { return {width, height}; }
  void SetSize(Vector2 s) { width = s.x; height = s.y; }
  Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
  void SetCenter(Vector2 c) { x = c.x - width / 2.0f; y = c.y - height / 2.0f; }
  Vector2 min() const { return {xMin(), yMin()}; }
  Vector2 max() const { return {xMax(), yMax()}; }
  void Set(float nx, float ny, float w, float h) { x = nx; y = ny; width = w; height = h; }

  // Minimum edges inclusive, maximum edges exclusive. Without allowInverse a negative
  // width or height contains nothing.
  bool Contains(Vector2 point) const {
    return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
  }
  bool Contains(Vector3 point) const { return Contains(Vector2(point.x, point.y)); }
  bool Contains(Vector2 point, bool allowInverse) const;
  // Open overlap: rectangles that only touch do not overlap.
  bool Overlaps(const Rect& other) const {
    return other.x + other.width > x && other.x < x + width && other.y + other.height > y &&
           other.y < y + height;
  }
  bool Overlaps(const Rect& other, bool allowInverse) const;

  static Vector2 NormalizedToPoint(const Rect& rect, Vector2 normalized);
  static Vector2 PointToNormalized(const Rect& rect, Vector2 point);  // clamped to 0..1

  std::string ToString() const;  // "(x:0.00, y:0.00, width:1.00, height:1.00)"
};

inline bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

std::ostream& operator<<(std::ostream& os, const Rect& r);

}  // namespace Engine
