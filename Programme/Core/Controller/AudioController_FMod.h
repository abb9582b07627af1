#pragma once
#include <any>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GeneralModule/Scripts/Core/IAudioController.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game {

// The game's audio player. Lives on an object of the first scene and survives scene loads; a
// newer one replaces an older one (whose object is destroyed) and becomes the audio service's
// controller. One-shots play through a cache of reusable instances (oldest evicted past
// `sfxCahceCount`), loops and music through numbered channels. Sounds are named by event id, or
// through the boxed interface also by a pointer to an id or an event path; an unknown path is
// the empty id, which plays nothing.
//
// Playing a cached one-shot, a loop or music allocates nothing once the channel tables and the
// audio system's slots have reached their size; warnings and parameter logging build text.
class AudioController_FMod : public Engine::Component, public RavikCommon::IAudioController {
 public:
  using Extends = Engine::Extends<AudioController_FMod, Engine::Component>;
  using Guid = Engine::Audio::Guid;
  using EventInstance = Engine::Audio::EventInstance;
  using StopMode = Engine::Audio::StopMode;

  static constexpr const char* Bus_BGM = "bus:/BGM";
  static constexpr const char* Bus_SFX = "bus:/SFX";
  static constexpr const char* Bus_VO = "bus:/VO";
  static constexpr const char* Bus_UI = "bus:/UI";

  struct CacheInfo {
    bool isValid = false;
    Guid id;
    int playedCount = 0;
    EventInstance soundInstance;
  };

  // The live player, or null.
  static AudioController_FMod* Instance() { return instance.get(); }
  static Engine::Ref<AudioController_FMod> instance;

  // Banks loaded at creation (built-in resource paths).
  std::vector<std::string> bankPaths{"Audio/Banks/Master"};
  int sfxCahceCount = 20;
  std::vector<CacheInfo> sfxCahceList;

  AudioController_FMod();

  void Awake() override;
  bool ReceivesUpdates() const override { return false; }

  // The bus at `busPath` takes `volume`; an unknown path does nothing.
  static void SetVolume(std::string_view busPath, float volume);
  // The voice line of characters 2001..2012; the empty id for any other.
  static Guid GetCharacterVoiceGUID(int characterID, std::string_view voiceName);

  EventInstance PlaySFX(const Guid& id);
  void PlaySFX_Simple(const Guid& id);
  void PlayLoopSFX(int channelID, const Guid& id);
  void StopLoopSFX(int channelID, bool keepInCache = false) override;
  EventInstance GetLoopSFXInstace(int channelID) const;
  void PlayBGM(int channelID, const Guid& id);
  void StopBGM(int channelID, bool shouldRelease = false) override;
  EventInstance GetBGMInstace(int channelID) const;
  void SetParameter(int channelID, std::string_view name, float value) override;
  static void StopSound(const EventInstance& sound, StopMode mode = StopMode::AllowFadeOut);
  static void ReleaseSound(const EventInstance& sound, StopMode mode = StopMode::AllowFadeOut);

  // The boxed interface.
  void PlaySFX(const std::any& id) override { PlaySFX(ToGuid(id)); }
  void PlaySFX_Simple(const std::any& id) override { PlaySFX_Simple(ToGuid(id)); }
  void PlayLoopSFX(int channelID, const std::any& id) override { PlayLoopSFX(channelID, ToGuid(id)); }
  void PlayBGM(int channelID, const std::any& id) override { PlayBGM(channelID, ToGuid(id)); }

  // A boxed Guid, const Guid*, std::string, std::string_view or const char* (a path); else empty.
  static Guid ToGuid(const std::any& id);

  template <class V>
  void VisitFields(V& v) {
    v("bankPaths", bankPaths);
    v("sfxCahceCount", sfxCahceCount);
  }

 private:
  using Channels = std::vector<std::pair<int, EventInstance>>;
  static EventInstance* Find(Channels& table, int channelID);
  static void Remove(Channels& table, int channelID);
  static EventInstance CreateAtOrigin(const Guid& id);

  Channels loopSFXDict;
  Channels bgmChannelDict;
};

void RegisterAudioClasses();

}  // namespace Game
