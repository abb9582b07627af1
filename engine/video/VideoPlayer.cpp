/*
 * Plays a clip into a registered texture by matching decoded frames against a clock. Play opens
 * the decoder and shows the first frame; Update adds the elapsed time and calls Advance, which
 * keeps one decoded frame waiting until its time comes, then has ShowNext convert it and Publish
 * hand the pixels to the texture registry and the raw image. When the frames have run out and the
 * clock reaches endTime_, the pass ends with an event and then either a stop or a rewind. Playback
 * errors go through Fail, which closes the decoder and hides the image.
 */
#include "engine/video/VideoPlayer.h"

#include <algorithm>

#include "engine/assets/AssetTypes.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/TextureRegistry.h"
#include "engine/ui/Image.h"

namespace Engine {

std::shared_ptr<VideoClip> VideoClip::FromBytes(std::string name, std::vector<std::uint8_t> bytes) {
  auto clip = std::make_shared<VideoClip>();
  clip->name = std::move(name);
  clip->bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  return clip;
}

std::shared_ptr<VideoClip> VideoClip::FromAsset(const std::shared_ptr<const BinaryAsset>& asset) {
  if (!asset) return nullptr;
  auto clip = std::make_shared<VideoClip>();
  clip->name = asset->address.empty() ? asset->name : asset->address;
  // An aliasing pointer: it points at the asset's vector but counts as an owner of the asset, so
  // nothing is copied and the asset lives as long as these bytes are held.
  clip->bytes = std::shared_ptr<const std::vector<std::uint8_t>>(asset, &asset->bytes);
  return clip;
}

std::string VideoPlayer::TextureName() const {
  return targetTexture.empty() ? "Video/" + std::to_string(GetInstanceID()) : targetTexture;
}

void VideoPlayer::Awake() {
  if (targetRawImage) targetRawImage->SetEnabled(false);
  if (playOnAwake && clip_) Play();
}

void VideoPlayer::SetClip(std::shared_ptr<VideoClip> clip) {
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
  decoded_ = 0;
}

// Remembers the clip it warned about, so the log line is not repeated and Play turns that clip
// down while it is the remembered one.
void VideoPlayer::Fail(const std::string& why) {
  playing_ = false;
  decoder_.Close();
  HidePicture();
  if (warnedClip_ == clip_.get()) return;
  warnedClip_ = clip_.get();
  Log::Warning("VideoPlayer: \"" + (clip_ ? clip_->name : std::string()) + "\" cannot play: " + why);
}

bool VideoPlayer::Prepare() {
  if (decoder_.IsOpen()) return true;
  if (!clip_) return false;
  std::string error;
  if (!decoder_.Open(clip_->bytes, error)) {
    Fail(error);
    return false;
  }
  ended_ = hasNext_ = false;
  time_ = 0;
  frame_ = -1;
  // A first value, 0 if the clip gives none; Advance replaces it once the last frame is known.
  endTime_ = decoder_.duration();
  return true;
}

void VideoPlayer::Play() {
  if (playing_ || !clip_) return;
  if (warnedClip_ == clip_.get()) return;  // known bad: it stays off
  if (!Prepare()) return;
  playing_ = true;
  Advance();  // the first frame shows at once
}

void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop() {
  playing_ = false;
  decoder_.Close();
  ended_ = hasNext_ = false;
  time_ = 0;
  frame_ = -1;
  HidePicture();
}

void VideoPlayer::Update() {
  if (!playing_) return;
  const float dt = timeUpdateMode == VideoTimeUpdateMode::UnscaledGameTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (dt > 0) time_ += dt;
  Advance();
}

void VideoPlayer::OnDisable() { Pause(); }

void VideoPlayer::OnDestroy() {
  Stop();
  decoder_.Close();
}

bool VideoPlayer::ShowNext() {
  std::string error;
  if (!decoder_.Convert(error)) {
    Fail(error);
    return false;
  }
  hasNext_ = false;
  // Kept for Advance, which works out the end of the pass from the last frame shown.
  lastPts_ = nextPts_;
  ++frame_;
  ++decoded_;
  Publish();
  return true;
}

void VideoPlayer::Advance() {
  // The budget spans loop passes, so a very short looping clip also shows at most 8 frames in one
  // call. With a frame every 0.1 s, the one at 0 shown and the clock jumping to 5, frames 0.1 to
  // 0.8 appear and the clock drops back to 0.9.
  for (int budget = kMaxFramesPerUpdate; playing_;) {
    if (!hasNext_ && !ended_) {
      std::string error;
      switch (decoder_.Next(nextPts_, error)) {
        case VideoDecoder::Result::Frame: hasNext_ = true; break;
        case VideoDecoder::Result::End: ended_ = true; break;
        case VideoDecoder::Result::Error:
          if (frame_ < 0) return Fail(error);
          // Data that breaks off after some frames: the clip ends there (said once per clip).
          if (warnedEarlyEnd_ != clip_.get()) {
            warnedEarlyEnd_ = clip_.get();
            Log::Warning("VideoPlayer: \"" + clip_->name + "\" ends early: " + error);
          }
          ended_ = true;
          break;
      }
      if (ended_) {
        if (frame_ < 0) return Fail("no frames");
        // The last frame lasts one frame time; the stream's own length when it is longer.
        endTime_ = std::max(decoder_.duration(), lastPts_ + 1.0 / decoder_.frameRate());
      }
    }
    if (hasNext_) {
      // The first frame of a pass skips the wait, whatever its time stamp.
      if (frame_ >= 0 && nextPts_ > time_) return;  // not due yet
      if (budget-- <= 0) {
        time_ = std::min(time_, nextPts_);  // too far behind: the clock waits for the pictures
        return;
      }
      if (!ShowNext()) return;
      continue;
    }
    // Every frame of the pass is shown: the pass ends when its length has run.
    if (time_ < endTime_) return;
    loopPointReached.Invoke(this);
    if (!playing_ || !decoder_.IsOpen()) return;  // a listener stopped or changed it
    if (!isLooping) {
      playing_ = false;
      time_ = endTime_;
      return;
    }
    std::string error;
    if (!decoder_.Rewind(error)) return Fail(error);
    // The overshoot carries over to keep the rhythm: in a 2 second clip a clock at 2.05 restarts
    // at 0.05, while 5.0 leaves 3.0, which is past the end and becomes 0.
    time_ = endTime_ > 0 ? std::max(0.0, time_ - endTime_) : 0.0;
    if (time_ >= endTime_) time_ = 0;  // a jump of several passes starts the pass afresh
    ended_ = false;
    frame_ = -1;
  }
}

void VideoPlayer::Publish() {
  if (handle_ < 0) {
    textureName_ = TextureName();
    handle_ = TextureRegistry::Handle(textureName_);
  }
  const auto& px = decoder_.pixels();
  // The registry gets a pointer to the decoder's own pixel memory. The version goes up with each
  // picture, as pointer and size alone would look unchanged.
  TextureRegistry::SetExternal(handle_, decoder_.width(), decoder_.height(), 4, px.data(), version_++);
  if (targetRawImage) {
    if (targetRawImage->texture != textureName_) {
      targetRawImage->texture = textureName_;
      targetRawImage->SetVerticesDirty();
    }
    if (!targetRawImage->enabled()) targetRawImage->SetEnabled(true);
  }
}

void VideoPlayer::HidePicture() {
  if (targetRawImage && targetRawImage->enabled()) targetRawImage->SetEnabled(false);
  if (handle_ > 0) {
    // The registry lets go of the decoder's buffer: one clear pixel until the next frame.
    const std::uint8_t clear[4] = {0, 0, 0, 0};
    TextureRegistry::SetPixels(handle_, 1, 1, 4, clear, sizeof clear);
  }
}

void RegisterVideoClasses() { ClassRegistry::Register<VideoPlayer>("Engine.VideoPlayer"); }

}  // namespace Engine
