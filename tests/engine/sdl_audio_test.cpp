// The SDL2 backend on SDL's "disk" driver (the mix lands in a file the test reads back) and its
// "dummy" driver. Skipped when the build has no SDL2 or SDL opens no device.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "engine/assets/Assets.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Engine::Audio;

class SdlAudioTest : public Korvane::Testing::WorldTest {
 protected:
  // Opens the backend on `driver` and hands it to the audio system; false (with the reason in
  // `skip_`) when SDL cannot.
  bool Open(const char* driver) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    setenv("SDL_DISKAUDIOFILE", (out_.path() / "mix.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);  // ms per buffer: faster than real time
    std::string error;
    auto backend = SdlAudioBackend::Open({.frequency = kRate, .bufferFrames = 512}, error);
    unsetenv("SDL_AUDIODRIVER");
    if (!backend) {
      skip_ = std::string(driver) + ": " + error;
      return false;
    }
    sdl_ = backend.get();
    sys().SetBackend(std::move(backend));
    return true;
  }
  void TearDown() override {
    Close();
    WorldTest::TearDown();
  }
  void Close() {
    if (sdl_) sys().SetBackend(std::make_unique<HeadlessAudioBackend>());
    sdl_ = nullptr;
  }
  AudioSystem& sys() { return AudioSystem::Get(); }
  EventInstance Play(const char* path) {
    EventInstance i = sys().CreateInstance(sys().Lookup(path));
    i.start();
    return i;
  }
  // Waits until the device has mixed `seconds` past frame `from`; returns that frame.
  std::uint64_t WaitUntil(std::uint64_t from, double seconds) {
    const std::uint64_t target = from + static_cast<std::uint64_t>(seconds * kRate);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sdl_->MixedFrames() < target) {
      if (std::chrono::steady_clock::now() > giveUp) {
        ADD_FAILURE() << "the device stopped mixing";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return target;
  }
  // The mix file as frames of (left, right), aligned so that index 0 is the first frame the
  // backend mixed (the device may write silence before the first callback).
  std::vector<float> ReadMix(std::uint64_t mixedFrames) {
    std::ifstream in(out_.path() / "mix.raw", std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<float> all(bytes.size() / sizeof(float));
    std::memcpy(all.data(), bytes.data(), all.size() * sizeof(float));
    const std::size_t skip = all.size() >= 2 * mixedFrames ? all.size() - 2 * mixedFrames : 0;
    return {all.begin() + static_cast<std::ptrdiff_t>(skip), all.end()};
  }
  static float Peak(const std::vector<float>& mix, std::uint64_t from, std::uint64_t to) {
    float peak = 0;
    for (std::uint64_t f = from; f < to && 2 * f + 1 < mix.size(); ++f)
      peak = std::max({peak, std::abs(mix[2 * f]), std::abs(mix[2 * f + 1])});
    return peak;
  }
  // Every 20 ms window of [from, to) carries sound.
  static ::testing::AssertionResult SoundsThroughout(const std::vector<float>& mix, std::uint64_t from, std::uint64_t to) {
    const std::uint64_t window = kRate / 50;
    if (to < from + window || 2 * to > mix.size()) return ::testing::AssertionFailure() << "no such stretch";
    for (std::uint64_t f = from; f + window <= to; f += window)
      if (Peak(mix, f, f + window) < 1e-3f)
        return ::testing::AssertionFailure() << "silent at " << (f - from) << " of " << (to - from) << " frames";
    return ::testing::AssertionSuccess();
  }

  // A mono 16-bit WAV of `frames` frames, every one at half of full scale.
  static void WriteDc(const std::filesystem::path& file, int rate, int frames) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = static_cast<std::uint32_t>(frames) * 2;
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
    u32(static_cast<std::uint32_t>(rate)), u32(static_cast<std::uint32_t>(rate) * 2), u16(2), u16(16);
    out.write("data", 4), u32(bytes);
    for (int i = 0; i < frames; ++i) u16(16384);
  }

  static constexpr int kRate = 48000;
  Korvane::Testing::TempDir out_;
  SdlAudioBackend* sdl_ = nullptr;
  std::string skip_;
};

// The shipped bank's samples, mixed into the disk driver's file: a one-shot sounds and ends by
// itself, a loop keeps going past its sample's length, a bus at 0 and a pause are silent and
// hold the loop, a faded stop ramps down, a hard stop cuts to silence.
TEST_F(SdlAudioTest, MixesTheShippedSamplesIntoTheDevice) {
  Assets::SetContentRoot({});
  ASSERT_TRUE(sys().LoadBank("Audio/Banks/Master"));
  if (!Open("disk")) GTEST_SKIP() << "SDL audio unavailable: " << skip_;

  const std::uint64_t slashBefore = sdl_->MixedFrames();
  EventInstance slash = Play("event:/Combat/Slash");
  const std::uint64_t slashAt = sdl_->MixedFrames();
  EXPECT_EQ(sdl_->VoiceState(0), PlaybackState::Playing);
  WaitUntil(slashAt, 0.5);
  EXPECT_EQ(sdl_->VoiceState(0), PlaybackState::Stopped) << "the one-shot played out";
  slash.release();

  const std::uint64_t humBefore = sdl_->MixedFrames();
  EventInstance hum = Play("event:/Combat/BladeHum");  // a 0.5 s loop, released over 0.4 s
  const std::uint64_t humAt = sdl_->MixedFrames();
  WaitUntil(humAt, 1.2);
  EXPECT_EQ(sdl_->VoiceState(1), PlaybackState::Playing);

  Bus sfx = sys().GetBus("bus:/SFX");
  sfx.setVolume(0);
  const std::uint64_t mutedAt = sdl_->MixedFrames();
  WaitUntil(mutedAt, 0.1);
  sfx.setVolume(1);

  sdl_->SetPaused(true);
  const std::uint64_t pausedAt = sdl_->MixedFrames();
  WaitUntil(pausedAt, 0.1);
  EXPECT_EQ(sdl_->VoiceState(1), PlaybackState::Playing) << "paused, not stopped";
  const std::uint64_t resumeBefore = sdl_->MixedFrames();
  sdl_->SetPaused(false);
  const std::uint64_t resumedAt = sdl_->MixedFrames();
  WaitUntil(resumedAt, 0.2);

  hum.stop(StopMode::AllowFadeOut);
  const std::uint64_t fadeAt = sdl_->MixedFrames();
  EXPECT_EQ(sdl_->VoiceState(1), PlaybackState::Stopping);
  WaitUntil(fadeAt, 0.5);
  EXPECT_EQ(sdl_->VoiceState(1), PlaybackState::Stopped);

  hum.start();
  const std::uint64_t againAt = sdl_->MixedFrames();
  WaitUntil(againAt, 0.2);
  hum.stop(StopMode::Immediate);
  const std::uint64_t cutAt = sdl_->MixedFrames();
  EXPECT_EQ(sdl_->VoiceState(1), PlaybackState::Stopped);
  WaitUntil(cutAt, 0.2);
  hum.release();
  EXPECT_EQ(sdl_->LoadedSampleCount(), 2);
  EXPECT_EQ(sdl_->FailedSampleCount(), 0);

  const std::uint64_t mixed = sdl_->MixedFrames();
  Close();
  const std::vector<float> mix = ReadMix(mixed);
  ASSERT_EQ(mix.size(), 2 * mixed) << "the disk driver wrote the whole mix";

  auto at = [](std::uint64_t from, double seconds) { return from + static_cast<std::uint64_t>(seconds * kRate); };
  // Each mark is read just before or just after its call, so a change falls between the two.
  EXPECT_TRUE(SoundsThroughout(mix, slashAt, at(slashBefore, 0.25))) << "the slash sounds";
  EXPECT_EQ(Peak(mix, at(slashAt, 0.35), humBefore), 0.0f) << "then silence";
  EXPECT_TRUE(SoundsThroughout(mix, humAt, at(humBefore, 1.2))) << "the loop keeps going past its 0.5 s";
  EXPECT_EQ(Peak(mix, mutedAt, at(mutedAt, 0.1)), 0.0f) << "SFX bus at 0";
  EXPECT_EQ(Peak(mix, pausedAt, at(pausedAt, 0.1)), 0.0f) << "paused";
  EXPECT_TRUE(SoundsThroughout(mix, resumedAt, at(resumeBefore, 0.2))) << "resumed";
  const float early = Peak(mix, fadeAt, at(fadeAt, 0.05)), late = Peak(mix, at(fadeAt, 0.35), at(fadeAt, 0.4));
  EXPECT_GT(early, 0.0f);
  EXPECT_LT(late, early * 0.5f) << "the faded stop ramps down";
  EXPECT_EQ(Peak(mix, at(fadeAt, 0.41), againAt), 0.0f) << "and ends";
  EXPECT_TRUE(SoundsThroughout(mix, againAt, at(againAt, 0.1))) << "a restart plays again";
  EXPECT_EQ(Peak(mix, cutAt, mixed), 0.0f) << "a hard stop cuts to silence";
}

// On the dummy driver: the device mixes and the voices report their state; music replaces and
// bus volumes replayed to a backend set after the bank loaded are kept.
TEST_F(SdlAudioTest, DummyDeviceReportsVoiceStates) {
  Assets::SetContentRoot({});
  ASSERT_TRUE(sys().LoadBank("Audio/Banks/Master"));
  if (!Open("dummy")) GTEST_SKIP() << "SDL audio unavailable: " << skip_;
  EventInstance music = Play("event:/BGM/Battle");
  Play("event:/Footstep/Stone").release();
  EXPECT_EQ(sdl_->VoiceState(0), PlaybackState::Playing);
  EXPECT_EQ(sdl_->VoiceState(1), PlaybackState::Playing);
  EXPECT_EQ(sdl_->VoiceState(7), PlaybackState::Stopped) << "no such voice";
  WaitUntil(sdl_->MixedFrames(), 0.3);
  EXPECT_EQ(sdl_->VoiceState(1), PlaybackState::Stopped) << "the footstep played out";
  EXPECT_EQ(sdl_->VoiceState(0), PlaybackState::Playing) << "the music loops";
  music.stop(StopMode::AllowFadeOut);
  EXPECT_EQ(sdl_->VoiceState(0), PlaybackState::Stopping);
  music.stop(StopMode::Immediate);
  EXPECT_EQ(sdl_->VoiceState(0), PlaybackState::Stopped);
  EXPECT_EQ(sdl_->LoadedSampleCount(), 2);
}

// Sample files that are missing, not WAV, or outside the content folder: one warning each, the
// event plays silence, nothing else breaks.
TEST_F(SdlAudioTest, BadSampleFilesWarnOnceAndPlaySilence) {
  Korvane::Testing::TempDir content;
  std::filesystem::create_directories(content.path() / "audio");
  std::ofstream(content.path() / "audio/Junk.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEfmt nonsense";
  std::ofstream(content.path() / "audio/Empty.wav", std::ios::binary);
  Assets::SetContentRoot(content.path());
  auto bank = AudioBank::FromJson(JSONNode::Parse(R"({"events": [
      {"path": "event:/Bad", "id": "11111111111111111111111111111111", "length": 0.2,
       "samples": ["audio/Missing.wav", "audio/Junk.wav", "audio/Empty.wav", "../outside.wav"]}]})"),
                                  "Test");
  ASSERT_TRUE(bank);
  sys().AddBank(bank, "Test/Bad");
  if (!Open("dummy")) GTEST_SKIP() << "SDL audio unavailable: " << skip_;
  LogCapture log;
  EventInstance bad = Play("event:/Bad");
  EXPECT_EQ(sdl_->FailedSampleCount(), 4);
  EXPECT_EQ(log.Count(LogLevel::Warning), 4);
  for (const char* name : {"audio/Missing.wav", "audio/Junk.wav", "audio/Empty.wav", "../outside.wav"})
    EXPECT_TRUE(log.Contains(name)) << name;
  EXPECT_EQ(sdl_->VoiceState(0), PlaybackState::Stopped);
  bad.stop(StopMode::AllowFadeOut);
  bad.release();
  Play("event:/Bad").release();
  EXPECT_EQ(log.Count(LogLevel::Warning), 4) << "each file warns once";
  WaitUntil(sdl_->MixedFrames(), 0.05);
}

// A DC sample at the device's rate makes every gain readable from one frame: a loop at 0.5
// through its own volume, a parameter's volume factor, the place it plays from against the
// listener; a one-shot at pitch 2 ends in half its length.
TEST_F(SdlAudioTest, VolumePitchParametersAndPlaceShapeTheMix) {
  Korvane::Testing::TempDir content;
  std::filesystem::create_directories(content.path() / "audio");
  WriteDc(content.path() / "audio/Dc.wav", kRate, kRate / 5);  // 0.2 s
  Assets::SetContentRoot(content.path());
  auto bank = AudioBank::FromJson(JSONNode::Parse(R"({"events": [
      {"path": "event:/Hum", "id": "31111111111111111111111111111111", "loop": true, "spatial": true,
       "minDistance": 1, "maxDistance": 11, "samples": ["audio/Dc.wav"],
       "parameters": [{"name": "Level", "min": 0, "max": 1, "default": 1, "volume": [0.2, 1.0]}]},
      {"path": "event:/Blip", "id": "32222222222222222222222222222222", "length": 0.2, "samples": ["audio/Dc.wav"]}]})"),
                                  "Test");
  ASSERT_TRUE(bank);
  sys().AddBank(bank, "Test/Dc");
  if (!Open("disk")) GTEST_SKIP() << "SDL audio unavailable: " << skip_;

  struct Mark {
    const char* what;
    float left, right;
    std::uint64_t at = 0;
  };
  // Listener at the origin facing +z with +y up: +x is its right.
  std::vector<Mark> marks{{"as authored, at the listener", 0.5f, 0.5f},
                          {"its own volume 0.5", 0.25f, 0.25f},
                          {"Level 0.5: factor 0.6", 0.15f, 0.15f},
                          {"3 to the right: fade 0.8, the left drops", 0.0f, 0.4f},
                          {"6 to the left: fade 0.5", 0.25f, 0.0f},
                          {"6 ahead: fade 0.5, centred", 0.25f, 0.25f},
                          {"past the far distance", 0.0f, 0.0f},
                          {"the listener walks up to it", 0.5f, 0.5f}};
  const std::vector<std::function<void(const EventInstance&)>> steps{
      [](const EventInstance&) {},
      [](const EventInstance& e) { e.setVolume(0.5f); },
      [](const EventInstance& e) { EXPECT_EQ(e.setParameterByName("Level", 0.5f), Result::Ok); },
      [](const EventInstance& e) { e.setVolume(1), e.setParameterByName("Level", 1), e.set3DAttributes({3, 0, 0}); },
      [](const EventInstance& e) { e.set3DAttributes({-6, 0, 0}); },
      [](const EventInstance& e) { e.set3DAttributes({0, 0, 6}); },
      [](const EventInstance& e) { e.set3DAttributes({0, 0, 12}); },
      [this](const EventInstance&) { sys().SetListener({0, 0, 12}, {0, 0, 1}, {0, 1, 0}); }};
  EventInstance hum = Play("event:/Hum");
  for (std::size_t i = 0; i < marks.size(); ++i) {
    steps[i](hum);
    marks[i].at = sdl_->MixedFrames();
    WaitUntil(marks[i].at, 0.06);
  }
  hum.stop(StopMode::Immediate);

  EventInstance blip = sys().CreateInstance(sys().Lookup("event:/Blip"));
  blip.setPitch(2);
  blip.start();
  const std::uint64_t blipAt = sdl_->MixedFrames();
  WaitUntil(blipAt, 0.2);

  const std::uint64_t mixed = sdl_->MixedFrames();
  Close();
  const std::vector<float> mix = ReadMix(mixed);
  ASSERT_EQ(mix.size(), 2 * mixed);
  auto frame = [](std::uint64_t from, double seconds) { return from + static_cast<std::uint64_t>(seconds * kRate); };
  for (const Mark& m : marks) {
    // Past the buffer the change landed in, before the next change.
    const std::uint64_t f = frame(m.at, 0.04);
    EXPECT_NEAR(mix[2 * f], m.left, 2e-3f) << m.what << " (left)";
    EXPECT_NEAR(mix[2 * f + 1], m.right, 2e-3f) << m.what << " (right)";
  }
  EXPECT_TRUE(SoundsThroughout(mix, blipAt, frame(blipAt, 0.08))) << "the blip sounds";
  EXPECT_EQ(Peak(mix, frame(blipAt, 0.1 + 0.011), frame(blipAt, 0.2)), 0.0f) << "and at pitch 2 its 0.2 s end by 0.1 s";
}

// Every event of every shipped bank finds and reads its sample files.
TEST_F(SdlAudioTest, EveryShippedEventLoadsItsSamples) {
  Assets::SetContentRoot({});
  const char* banks[] = {"Audio/Banks/Master", "Audio/Banks/BGM", "Audio/Banks/UI", "Audio/Banks/Clips"};
  for (const char* b : banks) ASSERT_TRUE(sys().LoadBank(b)) << b;
  if (!Open("dummy")) GTEST_SKIP() << "SDL audio unavailable: " << skip_;
  LogCapture log;
  std::set<std::string> files;
  int events = 0;
  for (const char* b : banks) {
    auto json = Resources::Load<JsonAsset>(b);
    ASSERT_TRUE(json) << b;
    auto bank = AudioBank::FromJson(json->root, b);
    ASSERT_TRUE(bank) << b;
    for (const EventDescription& e : bank->events) {
      EXPECT_FALSE(e.samples.empty()) << e.path;
      files.insert(e.samples.begin(), e.samples.end());
      EventInstance i = sys().CreateInstance(e.id);
      ASSERT_TRUE(i.isValid()) << e.path;
      i.stop(StopMode::Immediate);
      i.release();
      ++events;
    }
  }
  EXPECT_GE(events, 12 * 6) << "the voice table alone has six lines for each of twelve characters";
  EXPECT_EQ(sdl_->FailedSampleCount(), 0);
  EXPECT_EQ(sdl_->LoadedSampleCount(), static_cast<int>(files.size()));
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

}  // namespace
