#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"

namespace Engine::Audio {

// Plays the banks' sample files through an SDL2 audio device (the driver SDL picks, or the one
// SDL_AUDIODRIVER names). A voice per instance slot: an event plays its sample files in turn,
// one per start, looping ones wrap; a faded stop ramps down over the event's release, a hard stop
// cuts. A voice's gain is its bus's volume times the master bus's ("bus:/"; a bus never set is 1)
// times its own volume and its parameters' volume factors; its pitch (its own times its
// parameters' pitch factors) is the rate it reads the sample at. A spatial event also fades with
// its distance from the listener and pans to the side it lies on.
// Sample files (WAV, content-relative, up to kMaxSampleFileBytes and kMaxSampleSeconds once
// converted) are read through ContentFile at an event's first Create; one that is missing or not
// a readable WAV logs one warning and plays silence. Mixing runs in SDL's audio thread under the
// device lock, into 32-bit float stereo at the device's rate, and allocates nothing. Built only
// when SDL2 was found; otherwise Open says so. All calls but the mixing run on the main thread.
class SdlAudioBackend : public AudioBackend {
 public:
  static constexpr std::int64_t kMaxSampleFileBytes = std::int64_t{32} << 20;
  static constexpr int kMaxSampleSeconds = 600;

  struct Options {
    int frequency = 48000;
    int bufferFrames = 512;
  };

  // Whether this build has the SDL2 backend.
  static bool Available();
  // Opens the device and starts mixing; null with `error` set when SDL2 is missing from the
  // build or no device opens.
  static std::unique_ptr<SdlAudioBackend> Open(const Options& options, std::string& error);
  ~SdlAudioBackend() override;

  void Create(std::uint32_t instance, const EventDescription& event) override;
  void Start(std::uint32_t instance, const EventDescription& event) override;
  void Stop(std::uint32_t instance, const EventDescription& event, StopMode mode) override;
  void Release(std::uint32_t instance, const EventDescription& event) override;
  void SetParameter(std::uint32_t instance, const EventDescription& event, const ParameterDescription& parameter,
                    float value) override;
  void SetPosition(std::uint32_t instance, const EventDescription& event, const Vector3& position) override;
  void SetVolume(std::uint32_t instance, const EventDescription& event, float volume) override;
  void SetPitch(std::uint32_t instance, const EventDescription& event, float pitch) override;
  void SetTimelinePosition(std::uint32_t instance, const EventDescription& event, float seconds) override;
  void SetBusVolume(const BusDescription& bus, float volume) override;
  void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) override;

  // Pauses the whole output: silence while paused, every voice keeps its place.
  void SetPaused(bool paused);
  bool paused() const;

  // What the voice of `instance` is doing now: Playing, Stopping (fading out) or Stopped (never
  // started, played out, cut, or its samples did not load).
  PlaybackState VoiceState(std::uint32_t instance) const;
  // Frames mixed since the device opened, silent ones included.
  std::uint64_t MixedFrames() const;
  // The device's rate; frames are two 32-bit floats in native byte order.
  int frequency() const;
  // Sample files loaded, and those that failed (each warned about once).
  int LoadedSampleCount() const;
  int FailedSampleCount() const;

  struct Impl;

 private:
  explicit SdlAudioBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine::Audio
