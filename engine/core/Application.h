#pragma once

namespace Engine {

// Application-wide settings a front end reads (the window paces its frames by the target rate;
// headless runs step their own clock).
class Application {
 public:
  static constexpr int kDefaultTargetFrameRate = 60;
  static int targetFrameRate();
  // Below 1 means "as fast as the front end can".
  static void SetTargetFrameRate(int framesPerSecond);
};

}  // namespace Engine
