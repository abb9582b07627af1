#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/json/JSONNode.h"
#include "engine/services/Haptics.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Engine::Audio;
using Kind = AudioCall::Kind;

class AudioTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Assets::SetContentRoot({});
    ASSERT_TRUE(sys().LoadBank("Audio/Banks/Master"));
  }
  AudioSystem& sys() { return AudioSystem::Get(); }
  const std::vector<AudioCall>& calls() { return sys().headless()->calls(); }
  Guid Id(const char* path) { return sys().Lookup(path); }
};

TEST(AudioGuid, ParsesBracedDashedOrPlainHexOnly) {
  Guid g;
  ASSERT_TRUE(Guid::TryParse("{d7aa6e1f-2bbd-4474-b0d1-da790e275deb}", g));
  EXPECT_EQ(g.ToString(), "{d7aa6e1f-2bbd-4474-b0d1-da790e275deb}");
  Guid plain;
  ASSERT_TRUE(Guid::TryParse("D7AA6E1F2BBD4474B0D1DA790E275DEB", plain));
  EXPECT_EQ(plain, g);
  for (const char* bad : {"", "{}", "d7aa6e1f", "d7aa6e1f2bbd4474b0d1da790e275deb00", "g7aa6e1f2bbd4474b0d1da790e275deb"}) {
    Guid out = g;
    EXPECT_FALSE(Guid::TryParse(bad, out)) << bad;
    EXPECT_EQ(out, g) << bad;
  }
  EXPECT_TRUE(Guid{}.IsNull());
}

// The shipped bank: the slash, a loop, battle and boss music, by path and by id.
TEST_F(AudioTest, ShippedBankNamesItsEventsByPathAndId) {
  const EventDescription* slash = sys().FindEvent("event:/Combat/Slash");
  ASSERT_TRUE(slash);
  EXPECT_FALSE(slash->loop);
  EXPECT_GT(slash->length, 0);
  EXPECT_EQ(sys().FindEvent(slash->id), slash);
  const EventDescription* loop = sys().FindEvent("event:/Combat/BladeHum");
  ASSERT_TRUE(loop);
  EXPECT_TRUE(loop->loop);
  EXPECT_GT(loop->release, 0);
  for (const char* music : {"event:/BGM/Battle", "event:/BGM/Boss"}) {
    const EventDescription* e = sys().FindEvent(music);
    ASSERT_TRUE(e) << music;
    EXPECT_TRUE(e->loop);
    EXPECT_TRUE(e->FindParameter("Intensity"));
  }
  EXPECT_TRUE(sys().Lookup("event:/Nope").IsNull());
  EXPECT_EQ(EventReference{"event:/Combat/Slash"}.Id(), slash->id);
  EXPECT_TRUE(EventReference{"event:/Nope"}.IsNull());
  EXPECT_TRUE(EventReference{}.IsNull());
  EXPECT_FALSE(sys().CreateInstance(Guid{}).isValid());
  EXPECT_TRUE(sys().GetBus("bus:/BGM").isValid());
  EXPECT_FALSE(sys().GetBus("bus:/Nope").isValid());
}

TEST_F(AudioTest, MalformedBankEntriesAreDroppedWithAWarning) {
  LogCapture log;
  auto bank = AudioBank::FromJson(JSONNode::Parse(R"({"events": [
      {"path": "event:/A", "id": "00000000000000000000000000000000"},
      {"path": "event:/B", "id": "nope"},
      {"id": "11111111111111111111111111111111"},
      {"path": "event:/C", "id": "22222222222222222222222222222222", "length": -3, "release": "x",
       "parameters": [{"name": "P", "min": 1, "max": 0, "default": 9}]}],
      "buses": [{"volume": 0.5}]})"),
                                  "Test");
  ASSERT_TRUE(bank);
  ASSERT_EQ(bank->events.size(), 1u);
  EXPECT_EQ(bank->events[0].length, 0);
  EXPECT_EQ(bank->events[0].release, 0);
  EXPECT_EQ(bank->events[0].parameters[0].minimum, 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 4);
  EXPECT_FALSE(AudioBank::FromJson(JSONNode::Parse("[1]"), "Test"));
  EXPECT_FALSE(sys().LoadBank("Audio/Banks/Missing"));
}

// States run on real time: a one-shot ends after its length, a faded stop takes the release,
// a hard stop ends at once, and all of it while the game is paused.
TEST_F(AudioTest, PlaybackStateRunsOnRealTime) {
  Time::SetTimeScale(0);
  EventInstance slash = sys().CreateInstance(Id("event:/Combat/Slash"));
  EXPECT_EQ(slash.getPlaybackState(), PlaybackState::Stopped);
  slash.start();
  EXPECT_EQ(slash.getPlaybackState(), PlaybackState::Playing);
  Frames(30, 0.01f);  // 0.3 s of 0.35
  EXPECT_EQ(slash.getPlaybackState(), PlaybackState::Playing);
  Frames(10, 0.01f);
  EXPECT_EQ(slash.getPlaybackState(), PlaybackState::Stopped);

  EventInstance music = sys().CreateInstance(Id("event:/BGM/Battle"));
  music.start();
  Frames(100, 0.1f);
  EXPECT_EQ(music.getPlaybackState(), PlaybackState::Playing);  // loops until stopped
  music.stop(StopMode::AllowFadeOut);
  EXPECT_EQ(music.getPlaybackState(), PlaybackState::Stopping);
  Frames(16, 0.1f);
  EXPECT_EQ(music.getPlaybackState(), PlaybackState::Stopped);
  music.start();
  music.stop(StopMode::Immediate);
  EXPECT_EQ(music.getPlaybackState(), PlaybackState::Stopped);
  EXPECT_EQ(calls().back().kind, Kind::Stop);
  EXPECT_EQ(calls().back().mode, StopMode::Immediate);
}

// A released instance plays out, then its handle goes invalid and its slot is reused.
TEST_F(AudioTest, ReleasedInstancesPlayOutAndFreeTheirSlot) {
  EventInstance a = sys().CreateInstance(Id("event:/Combat/Slash"));
  a.start();
  a.release();
  EXPECT_TRUE(a.isValid());
  Frames(40, 0.01f);
  EXPECT_FALSE(a.isValid());
  EXPECT_EQ(a.getPlaybackState(), PlaybackState::Stopped);
  a.start();  // nothing on a dead handle
  EXPECT_EQ(calls().back().kind, Kind::Release);
  EventInstance b = sys().CreateInstance(Id("event:/Combat/Slash"));
  EXPECT_TRUE(b.isValid());
  EXPECT_FALSE(a.isValid());
  EXPECT_EQ(sys().LiveInstanceCount(), 1);
  b.stop(StopMode::Immediate);
  b.release();
  EXPECT_FALSE(b.isValid());
}

TEST_F(AudioTest, ParametersAndBusesAreHeldToTheirRanges) {
  EventInstance music = sys().CreateInstance(Id("event:/BGM/Boss"));
  float v = -1;
  ASSERT_EQ(music.getParameterByName("Intensity", v), Result::Ok);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(music.setParameterByName("Intensity", 7), Result::Ok);
  music.getParameterByName("Intensity", v);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(calls().back().kind, Kind::SetParameter);
  EXPECT_EQ(calls().back().value, 1);
  EXPECT_EQ(music.setParameterByName("Tempo", 1), Result::ParameterNotFound);
  EXPECT_EQ(EventInstance{}.setParameterByName("Intensity", 1), Result::InvalidHandle);
  Bus bgm = sys().GetBus("bus:/BGM");
  bgm.setVolume(0.25f);
  EXPECT_EQ(bgm.getVolume(), 0.25f);
  bgm.setVolume(-1);
  EXPECT_EQ(bgm.getVolume(), 0);
  EXPECT_EQ(calls().back().kind, Kind::SetBusVolume);
  EXPECT_EQ(calls().back().bus->path, "bus:/BGM");
}

// The record is bounded: when full, the older half goes and the newest call stays last.
TEST(HeadlessAudioBackend, RecordIsBoundedAndKeepsTheNewest) {
  HeadlessAudioBackend backend(4);
  BusDescription bus{"bus:/SFX"};
  for (int i = 0; i < 5; ++i) backend.SetBusVolume(bus, static_cast<float>(i));
  ASSERT_EQ(backend.calls().size(), 3u);
  EXPECT_EQ(backend.calls().front().value, 2);
  EXPECT_EQ(backend.calls().back().value, 4);
}

TEST_F(AudioTest, HapticsRecordClipsAndPulsesOnlyWhileOn) {
  auto clip = HapticClip::Load("Haptics/HitHeavy");
  ASSERT_TRUE(clip);
  EXPECT_GT(clip->duration, 0);
  EXPECT_FALSE(clip->points.empty());
  Haptics::PlayClip(clip.get());
  Haptics::PlayEmphasis(1.7f, 0.25f);
  Haptics::SetEnabled(false);
  Haptics::PlayClip(clip.get());
  Haptics::PlayEmphasis(0.5f, 0.5f);
  Haptics::SetEnabled(true);
  const auto& c = Haptics::Calls();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].clip, clip.get());
  EXPECT_EQ(c[1].kind, Haptics::Call::Kind::Emphasis);
  EXPECT_EQ(c[1].amplitude, 1.0f);
  EXPECT_EQ(c[1].frequency, 0.25f);
  EXPECT_FALSE(c[2].enabled);
  EXPECT_TRUE(c[3].enabled);
}

}  // namespace
