#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"

namespace Engine::Audio {

struct EventDescription;
struct BusDescription;
struct ParameterDescription;

enum class StopMode { AllowFadeOut, Immediate };

// What makes the sound. The audio system keeps every state and time itself and tells the
// backend what changed; `instance` is the slot index of the event instance.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Create(std::uint32_t instance, const EventDescription& event) = 0;
  virtual void Start(std::uint32_t instance, const EventDescription& event) = 0;
  virtual void Stop(std::uint32_t instance, const EventDescription& event, StopMode mode) = 0;
  // The instance is gone once it has stopped.
  virtual void Release(std::uint32_t instance, const EventDescription& event) = 0;
  virtual void SetParameter(std::uint32_t instance, const EventDescription& event, const ParameterDescription& parameter,
                            float value) = 0;
  virtual void SetPosition(std::uint32_t instance, const EventDescription& event, const Vector3& position) = 0;
  // The instance's own volume and pitch (playback rate), on top of what its parameters do.
  virtual void SetVolume(std::uint32_t instance, const EventDescription& event, float volume) = 0;
  virtual void SetPitch(std::uint32_t instance, const EventDescription& event, float pitch) = 0;
  // Where the instance's sample plays from, in seconds: now when it plays, else at its next start.
  virtual void SetTimelinePosition(std::uint32_t instance, const EventDescription& event, float seconds) = 0;
  virtual void SetBusVolume(const BusDescription& bus, float volume) = 0;
  // The listener that spatial events are heard from: a position and unit forward and up axes.
  virtual void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) = 0;
};

// One call the headless backend received. Pointers point into the loaded banks, which the
// audio system keeps alive.
struct AudioCall {
  enum class Kind {
    Create, Start, Stop, Release, SetParameter, SetPosition, SetBusVolume,
    SetVolume, SetPitch, SetTimelinePosition, SetListener
  };
  Kind kind = Kind::Create;
  std::uint32_t instance = 0;
  const EventDescription* event = nullptr;  // null for SetBusVolume and SetListener
  const ParameterDescription* parameter = nullptr;
  const BusDescription* bus = nullptr;
  StopMode mode = StopMode::AllowFadeOut;
  float value = 0;     // parameter value, volume, pitch or seconds
  Vector3 position;   // SetPosition and SetListener
  Vector3 forward, up;  // SetListener
};

// Plays nothing and records every call, oldest first, up to `capacity` (when full, the older
// half is dropped). The list is reserved once, so recording allocates nothing.
class HeadlessAudioBackend : public AudioBackend {
 public:
  explicit HeadlessAudioBackend(std::size_t capacity = 4096);

  const std::vector<AudioCall>& calls() const { return calls_; }
  void Clear() { calls_.clear(); }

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

 private:
  void Record(const AudioCall& call);
  std::size_t capacity_;
  std::vector<AudioCall> calls_;
};

}  // namespace Engine::Audio
