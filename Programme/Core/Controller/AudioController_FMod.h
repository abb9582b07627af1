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
  std::vector<std::string> bankPaths{"Audio/Banks/Master", "Audio/Banks/BGM", "Audio/Banks/UI"};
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

// The audio content's identifiers, as its generator names them; nothing reads them at run time.
namespace AudioIds {
using Guid = Engine::Audio::Guid;
namespace Events {
inline constexpr Guid BGM_DummyBGM = Guid::Of("{a4c8adc7-46d4-52cc-9790-d408441bb063}");
inline constexpr Guid UI_Dummy_DummyClick = Guid::Of("{98e8c88f-3fa4-520c-a54b-1e9b56ae65d2}");
inline constexpr Guid UI_Dummy_DummyTimer = Guid::Of("{bb38823b-c670-57d9-9689-9b70a90a68e5}");
}  // namespace Events
namespace Busses {
inline constexpr Guid Master_Bus = Guid::Of("{4189c87c-596a-558f-9652-a5b411077e64}");
inline constexpr Guid BGM = Guid::Of("{641baa2c-36b2-53e5-80da-2548f1b0054a}");
inline constexpr Guid Reverb = Guid::Of("{072a5147-5d03-5e94-ad75-3011f22be4c8}");
inline constexpr Guid UI = Guid::Of("{ddf35e48-5cf8-5279-93d9-81c250153190}");
}  // namespace Busses
namespace Banks {
inline constexpr Guid BGM = Guid::Of("{add52b26-879f-5827-b0a6-28368bf166fe}");
inline constexpr Guid Master = Guid::Of("{2bd60448-06ac-579a-bda7-8da0a7f2628c}");
inline constexpr Guid UI = Guid::Of("{92a8009d-1d15-5ac6-a1e3-14b4fe1a080a}");
}  // namespace Banks
}  // namespace AudioIds

// The event player and the older sample player.
void RegisterAudioClasses();

}  // namespace Game
