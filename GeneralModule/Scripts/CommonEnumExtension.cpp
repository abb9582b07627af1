/*
 * Maps a direction to its opposite; diagonals flip on both axes, so Up_Left gives Down_Right.
 */
#include "GeneralModule/Scripts/CommonEnumExtension.h"

namespace RavikCommon {

Direction CommonEnumExtension::InverseDirection(Direction dir) {
  switch (dir) {
    case Direction::Left: return Direction::Right;
    case Direction::Right: return Direction::Left;
    case Direction::Up: return Direction::Down;
    case Direction::Down: return Direction::Up;
    case Direction::Up_Left: return Direction::Down_Right;
    case Direction::Down_Right: return Direction::Up_Left;
    case Direction::Up_Right: return Direction::Down_Left;
    case Direction::Down_Left: return Direction::Up_Right;
    // None and numbers outside the enum end here, so the result is one of the named directions.
    default: return Direction::None;
  }
}

}  // namespace RavikCommon
