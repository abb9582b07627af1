/*
 * Plays the result of a draw and then lists it. Begin builds the cards under the loading cover,
 * then either the machine or a short wait leads to ShowNextResult. From there a loop runs: a
 * card's completion callback reaches GachaResultUnitOnComplete, which reveals the next card or
 * opens the summary, and closing the summary ends the whole presentation through Kill. The loop's
 * state is currentIndex, which counts the reveals started, and nonSkipItemIndexList, which
 * redirects that count to chosen cards after a skip.
 */
#include "Programme/ViewController/Gacha/GachaResultViews.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/Items/ItemIcons.h"

namespace Game {

namespace {

using IT = GameEnum::ItemType;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

bool IsCharacter(const Data::ItemDataPtr& item) { return item && item->ItemType() == IT::Character; }

// The loading cover's fade in, wait and fade out; `onFadedIn` at once without a scene root.
void CoverInOut(float wait, std::function<void()> onFadedIn) {
  if (auto* base = GameBase_Project::Instance()) {
    base->FadeInOutCover(wait, std::move(onFadedIn));
    return;
  }
  if (onFadedIn) onFadedIn();
}

void SetButton(RavikCommon::ButtonEx* button, bool active) {
  if (button) button->gameObject()->SetActive(active);
}

}  // namespace

// ---------------------------------------------------------------- GachaControl_View

void GachaControl_View::Setup(const std::any& obj) {
  // Another type in the any gives a null pointer instead of an exception, and param keeps its
  // former value.
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  if (gachaMachine) gachaMachine->gameObject()->SetActive(false);
  if (gachaResultUnitTemplate) gachaResultUnitTemplate->gameObject()->SetActive(false);
  // Taps stay off until the delay in ShowNextResult has passed for the first card.
  if (screenButton) screenButton->SetEnabled(false);
  Engine::Ref<GachaControl_View> self(this);
  if (skipButton) {
    skipButton->Setup([self] {
      if (self) self->SkipAllResult();
    });
    // Shown again in OnGachaMachineClosed, so a run with skipMachineView set goes without the skip
    // button.
    SetButton(skipButton.get(), false);
  }
}

void GachaControl_View::Show(std::function<void()> onComplete) {
  Engine::Ref<GachaControl_View> self(this);
  // The lambda is mutable because it moves onComplete out of its capture. Begin comes before the
  // base Show, so the cards exist by the time the view is presented.
  CoverInOut(kCoverWait, [self, onComplete = std::move(onComplete)]() mutable {
    if (!self) return;
    self->Begin();
    self->View::Show(std::move(onComplete));
  });
}

void GachaControl_View::Begin() {
  // Has to come first: both routes below end in ShowNextResult, which picks from unitList.
  SetupAllGachaUnit(param.itemList);
  if (param.skipMachineView) {
    Engine::Ref<GachaControl_View> self(this);
    firstReveal_ = Engine::Tween::DelayedCall(
        kNoMachineWait,
        [self] {
          if (self) self->ShowNextResult();
        },
        false);
    firstReveal_.SetTarget(static_cast<const Engine::Object*>(this));
  } else {
    ShowGachaMachine(param.gachaEntryList, param.itemList);
  }
}

void GachaControl_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) {
  Engine::Ref<GachaControl_View> self(this);
  CoverInOut(kCoverWait, [self, onComplete = std::move(onComplete), nextViewID]() mutable {
    if (self) self->View::Dismiss(std::move(onComplete), nextViewID);
  });
}

// One picked-up character decides for GoldPlus at once, any other character gives Gold, and a draw
// without characters, or an empty one, gives White. A picked-up piece of equipment does not raise
// the result.
GachaMachine::Rarity GachaControl_View::GetGachaMachineRarityPresent(const std::vector<Data::GachaPoolEntryDataPtr>& entries) {
  bool character = false;
  for (const auto& e : entries) {
    if (!e || !IsCharacter(e->item)) continue;
    if (e->isPickUp) return GachaMachine::Rarity::GoldPlus;
    character = true;
  }
  return character ? GachaMachine::Rarity::Gold : GachaMachine::Rarity::White;
}

void GachaControl_View::ShowGachaMachine(const std::vector<Data::GachaPoolEntryDataPtr>& entries,
                                         const std::vector<Data::ItemDataPtr>&) {
  if (!gachaMachine) {
    RavikCommon::EditorDebug::LogWarning("GachaControl_View: the template has no machine; the cards follow");
    // Goes on as if the machine had just closed, so the cards are still revealed and the flow does
    // not stall.
    OnGachaMachineClosed();
    return;
  }
  gachaMachine->gameObject()->SetActive(true);
  Engine::Ref<GachaControl_View> self(this);
  gachaMachine->Setup(GetGachaMachineRarityPresent(entries), [self] {
    if (self) self->OnGachaMachineClosed();
  });
}

void GachaControl_View::OnGachaMachineClosed() {
  if (gachaMachine) gachaMachine->gameObject()->SetActive(false);
  SetButton(skipButton.get(), true);
  ShowNextResult();
}

// Adds cards in item order. SkipAllResult stores item indices that ShowNextResult uses on
// unitList, so card i has to belong to item i, which holds as long as a card is made for each
// item.
void GachaControl_View::SetupAllGachaUnit(const std::vector<Data::ItemDataPtr>& items) {
  if (!gachaResultUnitTemplate) {
    RavikCommon::EditorDebug::LogError("GachaControl_View: the template has no card template");
    return;
  }
  Engine::Ref<GachaControl_View> self(this);
  for (const auto& item : items) {
    auto* card = RavikCommon::ResourcesController::Create<GachaResultUnit>(gachaResultUnitTemplate->gameObject(),
                                                                            resultRoot ? resultRoot.get() : transform());
    if (!card) continue;
    // This callback drives the sequence: a card that ends asks for the next step.
    card->Setup(item, [self] {
      if (self) self->GachaResultUnitOnComplete();
    });
    unitList.emplace_back(card);
  }
}

// Starts one reveal and then raises currentIndex, so while the first card is on screen the value
// is already 1.
void GachaControl_View::ShowNextResult() {
  if (screenButton) screenButton->SetEnabled(false);
  if (currentIndex < static_cast<int>(unitList.size())) {
    Engine::Ref<GachaControl_View> self(this);
    // A delay left from the previous card would otherwise enable taps too early for the new one.
    tapDelay_.Kill();
    tapDelay_ = Engine::Tween::DelayedCall(
        kTapDelay,
        [self] {
          if (self && self->screenButton) self->screenButton->SetEnabled(true);
        },
        false);
    tapDelay_.SetTarget(static_cast<const Engine::Object*>(this));
    int index = currentIndex;
    // After a skip currentIndex walks the list instead of the cards: with {4, 7} the values 0 and
    // 1 reveal cards 4 and 7.
    if (!nonSkipItemIndexList.empty() && currentIndex < static_cast<int>(nonSkipItemIndexList.size()))
      index = nonSkipItemIndexList[static_cast<size_t>(currentIndex)];
    Engine::Ref<GachaResultUnit> card = index >= 0 && index < static_cast<int>(unitList.size())
                                            ? unitList[static_cast<size_t>(index)]
                                            : Engine::Ref<GachaResultUnit>();
    if (screenButton)
      screenButton->Setup([self, card] {
        if (!self) return;
        // Switched off before the card is ended, so one card takes one tap.
        if (self->screenButton) self->screenButton->SetEnabled(false);
        if (card) card->ForceEnd(false);
      });
    // Kept for SkipAllResult, which must end the card on screen before moving on.
    shownCard_ = card;
    if (card) card->Show();
  }
  ++currentIndex;
}

// Compares the reveals started with those planned. With ten items and no skip, the tenth card ends
// at currentIndex 10 and the summary follows; with the list {4, 7} that happens at 2.
void GachaControl_View::GachaResultUnitOnComplete() {
  const int reveals = nonSkipItemIndexList.empty() ? static_cast<int>(param.itemList.size())
                                                   : static_cast<int>(nonSkipItemIndexList.size());
  if (currentIndex < reveals)
    ShowNextResult();
  else
    ShowSummarySummary();
}

// Starts at currentIndex, which already points past the card on screen. With the third card
// showing it is 3, so characters at 1, 5 and 8 give the list {5, 8}.
void GachaControl_View::SkipAllResult() {
  nonSkipItemIndexList.clear();
  for (int i = std::max(currentIndex, 0); i < static_cast<int>(param.itemList.size()); ++i)
    if (IsCharacter(param.itemList[static_cast<size_t>(i)])) nonSkipItemIndexList.push_back(i);
  Engine::Ref<GachaResultUnit> onScreen = shownCard_;
  if (nonSkipItemIndexList.empty()) {
    // Marks the run as finished before the card is ended, so a completion arriving later finds no
    // further card to reveal.
    currentIndex = static_cast<int>(param.itemList.size());
    if (onScreen) onScreen->ForceEnd(true);
    ShowSummarySummary();
    return;
  }
  // From here the index counts through the new list and has to start over.
  currentIndex = 0;
  SetButton(skipButton.get(), false);
  // A running card is ended the way a tap does it and its completion callback brings up the first
  // listed card. One that has already ended sends no further callback, so the next reveal is
  // started directly.
  if (onScreen && !onScreen->ended())
    onScreen->ForceEnd(false);
  else
    ShowNextResult();
}

void GachaControl_View::ShowSummarySummary() {
  if (screenButton) screenButton->SetEnabled(false);
  SetButton(skipButton.get(), false);
  GachaSummary_View::Param summary;
  // Takes the full item list, including the cards a skip passed over.
  summary.items = param.itemList;
  Engine::Ref<GachaControl_View> self(this);
  summary.OnComplete = [self] {
    if (self) self->Kill();
  };
  ViewController::ShowPopupView(ViewIdentifier::GachaSummary_View, summary);
}

void GachaControl_View::Kill() {
  if (killed_) return;
  // Set before closing, so a call that comes back in during ClosePopupView returns at once.
  // OnGachaEnd runs last, after the close was requested.
  killed_ = true;
  ViewController::ClosePopupView(this);
  if (param.OnGachaEnd) param.OnGachaEnd();
}

void GachaControl_View::SetupTutorial() {
  // Does nothing outside the tutorial or in any step but FinishGacha.
  if (!TutorialManager::IsInTutorial() || TutorialManager::CurrentStep() != TutorialManager::TutorialStep::FinishGacha)
    return;
  NarrativePopUpParam narrative;
  Data::NarrativeLine line;
  line.content = Translate::T("Tutorial/Gacha_GachaFinish_1");
  line.speakerID = 2001;
  line.popUpYPosIndex = 0;
  narrative.lines.push_back(line);
  narrative.OnComplete = [] {
    RavikCommon::EditorDebug::Log("GachaControl_View: the tutorial's focus goes to the navigation bar's back button");
  };
  ViewController::ShowPopupView(ViewIdentifier::Narrative_View, narrative);
  TutorialManager::BlockWithBlackScreen();
}

void GachaControl_View::OnDestroy() {
  // Stops the pending delayed calls before the base class cleans up.
  tapDelay_.Kill();
  firstReveal_.Kill();
  View::OnDestroy();
}

// ---------------------------------------------------------------- GachaSummary_View

void GachaSummary_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  SetupItems();
  Engine::Ref<GachaSummary_View> self(this);
  if (closeButton)
    closeButton->Setup([self] {
      if (!self || self->closed_) return;
      self->closed_ = true;
      // Copied out first because closing may destroy the view and param with it; the callback then
      // runs from the local copy.
      auto done = self->param.OnComplete;
      ViewController::ClosePopupView(self.get());
      if (done) done();
    });
}

void GachaSummary_View::SetupItems() {
  if (!itemRoot) return;
  for (const auto& item : param.items) {
    if (!item) continue;
    ItemIcon_Korvane* icon = ItemIcon_Korvane::CreateInstance(itemRoot.get());
    if (!icon) continue;
    icon->Setup(item);
    if (icon->button) {
      const auto type = item->ItemType();
      // The button captures plain values and builds a fresh item on a tap, so it does not depend
      // on the summary's list.
      const int sub = item->subID, quantity = item->quantity;
      icon->button->Setup([type, sub, quantity] {
        ViewController::ShowPopupView(ViewIdentifier::ItemInfo_View, std::make_shared<Data::ItemData>(type, sub, quantity, 1));
      });
    }
  }
}

}  // namespace Game
