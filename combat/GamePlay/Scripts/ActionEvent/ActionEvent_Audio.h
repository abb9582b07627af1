#pragma once
#include <optional>
#include <string>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/audio/AudioGuid.h"

namespace Ravik::GamePlay {

// A sound event as templates name it: by its id ("{...}" text) or by its path in the loaded
// banks. Resolved once, at the first use that finds it; an empty or unknown reference is the
// empty id, which plays nothing.
struct AudioEventReference {
  std::string guid;
  std::string path;

  const Engine::Audio::Guid& Id();
  bool IsNull() { return Id().IsNull(); }

  template <class V>
  void VisitFields(V& v) {
    v("guid", guid);
    v("path", path);
  }

 private:
  Engine::Audio::Guid id_;
  bool resolved_ = false;
};

// A one-shot sound, through the audio controller's cache unless `skipCahce`.
class ActionEvent_PlaySFX : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_PlaySFX, ActionEventBase>;
  AudioEventReference eventRef;
  bool skipCahce = false;
  bool PlayOnStart = false;

  void RunActionCore() override;
  void Start() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("eventRef", eventRef);
    v("skipCahce", skipCahce);
    v("PlayOnStart", PlayOnStart);
  }

 protected:
  bool ReceivesUpdates() const override { return true; }  // for Start
};

// A looping sound on a channel: the configured one, or one drawn at the first firing and kept
// for the component's life. The reset fades the loop out and releases it.
class ActionEvent_PlayLoopSFX : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_PlayLoopSFX, ActionEventBase>;
  bool useAutoChannelID = true;
  int channelID = 0;
  AudioEventReference eventRef;
  std::optional<int> randomChannelID;

  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("useAutoChannelID", useAutoChannelID);
    v("channelID", channelID);
    v("eventRef", eventRef);
  }
};

class ActionEvent_StopLoopSFX : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_StopLoopSFX, ActionEventBase>;
  int channelID = 0;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("channelID", channelID);
  }
};

// Music on a channel (the controller replaces another event there, restarts a stopped one).
class ActionEvent_PlayBGM : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_PlayBGM, ActionEventBase>;
  AudioEventReference eventRef;
  int channelID = 0;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("eventRef", eventRef);
    v("channelID", channelID);
  }
};

// Fades the channel's music out; its instance stays with the channel.
class ActionEvent_StopBGM : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_StopBGM, ActionEventBase>;
  int channelID = 0;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("channelID", channelID);
  }
};

class ActionEvent_SetBGMParameter : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_SetBGMParameter, ActionEventBase>;
  std::string parameterName;
  float value = 0;
  int channelID = 0;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("parameterName", parameterName);
    v("value", value);
    v("channelID", channelID);
  }
};

void RegisterAudioActionEventClasses();

}  // namespace Ravik::GamePlay
