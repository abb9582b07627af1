#pragma once

namespace Engine {

// What a tween does after each pass of its duration.
enum class LoopType {
  Restart,      // plays again from the start
  Yoyo,         // plays back and forth
  Incremental,  // plays again from where it ended (each pass adds the change once more)
};

// In which phase of the frame a tween advances.
enum class UpdateType {
  Normal,  // before the components' Update
  Late,    // after LateUpdate
  Fixed,   // in every fixed step, by the fixed step
};

// How a rotation tween turns.
enum class RotateMode {
  Fast,           // the shortest way to the end rotation
  FastBeyond360,  // through the Euler angles, so a turn can exceed 360 degrees
};

// How the directions of a shake are drawn.
enum class ShakeRandomnessMode {
  Full,      // each swing turns by up to `randomness` degrees about any axis
  Harmonic,  // each swing reverses the last with half the randomness; a smooth fade
};

}  // namespace Engine
