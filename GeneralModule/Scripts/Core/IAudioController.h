#pragma once
#include <any>
#include <string_view>

namespace RavikCommon {

// The one audio player, as the rest of the system sees it. The sound identifier is boxed;
// its type is the controller's business (the game's controller takes an event id, a pointer to
// one, or an event path; a pointer or a C string boxes without allocating).
class IAudioController {
 public:
  virtual ~IAudioController() = default;
  virtual void PlaySFX(const std::any& id) = 0;
  virtual void PlaySFX_Simple(const std::any& id) = 0;
  virtual void PlayLoopSFX(int channelID, const std::any& id) = 0;
  virtual void StopLoopSFX(int channelID, bool keepInCache) = 0;
  virtual void PlayBGM(int channelID, const std::any& id) = 0;
  virtual void StopBGM(int channelID, bool keepInCache) = 0;
  // Sets a named parameter of the channel's music.
  virtual void SetParameter(int channelID, std::string_view name, float value) {}
};

}  // namespace RavikCommon
