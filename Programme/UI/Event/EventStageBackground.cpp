/*
 * Fills an event's header from its data and opens its story popup. Setup shows or hides the item
 * cell, name, time and story button according to what the event provides, and registers a
 * per-second tick that rewrites the remaining time. It also derives eventPathName, which both the
 * story button's check and the popup's text keys are built from. OnDestroy takes the tick back.
 */
#include "Programme/UI/Event/EventStageBackground.h"

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "Programme/ViewController/Home/EventStoryline_View.h"
#include "Programme/ViewController/Home/HomeLinks.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"
#include "engine/localization/Localization.h"

namespace Game {

std::string EventStageBackground::PathName(const std::string& theaterPath) {
  // For "Event/Summer/Hard" the slashes are at 5 and 12, so 12 - 5 - 1 = 6 characters are taken:
  // "Summer". "Event/Summer" has no second slash and runs to the end.
  const size_t cut = theaterPath.find('/');
  if (cut == std::string::npos) return theaterPath;
  const size_t next = theaterPath.find('/', cut + 1);
  return theaterPath.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1);
}

void EventStageBackground::Setup(const Data::EventDataPtr& eventData) {
  data = eventData;
  if (!data) return;
  if (exchangeCell) {
    const bool shown = data->eventItemSubID > 0;
    exchangeCell->gameObject()->SetActive(shown);
    if (shown) {
      exchangeCell->SetupSprite(ItemWidgetParts::ItemSpriteOrDefault(GameEnum::ItemType::EventItem, data->eventItemSubID));
      auto inventory = RuntimeData::Inventory();
      auto owned = inventory ? inventory->GetInventoryItem(GameEnum::ItemType::EventItem, data->eventItemSubID) : nullptr;
      // An item the player has no inventory entry for is shown as 0.
      exchangeCell->SetupText(std::to_string(owned ? owned->quantity : 0));
    }
  }
  if (eventNameLabel) {
    eventNameLabel->gameObject()->SetActive(!data->nameKey.empty());
    if (!data->nameKey.empty()) eventNameLabel->SetText(Translate::T(data->nameKey));
  }
  if (eventTimeLabel) {
    const bool timed = data->endTime > 0;
    eventTimeLabel->gameObject()->SetActive(timed);
    if (timed) {
      // ticking_ keeps a repeated Setup from registering a second tick, whose token would
      // overwrite the one OnDestroy needs.
      if (auto* root = GameBase::Instance(); root && !ticking_) {
        Engine::Ref<EventStageBackground> self(this);
        tick_ = root->RegisterPerSecondEvent([self] {
          if (self) self->RefreshTimeLabel();
        });
        ticking_ = true;
      }
      // Writes the time at once, so the label does not show old text until the first tick.
      RefreshTimeLabel();
    }
  }
  eventPathName = PathName(data->theaterPath);
  std::string story;
  // The first story text decides for the whole set: without a translation for part 1 the button is
  // hidden.
  const bool hasStory = Engine::Localization::TryGetTranslation("Event/Story_" + eventPathName + "_1", story);
  if (storyButton) {
    storyButton->gameObject()->SetActive(hasStory);
    Engine::Ref<EventStageBackground> self(this);
    if (hasStory) storyButton->Setup([self] {
        if (self) self->ShowStoryPopUp();
      });
  }
}

void EventStageBackground::RefreshTimeLabel() {
  if (!eventTimeLabel || !data) return;
  eventTimeLabel->SetText(Translate::T(
      "UI/RemainTime", Common::RemainTime_Short(data->endTime, Translate::T("UI/time_day"), Translate::T("UI/time_hour"),
                                                Translate::T("UI/time_minute"), Translate::T("UI/time_second"))));
}

void EventStageBackground::ShowStoryPopUp() {
  EventStoryline_View::Param p;
  const char* levels[] = {"_Easy", "_Normal", "_Hard", "_VeryHard"};
  // Pairs story part i + 1 with the level at i: for "Summer", part 1 uses the key
  // "Event/Story_Summer_1" and goes with "Summer_Easy", part 4 with "Summer_VeryHard".
  for (int i = 0; i < 4; ++i)
    p.contents.push_back({Translate::T("Event/Story_" + eventPathName + "_" + std::to_string(i + 1)), eventPathName + levels[i]});
  if (BGImage) {
    p.referenceRectTrans = Engine::Ref<Engine::RectTransform>(dynamic_cast<Engine::RectTransform*>(BGImage->transform()));
    p.bgSprite = BGImage->sprite();
  }
  p.referenceLabel = eventNameLabel;
  RavikCommon::ViewController::ShowPopupView(HomeLinks::EventStoryline, p);
}

void EventStageBackground::OnDestroy() {
  // The root may already be gone at teardown, so it is fetched again and tested before the token
  // is handed back.
  if (auto* root = GameBase::Instance(); root && ticking_) root->UnregisterPerSecondEvent(tick_);
  ticking_ = false;
}

}  // namespace Game
