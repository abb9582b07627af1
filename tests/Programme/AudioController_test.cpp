#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <string>

#include "GeneralModule/Scripts/Core/AudioService.h"
#include "Programme/Core/Controller/AudioController_FMod.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/GameController.h"
#include "engine/assets/Assets.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Engine::Audio;
using Game::AudioController_FMod;
using Kind = AudioCall::Kind;

// The controller on the shipped bank; every check reads the headless backend's calls.
class AudioControllerTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::RegisterAllClasses();
    Assets::SetContentRoot({});
    audio = GameObject::Create("Audio")->AddComponent<AudioController_FMod>();
    ASSERT_EQ(AudioController_FMod::Instance(), audio);
    ASSERT_TRUE(AudioSystem::Get().IsBankLoaded("Audio/Banks/Master"));
    AudioSystem::Get().headless()->Clear();
  }
  const std::vector<AudioCall>& calls() { return AudioSystem::Get().headless()->calls(); }
  static Guid Id(const char* path) { return AudioSystem::Get().Lookup(path); }
  // The calls of one kind on `path`, in order.
  int Count(Kind kind, const char* path) {
    int n = 0;
    for (const AudioCall& c : calls()) n += c.kind == kind && c.event && c.event->path == path;
    return n;
  }
  AudioController_FMod* audio = nullptr;
};

// A loop channel holds one loop: a second one, and one kept stopped in the channel, are
// skipped with the warning; a stop with release fades, releases and frees the channel.
TEST_F(AudioControllerTest, LoopChannelSkipsWhileHeldAndRestartsAfterRelease) {
  const Guid hum = Id("event:/Combat/BladeHum");
  LogCapture log;
  audio->PlayLoopSFX(7, hum);
  audio->PlayLoopSFX(7, hum);
  EXPECT_EQ(Count(Kind::Start, "event:/Combat/BladeHum"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("Channel is already in use! Skip...."));

  audio->StopLoopSFX(7, true);  // kept in the channel: still in use
  audio->PlayLoopSFX(7, hum);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_EQ(audio->GetLoopSFXInstace(7).getPlaybackState(), PlaybackState::Stopping);

  AudioSystem::Get().headless()->Clear();
  audio->StopLoopSFX(7, false);
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].kind, Kind::Stop);
  EXPECT_EQ(calls()[0].mode, StopMode::AllowFadeOut);
  EXPECT_EQ(calls()[1].kind, Kind::Release);
  EXPECT_FALSE(audio->GetLoopSFXInstace(7).isValid());
  audio->PlayLoopSFX(7, hum);
  EXPECT_EQ(Count(Kind::Start, "event:/Combat/BladeHum"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_EQ(audio->GetLoopSFXInstace(7).getPlaybackState(), PlaybackState::Playing);

  // Stopping a free channel, or a loop of an unknown event, does nothing.
  AudioSystem::Get().headless()->Clear();
  audio->StopLoopSFX(8, false);
  audio->PlayLoopSFX(9, Guid{});
  EXPECT_TRUE(calls().empty());
  EXPECT_FALSE(audio->GetLoopSFXInstace(9).isValid());
}

// Music on channel 0 through the game controller's shortcuts: the same event is left alone
// while it plays, restarted once stopped; another event replaces it (faded and released).
TEST_F(AudioControllerTest, MusicRestartsWhenStoppedAndIsReplacedByAnother) {
  Game::GameController::PlayBattleBGM();
  const EventInstance battle = audio->GetBGMInstace(0);
  ASSERT_TRUE(battle.isValid());
  EXPECT_EQ(battle.description()->path, "event:/BGM/Battle");
  Game::GameController::PlayBattleBGM();
  EXPECT_EQ(Count(Kind::Start, "event:/BGM/Battle"), 1);

  audio->StopBGM(0, false);
  Game::GameController::PlayBattleBGM();  // still fading: left alone
  EXPECT_EQ(Count(Kind::Start, "event:/BGM/Battle"), 1);
  Frames(20, 0.1f);
  Game::GameController::PlayBattleBGM();
  EXPECT_EQ(Count(Kind::Start, "event:/BGM/Battle"), 2);
  EXPECT_EQ(Count(Kind::Create, "event:/BGM/Battle"), 1);  // the same instance
  EXPECT_EQ(audio->GetBGMInstace(0), battle);

  AudioSystem::Get().headless()->Clear();
  Game::GameController::PlayBossBGM();
  ASSERT_GE(calls().size(), 4u);
  EXPECT_EQ(calls()[0].kind, Kind::Create);
  EXPECT_EQ(calls()[0].event->path, "event:/BGM/Boss");
  EXPECT_EQ(calls()[1].kind, Kind::Stop);
  EXPECT_EQ(calls()[1].event->path, "event:/BGM/Battle");
  EXPECT_EQ(calls()[1].mode, StopMode::AllowFadeOut);
  EXPECT_EQ(calls()[2].kind, Kind::Release);
  EXPECT_EQ(calls().back().kind, Kind::Start);
  EXPECT_EQ(calls().back().event->path, "event:/BGM/Boss");
  EXPECT_EQ(audio->GetBGMInstace(0).description()->path, "event:/BGM/Boss");

  // An unknown event leaves the music alone; the music's parameter is set on its channel.
  audio->PlayBGM(0, std::any(std::string("event:/BGM/Unknown")));
  EXPECT_EQ(audio->GetBGMInstace(0).description()->path, "event:/BGM/Boss");
  audio->SetParameter(0, "Intensity", 0.5f);
  EXPECT_EQ(calls().back().kind, Kind::SetParameter);
  EXPECT_EQ(calls().back().value, 0.5f);
  audio->SetParameter(3, "Intensity", 0.5f);  // no music there: logged only
  EXPECT_EQ(calls().back().kind, Kind::SetParameter);

  audio->StopBGM(0, true);
  EXPECT_FALSE(audio->GetBGMInstace(0).isValid());
  audio->StopBGM(0, true);  // nothing left to stop
}

// One-shots: a repeat reuses (restarts) its cached instance; the 21st distinct effect evicts
// the oldest, released without a stop so it plays out; playing that one again makes a new one.
TEST_F(AudioControllerTest, OneShotCacheReusesAndEvictsTheOldest) {
  auto bank = std::make_shared<AudioBank>();
  for (int i = 0; i < 20; ++i) {
    EventDescription e;
    e.path = "event:/Test/Shot" + std::to_string(i);
    e.id.bytes[0] = 0xEE;
    e.id.bytes[15] = static_cast<std::uint8_t>(i + 1);
    e.length = 0.2f;
    bank->events.push_back(e);
  }
  AudioSystem::Get().AddBank(bank, "Test/Shots");

  const Guid slash = Id("event:/Combat/Slash");
  const EventInstance first = audio->PlaySFX(slash);
  EXPECT_EQ(audio->PlaySFX(slash), first);
  EXPECT_EQ(Count(Kind::Create, "event:/Combat/Slash"), 1);
  EXPECT_EQ(Count(Kind::Start, "event:/Combat/Slash"), 2);
  EXPECT_EQ(audio->sfxCahceList[0].playedCount, 2);

  for (int i = 0; i < 19; ++i) audio->PlaySFX(bank->events[i].id);
  EXPECT_EQ(audio->sfxCahceList.size(), 20u);
  EXPECT_EQ(Count(Kind::Release, "event:/Combat/Slash"), 0);
  audio->PlaySFX(bank->events[19].id);  // the 21st
  EXPECT_EQ(audio->sfxCahceList.size(), 20u);
  EXPECT_EQ(Count(Kind::Release, "event:/Combat/Slash"), 1);
  EXPECT_EQ(Count(Kind::Stop, "event:/Combat/Slash"), 0);
  EXPECT_TRUE(first.isValid());  // still sounding
  EXPECT_EQ(audio->sfxCahceList.front().id, bank->events[0].id);

  audio->PlaySFX(slash);
  EXPECT_EQ(Count(Kind::Create, "event:/Combat/Slash"), 2);
  EXPECT_NE(audio->sfxCahceList.back().soundInstance, first);

  // An unknown id still takes a cache entry (evicting the oldest), and plays nothing.
  AudioSystem::Get().headless()->Clear();
  audio->PlaySFX(Guid{});
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].kind, Kind::Release);
  EXPECT_FALSE(audio->sfxCahceList.back().soundInstance.isValid());
}

// The boxed forms through the audio service: an id, a pointer to one, a path (the footstep's C
// string, a button's string); anything else is the empty id.
TEST_F(AudioControllerTest, BoxedIdsAndPathsPlayThroughTheService) {
  auto* service = RavikCommon::AudioService::GetInstance<RavikCommon::IAudioController>();
  ASSERT_EQ(service, audio);
  const Guid grass = Id("event:/Footstep/Grass");
  service->PlaySFX_Simple(std::any("event:/Footstep/Grass"));
  service->PlaySFX_Simple(std::any(std::string("event:/Footstep/Grass")));
  service->PlaySFX_Simple(std::any(grass));
  service->PlaySFX_Simple(std::any(&grass));
  EXPECT_EQ(Count(Kind::Start, "event:/Footstep/Grass"), 4);
  EXPECT_EQ(Count(Kind::Release, "event:/Footstep/Grass"), 4);
  EXPECT_TRUE(audio->sfxCahceList.empty());
  AudioSystem::Get().headless()->Clear();
  service->PlaySFX_Simple(std::any(42));
  service->PlaySFX_Simple(std::any("event:/Footstep/Lava"));
  service->PlaySFX_Simple(std::any(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(AudioController_FMod::GetCharacterVoiceGUID(2013, "Upgrade").IsNull());
}

// A newer controller replaces the older, whose object goes; buses are set by path.
TEST_F(AudioControllerTest, NewerControllerReplacesTheOlder) {
  GameObject* oldObject = audio->gameObject();
  auto* second = GameObject::Create("Audio2")->AddComponent<AudioController_FMod>();
  EXPECT_EQ(AudioController_FMod::Instance(), second);
  EXPECT_EQ(RavikCommon::AudioService::GetInstance<AudioController_FMod>(), second);
  EXPECT_TRUE(oldObject->IsDestroyPending());
  Frames(1);
  EXPECT_EQ(AudioController_FMod::Instance(), second);
  // A newer one on the same object takes only the older component away.
  auto* third = second->gameObject()->AddComponent<AudioController_FMod>();
  Frames(1);
  EXPECT_EQ(AudioController_FMod::Instance(), third);
  EXPECT_EQ(third->gameObject()->GetComponent<AudioController_FMod>(), third);

  AudioController_FMod::SetVolume(AudioController_FMod::Bus_SFX, 0.3f);
  EXPECT_EQ(AudioSystem::Get().GetBus("bus:/SFX").getVolume(), 0.3f);
  AudioSystem::Get().headless()->Clear();
  AudioController_FMod::SetVolume("bus:/Nope", 0.3f);
  EXPECT_TRUE(calls().empty());
}

// Every character of the voice table has its lines under its own name, and a line plays on the
// voice bus; other characters and unknown lines are the empty id, which plays nothing.
TEST_F(AudioControllerTest, VoiceLinesResolveByCharacterAndKey) {
  struct Row {
    int character;
    const char* line;
    const char* path;  // null: the empty id
  };
  const Row rows[] = {
      {2001, "Upgrade", "event:/Combat/Voice/ShionVoice/Upgrade"},
      {2002, "Upgrade", "event:/Combat/Voice/KielVoice/Upgrade"},
      {2003, "Upgrade", "event:/Combat/Voice/AriaVoice/Upgrade"},
      {2004, "Upgrade", "event:/Combat/Voice/RavenVoice/Upgrade"},
      {2005, "Upgrade", "event:/Combat/Voice/WinstonVoice/Upgrade"},
      {2006, "Upgrade", "event:/Combat/Voice/DolleaVoice/Upgrade"},
      {2007, "Upgrade", "event:/Combat/Voice/LeoVoice/Upgrade"},
      {2008, "Upgrade", "event:/Combat/Voice/NyxVoice/Upgrade"},
      {2009, "Upgrade", "event:/Combat/Voice/BeatVoice/Upgrade"},
      {2010, "Upgrade", "event:/Combat/Voice/ConyVoice/Upgrade"},
      {2011, "Upgrade", "event:/Combat/Voice/CharlotteVoice/Upgrade"},
      {2012, "Upgrade", "event:/Combat/Voice/NiallVoice/Upgrade"},
      {2001, "Victory", "event:/Combat/Voice/ShionVoice/Victory"},
      {2012, "Gacha", "event:/Combat/Voice/NiallVoice/Gacha"},
      {2000, "Upgrade", nullptr},
      {2013, "Upgrade", nullptr},
      {-2001, "Upgrade", nullptr},
      {2005, "Nope", nullptr},
      {2005, "", nullptr},
  };
  for (const Row& r : rows) {
    const Guid id = AudioController_FMod::GetCharacterVoiceGUID(r.character, r.line);
    const EventDescription* e = AudioSystem::Get().FindEvent(id);
    if (!r.path) {
      EXPECT_TRUE(id.IsNull()) << r.character << " " << r.line;
      continue;
    }
    ASSERT_TRUE(e) << r.path;
    EXPECT_EQ(e->path, r.path);
    EXPECT_EQ(e->bus, AudioController_FMod::Bus_VO) << r.path;
  }
  audio->PlaySFX(AudioController_FMod::GetCharacterVoiceGUID(2004, "Upgrade"));
  EXPECT_EQ(Count(Kind::Start, "event:/Combat/Voice/RavenVoice/Upgrade"), 1);
  audio->PlaySFX(AudioController_FMod::GetCharacterVoiceGUID(2013, "Upgrade"));
  EXPECT_EQ(audio->sfxCahceList.back().soundInstance.isValid(), false) << "the empty id plays nothing";
}

// The music and click events the game names exist in the banks the controller loads, and the
// content's identifier constants are those of its events.
TEST_F(AudioControllerTest, ShippedBanksHoldTheNamedEvents) {
  for (const char* path : {"event:/BGM/Landing", "event:/BGM/Menu", "event:/BGM/Battle", "event:/BGM/Boss",
                           "event:/BGM/Gacha", "event:/BGM/Victory", "event:/UI/DefaultClickButton"})
    EXPECT_FALSE(Id(path).IsNull()) << path;
  struct Row {
    Guid constant;
    const char* path;
  };
  for (const Row& r : {Row{Game::AudioIds::Events::BGM_DummyBGM, "event:/BGM/DummyBGM"},
                       Row{Game::AudioIds::Events::UI_Dummy_DummyClick, "event:/UI/Dummy/DummyClick"},
                       Row{Game::AudioIds::Events::UI_Dummy_DummyTimer, "event:/UI/Dummy/DummyTimer"}}) {
    EXPECT_FALSE(r.constant.IsNull()) << r.path;
    EXPECT_EQ(r.constant, Id(r.path)) << r.path;
  }
  for (const char* bus : {"bus:/", "bus:/BGM", "bus:/SFX", "bus:/VO", "bus:/UI", "bus:/Reverb"})
    EXPECT_TRUE(AudioSystem::Get().GetBus(bus).isValid()) << bus;
  EXPECT_TRUE(Guid::Of("{a4c8adc7-46d4-52cc-9790-d408441bb06}").IsNull()) << "a digit short";
  EXPECT_TRUE(Guid::Of("a4c8adc7-46d4-52cc-9790-d408441bb06x").IsNull());
}

// On SDL's dummy device: the menu music gives way to the gacha music on the main channel, the
// old one fading over its 1.5 s release while the new one already plays.
TEST_F(AudioControllerTest, MusicCrossFadesOnTheDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto backend = SdlAudioBackend::Open({}, error);
  unsetenv("SDL_AUDIODRIVER");
  if (!backend) GTEST_SKIP() << "SDL audio unavailable: " << error;
  SdlAudioBackend* sdl = backend.get();
  AudioSystem::Get().SetBackend(std::move(backend));
  // Waits until the device has mixed `s` seconds more (a loaded machine mixes late, not short).
  auto mixSeconds = [sdl](double s) {
    const std::uint64_t target = sdl->MixedFrames() + static_cast<std::uint64_t>(s * sdl->frequency());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sdl->MixedFrames() < target && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };

  audio->PlayBGM(0, Id("event:/BGM/Menu"));
  audio->PlayBGM(0, Id("event:/BGM/Gacha"));
  EXPECT_EQ(sdl->VoiceState(0), PlaybackState::Stopping) << "the menu music fades";
  EXPECT_EQ(sdl->VoiceState(1), PlaybackState::Playing) << "while the gacha music plays";
  mixSeconds(1.2);
  EXPECT_EQ(sdl->VoiceState(0), PlaybackState::Stopping);
  mixSeconds(0.4);
  EXPECT_EQ(sdl->VoiceState(0), PlaybackState::Stopped);
  EXPECT_EQ(sdl->VoiceState(1), PlaybackState::Playing);
  EXPECT_EQ(sdl->FailedSampleCount(), 0);
  AudioSystem::Get().SetBackend(std::make_unique<HeadlessAudioBackend>());
}

}  // namespace
