#pragma once
#include <any>

namespace RavikCommon {

// The one audio player, as the rest of the system sees it. The sound identifier is boxed;
// its type is the controller's business.
class IAudioController {
 public:
  virtual ~IAudioController() = default;
  virtual void PlaySFX(const std::any& id) = 0;
  virtual void PlaySFX_Simple(const std::any& id) = 0;
  virtual void PlayLoopSFX(int channelID, const std::any& id) = 0;
  virtual void StopLoopSFX(int channelID, bool keepInCache) = 0;
  virtual void PlayBGM(int channelID, const std::any& id) = 0;
  virtual void StopBGM(int channelID, bool keepInCache) = 0;
};

}  // namespace RavikCommon
