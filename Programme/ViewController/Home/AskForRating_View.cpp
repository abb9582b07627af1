/*
 * Decides when the rating prompt is due and handles its answers. CheckIfAskForRating combines the
 * static win flag, the stored milestone level and the player's clear records. Once the prompt is
 * open, the confirm, later and close buttons all end in Answer, which differs only in the event it
 * sends and in whether it opens the store. Answer stores a level that the check rejects from then
 * on.
 */
#include "Programme/ViewController/Home/AskForRating_View.h"

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Scripts/Translate.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "engine/core/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/ui/Text.h"

namespace Game {

bool AskForRating_View::isLastBattleWin = false;

bool AskForRating_View::CheckIfAskForRating(bool lastChecking) {
  if (!isLastBattleWin) return false;
  // The win is used up here even when the milestone test below fails, so a last check needs a new
  // win before the next one can pass.
  if (lastChecking) isLastBattleWin = false;
  const int level = Engine::PlayerPrefs::GetInt(ASK_FOR_RATING_LEVEL_KEY, 0);
  constexpr int milestones = static_cast<int>(std::size(MilestoneTheaters));
  // The level indexes MilestoneTheaters: 1 asks for a clear of "Cliff". Both -1, stored by Answer,
  // and 3, past the last milestone, mean no prompt.
  if (level < 0 || level >= milestones) return false;
  auto user = RuntimeData::UserData();
  // Without user data the prompt is not due.
  return user && user->theaterClearRecordDict.contains(MilestoneTheaters[level]);
}

void AskForRating_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  if (auto* title = transform()->Find("Panel/Title"))
    if (auto* text = title->gameObject()->GetComponent<Engine::Text>()) text->SetText(Translate::T("UI/AskForRating"));
  if (laterButton && laterButton->Label()) laterButton->Label()->SetText(Translate::T("UI/Later"));
  if (confirmButton && confirmButton->Label()) confirmButton->Label()->SetText(Translate::T("UI/Rate"));
  Engine::Ref<AskForRating_View> self(this);
  if (confirmButton) confirmButton->Setup([self] {
      if (self) self->ConfirmButtonOnClick();
    });
  if (laterButton) laterButton->Setup([self] {
      if (self) self->LaterButtonOnClick();
    });
  if (closeButton) closeButton->Setup([self] {
      if (self) self->CloseButtonOnClick();
    });
  for (size_t i = 0; i < starButtons.size(); ++i)
    if (starButtons[i]) starButtons[i]->Setup([self, i] {
        if (self) self->StarSelected(static_cast<int>(i));
      });
}

void AskForRating_View::StarSelected(int index) {
  for (size_t i = 0; i < starButtons.size(); ++i) {
    // Both the empty and the filled sprite are needed; with fewer the stars keep their look.
    if (!starButtons[i] || starSprites.size() < 2) continue;
    if (auto* image = starButtons[i]->GetComponent<Engine::Image>())
      image->SetSprite(static_cast<int>(i) <= index ? starSprites[1] : starSprites[0]);
  }
  // Index 2 fills stars 0 to 2 and gives a selection of 3; zero means none chosen yet.
  selectedStar = index + 1;
  if (!confirmButton) return;
  confirmButton->interactable = true;
  Engine::Ref<AskForRating_View> self(this);
  confirmButton->Setup([self] {
    if (self) self->ConfirmButtonOnClick();
  });
}

void AskForRating_View::Answer(const char* designEvent, bool openStore) {
  Ravik::GAEvents::Design(designEvent);
  if (openStore) Engine::Platform::OpenLink(GameFlow::kStoreLink);
  // Stored before onCloseAction runs, so a check made from that callback already finds the prompt
  // finished.
  Engine::PlayerPrefs::SetInt(ASK_FOR_RATING_LEVEL_KEY, -1);
  Engine::PlayerPrefs::Save();
  if (param.onCloseAction) param.onCloseAction();
  RavikCommon::ViewController::ClosePopupView(viewIdentifier);
}

void AskForRating_View::ConfirmButtonOnClick() { Answer("Rating:GoodRating", true); }
void AskForRating_View::LaterButtonOnClick() { Answer("Rating:badRating", false); }
void AskForRating_View::CloseButtonOnClick() { Answer("Rating:closeRating", false); }

}  // namespace Game
