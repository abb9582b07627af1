/*
 * Plays music and effects from clips looked up by resource id. PlayBGM mostly just records the
 * wanted clip in the source's channel and starts a fade; Update then moves the fade level each
 * frame and calls Switch once the old clip is silent. Volume changes, mute and fades all end in
 * Apply, which works out a music source's volume from the channel and the shared volume map. Awake
 * must run before Init, which finds the player through the static instance. The volume map is
 * static too, so it outlives a player.
 */
#include "Programme/Core/Controller/AudioController.h"

#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/AudioResources.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"

namespace Game {

using Engine::Audio::AudioSystem;
using RavikCommon::EditorDebug;

Engine::Ref<AudioController> AudioController::instance;
std::map<int, float> AudioController::bgmVolume_;

namespace {
// Runs at static initialisation and leaves a reset hook with the singleton registry, so neither
// the player reference nor the volumes carry over a reset.
const bool g_registered = [] {
  Engine::Singletons::Register([] {
    AudioController::instance.reset();
    AudioController::SetBGMVolume(-1, 1);  // empties the shared volumes
  });
  return true;
}();
}  // namespace

AudioController::AudioController() {
  // MusicClip lets the cache outgrow its limit when every cached clip is in use; the extra room
  // avoids a reallocation then.
  bgmCache_.reserve(Max_BGMCache + 2);
  finishing_.reserve(8);
}

void AudioController::Awake() {
  instance = this;
  channels_.resize(bgm_audioSources.size());
}

void AudioController::Init() {
  if (AudioController* live = instance.get()) live->Setup();
}

void AudioController::Setup() {
  channels_.resize(bgm_audioSources.size());
  // Read before Apply below writes the sources' volumes. An authored volume of 0.8 gives a
  // deadload of 0.2, so music volume 1 plays at 0.8 again.
  for (std::size_t i = 0; i < bgm_audioSources.size(); ++i)
    channels_[i].deadload = std::clamp(1.0f - bgm_audioSources[i].volume, 0.0f, 1.0f);
  AudioResources::Register();
  for (const std::string& path : bankPaths) AudioSystem::Get().LoadBank(path);
  for (std::size_t i = 0; i < bgm_audioSources.size(); ++i) Apply(static_cast<int>(i));
}

bool AudioController::ValidSource(int bgmSourceID) {
  // The source list is public and may change size, so the channels are matched to it before an
  // index is used. Callers take their Channel reference after this check, as a resize could move
  // the channels.
  if (channels_.size() != bgm_audioSources.size()) channels_.resize(bgm_audioSources.size());
  if (bgmSourceID >= 0 && bgmSourceID < static_cast<int>(bgm_audioSources.size())) return true;
  EditorDebug::LogWarning("No music source " + std::to_string(bgmSourceID));
  return false;
}

const AudioController::Clip* AudioController::FindClip(int id) {
  const auto& mapping = RavikCommon::ResourcesController::resourceMapping;
  // Two lookups: id to path in the resource registry, then path to clip in the loaded banks.
  // Either can miss.
  auto it = mapping.find(RavikCommon::ResourceIdentifier(id));
  return it == mapping.end() ? nullptr : AudioSystem::Get().FindEvent(it->second);
}

void AudioController::SetBGMVolume(int bgmSourceID, float volume) {
  // A negative id forgets every stored volume. It returns before Apply, so sources keep their
  // present loudness until something applies it again.
  if (bgmSourceID < 0) {
    bgmVolume_.clear();
    return;
  }
  // NaN is the one value unequal to itself; it leaves the stored volume alone. Negatives become 0,
  // and there is no upper limit. The value is stored even without a live player, and Setup applies
  // it later.
  if (volume == volume) bgmVolume_[bgmSourceID] = std::max(volume, 0.0f);
  if (AudioController* live = instance.get(); live && bgmSourceID < static_cast<int>(live->bgm_audioSources.size()))
    live->Apply(bgmSourceID);
}

float AudioController::GetBGMVolume(int bgmSourceID) {
  auto it = bgmVolume_.find(bgmSourceID);
  return it == bgmVolume_.end() ? 1.0f : it->second;
}

void AudioController::SetBGMMute(bool mute) {
  isBGMMute = mute;
  for (std::size_t i = 0; i < bgm_audioSources.size(); ++i) Apply(static_cast<int>(i));
}

void AudioController::SetSFXMute(bool mute) { isSFXMute = mute; }

void AudioController::SetSFXVolume(float volume) {
  if (volume == volume) sfxVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

float AudioController::deadload(int bgmSourceID) const {
  return bgmSourceID >= 0 && bgmSourceID < static_cast<int>(channels_.size()) ? channels_[bgmSourceID].deadload : 0.0f;
}

int AudioController::playingBGM(int bgmSourceID) const {
  return bgmSourceID >= 0 && bgmSourceID < static_cast<int>(channels_.size()) ? channels_[bgmSourceID].playing : -1;
}

// The source's volume from the shared music volume, its deadload, the mute flag and the fade.
void AudioController::Apply(int i) {
  if (i >= static_cast<int>(channels_.size())) channels_.resize(bgm_audioSources.size());
  const Channel& c = channels_[i];
  // Volume 0.5, deadload 0.2 and a half-done fade give 0.5 × 0.8 × 0.5 = 0.2. Muting leaves the
  // factors untouched, so unmuting restores the right level even in mid-fade.
  const float v = isBGMMute ? 0.0f : GetBGMVolume(i) * (1.0f - c.deadload) * c.level;
  bgm_audioSources[i].SetVolume(v);
}

const AudioController::Clip* AudioController::MusicClip(int id) {
  // A hit does not move its entry, so eviction goes by age of insertion, not by last use.
  for (const auto& [cached, clip] : bgmCache_)
    if (cached == id) return clip;
  const Clip* clip = FindClip(id);
  if (!clip) {
    EditorDebug::LogWarning("No Audio found in AudioMapping[" + std::to_string(id) + "]");
    return nullptr;
  }
  if (static_cast<int>(bgmCache_.size()) >= Max_BGMCache) {
    // The first cached clip no source plays (or is about to) makes room.
    auto inUse = [this](const Clip* c) {
      // A clip waiting in a channel's next counts as used although no source holds it yet.
      // Indexing channels_ by source relies on PlayBGM having called ValidSource first.
      for (std::size_t i = 0; i < bgm_audioSources.size(); ++i)
        if ((bgm_audioSources[i].clip() == c && bgm_audioSources[i].isPlaying()) || channels_[i].next == c) return true;
      return false;
    };
    auto it = std::find_if(bgmCache_.begin(), bgmCache_.end(), [&](const auto& e) { return !inUse(e.second); });
    // With every clip in use nothing is erased and the cache grows past its limit. Erasing drops
    // just the pointer held here.
    if (it != bgmCache_.end()) bgmCache_.erase(it);
  }
  bgmCache_.emplace_back(id, clip);
  return clip;
}

void AudioController::PlayBGM(int bgmSourceID, int id, float padTime) {
  if (!ValidSource(bgmSourceID)) return;
  Channel& c = channels_[bgmSourceID];
  AudioSource& source = bgm_audioSources[bgmSourceID];
  // Id 0 pauses at once, without a fade, and cancels a pending switch. The clip stays on the
  // source, so the next PlayBGM goes through a fade-out first.
  if (id == 0) {
    c.playing = -1;
    c.fade = Fade::None;
    c.next = nullptr;
    source.Pause();
    return;
  }
  // Also true while the old clip is still fading out towards this id, so repeated requests do not
  // restart the change.
  if (c.playing == id) return;
  const Clip* clip = MusicClip(id);
  if (!clip) return;
  c.playing = id;
  // A request during a fade-out just replaces the target: the level goes on falling from where it
  // is, and the last clip asked for is the one switched to.
  c.next = clip;
  c.padTime = padTime;
  if (source.clip()) {
    c.fade = Fade::Out;  // Update switches once the old clip is silent
  } else {
    // An empty source has nothing to fade out, so it switches right here and fades in from
    // silence.
    c.level = 0;
    Switch(bgmSourceID);
  }
}

// Expects level 0 and a clip in next, which both callers ensure. Apply comes before Play so that
// the new clip's first moment is silent, not at the old volume.
void AudioController::Switch(int i) {
  Channel& c = channels_[i];
  AudioSource& source = bgm_audioSources[i];
  source.SetClip(c.next);
  c.next = nullptr;
  source.SetTime(c.padTime);
  Apply(i);
  source.Play();
  c.fade = Fade::In;
}

void AudioController::StopBGM(int bgmSourceID, bool withFade) {
  if (!ValidSource(bgmSourceID)) return;
  Channel& c = channels_[bgmSourceID];
  c.playing = -1;
  c.next = nullptr;
  if (withFade) {
    // The id is already -1 while the sound fades; Update clears the clip at level 0. A PlayBGM
    // before that turns this into an ordinary switch.
    c.fade = Fade::OutThenStop;
    return;
  }
  c.fade = Fade::None;
  bgm_audioSources[bgmSourceID].SetClip(nullptr);
  bgm_audioSources[bgmSourceID].Pause();
}

void AudioController::PlaySFX(int id, std::function<void()> onFinish) {
  // The same id within 0.1 s of its last play is dropped together with its onFinish. Just the
  // latest id is remembered, so A, B, A in quick succession all play.
  if (id == repeatId_ && repeatLeft_ > 0) return;
  const Clip* clip = id == sfxCachedId_ ? sfxCached_ : nullptr;
  if (!clip) {
    clip = FindClip(id);
    if (!clip) {
      EditorDebug::LogWarning("Audio ID: " + std::to_string(id) + " is not exist");
      return;
    }
    // One clip is kept: the new one takes the old one's place.
    sfxCachedId_ = id;
    sfxCached_ = clip;
  }
  // Muted effects still play at volume 0, so their finish callbacks arrive on time.
  sfx_audioSource.volume = isSFXMute ? 0.0f : sfxVolume_;
  sfx_audioSource.PlayOneShot(clip);
  repeatId_ = id;
  repeatLeft_ = RepeatSeconds;
  if (onFinish) finishing_.push_back({clip->length, std::move(onFinish)});
}

void AudioController::PlaySFX_Simple(std::string_view resourcePath) {
  const Clip* clip = AudioSystem::Get().FindEvent(resourcePath);
  if (!clip) {
    EditorDebug::LogWarning(std::string(resourcePath) + " is Not Found");
    return;
  }
  sfx_audioSource.volume = isSFXMute ? 0.0f : sfxVolume_;
  sfx_audioSource.PlayOneShot(clip);
}

void AudioController::PlaySFX_ByBGMSource_Simple(int id, int bgmSourceID, float volumeScale) {
  if (!ValidSource(bgmSourceID)) return;
  const Clip* clip = FindClip(id);
  if (!clip) {
    EditorDebug::LogWarning("Audio ID: " + std::to_string(id) + " is not exist");
    return;
  }
  bgm_audioSources[bgmSourceID].PlayOneShot(clip, volumeScale);
}

void AudioController::StopAllBGM() {
  // The channels keep their playing ids, so PlayBGM with the same id is ignored until Restart
  // clears them.
  for (AudioSource& s : bgm_audioSources) s.Pause();
}

void AudioController::Restart() {
  // Touches no source: it makes PlayBGM accept an id it would otherwise take as already playing.
  for (Channel& c : channels_) c.playing = -1;
}

void AudioController::RemoveDeadload() {
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    channels_[i].deadload = 0;
    Apply(static_cast<int>(i));
  }
}

void AudioController::Update() {
  // A frame of 0.03 s moves the level by 0.1, so a full fade takes ten such frames.
  const float step = Engine::Time::unscaledDeltaTime() / FadeSeconds;
  for (std::size_t i = 0; i < channels_.size() && i < bgm_audioSources.size(); ++i) {
    Channel& c = channels_[i];
    if (c.fade == Fade::None) continue;
    const int index = static_cast<int>(i);
    if (c.fade == Fade::In) {
      c.level = std::min(1.0f, c.level + step);
      if (c.level >= 1.0f) c.fade = Fade::None;
      Apply(index);
      continue;
    }
    c.level = std::max(0.0f, c.level - step);
    Apply(index);
    if (c.level > 0.0f) continue;
    if (c.fade == Fade::Out) {
      Switch(index);
    } else {
      c.fade = Fade::None;
      // The finished fade must not hold later Apply calls at silence.
      c.level = 1;
      bgm_audioSources[i].SetClip(nullptr);
      bgm_audioSources[i].Pause();
    }
  }

  const float dt = Engine::Time::deltaTime();
  if (repeatLeft_ > 0) repeatLeft_ -= dt;
  for (std::size_t i = 0; i < finishing_.size();) {
    finishing_[i].left -= dt;
    if (finishing_[i].left > 0) {
      ++i;
      continue;
    }
    // The action is moved out and its entry erased before the call, because it may call PlaySFX,
    // which appends to this list and can move its elements. The index stays put, as the next entry
    // has slid into this place.
    std::function<void()> action = std::move(finishing_[i].action);
    finishing_.erase(finishing_.begin() + static_cast<std::ptrdiff_t>(i));
    action();
  }
}

void RegisterLegacyAudioClasses() { Engine::ClassRegistry::Register<AudioController>("Game.AudioController"); }

}  // namespace Game
