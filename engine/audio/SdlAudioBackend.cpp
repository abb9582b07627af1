/*
 * Converts WAV files to the device's rate once and mixes them as voices through an SDL audio
 * device. The main thread's calls find an event's samples and bus slot first, then take the device
 * lock and change the voice of an instance slot; Shape folds volume, pitch, parameters and place
 * into two gains and a rate. SDL's audio thread reads just those results in Mix and moves cursors,
 * fades and phases on. Samples and event entries are never erased, so the pointers voices hold
 * stay valid. Without SDL2 the second half compiles instead, where Open fails.
 */
#include "engine/audio/SdlAudioBackend.h"

#if KORVANE_HAVE_SDL2

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/ContentFile.h"
#include "engine/core/Log.h"

namespace Engine::Audio {

namespace {

// One sample file converted to the device's format: interleaved stereo floats.
struct Sample {
  // Left and right alternate, so frame n lies at data[2n] and data[2n + 1], and the size is
  // exactly 2 * frames.
  std::vector<float> data;
  std::size_t frames = 0;
};

// The sample files of one event, played in turn.
struct EventSamples {
  std::vector<const Sample*> samples;
  // Counts starts of the event by every instance of it, so two instances share one rotation.
  std::size_t next = 0;
};

// Mix itself moves a voice to Idle when its sample or fade runs out, so the main thread must read
// the phase under the lock.
enum class Phase : std::uint8_t { Idle, Playing, Stopping };

struct Voice {
  const EventSamples* event = nullptr;
  const Sample* sample = nullptr;
  double cursor = 0;  // frames into the sample, fractional when the pitch is not 1
  double rate = 1;    // frames of the sample per frame mixed
  float gainL = 1, gainR = 1;  // its own volume, its parameters' and its place, not the bus
  // Frames of the fade still to mix and its full length; the total must stay at least 1 because
  // Mix divides by it.
  std::uint32_t fadeLeft = 0, fadeTotal = 1;
  // Index into busVolumes; 0 is the master bus.
  int bus = 0;
  bool loop = false;
  Phase state = Phase::Idle;

  // Kept by the main thread (under the lock like the rest) to work the gains out.
  const EventDescription* description = nullptr;
  // The raw inputs are kept apart from gainL, gainR and rate, so changing one lets Shape rebuild
  // the results from all of them without rounding building up.
  float volume = 1, pitch = 1;
  float parameters[AudioSystem::kMaxParameters] = {};
  Vector3 position;
  // Set by SetTimelinePosition while the voice is not playing; used by one Start and then cleared.
  double startAt = 0;  // frames a start begins at
};

constexpr std::string_view kMasterBus = "bus:/";

}  // namespace

struct SdlAudioBackend::Impl {
  SDL_AudioDeviceID device = 0;
  int frequency = 48000;

  // Main thread only.
  std::map<std::string, std::unique_ptr<Sample>, std::less<>> files;  // null: failed to load
  // Map nodes do not move on insertion, so the pointers Prepare returns survive later events being
  // added.
  std::map<Guid, EventSamples> events;
  // Runs parallel to busVolumes: the same index is the same bus in both, and slots are never
  // removed.
  std::vector<std::string> busPaths{std::string(kMasterBus)};
  int loaded = 0, failed = 0;

  // Shared with the audio thread: changed and read under the device lock.
  std::vector<Voice> voices;
  // Slot 0, the master, exists from the start, so Mix can read it unconditionally.
  std::vector<float> busVolumes{1.0f};
  bool paused = false;
  Vector3 listener, forward{0, 0, 1}, up{0, 1, 0};
  // Total frames asked for by the device, counted while paused as well.
  std::uint64_t mixed = 0;

  // Holds the device lock for a scope. While it is held the callback cannot run, so file reading
  // and conversion belong outside it or the output would stall.
  struct Lock {
    explicit Lock(const Impl& m) : device(m.device) { SDL_LockAudioDevice(device); }
    ~Lock() { SDL_UnlockAudioDevice(device); }
    SDL_AudioDeviceID device;
  };

  static void Mix(void* user, Uint8* stream, int bytes);
  const Sample* LoadFile(const std::string& path, const EventDescription& event);
  EventSamples* Prepare(const EventDescription& event);
  int BusSlot(std::string_view path);
  Voice& VoiceOf(std::uint32_t instance);
  void Shape(Voice& v) const;
};

// The device callback, run by SDL's audio thread with the device lock held.
void SdlAudioBackend::Impl::Mix(void* user, Uint8* stream, int bytes) {
  Impl& m = *static_cast<Impl*>(user);
  float* out = reinterpret_cast<float*>(stream);
  // A frame is two 4-byte floats, so a 4096-byte buffer is 512 frames.
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  // SDL does not clear the buffer for the callback, and the voices below add to it, so it must
  // start at silence.
  std::fill(out, out + 2 * frames, 0.0f);
  m.mixed += static_cast<std::uint64_t>(frames);
  // Leaving before the voices are touched freezes cursors and fades alike, so resuming carries on
  // from the same frame.
  if (m.paused) return;
  const float master = m.busVolumes[0];
  for (Voice& v : m.voices) {
    if (v.state == Phase::Idle) continue;
    const Sample* s = v.sample;
    if (!s || s->frames == 0) {
      v.state = Phase::Idle;
      continue;
    }
    // A voice on slot 0 takes the master volume once, not squared: with the master at 0.5 it plays
    // at 0.5, while one on a bus at 0.5 plays at 0.25.
    const float gain = master * (v.bus > 0 ? m.busVolumes[static_cast<std::size_t>(v.bus)] : 1.0f);
    const float gl = gain * v.gainL, gr = gain * v.gainR;
    const float* src = s->data.data();
    const double end = static_cast<double>(s->frames);
    for (int i = 0; i < frames; ++i) {
      // Checked before reading, so a cursor that Start or SetTimelinePosition clamped to the very
      // end finishes or wraps instead of reading past the data.
      if (v.cursor >= end) {
        if (!v.loop) {
          v.state = Phase::Idle;
          break;
        }
        // The remainder is kept so that a pitched loop stays in step: a cursor of 1000.5 in a
        // 1000-frame sample goes on at 0.5, not 0.
        v.cursor = std::fmod(v.cursor, end);
      }
      float g = 1;
      if (v.state == Phase::Stopping) {
        if (v.fadeLeft == 0) {
          v.state = Phase::Idle;
          break;
        }
        // Linear ramp: with fadeTotal 24000 the first frame plays at full gain, the one with 12000
        // left at 0.5, and the voice goes idle once none are left.
        g = static_cast<float>(v.fadeLeft) / static_cast<float>(v.fadeTotal);
        --v.fadeLeft;
      }
      // Linear interpolation between the two frames around the cursor; a loop wraps to its start.
      const std::size_t a = static_cast<std::size_t>(v.cursor);
      std::size_t b = a + 1;
      // At the last frame of a sample that does not loop there is no next one, so the frame is
      // blended with itself.
      if (b >= s->frames) b = v.loop ? 0 : a;
      // With the cursor at 10.25, a is 10, b is 11 and t is 0.25, giving three quarters of frame
      // 10 and one quarter of frame 11.
      const float t = static_cast<float>(v.cursor - static_cast<double>(a));
      const float left = src[2 * a] + (src[2 * b] - src[2 * a]) * t;
      const float right = src[2 * a + 1] + (src[2 * b + 1] - src[2 * a + 1]) * t;
      out[2 * i] += left * g * gl;
      out[2 * i + 1] += right * g * gr;
      v.cursor += v.rate;
    }
  }
  // Voices are summed without scaling, so two at 0.8 reach 1.6 and are cut to 1.0 here, after the
  // last one is added.
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// Returns the converted sample of a path, or null if it failed. Both outcomes are cached under the
// path, so a bad file is neither read nor warned about again, even when another event names it.
const Sample* SdlAudioBackend::Impl::LoadFile(const std::string& path, const EventDescription& event) {
  if (auto it = files.find(path); it != files.end()) return it->second.get();
  auto fail = [&](const std::string& why) -> const Sample* {
    Log::Warning("Audio sample \"" + path + "\" of \"" + event.path + "\" " + why + "; the event plays silence");
    files.emplace(path, nullptr);
    ++failed;
    return nullptr;
  };
  const std::filesystem::path& root = Assets::ContentRoot();
  std::int64_t size = 0;
  std::string error;
  switch (ContentFile::Inspect(root, path, size, error)) {
    case ContentFile::Status::Ok: break;
    case ContentFile::Status::Missing: return fail("is not in the content");
    default: return fail("cannot be read (" + error + ")");
  }
  // Checked before reading, so an oversized file is never brought into memory; the limit also
  // keeps the size within the int SDL takes below.
  if (size > kMaxSampleFileBytes) return fail("is larger than " + std::to_string(kMaxSampleFileBytes >> 20) + " MiB");
  std::string bytes;
  if (ContentFile::Read(root, path, path, bytes, error) != ContentFile::Status::Ok)
    return fail("cannot be read (" + error + ")");

  SDL_AudioSpec spec{};
  Uint8* pcm = nullptr;
  Uint32 length = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &pcm, &length))
    return fail(std::string("is not a WAV file SDL reads (") + SDL_GetError() + ")");
  // Frees SDL's buffer on each return from here on, including the failures.
  struct Free {
    Uint8* p;
    ~Free() { SDL_FreeWAV(p); }
  } freePcm{pcm};
  // Bytes per source frame, for example 16 / 8 * 2 = 4 for 16-bit stereo.
  const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  if (spec.freq <= 0 || frameBytes <= 0) return fail("has no rate or channels");
  // The converted length, bounded before anything is allocated for it.
  const std::uint64_t inFrames = length / static_cast<Uint32>(frameBytes);
  // One second at 44100 Hz on a 48000 Hz device gives 44100 * 48000 / 44100 + 1 = 48001; the extra
  // frame covers the division rounding down. 64-bit arithmetic keeps the product from overflowing.
  const std::uint64_t outFrames = inFrames * static_cast<std::uint64_t>(frequency) / static_cast<std::uint64_t>(spec.freq) + 1;
  if (outFrames > static_cast<std::uint64_t>(kMaxSampleSeconds) * static_cast<std::uint64_t>(frequency))
    return fail("is longer than " + std::to_string(kMaxSampleSeconds) + " s");

  // Resampling to the device's rate here is what lets Mix treat a rate of 1 as the recorded pitch,
  // whatever rate the file had.
  SDL_AudioStream* stream = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 2, frequency);
  if (!stream) return fail(std::string("cannot be converted (") + SDL_GetError() + ")");
  auto sample = std::make_unique<Sample>();
  // Only whole frames are put, since the stream refuses a partial one; the flush releases the tail
  // the resampler still holds back, without which the end of the sound would be lost.
  bool ok = SDL_AudioStreamPut(stream, pcm, static_cast<int>(inFrames * static_cast<std::uint64_t>(frameBytes))) == 0 &&
            SDL_AudioStreamFlush(stream) == 0;
  if (ok) {
    const int available = SDL_AudioStreamAvailable(stream);
    sample->data.resize(static_cast<std::size_t>(std::max(available, 0)) / sizeof(float));
    const int got = SDL_AudioStreamGet(stream, sample->data.data(), static_cast<int>(sample->data.size() * sizeof(float)));
    ok = got >= 0;
    // The byte count received decides the length, 8 bytes to a frame, and the buffer is then
    // trimmed to match it.
    sample->frames = ok ? static_cast<std::size_t>(got) / (2 * sizeof(float)) : 0;
    sample->data.resize(2 * sample->frames);
  }
  SDL_FreeAudioStream(stream);
  if (!ok) return fail(std::string("cannot be converted (") + SDL_GetError() + ")");
  ++loaded;
  return files.emplace(path, std::move(sample)).first->second.get();
}

// Finds or builds the event's sample list, loading files on first use only. Files that fail are
// left out, so the turns go round those that loaded; the list is empty if none did. Call without
// the lock, as it may read from disk.
EventSamples* SdlAudioBackend::Impl::Prepare(const EventDescription& event) {
  if (auto it = events.find(event.id); it != events.end()) return &it->second;
  EventSamples entry;
  for (const std::string& path : event.samples)
    if (const Sample* s = LoadFile(path, event)) entry.samples.push_back(s);
  return &events.emplace(event.id, std::move(entry)).first->second;
}

// Gives the slot of a bus, adding it at volume 1 when new; an empty path means the master. It
// takes the lock only for busVolumes, whose growth may move the array Mix reads, while busPaths
// belongs to the main thread.
int SdlAudioBackend::Impl::BusSlot(std::string_view path) {
  if (path.empty() || path == kMasterBus) return 0;
  for (std::size_t i = 1; i < busPaths.size(); ++i)
    if (busPaths[i] == path) return static_cast<int>(i);
  busPaths.emplace_back(path);
  Lock lock(*this);
  busVolumes.push_back(1.0f);
  return static_cast<int>(busPaths.size() - 1);
}

// The voice's gains and rate from its own volume and pitch, its parameters and, for a spatial
// event, its place from the listener: full up to the near distance, silent from the far one,
// linear between; panned by the side it lies on (the far channel drops to 0 straight across).
// Call with the lock held.
void SdlAudioBackend::Impl::Shape(Voice& v) const {
  float volume = v.volume, pitch = v.pitch;
  if (const EventDescription* e = v.description) {
    // A voice stores at most kMaxParameters values, so parameters beyond that have no effect on
    // it.
    const std::size_t n = std::min<std::size_t>(e->parameters.size(), AudioSystem::kMaxParameters);
    for (std::size_t i = 0; i < n; ++i) {
      volume *= e->parameters[i].VolumeAt(v.parameters[i]);
      pitch *= e->parameters[i].PitchAt(v.parameters[i]);
    }
  }
  float left = volume, right = volume;
  if (v.description && v.description->spatial) {
    const Vector3 d = v.position - listener;
    const float distance = d.magnitude();
    const float nearest = v.description->minDistance, farthest = v.description->maxDistance;
    // With near 10 and far 50, a distance of 20 gives (50 - 20) / 40 = 0.75. If the two distances
    // are equal, one of the first two cases always applies, so the division never sees zero.
    const float fade = distance <= nearest ? 1.0f : distance >= farthest ? 0.0f : (farthest - distance) / (farthest - nearest);
    // With the default up (0, 1, 0) and forward (0, 0, 1) this is (1, 0, 0), so a sound at +X has
    // pan 1: left 0, right full.
    const Vector3 side = Vector3::Cross(up, forward).normalized();
    // On top of the listener there is no direction to divide out, so the sound stays centred.
    const float pan = distance > 1e-4f ? std::clamp(Vector3::Dot(d, side) / distance, -1.0f, 1.0f) : 0.0f;
    left *= fade * std::min(1.0f, 1.0f - pan);
    right *= fade * std::min(1.0f, 1.0f + pan);
  }
  v.gainL = left;
  v.gainR = right;
  v.rate = static_cast<double>(pitch);
}

// Call with the lock held.
Voice& SdlAudioBackend::Impl::VoiceOf(std::uint32_t instance) {
  if (instance >= voices.size()) voices.resize(static_cast<std::size_t>(instance) + 1);
  return voices[instance];
}

bool SdlAudioBackend::Available() { return true; }

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(const Options& options, std::string& error) {
  // SDL would otherwise take SIGINT and SIGTERM for its quit event, and the process would not end.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("SDL audio did not start: ") + SDL_GetError();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  SDL_AudioSpec want{};
  want.freq = std::clamp(options.frequency, 8000, 192000);
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  // Rounds the buffer up to a power of two from 64 to 8192: a request of 600 becomes 1024.
  int frames = 64;
  while (frames < options.bufferFrames && frames < 8192) frames *= 2;
  want.samples = static_cast<Uint16>(frames);
  want.callback = &Impl::Mix;
  // Moving the unique_ptr into the backend later leaves the Impl where it is, so this raw pointer
  // stays good.
  want.userdata = impl.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device takes.
  impl->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (impl->device == 0) {
    error = std::string("no SDL audio device opened: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  impl->frequency = want.freq;
  impl->voices.reserve(64);
  impl->busVolumes.reserve(16);
  // A device opens paused, so the callback first runs here, after the frequency and tables are set
  // up without the lock.
  SDL_PauseAudioDevice(impl->device, 0);
  return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(std::move(impl)));
}

SdlAudioBackend::SdlAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlAudioBackend::~SdlAudioBackend() {
  // Closing the device ends the callback, so it must come before impl_, which Mix uses, is
  // destroyed.
  SDL_CloseAudioDevice(impl_->device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Resets the slot to an idle voice with default parameters, cutting whatever still played there.
// The event is kept by address and read by later Shape calls, so it must outlive the voice's use
// of it.
void SdlAudioBackend::Create(std::uint32_t instance, const EventDescription& event) {
  const EventSamples* samples = impl_->Prepare(event);
  const int bus = impl_->BusSlot(event.bus);
  Impl::Lock lock(*impl_);
  Voice& v = impl_->VoiceOf(instance);
  v = Voice{};
  v.event = samples;
  v.bus = bus;
  v.loop = event.loop;
  v.description = &event;
  const std::size_t n = std::min<std::size_t>(event.parameters.size(), AudioSystem::kMaxParameters);
  for (std::size_t i = 0; i < n; ++i) v.parameters[i] = event.parameters[i].defaultValue;
  impl_->Shape(v);
}

// Begins the event's next sample, restarting the voice if it was already playing. Volume, pitch,
// parameters and position set since Create are kept.
void SdlAudioBackend::Start(std::uint32_t instance, const EventDescription& event) {
  EventSamples* samples = impl_->Prepare(event);
  const int bus = impl_->BusSlot(event.bus);
  const Sample* sample = nullptr;
  // With three samples the starts play 0, 1, 2, 0 and so on.
  if (!samples->samples.empty()) sample = samples->samples[samples->next++ % samples->samples.size()];
  Impl::Lock lock(*impl_);
  Voice& v = impl_->VoiceOf(instance);
  v.event = samples;
  v.bus = bus;
  v.loop = event.loop;
  v.sample = sample;
  v.cursor = sample ? std::min(v.startAt, static_cast<double>(sample->frames)) : 0;
  v.startAt = 0;
  v.state = sample ? Phase::Playing : Phase::Idle;
}

void SdlAudioBackend::Stop(std::uint32_t instance, const EventDescription& event, StopMode mode) {
  // The release in frames: 0.5 s at 48000 Hz is 24000.
  const double fade = mode == StopMode::AllowFadeOut ? static_cast<double>(event.release) * impl_->frequency : 0.0;
  Impl::Lock lock(*impl_);
  Voice& v = impl_->VoiceOf(instance);
  if (v.state == Phase::Idle) return;
  // Covers a hard stop and a release too short for one frame. A voice already fading is cut here
  // too, but a second faded stop leaves its ramp running rather than starting it afresh.
  if (fade < 1) {
    v.state = Phase::Idle;
  } else if (v.state == Phase::Playing) {
    v.state = Phase::Stopping;
    // The cap of an hour keeps the count within 32 bits even at 192000 Hz.
    v.fadeTotal = v.fadeLeft = static_cast<std::uint32_t>(std::min(fade, 3600.0 * impl_->frequency));
  }
}

// A released voice plays out; the slot's next Create takes it over.
void SdlAudioBackend::Release(std::uint32_t, const EventDescription&) {}

void SdlAudioBackend::SetParameter(std::uint32_t instance, const EventDescription& event,
                                   const ParameterDescription& parameter, float value) {
  // The index comes from the address, so the parameter must be an element of this event's own
  // array, not a copy.
  const std::ptrdiff_t i = &parameter - event.parameters.data();
  if (i < 0 || i >= static_cast<std::ptrdiff_t>(std::min<std::size_t>(event.parameters.size(), AudioSystem::kMaxParameters)))
    return;
  Impl::Lock lock(*impl_);
  Voice& v = impl_->VoiceOf(instance);
  v.parameters[i] = value;
  impl_->Shape(v);
}

void SdlAudioBackend::SetPosition(std::uint32_t instance, const EventDescription&, const Vector3& position) {
  Impl::Lock lock(*impl_);
  Voice& v = impl_->VoiceOf(instance);
  v.position = position;
  impl_->Shape(v);
}

void SdlAudioBackend::SetVolume(std::uint32_t instance, const EventDescription&, float volume) {
  Impl::Lock lock(*impl_);
  Voice& v = impl_->VoiceOf(instance);
  v.volume = volume;
  impl_->Shape(v);
}

void SdlAudioBackend::SetPitch(std::uint32_t instance, const EventDescription&, float pitch) {
  Impl::Lock lock(*impl_);
  Voice& v = impl_->VoiceOf(instance);
  v.pitch = pitch;
  impl_->Shape(v);
}

// For a playing voice, a position past the end is pulled back to it, so a looping one wraps and
// another finishes.
void SdlAudioBackend::SetTimelinePosition(std::uint32_t instance, const EventDescription&, float seconds) {
  const double frames = static_cast<double>(seconds) * impl_->frequency;
  Impl::Lock lock(*impl_);
  Voice& v = impl_->VoiceOf(instance);
  // As the audio system has it: a playing voice jumps, any other starts there next time.
  if (v.state == Phase::Playing && v.sample) v.cursor = std::min(frames, static_cast<double>(v.sample->frames));
  else v.startAt = frames;
}

void SdlAudioBackend::SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) {
  Impl::Lock lock(*impl_);
  impl_->listener = position;
  impl_->forward = forward;
  impl_->up = up;
  // Only spatial voices depend on the listener, so the others keep their gains.
  for (Voice& v : impl_->voices)
    if (v.description && v.description->spatial) impl_->Shape(v);
}

void SdlAudioBackend::SetBusVolume(const BusDescription& bus, float volume) {
  const int slot = impl_->BusSlot(bus.path);
  Impl::Lock lock(*impl_);
  // NaN fails the comparison with itself and becomes 0, as negatives do; otherwise it would spread
  // through the whole mix. Volumes above 1 are kept.
  impl_->busVolumes[static_cast<std::size_t>(slot)] = volume == volume ? std::max(volume, 0.0f) : 0.0f;
}

void SdlAudioBackend::SetPaused(bool paused) {
  Impl::Lock lock(*impl_);
  impl_->paused = paused;
}

bool SdlAudioBackend::paused() const {
  Impl::Lock lock(*impl_);
  return impl_->paused;
}

PlaybackState SdlAudioBackend::VoiceState(std::uint32_t instance) const {
  Impl::Lock lock(*impl_);
  // Checked here instead of through VoiceOf, so that asking about an unused slot does not create
  // it.
  if (instance >= impl_->voices.size()) return PlaybackState::Stopped;
  switch (impl_->voices[instance].state) {
    case Phase::Playing: return PlaybackState::Playing;
    case Phase::Stopping: return PlaybackState::Stopping;
    case Phase::Idle: break;
  }
  return PlaybackState::Stopped;
}

std::uint64_t SdlAudioBackend::MixedFrames() const {
  Impl::Lock lock(*impl_);
  return impl_->mixed;
}

// Read without the lock, since it does not change once Open returns.
int SdlAudioBackend::frequency() const { return impl_->frequency; }
int SdlAudioBackend::LoadedSampleCount() const { return impl_->loaded; }
int SdlAudioBackend::FailedSampleCount() const { return impl_->failed; }

}  // namespace Engine::Audio

#else  // no SDL2 in this build

namespace Engine::Audio {

// Empty but complete, as the unique_ptr needs a complete type to destroy it.
struct SdlAudioBackend::Impl {};

bool SdlAudioBackend::Available() { return false; }
std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(const Options&, std::string& error) {
  error = "this build has no SDL2 audio (SDL2 was not found when it was configured)";
  return nullptr;
}
SdlAudioBackend::SdlAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlAudioBackend::~SdlAudioBackend() = default;
// These do nothing but give every declared member a body, so callers link the same way in either
// build.
void SdlAudioBackend::Create(std::uint32_t, const EventDescription&) {}
void SdlAudioBackend::Start(std::uint32_t, const EventDescription&) {}
void SdlAudioBackend::Stop(std::uint32_t, const EventDescription&, StopMode) {}
void SdlAudioBackend::Release(std::uint32_t, const EventDescription&) {}
void SdlAudioBackend::SetParameter(std::uint32_t, const EventDescription&, const ParameterDescription&, float) {}
void SdlAudioBackend::SetPosition(std::uint32_t, const EventDescription&, const Vector3&) {}
void SdlAudioBackend::SetVolume(std::uint32_t, const EventDescription&, float) {}
void SdlAudioBackend::SetPitch(std::uint32_t, const EventDescription&, float) {}
void SdlAudioBackend::SetTimelinePosition(std::uint32_t, const EventDescription&, float) {}
void SdlAudioBackend::SetListener(const Vector3&, const Vector3&, const Vector3&) {}
void SdlAudioBackend::SetBusVolume(const BusDescription&, float) {}
void SdlAudioBackend::SetPaused(bool) {}
bool SdlAudioBackend::paused() const { return false; }
PlaybackState SdlAudioBackend::VoiceState(std::uint32_t) const { return PlaybackState::Stopped; }
std::uint64_t SdlAudioBackend::MixedFrames() const { return 0; }
int SdlAudioBackend::frequency() const { return 0; }
int SdlAudioBackend::LoadedSampleCount() const { return 0; }
int SdlAudioBackend::FailedSampleCount() const { return 0; }

}  // namespace Engine::Audio

#endif
