#pragma once
#include <cstdint>

namespace Engine {

// Clocks of the current world. Scaled time stops at time scale 0; unscaled and real time run on.
class Time {
 public:
  static float deltaTime();          // scaled; inside FixedUpdate the fixed step
  static float unscaledDeltaTime();
  static float time();               // scaled seconds since start
  static float unscaledTime();
  static double timeAsDouble();
  static double unscaledTimeAsDouble();
  static float timeScale();
  static void SetTimeScale(float scale);
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float step);
  static float fixedTime();
  static float maximumDeltaTime();
  static int frameCount();
  static float realtimeSinceStartup();
  static double realtimeSinceStartupAsDouble();
  static bool inFixedTimeStep();
  // Seconds since 1970-01-01 UTC by the world's clock.
  static std::int64_t UnixTime();
  static double UnixTimeAsDouble();
};

}  // namespace Engine
