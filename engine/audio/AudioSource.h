#pragma once
#include "engine/audio/AudioSystem.h"

namespace Engine::Audio {

// A sample player with a clip, a volume and a place in the clip, over the audio system: a clip
// is an event of a loaded bank (a clip bank's events are named by their resource path), which
// also says whether it loops. Play
// starts the clip from the start (or from where SetTime put it), Pause cuts it, one-shots play
// over it and end by themselves. Volume changes reach a playing clip at once. Main thread only.
class AudioSource {
 public:
  float volume = 1;

  const EventDescription* clip() const { return clip_; }
  // A new clip stops the old one.
  void SetClip(const EventDescription* clip);
  void Play();
  void Pause();
  bool isPlaying() const;
  // Where the next Play starts, or where a playing clip jumps to (seconds).
  void SetTime(float seconds);
  void SetVolume(float v);
  // Plays `clip` once at volume × `volumeScale`, beside whatever plays; it cannot be stopped.
  void PlayOneShot(const EventDescription* clip, float volumeScale = 1) const;
  // The live instance of the clip (invalid when none).
  const EventInstance& instance() const { return instance_; }

  template <class V>
  void VisitFields(V& v) {
    v("volume", volume);
  }

 private:
  const EventDescription* clip_ = nullptr;
  EventInstance instance_;
  float seekOnPlay_ = 0;
};

}  // namespace Engine::Audio
