#pragma once
#include <string>

#include "engine/core/Component.h"

namespace Engine {

// The legacy clip player: one default clip, played from its start by Play. Headless it only
// keeps what was asked (the clip playing and how often Play ran).
class LegacyAnimation : public Component {
 public:
  using Extends = Engine::Extends<LegacyAnimation, Component>;
  std::string clip;  // the default clip
  bool playAutomatically = true;

  // Plays the default clip from the start; false without one.
  bool Play();
  void Stop() { isPlaying_ = false; }
  bool isPlaying() const { return isPlaying_; }
  int playCount() const { return playCount_; }

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("clip", clip);
    v("playAutomatically", playAutomatically);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  bool isPlaying_ = false;
  int playCount_ = 0;
};

}  // namespace Engine
