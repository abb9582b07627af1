#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/video/VideoDecoder.h"

namespace Engine {

class BinaryAsset;
class RawImage;

// An encoded clip held in memory (an MP4 or similar file).
class VideoClip {
 public:
  std::string name;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;

  static std::shared_ptr<VideoClip> FromBytes(std::string name, std::vector<std::uint8_t> bytes);
  // Shares the asset's bytes; null for a null asset.
  static std::shared_ptr<VideoClip> FromAsset(const std::shared_ptr<const BinaryAsset>& asset);
};

enum class VideoTimeUpdateMode { GameTime = 0, UnscaledGameTime = 1 };

// Plays a clip into a texture of the texture registry that a raw image shows: the picture is
// the frame whose time has come on the player's clock (scaled or unscaled game time). At the
// clip's end `loopPointReached` is raised; a looping player starts over, another stops on its
// last frame. Headless it decodes and counts the frames all the same. A clip that cannot be
// played warns once and shows nothing (the raw image is switched off until a frame comes).
class VideoPlayer : public Component {
 public:
  using Extends = Engine::Extends<VideoPlayer, Component>;

  bool playOnAwake = true;
  bool isLooping = false;
  VideoTimeUpdateMode timeUpdateMode = VideoTimeUpdateMode::GameTime;
  // The registry name of the picture; empty: "Video/<instance id>".
  std::string targetTexture;
  Ref<RawImage> targetRawImage;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("playOnAwake", playOnAwake);
    v("isLooping", isLooping);
    v("timeUpdateMode", timeUpdateMode);
    v("targetTexture", targetTexture);
    v("targetRawImage", targetRawImage);
  }

  // The clip's end, once per pass.
  Event<VideoPlayer*> loopPointReached;

  // Most frames one update decodes when the clock ran ahead; the clock is then held back.
  static constexpr int kMaxFramesPerUpdate = 8;

  // A new clip stops the one playing.
  void SetClip(std::shared_ptr<VideoClip> clip);
  const std::shared_ptr<VideoClip>& clip() const { return clip_; }

  void Play();
  void Pause();
  // Back to the start; the picture goes.
  void Stop();
  bool isPlaying() const { return playing_; }
  bool isPrepared() const { return decoder_.IsOpen(); }

  double time() const { return time_; }
  // Index of the frame shown in the current pass (-1: none yet).
  long long frame() const { return frame_; }
  // Frames decoded since the clip was set, over every pass.
  long long decodedFrames() const { return decoded_; }
  int width() const { return decoder_.width(); }
  int height() const { return decoder_.height(); }
  double length() const { return endTime_; }
  // The name the picture is registered under.
  std::string TextureName() const;

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool Prepare();
  void Advance();
  bool ShowNext();
  void Publish();
  void HidePicture();
  void Fail(const std::string& why);

  VideoDecoder decoder_;
  std::shared_ptr<VideoClip> clip_;
  const VideoClip* warnedClip_ = nullptr;
  const VideoClip* warnedEarlyEnd_ = nullptr;
  std::string textureName_;  // TextureName(), kept from the first frame on
  bool playing_ = false;
  bool ended_ = false;      // every frame of this pass was decoded
  bool hasNext_ = false;    // a decoded frame waits for its time
  double nextPts_ = 0;
  double lastPts_ = 0;
  double time_ = 0;
  double endTime_ = 0;
  long long frame_ = -1;
  long long decoded_ = 0;
  std::uint64_t version_ = 0;
  int handle_ = -1;
};

void RegisterVideoClasses();

}  // namespace Engine
