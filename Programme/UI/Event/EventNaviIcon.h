#pragma once
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Data/EventData.h"
#include "Programme/Data/TheaterData.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace Game {

// An event's entry icon on the home page (its own template, at the event's icon address): a tap
// covers the screen and opens the stage catalog at the event's folder; locked below the rank of
// the event's easiest theater.
class EventNaviIcon : public Engine::Component {
 public:
  using Extends = Engine::Extends<EventNaviIcon, Engine::Component>;
  static constexpr float CoverWait = 0.5f;

  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::GameObject> lockObject;
  Engine::Ref<Engine::Text> blockMessageLabel;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("button", button);
    v("lockObject", lockObject);
    v("blockMessageLabel", blockMessageLabel);
  }
  Data::EventDataPtr data;
  std::string blockMessage;

  void Setup(const Data::EventDataPtr& eventData);
  void CheckStageRankRequirement(const std::vector<Data::TheaterDataPtr>& theaters);
  void EnableBlock(const std::string& message);
  void DisableBlock();
  bool Blocked() const { return blocked_; }
  // The catalog folder a tap opens: the event's path ending in "/".
  static std::string FolderPath(const std::string& theaterPath);

 private:
  bool blocked_ = false;
};

}  // namespace Game
