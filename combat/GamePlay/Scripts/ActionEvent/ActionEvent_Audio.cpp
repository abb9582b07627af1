/*
 * Turns fired action events into calls on the shared audio controller: one-shots, loops, music and
 * music parameters. Each event fetches the controller again when it runs and does nothing while
 * there is none. Sounds go over as a std::any holding a pointer to the event's own resolved id.
 * Stop and parameter calls name only a channel, so they reach a sound only when their channelID
 * matches the one it was started on.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Audio.h"

#include <any>
#include <limits>

#include "GeneralModule/Scripts/Core/AudioService.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/math/Random.h"

namespace Ravik::GamePlay {

namespace {

RavikCommon::IAudioController* Controller() {
  return RavikCommon::AudioService::GetInstance<RavikCommon::IAudioController>();
}

// Shared by every looping-sound event; made once per process.
Engine::RandomSource& LoopChannelRandom() {
  static Engine::RandomSource random;
  return random;
}

}  // namespace

const Engine::Audio::Guid& AudioEventReference::Id() {
  if (resolved_) return id_;
  // The guid text wins; the path is tried only when guid is empty or doesn't parse. Until one of
  // them succeeds, every call tries again.
  if (!guid.empty() && Engine::Audio::Guid::TryParse(guid, id_)) {
    resolved_ = true;
  } else if (!path.empty()) {
    id_ = Engine::Audio::AudioSystem::Get().Lookup(path);
    resolved_ = !id_.IsNull();  // a bank loaded later may still hold it
  }
  return id_;
}

void ActionEvent_PlaySFX::RunActionCore() {
  RavikCommon::IAudioController* audio = Controller();
  if (!audio || eventRef.IsNull()) return;
  // The any holds a const Guid*, not a Guid, so the receiver has to cast to exactly that type. The
  // id it points to lives inside this event.
  const Engine::Audio::Guid* id = &eventRef.Id();
  if (skipCahce) audio->PlaySFX_Simple(std::any(id));
  else audio->PlaySFX(std::any(id));
}

void ActionEvent_PlaySFX::Start() {
  // RunActionCore makes no condition check of its own, so Start makes it first.
  if (PlayOnStart && IsConditionValid()) RunActionCore();
}

void ActionEvent_PlayLoopSFX::RunActionCore() {
  RavikCommon::IAudioController* audio = Controller();
  if (!audio) return;
  if (useAutoChannelID) {
    // The draw is copied over channelID because ResetAction reads only channelID and must stop the
    // loop started here.
    if (!randomChannelID) randomChannelID = LoopChannelRandom().Range(0, std::numeric_limits<int>::max());
    channelID = *randomChannelID;
  }
  audio->PlayLoopSFX(channelID, std::any(&eventRef.Id()));
}

void ActionEvent_PlayLoopSFX::ResetAction() {
  if (RavikCommon::IAudioController* audio = Controller()) audio->StopLoopSFX(channelID, false);
}

void ActionEvent_StopLoopSFX::RunActionCore() {
  if (RavikCommon::IAudioController* audio = Controller()) audio->StopLoopSFX(channelID, false);
}

void ActionEvent_PlayBGM::RunActionCore() {
  RavikCommon::IAudioController* audio = Controller();
  if (!audio || eventRef.IsNull()) return;
  audio->PlayBGM(channelID, std::any(&eventRef.Id()));
}

void ActionEvent_StopBGM::RunActionCore() {
  if (RavikCommon::IAudioController* audio = Controller()) audio->StopBGM(channelID, false);
}

void ActionEvent_SetBGMParameter::RunActionCore() {
  if (RavikCommon::IAudioController* audio = Controller()) audio->SetParameter(channelID, parameterName, value);
}

void RegisterAudioActionEventClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<ActionEvent_PlaySFX>("Ravik.GamePlay.ActionEvent.ActionEvent_PlaySFX");
  ClassRegistry::Register<ActionEvent_PlayLoopSFX>("Ravik.GamePlay.ActionEvent.ActionEvent_PlayLoopSFX");
  ClassRegistry::Register<ActionEvent_StopLoopSFX>("Ravik.GamePlay.ActionEvent.ActionEvent_StopLoopSFX");
  ClassRegistry::Register<ActionEvent_PlayBGM>("Ravik.GamePlay.ActionEvent.ActionEvent_PlayBGM");
  ClassRegistry::Register<ActionEvent_StopBGM>("Ravik.GamePlay.ActionEvent.ActionEvent_StopBGM");
  ClassRegistry::Register<ActionEvent_SetBGMParameter>("Ravik.GamePlay.ActionEvent.ActionEvent_SetBGMParameter");
}

}  // namespace Ravik::GamePlay
