/*
 * Fills the story pop-up and shows the chapter of the selected tab. Setup takes the parameters and
 * a copy of the clear records, wires the tabs, then copies the geometry and label style of the
 * header it came from. OnChapter later reads the same two members to choose between the story text
 * and the lock notice, so both must be set before a tab is selected.
 */
#include "Programme/ViewController/Home/EventStoryline_View.h"

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/Translate.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace Game {

std::string EventStoryline_View::LockText(const std::string& theaterID) {
  // The theater's own translated name is filled into the translated lock sentence.
  return Translate::T("UI/LockedByClearStage", Translate::T("Stage/" + theaterID));
}

void EventStoryline_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj))
    param = *given;
  else
    param = Param{};
  // Taken once per Setup: a theater cleared later does not unlock its tab until Setup runs again.
  // Without user data the records are empty and the chapters stay locked.
  auto user = RuntimeData::UserData();
  playerRecord = user ? user->theaterClearRecordDict : decltype(playerRecord){};
  Engine::Ref<EventStoryline_View> self(this);
  if (toggleGroup) {
    toggleGroup->Setup(0, [self](int index, bool) {
      if (self) self->OnChapter(index);
    });
    toggleGroup->OnToggle(0, true);
    for (size_t i = 0; i < toggleGroup->toggleList.size(); ++i) {
      auto& toggle = toggleGroup->toggleList[i];
      if (!toggle) continue;
      // Tabs beyond the given chapters are hidden: with three tabs and two contents, the third
      // disappears.
      const bool chapter = i < param.contents.size();
      toggle->gameObject()->SetActive(chapter);
      if (!chapter) continue;
      // Copied so that the lock button's callback does not depend on param, which a later Setup
      // replaces.
      const std::string theater = param.contents[i].requireTheaterID;
      if (Cleared(theater))
        toggle->ClearLockButton();
      else
        toggle->SetupLockButton([theater] { GameController::ShowQuickMessage(LockText(theater)); });
    }
  }
  if (param.referenceRectTrans && panelRectTrans) {
    Engine::RectTransform* ref = param.referenceRectTrans.get();
    panelRectTrans->SetPivot(ref->pivot());
    panelRectTrans->SetSizeDelta(ref->sizeDelta());
    panelRectTrans->SetOffsetMin(ref->offsetMin());
    panelRectTrans->SetOffsetMax(ref->offsetMax());
    // Position is written last, after the pivot, size and offsets, so that none of those writes
    // can shift the panel away from the reference.
    panelRectTrans->SetPosition(ref->position());
    if (auto* image = panelRectTrans->gameObject()->GetComponent<Engine::Image>()) image->SetSprite(param.bgSprite);
  }
  if (param.referenceLabel && eventNameLabel) {
    eventNameLabel->SetText(param.referenceLabel->text());
    eventNameLabel->SetColor(param.referenceLabel->color());
    auto* from = dynamic_cast<Engine::RectTransform*>(param.referenceLabel->transform());
    auto* to = dynamic_cast<Engine::RectTransform*>(eventNameLabel->transform());
    // If either label has no RectTransform, just the text and colour are taken over.
    if (from && to) {
      to->SetPivot(from->pivot());
      to->SetSizeDelta(from->sizeDelta());
      to->SetOffsetMin(from->offsetMin());
      to->SetOffsetMax(from->offsetMax());
      to->SetPosition(from->position());
    }
  }
  if (closeButton) closeButton->Setup([self] {
      if (self) RavikCommon::ViewController::ClosePopupView(self.get());
    });
}

void EventStoryline_View::OnChapter(int index) {
  // The tab group can hold more tabs than there are chapters, so the index is checked before use.
  if (index < 0 || index >= static_cast<int>(param.contents.size())) return;
  const StorylineData& chapter = param.contents[static_cast<size_t>(index)];
  if (Cleared(chapter.requireTheaterID)) {
    if (contentLabel) {
      contentLabel->SetText(chapter.content);
      if (auto* rt = dynamic_cast<Engine::RectTransform*>(contentLabel->transform()))
        rt->SetAnchoredPosition({rt->anchoredPosition().x, 0});
    }
    if (lockLabel) lockLabel->gameObject()->SetActive(false);
    return;
  }
  if (lockLabel) {
    lockLabel->gameObject()->SetActive(true);
    // The same sentence serves the quick message with its colour tags; here they are stripped.
    lockLabel->SetText(Common::RemoveColorTag(LockText(chapter.requireTheaterID)));
  }
  // Clears the text of the chapter shown before, which would otherwise stay visible beside the
  // lock notice.
  if (contentLabel) contentLabel->SetText("");
}

}  // namespace Game
