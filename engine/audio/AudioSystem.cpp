/*
 * Keeps the state of sound instances and buses and passes changes on to a backend. Loaded banks
 * are indexed by path and by id; CreateInstance fills a slot and hands out its index with a
 * generation number, and calls on a handle go through Resolve, which refuses it once the slot has
 * moved on to another generation. Nothing ticks here: Effective works out from the clock whether a
 * sound has ended, so a slot's stored state can lag behind. Ended instances that were released are
 * freed when Resolve meets them or when CreateInstance runs out of free slots.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/assets/AssetTypes.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"

namespace Engine::Audio {

const char* ResultName(Result r) {
  switch (r) {
    case Result::Ok: return "OK";
    case Result::InvalidHandle: return "ERR_INVALID_HANDLE";
    case Result::EventNotFound: return "ERR_EVENT_NOTFOUND";
    case Result::ParameterNotFound: return "ERR_INVALID_PARAM";
  }
  return "?";
}

namespace {
std::unique_ptr<AudioSystem> g_system;
const bool g_registered = [] {
  Singletons::Register([] { g_system.reset(); });
  return true;
}();
double Now() { return Time::realtimeSinceStartupAsDouble(); }
}  // namespace

AudioSystem::AudioSystem() : backend_(std::make_unique<HeadlessAudioBackend>()) {
  slots_.reserve(64);
  free_.reserve(64);
}

AudioSystem& AudioSystem::Get() {
  // The constructor is private, so std::make_unique could not call it.
  if (!g_system) g_system.reset(new AudioSystem());
  return *g_system;
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) return;
  backend_ = std::move(backend);
  // The new backend hears the buses' volumes and the listener as they stand.
  for (const BusState& b : buses_) backend_->SetBusVolume(*b.bus, b.volume);
  if (listenerSet_) backend_->SetListener(listenerPosition_, listenerForward_, listenerUp_);
}

bool AudioSystem::IsBankLoaded(std::string_view path) const {
  return std::find(bankPaths_.begin(), bankPaths_.end(), path) != bankPaths_.end();
}

bool AudioSystem::LoadBank(std::string_view path) {
  // Only a bank that loaded is remembered by its path, so a failed load is tried again at the next
  // call.
  if (IsBankLoaded(path)) return true;
  auto json = Resources::Load<JsonAsset>(path);
  if (!json) {
    Log::Warning("Audio bank \"" + std::string(path) + "\" not found");
    return false;
  }
  std::string error;
  auto bank = AudioBank::FromJson(json->root, path, &error);
  if (!bank) {
    Log::Warning(error);
    return false;
  }
  AddBank(std::move(bank), path);
  return true;
}

void AudioSystem::AddBank(std::shared_ptr<const AudioBank> bank, std::string_view path) {
  if (!bank) return;
  // Holding the bank keeps its descriptions in place; the indexes, slots and bus states all point
  // into it.
  banks_.push_back(std::move(bank));
  bankPaths_.emplace_back(path);
  Reindex();
}

// Rebuilds both indexes from the banks in load order, which is why the earlier of two equal events
// wins. The lists are unsorted while they fill, so duplicates are sought one by one; sorting comes
// last. The path keys are views of the strings inside the events.
void AudioSystem::Reindex() {
  byPath_.clear();
  byId_.clear();
  std::vector<BusState> buses;
  for (const auto& bank : banks_) {
    for (const EventDescription& e : bank->events) {
      const bool dupPath = std::any_of(byPath_.begin(), byPath_.end(), [&](auto& p) { return p.first == e.path; });
      const bool dupId = std::any_of(byId_.begin(), byId_.end(), [&](auto& p) { return p.first == e.id; });
      if (dupPath || dupId) {
        Log::Warning("Audio bank \"" + bank->name + "\": event \"" + e.path + "\" repeats a loaded path or id; the first stays");
        continue;
      }
      byPath_.emplace_back(e.path, &e);
      byId_.emplace_back(e.id, &e);
    }
    for (const BusDescription& b : bank->buses) {
      if (std::any_of(buses.begin(), buses.end(), [&](auto& s) { return s.bus->path == b.path; })) continue;
      // A bus keeps the volume it was set to across bank loads.
      float volume = b.volume;
      bool known = false;
      for (const BusState& old : buses_)
        if (old.bus->path == b.path) volume = old.volume, known = true;
      buses.push_back({&b, volume});
      // A backend takes 1 for a bus it has not heard of.
      if (!known && volume != 1.0f) backend_->SetBusVolume(b, volume);
    }
  }
  // Unlike the events, buses stay in load order. A Bus holds an index into this list, and since
  // banks are only added at the end, an index handed out earlier still means the same bus.
  buses_ = std::move(buses);
  std::sort(byPath_.begin(), byPath_.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::sort(byId_.begin(), byId_.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

const EventDescription* AudioSystem::FindEvent(std::string_view path) const {
  // The binary search relies on the sort in Reindex. It gives the first path not below the one
  // sought, so equality still has to be tested.
  auto it = std::lower_bound(byPath_.begin(), byPath_.end(), path, [](auto& p, std::string_view k) { return p.first < k; });
  return it != byPath_.end() && it->first == path ? it->second : nullptr;
}

const EventDescription* AudioSystem::FindEvent(const Guid& id) const {
  if (id.IsNull()) return nullptr;
  auto it = std::lower_bound(byId_.begin(), byId_.end(), id, [](auto& p, const Guid& k) { return p.first < k; });
  return it != byId_.end() && it->first == id ? it->second : nullptr;
}

Guid AudioSystem::Lookup(std::string_view path) const {
  const EventDescription* e = FindEvent(path);
  return e ? e->id : Guid{};
}

Bus AudioSystem::GetBus(std::string_view path) const {
  Bus b;
  for (std::size_t i = 0; i < buses_.size(); ++i)
    if (buses_[i].bus->path == path) b.slot_ = static_cast<int>(i);
  return b;
}

int AudioSystem::LiveInstanceCount() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.live; }));
}

double AudioSystem::Played(const Slot& s, double now) const {
  // With an offset of 2, a start 3 seconds ago and a pitch of 1.5, this gives 2 + 3 * 1.5 = 6.5
  // seconds.
  return s.offset + (now - s.startedAt) * static_cast<double>(s.pitch);
}

AudioSystem::State AudioSystem::Effective(const Slot& s) const {
  // A loop or an event of length 0 never ends by itself. The length is measured in sample time: 3
  // seconds at pitch 2 are over 1.5 seconds after the start.
  if (s.state == State::Playing && !s.event->loop && s.event->length > 0 && Played(s, Now()) >= s.event->length)
    return State::Stopped;
  if (s.state == State::Stopping && Now() >= s.stopAt) return State::Stopped;
  return s.state;
}

void AudioSystem::Free(std::uint32_t index) {
  Slot& s = slots_[index];
  s.live = false;
  s.released = false;
  s.event = nullptr;
  s.state = State::Stopped;
  // The new generation makes every older handle to this slot invalid. Zero is skipped on
  // wrap-around because it marks the default handle.
  if (++s.generation == 0) s.generation = 1;
  free_.push_back(index);
}

// The live test keeps a slot that is already free from entering the free list twice.
void AudioSystem::Sweep() {
  for (std::uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].live && slots_[i].released && Effective(slots_[i]) == State::Stopped) Free(i);
}

EventInstance AudioSystem::CreateInstance(const Guid& id) {
  const EventDescription* event = FindEvent(id);
  if (!event) return {};
  // Sweeping waits until no free slot is left, and the list grows only if the sweep finds none
  // either.
  if (free_.empty()) Sweep();
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    // Growing may move the slots, so handles keep an index, and a Slot pointer must not be held
    // across CreateInstance.
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.event = event;
  s.live = true;
  // A reused slot still carries its last owner's settings, so they are reset here. The two clock
  // fields are left alone, since start and stop write them before they are read.
  s.released = false;
  s.state = State::Stopped;
  s.offset = s.seekOnStart = 0;
  s.volume = 1;
  s.pitch = 1;
  const int n = std::min<int>(static_cast<int>(event->parameters.size()), kMaxParameters);
  for (int i = 0; i < n; ++i) s.parameters[i] = event->parameters[i].defaultValue;
  EventInstance h;
  h.index_ = index;
  h.generation_ = s.generation;
  backend_->Create(index, *event);
  return h;
}

AudioSystem::Slot* AudioSystem::Resolve(const EventInstance& h) {
  // A handle to slot 3 with generation 1 fails after that slot is freed, because Free has raised
  // its generation to 2, even if a new instance lives there.
  if (h.generation_ == 0 || h.index_ >= slots_.size()) return nullptr;
  Slot& s = slots_[h.index_];
  if (!s.live || s.generation != h.generation_) return nullptr;
  // A released instance that has stopped is gone.
  if (s.released && Effective(s) == State::Stopped) {
    Free(h.index_);
    return nullptr;
  }
  return &s;
}

Guid EventReference::Id() const { return path.empty() ? Guid{} : AudioSystem::Get().Lookup(path); }

// ---- EventInstance

bool EventInstance::isValid() const { return AudioSystem::Get().Resolve(*this) != nullptr; }

void EventInstance::start() const {
  AudioSystem& sys = AudioSystem::Get();
  AudioSystem::Slot* s = sys.Resolve(*this);
  if (!s) return;
  // Starting an instance that is playing or fading out begins it again, as state, start time and
  // offset are all replaced.
  s->state = AudioSystem::State::Playing;
  s->startedAt = Now();
  // A seek made while stopped applies to this start only.
  s->offset = s->seekOnStart;
  s->seekOnStart = 0;
  sys.backend_->Start(index_, *s->event);
}

void EventInstance::stop(StopMode mode) const {
  AudioSystem& sys = AudioSystem::Get();
  AudioSystem::Slot* s = sys.Resolve(*this);
  // A one-shot that has run out may still be stored as Playing. It is marked Stopped here, and the
  // backend is not told to stop it.
  if (!s || sys.Effective(*s) == AudioSystem::State::Stopped) {
    if (s) s->state = AudioSystem::State::Stopped;
    return;
  }
  // An event with no release time stops at once even when a fade is allowed.
  if (mode == StopMode::AllowFadeOut && s->event->release > 0) {
    // A second fading stop keeps the first deadline: with a release of 2 seconds, stops at 0 and 1
    // still end the sound at 2.
    if (s->state != AudioSystem::State::Stopping) {
      s->state = AudioSystem::State::Stopping;
      s->stopAt = Now() + s->event->release;
    }
  } else {
    s->state = AudioSystem::State::Stopped;
  }
  sys.backend_->Stop(index_, *s->event, mode);
}

void EventInstance::release() const {
  AudioSystem& sys = AudioSystem::Get();
  AudioSystem::Slot* s = sys.Resolve(*this);
  if (!s || s->released) return;
  s->released = true;
  sys.backend_->Release(index_, *s->event);
  // Freeing comes last because Free clears the slot's event, which the backend call above needs.
  if (sys.Effective(*s) == AudioSystem::State::Stopped) sys.Free(index_);
}

PlaybackState EventInstance::getPlaybackState() const {
  AudioSystem& sys = AudioSystem::Get();
  AudioSystem::Slot* s = sys.Resolve(*this);
  if (!s) return PlaybackState::Stopped;
  // Sustaining and Starting are never reported.
  switch (sys.Effective(*s)) {
    case AudioSystem::State::Playing: return PlaybackState::Playing;
    case AudioSystem::State::Stopping: return PlaybackState::Stopping;
    case AudioSystem::State::Stopped: break;
  }
  return PlaybackState::Stopped;
}

Result EventInstance::setParameterByName(std::string_view name, float value) const {
  AudioSystem& sys = AudioSystem::Get();
  AudioSystem::Slot* s = sys.Resolve(*this);
  if (!s) return Result::InvalidHandle;
  const auto& params = s->event->parameters;
  for (std::size_t i = 0; i < params.size() && i < AudioSystem::kMaxParameters; ++i) {
    if (params[i].name != name) continue;
    // NaN keeps the old value; others are held to the parameter's range.
    if (value == value) s->parameters[i] = std::clamp(value, params[i].minimum, params[i].maximum);
    // The backend gets the value as stored: 12 in a range of 0..10 arrives as 10, and NaN sends
    // the old value again.
    sys.backend_->SetParameter(index_, *s->event, params[i], s->parameters[i]);
    return Result::Ok;
  }
  return Result::ParameterNotFound;
}

Result EventInstance::getParameterByName(std::string_view name, float& value) const {
  AudioSystem& sys = AudioSystem::Get();
  AudioSystem::Slot* s = sys.Resolve(*this);
  if (!s) return Result::InvalidHandle;
  const auto& params = s->event->parameters;
  for (std::size_t i = 0; i < params.size() && i < AudioSystem::kMaxParameters; ++i) {
    if (params[i].name != name) continue;
    // This is the clamped value or the default; on either failure the caller's variable is left
    // untouched.
    value = s->parameters[i];
    return Result::Ok;
  }
  return Result::ParameterNotFound;
}

void EventInstance::set3DAttributes(const Vector3& position) const {
  AudioSystem& sys = AudioSystem::Get();
  // The position goes straight to the backend and is not kept in the slot.
  if (AudioSystem::Slot* s = sys.Resolve(*this)) sys.backend_->SetPosition(index_, *s->event, position);
}

void EventInstance::setVolume(float volume) const {
  AudioSystem& sys = AudioSystem::Get();
  AudioSystem::Slot* s = sys.Resolve(*this);
  if (!s || !(volume == volume)) return;
  s->volume = std::clamp(volume, 0.0f, 4.0f);
  sys.backend_->SetVolume(index_, *s->event, s->volume);
}

float EventInstance::getVolume() const {
  const AudioSystem::Slot* s = AudioSystem::Get().Resolve(*this);
  return s ? s->volume : 0.0f;
}

void EventInstance::setPitch(float pitch) const {
  AudioSystem& sys = AudioSystem::Get();
  AudioSystem::Slot* s = sys.Resolve(*this);
  if (!s || !(pitch == pitch)) return;
  // The sample played so far stays where it is; the rest runs at the new rate.
  const double now = Now();
  // This must happen before the pitch changes. Four seconds in at pitch 1, a change to 2 stores an
  // offset of 4, so a second later 6 seconds have played; without it the new rate would cover all
  // 5 seconds and give 10. A one-shot already past its length stays past it.
  if (s->state == AudioSystem::State::Playing) {
    s->offset = sys.Played(*s, now);
    s->startedAt = now;
  }
  s->pitch = std::clamp(pitch, 0.125f, 8.0f);
  sys.backend_->SetPitch(index_, *s->event, s->pitch);
}

float EventInstance::getPitch() const {
  const AudioSystem::Slot* s = AudioSystem::Get().Resolve(*this);
  return s ? s->pitch : 0.0f;
}

void EventInstance::setTimelinePosition(float seconds) const {
  AudioSystem& sys = AudioSystem::Get();
  AudioSystem::Slot* s = sys.Resolve(*this);
  if (!s || !(seconds == seconds)) return;
  seconds = std::max(seconds, 0.0f);
  // A length of 0 sets no upper limit. A playing one-shot moved to its full length counts as ended
  // at once.
  if (s->event->length > 0) seconds = std::min(seconds, s->event->length);
  // An instance that is fading out takes the other branch, so its seek waits for the next start.
  if (sys.Effective(*s) == AudioSystem::State::Playing) {
    s->offset = seconds;
    s->startedAt = Now();
  } else {
    s->seekOnStart = seconds;
  }
  sys.backend_->SetTimelinePosition(index_, *s->event, seconds);
}

void AudioSystem::SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) {
  const Vector3 f = forward.normalized(), u = up.normalized();
  // A unit axis has a squared length near 1, so 0.5 tells it from a zero one, and NaN fails as
  // well. The cross product's squared length is the squared sine of the angle between the axes, so
  // a pair within about 0.06 degrees of parallel is refused. Both axes change together or not at
  // all.
  if (f.sqrMagnitude() > 0.5f && u.sqrMagnitude() > 0.5f && Vector3::Cross(u, f).sqrMagnitude() > 1e-6f) {
    listenerForward_ = f;
    listenerUp_ = u;
  }
  // Tested apart from the axes: a position with a NaN part keeps the last one while good axes
  // still apply.
  if (position.x == position.x && position.y == position.y && position.z == position.z) listenerPosition_ = position;
  listenerSet_ = true;
  backend_->SetListener(listenerPosition_, listenerForward_, listenerUp_);
}

const EventDescription* EventInstance::description() const {
  AudioSystem::Slot* s = AudioSystem::Get().Resolve(*this);
  return s ? s->event : nullptr;
}

// ---- Bus

void Bus::setVolume(float volume) const {
  AudioSystem& sys = AudioSystem::Get();
  // The default Bus has slot -1 and stops here, as does a NaN volume.
  if (slot_ < 0 || slot_ >= static_cast<int>(sys.buses_.size()) || !(volume == volume)) return;
  // Bus volume has a floor of 0 but no ceiling, unlike an instance's.
  volume = std::max(volume, 0.0f);
  sys.buses_[slot_].volume = volume;
  sys.backend_->SetBusVolume(*sys.buses_[slot_].bus, volume);
}

float Bus::getVolume() const {
  AudioSystem& sys = AudioSystem::Get();
  return slot_ >= 0 && slot_ < static_cast<int>(sys.buses_.size()) ? sys.buses_[slot_].volume : 0.0f;
}

}  // namespace Engine::Audio
