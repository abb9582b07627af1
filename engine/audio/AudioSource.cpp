/*
 * Plays one clip at a time through an event instance that the first Play creates and later ones
 * reuse. Volume and a waiting seek are handed over before start. A new clip drops the old
 * instance, and one-shots get instances of their own.
 */
#include "engine/audio/AudioSource.h"

namespace Engine::Audio {

void AudioSource::SetClip(const EventDescription* clip) {
  if (clip == clip_) return;
  if (instance_.isValid()) {
    instance_.stop(StopMode::Immediate);
    instance_.release();
  }
  instance_ = {};
  clip_ = clip;
  seekOnPlay_ = 0;
}

void AudioSource::Play() {
  if (!clip_) return;
  if (!instance_.isValid()) instance_ = AudioSystem::Get().CreateInstance(clip_->id);
  if (!instance_.isValid()) return;
  instance_.setVolume(volume);
  // This has to come before start, which takes the waiting seek as its starting offset.
  if (seekOnPlay_ > 0) instance_.setTimelinePosition(seekOnPlay_);
  seekOnPlay_ = 0;
  instance_.start();
}

void AudioSource::Pause() {
  if (instance_.isValid()) instance_.stop(StopMode::Immediate);
}

bool AudioSource::isPlaying() const {
  const PlaybackState s = instance_.getPlaybackState();
  return s == PlaybackState::Playing || s == PlaybackState::Stopping;
}

void AudioSource::SetTime(float seconds) {
  if (isPlaying()) instance_.setTimelinePosition(seconds);
  else seekOnPlay_ = seconds == seconds ? seconds : 0.0f;
}

void AudioSource::SetVolume(float v) {
  if (!(v == v)) return;
  volume = v;
  if (instance_.isValid()) instance_.setVolume(v);
}

void AudioSource::PlayOneShot(const EventDescription* clip, float volumeScale) const {
  if (!clip) return;
  EventInstance shot = AudioSystem::Get().CreateInstance(clip->id);
  if (!shot.isValid()) return;
  shot.setVolume(volume * volumeScale);
  shot.start();
  // Release comes after start: releasing a stopped instance frees it at once, and start would then
  // do nothing.
  shot.release();
}

}  // namespace Engine::Audio
