#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace Engine {

// What a screen capture took: headless, the capture records what was drawn at that moment
// rather than pixels: the cameras in drawing order and whether depth of field was on.
struct ScreenCaptureRecord {
  int frame = -1;
  int width = 0, height = 0;
  std::vector<std::string> cameras;  // object names, in render order
  bool depthOfField = false;         // an enabled volume's profile had an active override
  std::weak_ptr<Texture2D> target;
};

namespace ScreenCapture {

// Reads the whole screen into `target` (call it at the end of a frame, after drawing): the
// texture takes the screen's size when it differs and is applied; the capture is recorded.
void ReadScreenPixels(const std::shared_ptr<Texture2D>& target);
// The capture last taken, or null.
const ScreenCaptureRecord* LastCapture();
int CaptureCount();

}  // namespace ScreenCapture
}  // namespace Engine
