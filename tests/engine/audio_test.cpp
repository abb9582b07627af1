/*
 * Checks audio banks, event instances, buses, the listener and haptics through a headless backend
 * that keeps a record of the calls it receives. The fixture loads the shipped bank; tests look up
 * an event id, create an instance from it and drive it through start, stop, seek and release.
 * Stepping frames between those calls moves the clock that playback states depend on. Results are
 * read both from the handle and from the newest record entry, so the order of calls in a test
 * decides what that entry is.
 */
#include <gtest/gtest.h>

#include <limits>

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
  // The base set-up runs first, then the content root is reset, and only then is the bank loaded,
  // since loading resolves its path under that root. A failed ASSERT here keeps the test body from
  // running against an empty bank.
  void SetUp() override {
    WorldTest::SetUp();
    Assets::SetContentRoot({});
    ASSERT_TRUE(sys().LoadBank("Audio/Banks/Master"));
  }
  AudioSystem& sys() { return AudioSystem::Get(); }
  // Returns the live record by reference, so back() means the newest call at the moment it is
  // evaluated, not at the start of the test.
  const std::vector<AudioCall>& calls() { return sys().headless()->calls(); }
  Guid Id(const char* path) { return sys().Lookup(path); }
};

// Case, braces and dashes do not matter on input, while ToString gives the lower-case braced form.
// The rejected inputs are empty, empty braces, 8 digits, 34 digits, and 32 characters with a
// non-hex one in front.
TEST(AudioGuid, ParsesBracedDashedOrPlainHexOnly) {
  Guid g;
  ASSERT_TRUE(Guid::TryParse("{d7aa6e1f-2bbd-4474-b0d1-da790e275deb}", g));
  EXPECT_EQ(g.ToString(), "{d7aa6e1f-2bbd-4474-b0d1-da790e275deb}");
  Guid plain;
  ASSERT_TRUE(Guid::TryParse("D7AA6E1F2BBD4474B0D1DA790E275DEB", plain));
  EXPECT_EQ(plain, g);
  for (const char* bad : {"", "{}", "d7aa6e1f", "d7aa6e1f2bbd4474b0d1da790e275deb00", "g7aa6e1f2bbd4474b0d1da790e275deb"}) {
    // The output starts as a known id so that a failed parse which wrote even part of it would
    // show up in the second check.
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
  // Comparing pointers, not fields, shows that path and id lead to the same description object.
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
  // An unknown path gives the null id rather than an error, and the null id in turn gives an
  // invalid instance, so a bad name carries through to a handle that can be tested with isValid.
  EXPECT_TRUE(sys().Lookup("event:/Nope").IsNull());
  EXPECT_EQ(EventReference{"event:/Combat/Slash"}.Id(), slash->id);
  EXPECT_TRUE(EventReference{"event:/Nope"}.IsNull());
  EXPECT_TRUE(EventReference{}.IsNull());
  EXPECT_FALSE(sys().CreateInstance(Guid{}).isValid());
  EXPECT_TRUE(sys().GetBus("bus:/BGM").isValid());
  EXPECT_FALSE(sys().GetBus("bus:/Nope").isValid());
}

// Of the four events only C survives: the others have a null id, an unreadable id or no path. C is
// repaired instead of dropped, with length -3 and release "x" both read as 0 and the reversed
// range 1..0 given a minimum of 0.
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
  // A document that is not an object gives no bank at all, and a missing bank file makes LoadBank
  // return false.
  EXPECT_FALSE(AudioBank::FromJson(JSONNode::Parse("[1]"), "Test"));
  EXPECT_FALSE(sys().LoadBank("Audio/Banks/Missing"));
}

// States run on real time: a one-shot ends after its length, a faded stop takes the release,
// a hard stop ends at once, and all of it while the game is paused.
TEST_F(AudioTest, PlaybackStateRunsOnRealTime) {
  // With the time scale at zero game time stands still, so every state change below must come from
  // real time.
  Time::SetTimeScale(0);
  EventInstance slash = sys().CreateInstance(Id("event:/Combat/Slash"));
  EXPECT_EQ(slash.getPlaybackState(), PlaybackState::Stopped);
  slash.start();
  EXPECT_EQ(slash.getPlaybackState(), PlaybackState::Playing);
  Frames(30, 0.01f);  // 0.3 s of 0.35
  EXPECT_EQ(slash.getPlaybackState(), PlaybackState::Playing);
  // Ten more frames bring the total to 0.40 s, past the 0.35 s end.
  Frames(10, 0.01f);
  EXPECT_EQ(slash.getPlaybackState(), PlaybackState::Stopped);

  EventInstance music = sys().CreateInstance(Id("event:/BGM/Battle"));
  music.start();
  // Ten seconds of playback, after which a looping event must still report Playing.
  Frames(100, 0.1f);
  EXPECT_EQ(music.getPlaybackState(), PlaybackState::Playing);  // loops until stopped
  music.stop(StopMode::AllowFadeOut);
  EXPECT_EQ(music.getPlaybackState(), PlaybackState::Stopping);
  // 1.6 s has to cover the release of this event; a bank with a longer fade would leave it in
  // Stopping here.
  Frames(16, 0.1f);
  EXPECT_EQ(music.getPlaybackState(), PlaybackState::Stopped);
  // A stopped instance can be started again, and the immediate stop then skips Stopping without
  // needing a frame.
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
  // Release does not cut the sound: the handle stays valid while the instance is still playing.
  EXPECT_TRUE(a.isValid());
  Frames(40, 0.01f);
  EXPECT_FALSE(a.isValid());
  EXPECT_EQ(a.getPlaybackState(), PlaybackState::Stopped);
  a.start();  // nothing on a dead handle
  // The newest record is still the release, so neither the natural end nor the start on the dead
  // handle reached the backend as a later call.
  EXPECT_EQ(calls().back().kind, Kind::Release);
  EventInstance b = sys().CreateInstance(Id("event:/Combat/Slash"));
  EXPECT_TRUE(b.isValid());
  // The old handle must stay invalid after a new instance is created, otherwise it could control a
  // sound it never started.
  EXPECT_FALSE(a.isValid());
  EXPECT_EQ(sys().LiveInstanceCount(), 1);
  b.stop(StopMode::Immediate);
  // Releasing an instance that is already stopped frees it at once, with no frame in between.
  b.release();
  EXPECT_FALSE(b.isValid());
}

TEST_F(AudioTest, ParametersAndBusesAreHeldToTheirRanges) {
  EventInstance music = sys().CreateInstance(Id("event:/BGM/Boss"));
  // Seeded with a value outside the range so the read has to overwrite it.
  float v = -1;
  ASSERT_EQ(music.getParameterByName("Intensity", v), Result::Ok);
  EXPECT_EQ(v, 0);
  // A value out of range is not an error: 7 is accepted, stored as 1, and the backend is told 1 as
  // well. An unknown name and a default-made handle each have their own result code.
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
  // Values 0 to 3 fill the four places. The fifth call finds the record full, drops 0 and 1, and
  // appends 4, which leaves 2, 3, 4.
  for (int i = 0; i < 5; ++i) backend.SetBusVolume(bus, static_cast<float>(i));
  ASSERT_EQ(backend.calls().size(), 3u);
  EXPECT_EQ(backend.calls().front().value, 2);
  EXPECT_EQ(backend.calls().back().value, 4);
}

// While haptics are off, clips and pulses leave no record, but the switch itself is recorded both
// ways. Six calls therefore give four entries: clip, emphasis, off, on. Amplitude 1.7 is held to
// 1.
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

// An instance's own volume and pitch and a seek: held to their ranges, heard by the backend, and
// a pitch or a seek moves where a one-shot ends (the 0.35 s slash).
TEST_F(AudioTest, VolumePitchAndSeekAreHeldRecordedAndMoveTheEnd) {
  EventInstance slash = sys().CreateInstance(Id("event:/Combat/Slash"));
  struct Row {
    float set, volume, pitch;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The rows build on each other. NaN is ignored, so its row expects what the row before it left,
  // 4 and 8; moving it would change the expected values. The other rows show the limits: volume
  // 0..4 and pitch 0.125..8.
  for (const Row& r : {Row{9, 4, 8}, Row{nan, 4, 8}, Row{-1, 0, 0.125f}, Row{0.5f, 0.5f, 0.5f}}) {
    slash.setVolume(r.set);
    slash.setPitch(r.set);
    EXPECT_EQ(slash.getVolume(), r.volume) << r.set;
    EXPECT_EQ(slash.getPitch(), r.pitch) << r.set;
  }
  // Stops the test before size() - 2 could wrap around. Getters are not recorded, so the last two
  // entries are the volume and pitch set by the final row.
  ASSERT_GE(calls().size(), 2u);
  EXPECT_EQ(calls()[calls().size() - 2].kind, Kind::SetVolume);
  EXPECT_EQ(calls()[calls().size() - 2].value, 0.5f);
  EXPECT_EQ(calls().back().kind, Kind::SetPitch);

  slash.setPitch(2);  // 0.35 s of sample in 0.175 s
  slash.start();
  // 0.17 s is just short of the 0.175 s end; the next frame makes 0.18 s.
  Frames(17, 0.01f);
  EXPECT_EQ(slash.getPlaybackState(), PlaybackState::Playing);
  Frames(1, 0.01f);
  EXPECT_EQ(slash.getPlaybackState(), PlaybackState::Stopped);

  // Pitch goes back to 1 first, since at 2 the remaining 0.05 s of sample would last only 0.025 s.
  slash.setPitch(1);
  slash.setTimelinePosition(0.3f);  // stopped: from the next start, 0.05 s left
  EXPECT_EQ(calls().back().kind, Kind::SetTimelinePosition);
  EXPECT_EQ(calls().back().value, 0.3f);
  slash.start();
  Frames(4, 0.01f);
  EXPECT_EQ(slash.getPlaybackState(), PlaybackState::Playing);
  Frames(2, 0.01f);
  EXPECT_EQ(slash.getPlaybackState(), PlaybackState::Stopped);
  slash.start();  // the seek was for one start only
  // 0.34 s still plays because this start began at zero; a seek kept from before would have ended
  // it after 0.05 s.
  Frames(34, 0.01f);
  EXPECT_EQ(slash.getPlaybackState(), PlaybackState::Playing);
  slash.setTimelinePosition(99);  // playing: at once, held to the length
  EXPECT_EQ(calls().back().value, 0.35f);
  // Seeking to the very end stops a playing one-shot without waiting for a frame.
  EXPECT_EQ(slash.getPlaybackState(), PlaybackState::Stopped);
  slash.setTimelinePosition(-5);
  EXPECT_EQ(calls().back().value, 0.0f);

  // A listener without usable axes keeps the ones it had.
  sys().SetListener({1, 2, 3}, {0, 0, 0}, {0, 1, 0});
  EXPECT_EQ(calls().back().kind, Kind::SetListener);
  // The position is taken even when the axes are refused. A zero forward vector or two parallel
  // axes give no orientation, so the earlier forward stays.
  EXPECT_EQ(calls().back().position, Vector3(1, 2, 3));
  EXPECT_EQ(calls().back().forward, Vector3(0, 0, 1));
  sys().SetListener({0, 0, 0}, {2, 0, 0}, {4, 0, 0});  // parallel
  EXPECT_EQ(calls().back().forward, Vector3(0, 0, 1));
  // Usable axes are brought to unit length, so 2 and 3 both become 1.
  sys().SetListener({0, 0, 0}, {2, 0, 0}, {0, 3, 0});
  EXPECT_EQ(calls().back().forward, Vector3(1, 0, 0));
  EXPECT_EQ(calls().back().up, Vector3(0, 1, 0));
}

// What a parameter does to the sound and how far a spatial event carries, as banks give them;
// factors out of range and a far distance short of the near one are refused with a warning.
TEST_F(AudioTest, ParameterFactorsAndDistancesParseAndBadOnesWarn) {
  LogCapture log;
  auto bank = AudioBank::FromJson(JSONNode::Parse(R"({"events": [
      {"path": "event:/A", "id": "41111111111111111111111111111111", "spatial": true, "minDistance": 2, "maxDistance": 30,
       "parameters": [{"name": "Lift", "min": 0, "max": 10, "volume": [0.5, 2], "pitch": [1, 2]}]},
      {"path": "event:/B", "id": "42222222222222222222222222222222", "minDistance": 5, "maxDistance": 3,
       "parameters": [{"name": "Loud", "volume": [5, 1]}, {"name": "Low", "pitch": [0, 1]},
                      {"name": "Short", "volume": [1]}]}]})"),
                                  "Test");
  ASSERT_TRUE(bank);
  ASSERT_EQ(bank->events.size(), 2u);
  const EventDescription& a = bank->events[0];
  EXPECT_TRUE(a.spatial);
  EXPECT_EQ(a.minDistance, 2);
  EXPECT_EQ(a.maxDistance, 30);
  const ParameterDescription& lift = a.parameters[0];
  struct Row {
    float value, volume, pitch;
  };
  // Factors run linearly across the parameter's range and stop at its ends. For value 5 of 0..10,
  // volume is 0.5 + 0.5 * (2 - 0.5) = 1.25 and pitch is 1.5; -1 and 99 give the end values.
  for (const Row& r : {Row{-1, 0.5f, 1}, Row{0, 0.5f, 1}, Row{5, 1.25f, 1.5f}, Row{10, 2, 2}, Row{99, 2, 2}}) {
    EXPECT_FLOAT_EQ(lift.VolumeAt(r.value), r.volume) << r.value;
    EXPECT_FLOAT_EQ(lift.PitchAt(r.value), r.pitch) << r.value;
  }
  const EventDescription& b = bank->events[1];
  EXPECT_FALSE(b.spatial);
  EXPECT_EQ(b.maxDistance, 6) << "the far distance lies past the near one";
  // A refused factor pair does not remove its parameter. It stays in the list with the neutral
  // factor 1.
  ASSERT_EQ(b.parameters.size(), 3u);
  for (const ParameterDescription& p : b.parameters) {
    EXPECT_EQ(p.VolumeAt(p.maximum), 1) << p.name;
    EXPECT_EQ(p.PitchAt(p.maximum), 1) << p.name;
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 3);
  EXPECT_TRUE(log.Contains("\"Loud\": \"volume\" needs two factors in 0..4"));
  EXPECT_TRUE(log.Contains("\"Low\": \"pitch\" needs two factors in 0.125..8"));
}

}  // namespace
