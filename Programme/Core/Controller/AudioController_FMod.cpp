/*
 * Plays events by id: one-shots through a cache of instances, loops and music through tables keyed
 * by channel number. Awake replaces any older player, registers this one with the audio service
 * and loads the banks that events are then looked up in. The boxed calls turn their argument into
 * an id with ToGuid and go on to the typed ones. Instances are handles that must be released: a
 * cached or channelled one stays held until it is evicted, replaced or stopped with release, while
 * PlaySFX_Simple lets go at once.
 */
#include "Programme/Core/Controller/AudioController_FMod.h"

#include "Programme/Core/Controller/AudioController.h"

#include <algorithm>
#include <string>

#include "GeneralModule/Scripts/Core/AudioService.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Singletons.h"
#include "engine/core/World.h"

namespace Game {

using Engine::Audio::AudioSystem;
using Engine::Audio::PlaybackState;
using RavikCommon::EditorDebug;

Engine::Ref<AudioController_FMod> AudioController_FMod::instance;

namespace {
// The hook drops the static reference when the engine resets its singletons.
const bool g_registered = [] {
  Engine::Singletons::Register([] { AudioController_FMod::instance.reset(); });
  return true;
}();
}  // namespace

AudioController_FMod::AudioController_FMod() {
  sfxCahceList.reserve(20);
  loopSFXDict.reserve(16);
  bgmChannelDict.reserve(4);
}

void AudioController_FMod::Awake() {
  if (AudioController_FMod* old = instance.get(); old && old != this) {
    // Its object goes with it, unless it is this one's too.
    if (old->gameObject() == gameObject()) Engine::Destroy(old);
    else Engine::Destroy(old->gameObject());
  }
  instance = this;
  // Done on each Awake, so callers going through the service reach the newest player.
  RavikCommon::AudioService::SetController(this, this);
  Engine::DontDestroyOnLoad(gameObject());
  // An authored capacity past a few hundred is not reserved up front.
  if (sfxCahceCount > 0) sfxCahceList.reserve(static_cast<std::size_t>(std::min(sfxCahceCount, 256)));
  for (const std::string& path : bankPaths) AudioSystem::Get().LoadBank(path);
}

Engine::Audio::Guid AudioController_FMod::ToGuid(const std::any& id) {
  // any_cast matches the exact stored type, which is why const and non-const id pointers need
  // separate tests. The pointer form returns null on a mismatch instead of throwing. A null id
  // pointer or null text gives the empty id.
  if (const Guid* g = std::any_cast<Guid>(&id)) return *g;
  if (const Guid* const* g = std::any_cast<const Guid*>(&id)) return *g ? **g : Guid{};
  if (Guid* const* g = std::any_cast<Guid*>(&id)) return *g ? **g : Guid{};
  if (const char* const* p = std::any_cast<const char*>(&id)) return *p ? AudioSystem::Get().Lookup(*p) : Guid{};
  if (const std::string* s = std::any_cast<std::string>(&id)) return AudioSystem::Get().Lookup(*s);
  if (const std::string_view* s = std::any_cast<std::string_view>(&id)) return AudioSystem::Get().Lookup(*s);
  return {};
}

void AudioController_FMod::SetVolume(std::string_view busPath, float volume) {
  Engine::Audio::Bus bus = AudioSystem::Get().GetBus(busPath);
  if (bus.isValid()) bus.setVolume(volume);
}

Engine::Audio::Guid AudioController_FMod::GetCharacterVoiceGUID(int characterID, std::string_view voiceName) {
  static constexpr const char* kNames[] = {"Shion", "Kiel", "Aria", "Raven",     "Winston", "Dollea",
                                           "Leo",   "Nyx",  "Beat", "Cony", "Charlotte", "Niall"};
  // Guards the index below, as the table has twelve names. Id 2003 with voice "Hit" takes entry 2
  // and looks up "event:/Combat/Voice/AriaVoice/Hit".
  if (characterID < 2001 || characterID > 2012) return {};
  const std::string path =
      std::string("event:/Combat/Voice/") + kNames[characterID - 2001] + "Voice/" + std::string(voiceName);
  return AudioSystem::Get().Lookup(path);
}

// Gives each instance a defined position before it starts, so a spatial event has a place to play
// from.
Engine::Audio::EventInstance AudioController_FMod::CreateAtOrigin(const Guid& id) {
  EventInstance e = AudioSystem::Get().CreateInstance(id);
  e.set3DAttributes(Engine::Vector3(0, 0, 0));
  return e;
}

Engine::Audio::EventInstance AudioController_FMod::PlaySFX(const Guid& id) {
  // A hit reuses the one instance, so a cached sound restarts instead of overlapping itself;
  // PlaySFX_Simple makes a new instance each time and can overlap. The entry keeps its place, so
  // frequent use does not save it from eviction.
  for (CacheInfo& c : sfxCahceList) {
    if (c.id != id) continue;
    ++c.playedCount;
    c.soundInstance.start();  // restarts one that still plays
    return c.soundInstance;
  }
  EventInstance sound = CreateAtOrigin(id);
  if (sound.isValid()) sound.start();
  if (sfxCahceCount > 0) {
    // The oldest goes first; released without a stop, so it plays out.
    while (static_cast<int>(sfxCahceList.size()) >= sfxCahceCount) {
      sfxCahceList.front().soundInstance.release();
      sfxCahceList.erase(sfxCahceList.begin());
    }
    sfxCahceList.push_back({true, id, 1, sound});
  } else {
    // With the cache off nobody here would release it later, so it is let go once started; the
    // returned handle refers to that released instance.
    sound.release();
  }
  return sound;
}

void AudioController_FMod::PlaySFX_Simple(const Guid& id) {
  EventInstance sound = CreateAtOrigin(id);
  if (!sound.isValid()) return;
  sound.start();
  sound.release();
}

// The pointer leads into the vector and holds only until an entry is added or removed.
Engine::Audio::EventInstance* AudioController_FMod::Find(Channels& table, int channelID) {
  for (auto& [ch, inst] : table)
    if (ch == channelID) return &inst;
  return nullptr;
}

void AudioController_FMod::Remove(Channels& table, int channelID) {
  std::erase_if(table, [channelID](const auto& e) { return e.first == channelID; });
}

void AudioController_FMod::PlayLoopSFX(int channelID, const Guid& id) {
  // A loop stopped with keepInCache still occupies its channel, so a new one is refused until
  // StopLoopSFX releases it.
  if (Find(loopSFXDict, channelID)) {
    EditorDebug::LogWarning("Channel is already in use! Skip....");
    return;
  }
  EventInstance loop = CreateAtOrigin(id);
  if (!loop.isValid()) return;
  loopSFXDict.emplace_back(channelID, loop);
  loop.start();
}

void AudioController_FMod::StopLoopSFX(int channelID, bool keepInCache) {
  EventInstance* loop = Find(loopSFXDict, channelID);
  if (!loop) return;
  // Copied because Remove destroys the entry that loop points to, and the handle is still needed
  // for the release.
  const EventInstance sound = *loop;
  StopSound(sound);
  if (!keepInCache) {
    Remove(loopSFXDict, channelID);
    sound.release();
  }
}

Engine::Audio::EventInstance AudioController_FMod::GetLoopSFXInstace(int channelID) const {
  for (const auto& [ch, inst] : loopSFXDict)
    if (ch == channelID) return inst;
  return {};
}

void AudioController_FMod::PlayBGM(int channelID, const Guid& id) {
  EventInstance* current = Find(bgmChannelDict, channelID);
  if (current) {
    const Engine::Audio::EventDescription* desc = current->description();
    // The same event plays on undisturbed. One that StopBGM stopped but kept is started again on
    // its existing instance.
    if (desc && desc->id == id) {
      if (current->getPlaybackState() == PlaybackState::Stopped) current->start();
      return;
    }
  }
  EventInstance music = AudioSystem::Get().CreateInstance(id);
  if (!music.isValid()) return;  // the old music plays on
  if (current) {
    // The old music is told to fade out and is released while the new one starts, so the two
    // overlap for the length of that fade.
    ReleaseSound(*current);
    *current = music;
  } else {
    bgmChannelDict.emplace_back(channelID, music);
  }
  music.set3DAttributes(Engine::Vector3(0, 0, 0));
  music.start();
}

// By default the instance stays in its channel, ready for PlayBGM to restart; with release the
// channel becomes free.
void AudioController_FMod::StopBGM(int channelID, bool shouldRelease) {
  EventInstance* music = Find(bgmChannelDict, channelID);
  if (!music) return;
  // A copy, for the same reason as in StopLoopSFX: the entry is gone before the release.
  const EventInstance sound = *music;
  StopSound(sound);
  if (shouldRelease) {
    Remove(bgmChannelDict, channelID);
    sound.release();
  }
}

Engine::Audio::EventInstance AudioController_FMod::GetBGMInstace(int channelID) const {
  for (const auto& [ch, inst] : bgmChannelDict)
    if (ch == channelID) return inst;
  return {};
}

// Reaches music channels only, not loops. The value is read back so the log shows what the event
// holds, not what was asked for; it shows 0 if the read fails.
void AudioController_FMod::SetParameter(int channelID, std::string_view name, float value) {
  const EventInstance music = GetBGMInstace(channelID);
  const Engine::Audio::Result set = music.setParameterByName(name, value);
  float read = 0;
  music.getParameterByName(name, read);
  EditorDebug::Log("SetParameter " + std::string(name) + " = " + std::to_string(read) + ": " +
                   Engine::Audio::ResultName(set));
}

void AudioController_FMod::StopSound(const EventInstance& sound, StopMode mode) { sound.stop(mode); }

void AudioController_FMod::ReleaseSound(const EventInstance& sound, StopMode mode) {
  sound.stop(mode);
  sound.release();
}

void RegisterAudioClasses() {
  Engine::ClassRegistry::Register<AudioController_FMod>("Game.AudioController_FMod");
  RegisterLegacyAudioClasses();
}

}  // namespace Game
