#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioBank.h"
#include "engine/audio/AudioGuid.h"

namespace Engine::Audio {

enum class PlaybackState { Playing, Sustaining, Stopped, Starting, Stopping };
enum class Result { Ok, InvalidHandle, EventNotFound, ParameterNotFound };
const char* ResultName(Result r);

// A handle on one playing (or stopped) event. The default handle, and a handle whose instance
// was released and has stopped, is invalid: every call on it does nothing.
class EventInstance {
 public:
  bool isValid() const;
  void start() const;
  void stop(StopMode mode) const;
  // Frees the instance once it has stopped (at once when it already has); the sound plays on.
  void release() const;
  PlaybackState getPlaybackState() const;
  Result setParameterByName(std::string_view name, float value) const;
  Result getParameterByName(std::string_view name, float& value) const;
  void set3DAttributes(const Vector3& position) const;
  // The instance's own gain (0..4, 1 at creation) and pitch (playback rate, 1/8..8, 1 at
  // creation); NaN is ignored. They multiply what the event's parameters do.
  void setVolume(float volume) const;
  float getVolume() const;
  void setPitch(float pitch) const;
  float getPitch() const;
  // Seeks to `seconds` into the sample (held to 0..the event's length): at once when playing,
  // else from the next start on.
  void setTimelinePosition(float seconds) const;
  // The event it plays; null when invalid.
  const EventDescription* description() const;

  bool operator==(const EventInstance&) const = default;

 private:
  friend class AudioSystem;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;  // 0: never valid
};

// An authored reference to a sound event, by path ({"path": "event:/Combat/Slash"}). Its id is
// looked up in the loaded banks at each use; an empty or unknown path is the empty id.
struct EventReference {
  std::string path;

  Guid Id() const;
  bool IsNull() const { return Id().IsNull(); }

  template <class V>
  void VisitFields(V& v) {
    v("path", path);
  }
};

// A mixing bus of the loaded banks.
class Bus {
 public:
  bool isValid() const { return slot_ >= 0; }
  void setVolume(float volume) const;
  float getVolume() const;

 private:
  friend class AudioSystem;
  int slot_ = -1;
};

// The process's sound system: the loaded banks, the event instances and the buses. States and
// times run on real time (the engine's unscaled real clock), so pausing the game pauses no sound.
// Instance slots are reused once released and stopped; starting, stopping and releasing
// allocate nothing once the slots in use have peaked. An instance holds the values of its event's
// first kMaxParameters parameters; later ones are not found. Main thread only.
class AudioSystem {
 public:
  static constexpr int kMaxParameters = 8;

  static AudioSystem& Get();

  // Loads the bank stored as the built-in JSON resource `path` (once); false with a warning
  // when it is missing or malformed.
  bool LoadBank(std::string_view path);
  void AddBank(std::shared_ptr<const AudioBank> bank, std::string_view path = {});
  bool IsBankLoaded(std::string_view path) const;

  const EventDescription* FindEvent(std::string_view path) const;
  const EventDescription* FindEvent(const Guid& id) const;
  // The id of the event at `path`; the empty id when no bank has it.
  Guid Lookup(std::string_view path) const;

  // An invalid instance for an empty or unknown id.
  EventInstance CreateInstance(const Guid& id);
  // An invalid bus for an unknown path.
  Bus GetBus(std::string_view path) const;

  // The headless recording backend unless another was set.
  AudioBackend& backend() { return *backend_; }
  HeadlessAudioBackend* headless() { return dynamic_cast<HeadlessAudioBackend*>(backend_.get()); }
  // Replaces the backend (null: no change) and tells the new one every bus's volume; set it
  // before anything plays.
  void SetBackend(std::unique_ptr<AudioBackend> backend);

  // Where spatial events are heard from: the listener's position and its forward and up axes
  // (normalized; a zero or parallel pair keeps the previous axes).
  void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up);
  const Vector3& listenerPosition() const { return listenerPosition_; }

  // Instances not yet freed (released and stopped ones are freed when slots are needed).
  int LiveInstanceCount() const;

 private:
  friend class EventInstance;
  friend class Bus;
  enum class State : std::uint8_t { Stopped, Playing, Stopping };
  struct Slot {
    const EventDescription* event = nullptr;
    std::uint32_t generation = 1;
    bool live = false;
    bool released = false;
    State state = State::Stopped;
    double startedAt = 0;
    double stopAt = 0;
    double offset = 0;  // seconds into the sample at `startedAt`
    double seekOnStart = 0;
    float volume = 1;
    float pitch = 1;
    float parameters[kMaxParameters] = {};
  };
  struct BusState {
    const BusDescription* bus;
    float volume;
  };

  AudioSystem();
  Slot* Resolve(const EventInstance& h);
  State Effective(const Slot& s) const;
  void Free(std::uint32_t index);
  void Sweep();
  void Reindex();

  // Seconds of the sample played by `now`.
  double Played(const Slot& s, double now) const;

  std::unique_ptr<AudioBackend> backend_;
  Vector3 listenerPosition_, listenerForward_{0, 0, 1}, listenerUp_{0, 1, 0};
  bool listenerSet_ = false;
  std::vector<std::shared_ptr<const AudioBank>> banks_;
  std::vector<std::string> bankPaths_;
  std::vector<std::pair<std::string_view, const EventDescription*>> byPath_;
  std::vector<std::pair<Guid, const EventDescription*>> byId_;
  std::vector<BusState> buses_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

}  // namespace Engine::Audio
