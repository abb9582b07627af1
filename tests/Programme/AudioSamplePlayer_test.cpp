// The sample player on the shipped clip bank (the click, confirm and cancel clips by their
// resource ids) and a test bank of looping music clips registered under ids of their own.
#include <gtest/gtest.h>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/AudioController.h"
#include "Programme/Core/Controller/AudioResources.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/json/JSONNode.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Engine::Audio;
using Game::AudioController;
using Game::AudioResources;
using Kind = AudioCall::Kind;
using RavikCommon::ResourcesController;

constexpr int A = 95001, B = 95002, C = 95003, D = 95004;

class SamplePlayerTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Assets::SetContentRoot({});
    auto bank = AudioBank::FromJson(JSONNode::Parse(R"({"events": [
        {"path": "Test/MusicA", "id": "51111111111111111111111111111111", "loop": true},
        {"path": "Test/MusicB", "id": "52222222222222222222222222222222", "loop": true},
        {"path": "Test/MusicC", "id": "53333333333333333333333333333333", "loop": true},
        {"path": "Test/MusicD", "id": "54444444444444444444444444444444", "loop": true}]})"),
                                    "Test");
    AudioSystem::Get().AddBank(bank, "Test/Music");
    for (auto [id, path] : {std::pair{A, "Test/MusicA"}, {B, "Test/MusicB"}, {C, "Test/MusicC"}, {D, "Test/MusicD"}})
      ResourcesController::resourceMapping.try_emplace(id, path);
    player = GameObject::Create("Audio")->AddComponent<AudioController>();
    player->bgm_audioSources[0].volume = 0.8f;  // authored with 0.2 of headroom
    AudioController::Init();
    AudioSystem::Get().headless()->Clear();
  }
  const std::vector<AudioCall>& calls() { return AudioSystem::Get().headless()->calls(); }
  int Count(Kind kind, std::string_view path) {
    int n = 0;
    for (const AudioCall& c : calls()) n += c.kind == kind && c.event && c.event->path == path;
    return n;
  }
  float Volume(int source) { return player->bgm_audioSources[source].instance().getVolume(); }
  const EventDescription* Clip(int source) { return player->bgm_audioSources[source].clip(); }
  AudioController* player = nullptr;
};

// An empty source fades in from 0; the same id again does nothing; another fades the first out,
// then starts at its pad time and fades in; a faded stop clears the source after 0.3 s; id 0
// stops at once. Fades run on unscaled time; a source plays at volume × (1 − deadload).
TEST_F(SamplePlayerTest, MusicFadesInSwitchesThroughSilenceAndStops) {
  Time::SetTimeScale(0);
  EXPECT_FLOAT_EQ(player->deadload(0), 0.2f);
  player->PlayBGM(0, A);
  EXPECT_EQ(Volume(0), 0.0f);
  EXPECT_EQ(Count(Kind::Start, "Test/MusicA"), 1);
  Frames(29, 0.01f);
  EXPECT_LT(Volume(0), 0.8f);
  EXPECT_GT(Volume(0), 0.7f);
  Frames(2, 0.01f);
  EXPECT_FLOAT_EQ(Volume(0), 0.8f);
  player->PlayBGM(0, A);
  EXPECT_EQ(Count(Kind::Create, "Test/MusicA"), 1) << "the playing id is left alone";

  player->PlayBGM(0, B, 1.5f);
  Frames(29, 0.01f);
  EXPECT_EQ(Clip(0)->path, "Test/MusicA") << "still fading out";
  EXPECT_GT(Volume(0), 0.0f);
  EXPECT_EQ(Count(Kind::Start, "Test/MusicB"), 0);
  Frames(2, 0.01f);
  ASSERT_EQ(Clip(0)->path, "Test/MusicB");
  EXPECT_EQ(Count(Kind::Stop, "Test/MusicA"), 1);
  EXPECT_EQ(Count(Kind::Start, "Test/MusicB"), 1);
  // The seek comes before the start.
  auto seek = std::find_if(calls().begin(), calls().end(), [](const AudioCall& c) { return c.kind == Kind::SetTimelinePosition; });
  auto start = std::find_if(calls().begin(), calls().end(),
                            [](const AudioCall& c) { return c.kind == Kind::Start && c.event->path == "Test/MusicB"; });
  ASSERT_NE(seek, calls().end());
  EXPECT_EQ(seek->value, 1.5f);
  EXPECT_LT(seek - calls().begin(), start - calls().begin());
  Frames(31, 0.01f);
  EXPECT_FLOAT_EQ(Volume(0), 0.8f);
  EXPECT_EQ(player->playingBGM(0), B);

  player->StopBGM(0, true);
  EXPECT_EQ(player->playingBGM(0), -1);
  Frames(29, 0.01f);
  EXPECT_TRUE(player->bgm_audioSources[0].isPlaying());
  Frames(2, 0.01f);
  EXPECT_EQ(Clip(0), nullptr);
  EXPECT_FALSE(player->bgm_audioSources[0].isPlaying());

  player->PlayBGM(1, C);
  player->PlayBGM(1, 0);
  EXPECT_FALSE(player->bgm_audioSources[1].isPlaying()) << "id 0 stops at once";
  EXPECT_EQ(player->playingBGM(1), -1);

  // Shared volume, mute and the deadload's removal reach the playing source.
  player->PlayBGM(0, D);
  Frames(31, 0.01f);
  AudioController::SetBGMVolume(0, 0.5f);
  EXPECT_FLOAT_EQ(Volume(0), 0.4f);
  player->RemoveDeadload();
  EXPECT_FLOAT_EQ(Volume(0), 0.5f);
  player->SetBGMMute(true);
  EXPECT_EQ(Volume(0), 0.0f);
}

// Three music clips are kept; a fourth drops the first one no source is playing, which need not
// be the oldest.
TEST_F(SamplePlayerTest, MusicCacheDropsTheFirstClipNoSourcePlays) {
  player->PlayBGM(0, A);
  player->PlayBGM(1, B);
  player->PlayBGM(1, C);  // B fades out and goes
  Frames(31, 0.01f);
  player->PlayBGM(1, D);
  std::vector<int> ids;
  for (const auto& [id, clip] : player->bgmCache()) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{A, C, D}));
}

// Effects by resource id: the same id is not replayed within 0.1 s of scaled time, other ids
// play at once; the finish callback runs after the clip's length (0.08 s); the effect volume
// is held to 0..1 and a mute plays at 0.
TEST_F(SamplePlayerTest, EffectsFilterRepeatsAndFinishAfterTheirLength) {
  int finished = 0;
  player->PlaySFX(AudioResources::OnClick, [&] { ++finished; });
  EXPECT_EQ(Count(Kind::Start, "Audio/SFX/OnClick"), 1);
  Frames(7, 0.01f);
  EXPECT_EQ(finished, 0) << "0.07 s of 0.08";
  Frames(2, 0.01f);
  EXPECT_EQ(finished, 1);
  player->PlaySFX(AudioResources::OnClick);
  EXPECT_EQ(Count(Kind::Start, "Audio/SFX/OnClick"), 1) << "a repeat 0.09 s after is skipped";
  Frames(2, 0.01f);
  player->PlaySFX(AudioResources::OnClick);
  EXPECT_EQ(Count(Kind::Start, "Audio/SFX/OnClick"), 2) << "0.11 s after it plays";
  player->PlaySFX(AudioResources::OnCancel);
  EXPECT_EQ(Count(Kind::Start, "Audio/SFX/OnCancel"), 1) << "another id plays at once";
  Frames(9, 0.01f);
  player->PlaySFX(AudioResources::OnCancel);
  EXPECT_EQ(Count(Kind::Start, "Audio/SFX/OnCancel"), 1);
  Frames(2, 0.01f);
  player->PlaySFX(AudioResources::OnCancel);
  EXPECT_EQ(Count(Kind::Start, "Audio/SFX/OnCancel"), 2);

  Time::SetTimeScale(0);  // the filter stands still with the game
  Frames(50, 0.01f);
  player->PlaySFX(AudioResources::OnCancel);
  EXPECT_EQ(Count(Kind::Start, "Audio/SFX/OnCancel"), 2);
  Time::SetTimeScale(1);

  struct Row {
    float set, heard;
    bool mute;
  };
  for (const Row& r : {Row{1.5f, 1, false}, Row{-1, 0, false}, Row{0.5f, 0.5f, false}, Row{1, 0, true}}) {
    player->SetSFXVolume(r.set);
    player->SetSFXMute(r.mute);
    Frames(11, 0.01f);
    AudioSystem::Get().headless()->Clear();
    player->PlaySFX_Simple("Audio/SFX/OnConfirm");
    ASSERT_EQ(Count(Kind::Start, "Audio/SFX/OnConfirm"), 1) << r.set;
    auto volume = std::find_if(calls().begin(), calls().end(), [](const AudioCall& c) { return c.kind == Kind::SetVolume; });
    ASSERT_NE(volume, calls().end());
    EXPECT_EQ(volume->value, r.heard) << r.set << (r.mute ? " muted" : "");
  }
}

// Unknown ids, paths and sources log their line and play nothing.
TEST_F(SamplePlayerTest, UnknownIdsPathsAndSourcesLogAndPlayNothing) {
  struct Row {
    std::function<void(AudioController&)> call;
    const char* line;
  };
  const Row rows[] = {
      {[](AudioController& p) { p.PlayBGM(0, 123); }, "No Audio found in AudioMapping[123]"},
      {[](AudioController& p) { p.PlaySFX(456); }, "Audio ID: 456 is not exist"},
      {[](AudioController& p) { p.PlaySFX_ByBGMSource_Simple(789, 0); }, "Audio ID: 789 is not exist"},
      {[](AudioController& p) { p.PlaySFX_Simple("Audio/SFX/Nope"); }, "Audio/SFX/Nope is Not Found"},
      {[](AudioController& p) { p.PlayBGM(2, A); }, "No music source 2"},
      {[](AudioController& p) { p.StopBGM(-1); }, "No music source -1"},
  };
  for (const Row& r : rows) {
    LogCapture log;
    r.call(*player);
    EXPECT_TRUE(log.Contains(r.line)) << r.line;
    EXPECT_TRUE(calls().empty()) << r.line;
  }
}

// The clip ids go into the resource registry; an id known before keeps its path.
TEST_F(SamplePlayerTest, ResourcesRegisterTheClipIds) {
  auto& mapping = ResourcesController::resourceMapping;
  EXPECT_EQ(mapping.at(90001), "Audio/SFX/OnClick");
  EXPECT_EQ(mapping.at(90002), "Audio/SFX/OnConfirm");
  EXPECT_EQ(mapping.at(90003), "Audio/SFX/OnCancel");
  mapping.erase(90002);
  mapping.emplace(90002, "Audio/SFX/Elsewhere");
  AudioResources::Register();
  EXPECT_EQ(mapping.at(90002), "Audio/SFX/Elsewhere");
}

}  // namespace
