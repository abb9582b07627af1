/*
 * Records audio calls in memory instead of playing sound. Each backend method builds an AudioCall
 * through the Call helper, adds the values that belong to its kind and passes it to Record, which
 * bounds the list. Events, parameters and buses are kept as pointers, so their descriptions must
 * outlive the recorded calls.
 */
#include "engine/audio/AudioBackend.h"

namespace Engine::Audio {

// A capacity of 0 becomes 1, since Record needs room for at least the newest call.
HeadlessAudioBackend::HeadlessAudioBackend(std::size_t capacity) : capacity_(capacity ? capacity : 1) {
  calls_.reserve(capacity_);
}

namespace {
// Fields that a kind does not use keep their AudioCall defaults.
AudioCall Call(AudioCall::Kind kind, std::uint32_t instance, const EventDescription* event) {
  AudioCall c;
  c.kind = kind;
  c.instance = instance;
  c.event = event;
  return c;
}
}  // namespace

// With a capacity of 5, the sixth call drops the oldest (5 + 1) / 2 = 3 and leaves 2 before it is
// added. Rounding up matters at capacity 1, where 1 / 2 would drop nothing and the list would grow
// past its limit.
void HeadlessAudioBackend::Record(const AudioCall& call) {
  // Full: the older half goes at once, so a long run costs no shift per call.
  if (calls_.size() >= capacity_) calls_.erase(calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>((capacity_ + 1) / 2));
  calls_.push_back(call);
}

void HeadlessAudioBackend::Create(std::uint32_t instance, const EventDescription& event) {
  Record(Call(AudioCall::Kind::Create, instance, &event));
}
void HeadlessAudioBackend::Start(std::uint32_t instance, const EventDescription& event) {
  Record(Call(AudioCall::Kind::Start, instance, &event));
}
void HeadlessAudioBackend::Stop(std::uint32_t instance, const EventDescription& event, StopMode mode) {
  AudioCall c = Call(AudioCall::Kind::Stop, instance, &event);
  c.mode = mode;
  Record(c);
}
void HeadlessAudioBackend::Release(std::uint32_t instance, const EventDescription& event) {
  Record(Call(AudioCall::Kind::Release, instance, &event));
}
void HeadlessAudioBackend::SetParameter(std::uint32_t instance, const EventDescription& event,
                                        const ParameterDescription& parameter, float value) {
  AudioCall c = Call(AudioCall::Kind::SetParameter, instance, &event);
  c.parameter = &parameter;
  c.value = value;
  Record(c);
}
void HeadlessAudioBackend::SetPosition(std::uint32_t instance, const EventDescription& event, const Vector3& position) {
  AudioCall c = Call(AudioCall::Kind::SetPosition, instance, &event);
  c.position = position;
  Record(c);
}
// The volume goes into the same value field that pitch, timeline position, parameters and bus
// volume use; kind tells them apart.
void HeadlessAudioBackend::SetVolume(std::uint32_t instance, const EventDescription& event, float volume) {
  AudioCall c = Call(AudioCall::Kind::SetVolume, instance, &event);
  c.value = volume;
  Record(c);
}
void HeadlessAudioBackend::SetPitch(std::uint32_t instance, const EventDescription& event, float pitch) {
  AudioCall c = Call(AudioCall::Kind::SetPitch, instance, &event);
  c.value = pitch;
  Record(c);
}
void HeadlessAudioBackend::SetTimelinePosition(std::uint32_t instance, const EventDescription& event, float seconds) {
  AudioCall c = Call(AudioCall::Kind::SetTimelinePosition, instance, &event);
  c.value = seconds;
  Record(c);
}
// The listener belongs to no event instance, so the call carries instance 0 and a null event; code
// reading the list must check before following the event pointer.
void HeadlessAudioBackend::SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) {
  AudioCall c = Call(AudioCall::Kind::SetListener, 0, nullptr);
  c.position = position;
  c.forward = forward;
  c.up = up;
  Record(c);
}
// Here too the event is null, and the bus pointer says what the volume applies to.
void HeadlessAudioBackend::SetBusVolume(const BusDescription& bus, float volume) {
  AudioCall c = Call(AudioCall::Kind::SetBusVolume, 0, nullptr);
  c.bus = &bus;
  c.value = volume;
  Record(c);
}

}  // namespace Engine::Audio
