/*
 * Defines anchor and direction enums with small helpers that classify an anchor by row or column
 * and invert a direction. The anchor tests work on the enum's numbers, and the name table at the
 * end links anchors to their texts.
 */
#pragma once
#include <string_view>
#include <utility>

#include "engine/core/EnumNames.h"

namespace RavikCommon {

// Each value is row * 3 + column, so MiddleRight is 1 * 3 + 2 = 5. The tests in
// CommonEnumExtension spell these numbers out and must change with them.
enum class Anchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

enum class Direction {
  None = -1,
  Left = 0,
  Right = 1,
  Up = 2,
  Down = 3,
  Up_Left = 4,
  Up_Right = 5,
  Down_Left = 6,
  Down_Right = 7,
};

enum class DirectionAxis { NONE = -1, Horizontal = 0, Vertical = 1 };

// Nine-point anchor tests (false outside the nine values) and direction inversion.
class CommonEnumExtension {
 public:
  static bool isHeightUpper(Anchor a) { return In(a, 0, 1, 2); }
  static bool isHeightMiddle(Anchor a) { return In(a, 3, 4, 5); }
  static bool isHeightLower(Anchor a) { return In(a, 6, 7, 8); }
  // The left column steps by 3: LowerLeft is 6 and matches, LowerCenter is 7 and does not.
  static bool isWidthLeft(Anchor a) { return In(a, 0, 3, 6); }
  static bool isWidthCenter(Anchor a) { return In(a, 1, 4, 7); }
  static bool isWidthRight(Anchor a) { return In(a, 2, 5, 8); }
  static Direction InverseDirection(Direction dir);

 private:
  static bool In(Anchor a, int x, int y, int z) {
    int v = static_cast<int>(a);
    return v == x || v == y || v == z;
  }
};

}  // namespace RavikCommon

template <>
struct Engine::EnumNames<RavikCommon::Anchor> {
  using A = RavikCommon::Anchor;
  static constexpr std::pair<A, std::string_view> entries[] = {
      {A::UpperLeft, "UpperLeft"},   {A::UpperCenter, "UpperCenter"},   {A::UpperRight, "UpperRight"},
      {A::MiddleLeft, "MiddleLeft"}, {A::MiddleCenter, "MiddleCenter"}, {A::MiddleRight, "MiddleRight"},
      {A::LowerLeft, "LowerLeft"},   {A::LowerCenter, "LowerCenter"},   {A::LowerRight, "LowerRight"}};
};
