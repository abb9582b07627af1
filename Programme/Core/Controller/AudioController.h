#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game {

// The older sample player: music sources and one effect source playing clips found by resource
// id (the resource registry's id-to-path map, a clip bank's event per path). Nothing in the game
// calls it; the event player is AudioController_FMod.
//
// A music source plays at its volume × (1 − its deadload), the deadload being the headroom its
// authored volume left (1 − that volume, taken by Setup). Switching music fades the old clip out
// and the new one in over FadeSeconds each, on unscaled time; the effect repeat filter and the
// effects' finish callbacks run on scaled time.
class AudioController : public Engine::Component {
 public:
  using Extends = Engine::Extends<AudioController, Engine::Component>;
  using AudioSource = Engine::Audio::AudioSource;
  using Clip = Engine::Audio::EventDescription;

  static constexpr int Max_BGMCache = 3;
  static constexpr float FadeSeconds = 0.3f;
  static constexpr float RepeatSeconds = 0.1f;

  static Engine::Ref<AudioController> instance;

  // Clip banks loaded by Setup (built-in resource paths).
  std::vector<std::string> bankPaths{"Audio/Banks/Clips"};
  std::vector<AudioSource> bgm_audioSources = std::vector<AudioSource>(2);
  AudioSource sfx_audioSource;
  bool isBGMMute = false;
  bool isSFXMute = false;

  AudioController();
  void Awake() override;
  void Update() override;

  // Setup on the live player; nothing without one.
  static void Init();
  // Takes each music source's deadload, registers AudioResources' ids and loads the clip banks.
  void Setup();

  void PlayBGM(int bgmSourceID, int id, float padTime = 0);
  void StopBGM(int bgmSourceID, bool withFade = false);
  void PlaySFX(int id, std::function<void()> onFinish = nullptr);
  void PlaySFX_Simple(std::string_view resourcePath);
  void PlaySFX_ByBGMSource_Simple(int id, int bgmSourceID, float volumeScale = 1);
  void StopAllBGM();
  void Restart();
  void RemoveDeadload();

  // Music volume of a source (1 until set), shared by every player.
  static void SetBGMVolume(int bgmSourceID, float volume);
  static float GetBGMVolume(int bgmSourceID);
  void SetBGMMute(bool mute);
  void SetSFXMute(bool mute);
  // Held to 0..1.
  void SetSFXVolume(float volume);
  float sfxVolume() const { return sfxVolume_; }
  float deadload(int bgmSourceID) const;
  // The id playing on a source; -1 for nothing.
  int playingBGM(int bgmSourceID) const;
  // Music clips cached, oldest first.
  const std::vector<std::pair<int, const Clip*>>& bgmCache() const { return bgmCache_; }

  template <class V>
  void VisitFields(V& v) {
    v("bankPaths", bankPaths);
    v("bgm_audioSources", bgm_audioSources);
    v("sfx_audioSource", sfx_audioSource);
  }

 private:
  enum class Fade { None, Out, In, OutThenStop };
  struct Channel {
    int playing = -1;
    float deadload = 0;
    float level = 1;  // the fade's factor
    Fade fade = Fade::None;
    const Clip* next = nullptr;  // what a fade-out switches to
    float padTime = 0;
  };
  struct Finish {
    float left;
    std::function<void()> action;
  };

  // Also sizes the channel list to the sources.
  bool ValidSource(int bgmSourceID);
  // The clip registered for `id`; null when the id or its clip is unknown.
  static const Clip* FindClip(int id);
  const Clip* MusicClip(int id);
  void Apply(int bgmSourceID);
  void Switch(int bgmSourceID);

  std::vector<Channel> channels_;
  std::vector<std::pair<int, const Clip*>> bgmCache_;
  int sfxCachedId_ = 0;
  const Clip* sfxCached_ = nullptr;
  int repeatId_ = 0;
  float repeatLeft_ = 0;
  float sfxVolume_ = 1;
  std::vector<Finish> finishing_;
  static std::map<int, float> bgmVolume_;
};

void RegisterLegacyAudioClasses();

}  // namespace Game
