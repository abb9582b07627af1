#pragma once
#include <string>
#include <vector>

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Data/EventData.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Game {

class ItemListCell;

// The header art of an event's folder in the stage catalog (the event's own template): its name,
// the time left (every second), the owned event item and the story button.
class EventStageBackground : public Engine::Component {
 public:
  using Extends = Engine::Extends<EventStageBackground, Engine::Component>;
  float scrollViewOffset = 440;
  Engine::Ref<Engine::Image> BGImage;
  Engine::Ref<ItemListCell> exchangeCell;
  Engine::Ref<Engine::Text> eventNameLabel, eventTimeLabel;
  Engine::Ref<RavikCommon::ButtonEx> storyButton;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("scrollViewOffset", scrollViewOffset);
    v("BGImage", BGImage);
    v("exchangeCell", exchangeCell);
    v("eventNameLabel", eventNameLabel);
    v("eventTimeLabel", eventTimeLabel);
    v("storyButton", storyButton);
  }
  Data::EventDataPtr data;
  std::string eventPathName;

  void Setup(const Data::EventDataPtr& eventData);
  void RefreshTimeLabel();
  void ShowStoryPopUp();
  void OnDestroy() override;
  // The folder name of an event path: its second segment, or the whole path without one.
  static std::string PathName(const std::string& theaterPath);

 private:
  GameBase::Token tick_ = 0;
  bool ticking_ = false;
};

}  // namespace Game
