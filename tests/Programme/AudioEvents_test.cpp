#include <gtest/gtest.h>

#include "Programme/Core/Controller/AudioController_FMod.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventConditions.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Audio.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Engine::Audio;
using namespace Ravik::GamePlay;
using Game::AudioController_FMod;
using Kind = AudioCall::Kind;

// The audio events over the game's controller on the shipped bank, read as the recorded calls.
class AudioEventTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::RegisterAllClasses();
    Assets::SetContentRoot({});
    audio = GameObject::Create("Audio")->AddComponent<AudioController_FMod>();
    AudioSystem::Get().headless()->Clear();
  }
  template <class T>
  T* Event(const char* path) {
    T* e = GameObject::Create("Event")->AddComponent<T>();
    if constexpr (requires { e->eventRef; }) e->eventRef.path = path;
    return e;
  }
  int Count(Kind kind, const char* path) {
    int n = 0;
    for (const AudioCall& c : AudioSystem::Get().headless()->calls()) n += c.kind == kind && c.event && c.event->path == path;
    return n;
  }
  AudioController_FMod* audio = nullptr;
};

// A loop on its auto channel: a second firing is skipped with the warning; the reset fades it out
// and releases it, and the next firing starts it again on the same channel.
TEST_F(AudioEventTest, LoopOnItsAutoChannelSkipsResetsAndRestarts) {
  auto* loop = Event<ActionEvent_PlayLoopSFX>("event:/Combat/BladeHum");
  LogCapture log;
  loop->RunAction();
  const int channel = loop->channelID;
  ASSERT_TRUE(loop->randomChannelID);
  EXPECT_GE(channel, 0);
  loop->RunAction();
  EXPECT_EQ(loop->channelID, channel);
  EXPECT_EQ(Count(Kind::Start, "event:/Combat/BladeHum"), 1);
  EXPECT_TRUE(log.Contains("Channel is already in use! Skip...."));

  loop->ResetAction();
  EXPECT_EQ(Count(Kind::Stop, "event:/Combat/BladeHum"), 1);
  EXPECT_EQ(Count(Kind::Release, "event:/Combat/BladeHum"), 1);
  EXPECT_FALSE(audio->GetLoopSFXInstace(channel).isValid());
  loop->RunAction();
  EXPECT_EQ(loop->channelID, channel);
  EXPECT_EQ(Count(Kind::Start, "event:/Combat/BladeHum"), 2);
  EXPECT_TRUE(audio->GetLoopSFXInstace(channel).isValid());

  // Another component draws a channel of its own; a fixed channel is used as it stands.
  auto* other = Event<ActionEvent_PlayLoopSFX>("event:/Combat/BladeHum");
  other->RunAction();
  EXPECT_NE(other->channelID, channel);
  auto* fixed = Event<ActionEvent_PlayLoopSFX>("event:/Combat/BladeHum");
  fixed->useAutoChannelID = false;
  fixed->channelID = 5;
  fixed->RunAction();
  auto* stop = Event<ActionEvent_StopLoopSFX>("");
  stop->channelID = 5;
  stop->RunAction();
  EXPECT_FALSE(audio->GetLoopSFXInstace(5).isValid());
}

// Music events: replace, restart only once stopped, parameters on the channel; a stop of an empty
// channel does nothing.
TEST_F(AudioEventTest, MusicEventsReplaceRestartAndSetParameters) {
  auto* battle = Event<ActionEvent_PlayBGM>("event:/BGM/Battle");
  auto* boss = Event<ActionEvent_PlayBGM>("event:/BGM/Boss");
  auto* stop = Event<ActionEvent_StopBGM>("");
  stop->channelID = 2;
  AudioSystem::Get().headless()->Clear();
  stop->RunAction();
  EXPECT_TRUE(AudioSystem::Get().headless()->calls().empty()) << "nothing on channel 2";
  stop->channelID = 0;

  battle->RunAction();
  battle->RunAction();
  EXPECT_EQ(Count(Kind::Start, "event:/BGM/Battle"), 1);
  stop->RunAction();
  Frames(20, 0.1f);
  battle->RunAction();
  EXPECT_EQ(Count(Kind::Start, "event:/BGM/Battle"), 2) << "restarted once stopped";
  EXPECT_EQ(Count(Kind::Create, "event:/BGM/Battle"), 1);
  boss->RunAction();
  EXPECT_EQ(Count(Kind::Release, "event:/BGM/Battle"), 1);
  EXPECT_EQ(audio->GetBGMInstace(0).description()->path, "event:/BGM/Boss");

  auto* param = Event<ActionEvent_SetBGMParameter>("");
  param->parameterName = "Intensity";
  param->value = 0.75f;
  param->RunAction();
  EXPECT_EQ(AudioSystem::Get().headless()->calls().back().kind, Kind::SetParameter);
  EXPECT_EQ(AudioSystem::Get().headless()->calls().back().value, 0.75f);
}

// One-shots: through the cache (a repeat restarts the same instance) or around it; empty and
// unknown references play nothing; a start-up play waits for its conditions.
TEST_F(AudioEventTest, OneShotsCacheSkipAndPlayOnStart) {
  auto* slash = Event<ActionEvent_PlaySFX>("event:/Combat/Slash");
  slash->RunAction();
  slash->RunAction();
  EXPECT_EQ(Count(Kind::Create, "event:/Combat/Slash"), 1);
  EXPECT_EQ(Count(Kind::Start, "event:/Combat/Slash"), 2);
  slash->skipCahce = true;
  slash->RunAction();
  EXPECT_EQ(Count(Kind::Create, "event:/Combat/Slash"), 2);
  const size_t cached = audio->sfxCahceList.size();

  AudioSystem::Get().headless()->Clear();
  Event<ActionEvent_PlaySFX>("")->RunAction();
  Event<ActionEvent_PlaySFX>("event:/Combat/Unknown")->RunAction();
  auto* byId = Event<ActionEvent_PlaySFX>("");
  byId->eventRef.guid = "{d7aa6e1f-2bbd-4474-b0d1-da790e275deb}";
  byId->RunAction();
  EXPECT_EQ(audio->sfxCahceList.size(), cached) << "empty references take no cache entry";
  EXPECT_EQ(Count(Kind::Start, "event:/Combat/Slash"), 1) << "the id names the slash";

  AudioSystem::Get().headless()->Clear();
  auto* gated = Event<ActionEvent_PlaySFX>("event:/Combat/Slash");
  gated->PlayOnStart = true;
  gated->conditionList.push_back(gated->gameObject()->AddComponent<ActionEvent::Condition::IsHasTarget>());
  auto* open = Event<ActionEvent_PlaySFX>("event:/Footstep/Grass");
  open->PlayOnStart = true;
  Frames(2);
  EXPECT_EQ(Count(Kind::Start, "event:/Combat/Slash"), 0) << "no character: the condition fails";
  EXPECT_EQ(Count(Kind::Start, "event:/Footstep/Grass"), 1);

  // Without a controller every event does nothing.
  Destroy(audio->gameObject());
  Frames(1);
  AudioSystem::Get().headless()->Clear();
  slash->RunAction();
  Event<ActionEvent_PlayLoopSFX>("event:/Combat/BladeHum")->RunAction();
  EXPECT_TRUE(AudioSystem::Get().headless()->calls().empty());
}

}  // namespace
