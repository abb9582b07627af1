/*
 * Declares the story pop-up together with the references it copies its look from. Param carries
 * the chapters and the header's label and rectangle, while playerRecord holds the clear records
 * that Cleared tests for the tabs and the text.
 */
#pragma once
#include <any>
#include <map>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/TheaterClearRecordData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

// An event's story (view 213), laid over the header it came from: one tab per difficulty, each
// readable once its theater is cleared.
class EventStoryline_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<EventStoryline_View, RavikCommon::View>;
  // The content goes to the label as it stands, so it must already be in the player's language.
  struct StorylineData {
    std::string content, requireTheaterID;
  };
  struct Param {
    Engine::Ref<Engine::Text> referenceLabel;
    // Matched to the tabs by index, in the same order.
    std::vector<StorylineData> contents;
    // When null, the panel keeps its own geometry and bgSprite is not applied.
    Engine::Ref<Engine::RectTransform> referenceRectTrans;
    std::string bgSprite;
  };

  Engine::Ref<Engine::RectTransform> panelRectTrans;
  Engine::Ref<Engine::Text> eventNameLabel, contentLabel, lockLabel;
  Engine::Ref<RavikCommon::ToggleGroupEx> toggleGroup;
  Engine::Ref<RavikCommon::ButtonEx> closeButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("panelRectTrans", panelRectTrans);
    v("eventNameLabel", eventNameLabel);
    v("contentLabel", contentLabel);
    v("lockLabel", lockLabel);
    v("toggleGroup", toggleGroup);
    v("closeButton", closeButton);
  }
  std::map<std::string, Data::TheaterClearRecordDataPtr> playerRecord;
  Param param;

  void Setup(const std::any& obj) override;
  void OnChapter(int index);

 private:
  // The presence of a record is enough; its contents are not looked at.
  bool Cleared(const std::string& theaterID) const { return playerRecord.contains(theaterID); }
  static std::string LockText(const std::string& theaterID);
};

}  // namespace Game
