/*
 * Prices gacha draws and runs the two kinds of button that offer them. Setup on either button
 * picks the draw count, works out the cost through GachaDrawCost and wires the tap, which refuses
 * once the gacha's limit is reached and otherwise calls the owner's OnTap. GachaButton_Korvane
 * adds an ad mode, locked until the free time stored in the user data and counted down by a
 * per-second tick. After a successful draw its owner calls OnDrawAnswered to refresh the count
 * and, in ad mode, start the next wait.
 */
#include "Programme/UI/GachaMachine/GachaButtons.h"

#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/tween/Tween.h"

namespace Game {

namespace {

using IT = GameEnum::ItemType;

void ShowObject(Engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

// The gacha's draw count for a bundle index; an index past the list takes the last count.
int BundleCount(const Data::GachaData& gacha, int index) {
  if (gacha.gachaBundle.empty()) return 1;
  // With counts {1, 10}, index 5 gives 10 and index -1 gives 1. The empty list has to be handled
  // first, because last would be -1 and make the clamp's range invalid.
  const int last = static_cast<int>(gacha.gachaBundle.size()) - 1;
  return gacha.gachaBundle[static_cast<size_t>(std::clamp(index, 0, last))];
}

// The stored next free time of the gacha, when there is one.
bool StoredFreeTime(const std::string& gachaID, std::int64_t& time) {
  auto user = RuntimeData::UserData();
  if (!user) return false;
  auto kind = user->refreshTimeDict.find("gacha");
  if (kind == user->refreshTimeDict.end()) return false;
  auto found = kind->second.find(gachaID);
  if (found == kind->second.end()) return false;
  // Written only when an entry exists, so callers must check the result before using time.
  time = found->second;
  return true;
}

bool LimitReached(const Data::GachaData& gacha) { return gacha.GachaCountLimitReached(); }

}  // namespace

Data::ItemDataPtr GachaDrawCost(const Data::GachaData& gacha, int gachaCount, std::string* label) {
  auto inventory = RuntimeData::Inventory();
  for (const int ticket : gacha.acceptTicket) {
    auto held = inventory ? inventory->GetInventoryItem(IT::Ticket, ticket) : nullptr;
    // One ticket kind has to cover the whole draw; kinds are not combined. For 10 draws, 7 of the
    // first ticket and 12 of the second give a cost of 10 of the second. The order of acceptTicket
    // sets the preference.
    if (held && held->quantity >= gachaCount) {
      if (label) *label = GameCommon::GetItemIconText(IT::Ticket, ticket) + " " + std::to_string(gachaCount);
      return std::make_shared<Data::ItemData>(IT::Ticket, ticket, gachaCount, 1);
    }
  }
  // Works on a copy, because the quantity is multiplied below and the gacha's own cost must keep
  // its price for a single draw.
  auto cost = gacha.cost ? std::make_shared<Data::ItemData>(*gacha.cost) : std::make_shared<Data::ItemData>();
  // Multiplied in 64 bits so that a large total can be detected: 300,000,000 x 10 is
  // 3,000,000,000, which is logged and capped at 2,147,483,647. A negative count costs 0.
  const long long total = static_cast<long long>(cost->quantity) * std::max(gachaCount, 0);
  if (total > INT32_MAX) RavikCommon::EditorDebug::LogWarning("GachaDrawCost: the cost of " + gacha.id + " passes the int range");
  cost->quantity = static_cast<int>(std::min<long long>(total, INT32_MAX));
  if (label) *label = GameCommon::GetItemIconText(cost->ItemType(), 0) + " " + std::to_string(cost->quantity);
  return cost;
}

// ---------------------------------------------------------------- GachaButton

void GachaButton::Setup(int gachaBundleIndex, Data::GachaDataPtr gacha, std::function<void(GachaButton*)> onTap) {
  gachaBundleIndex_ = gachaBundleIndex;
  gachaData = std::move(gacha);
  OnTap = std::move(onTap);
  // Hidden first, so a reused button does not keep an old cover; SetupExtraInfo shows it again if
  // the limit is used up.
  ShowObject(cover.get(), false);
  if (!gachaData) return;
  gachaCount = BundleCount(*gachaData, gachaBundleIndex);
  if (gachaCountLabel) gachaCountLabel->SetText(Translate::T("UI/GachaUnit", gachaCount));
  SetupCost();
  SetupExtraInfo();
  // The handler holds a Ref and tests it, since the tap may come after the button is gone.
  Engine::Ref<GachaButton> self(this);
  if (button)
    button->Setup([self] {
      if (self) self->HandleOnTap();
    });
}

void GachaButton::SetupCost() {
  if (!gachaData) return;
  std::string label;
  cost_ = GachaDrawCost(*gachaData, gachaCount, &label);
  if (costLabel) costLabel->SetText(label);
}

void GachaButton::SetupExtraInfo() {
  if (!gachaData) return;
  const int limit = gachaData->limitedCount;
  // A limit of zero or less means there is no count to show, so the cover is left alone as well.
  if (limit <= 0) {
    if (extraInfoRoot) extraInfoRoot->gameObject()->SetActive(false);
    return;
  }
  const int made = gachaData->GachaedCount();
  if (extraInfoRoot) extraInfoRoot->gameObject()->SetActive(true);
  // With a limit of 5 and 3 draws made this shows 2; with 7 made it shows 0 rather than -2, and
  // the cover goes up.
  if (extraInfoLabel) extraInfoLabel->SetText(Translate::T("UI/RemainCount", std::max(0, limit - made)));
  ShowObject(cover.get(), made >= limit);
}

void GachaButton::HandleOnTap() {
  // The limit is read afresh at the tap, because draws may have been made since the cover was last
  // set.
  if (gachaData && LimitReached(*gachaData)) {
    GameController::ShowQuickMessage(Translate::T("UI/ReachGachaLimitCount"));
    return;
  }
  if (OnTap) OnTap(this);
}

// ---------------------------------------------------------------- GachaButton_Korvane

void GachaButton_Korvane::Setup(int index, Data::GachaDataPtr gacha, std::function<void(GachaButton_Korvane*)> onTap,
                                bool isAdsButton) {
  bundleIndex_ = index;
  gachaData = std::move(gacha);
  OnTap = std::move(onTap);
  isAdsButton_ = isAdsButton;
  if (!gachaData) return;
  gachaCount = BundleCount(*gachaData, index);
  // Must be set before SetupCost, which may go on to SetUpRemainCount, and that reads this count.
  gachaedCount = gachaData->GachaedCount();
  SetupCost();
  if (isAdsButton_) {
    std::int64_t freeAt = 0;
    // The button is locked strictly before freeAt; from that second on, or with no stored time, it
    // is offered as free.
    if (StoredFreeTime(gachaData->id, freeAt) && Common::timestamp() < freeAt) {
      ShowObject(cover.get(), true);
      if (button) button->interactable = false;
      StartCountdown();
      RefreshTimeLabel();
    } else {
      SetupAdLabel();
      ShowObject(cover.get(), false);
      if (button) button->interactable = true;
      StopCountdown();
    }
  }
  Engine::Ref<GachaButton_Korvane> self(this);
  if (button)
    button->Setup([self] {
      if (self) self->HandleOnTap();
    });
}

void GachaButton_Korvane::SetupCost() {
  if (!gachaData) return;
  std::string label;
  cost_ = GachaDrawCost(*gachaData, gachaCount, &label);
  // A button with a remaining-count object shows that count and leaves its cost label unwritten,
  // though cost_ is still set for CostItemData.
  if (remainCountObj) {
    SetUpRemainCount();
    return;
  }
  // In ad mode this label belongs to the free offer or the countdown, so the price must not
  // overwrite it.
  if (costLabel && !isAdsButton_) costLabel->SetText(label);
}

void GachaButton_Korvane::SetUpRemainCount() {
  if (!remainCountObj || !gachaData) return;
  const int limit = gachaData->limitedCount;
  // Hidden both without a limit and once it is used up; with a limit of 5 and 3 draws made the
  // label reads "2/5".
  const bool shown = limit > 0 && gachaedCount < limit;
  remainCountObj->SetActive(shown);
  if (shown && remainCountLabel)
    remainCountLabel->SetText(std::to_string(limit - gachaedCount) + "/" + std::to_string(limit));
}

void GachaButton_Korvane::SetupAdLabel() {
  if (!costLabel) return;
  auto user = RuntimeData::UserData();
  const bool noAds = user && user->IsSkipAds();
  costLabel->SetText(std::string(noAds ? "<sprite name=\"NoAdsIcon\">" : "<sprite name=\"WatchAdsIcon\">") +
                     Translate::T("ShopRelated/FreeItem"));
}

void GachaButton_Korvane::RefreshTimeLabel() {
  if (!gachaData) return;
  std::int64_t freeAt = 0;
  const bool stored = StoredFreeTime(gachaData->id, freeAt);
  if (stored && Common::timestamp() < freeAt) {
    if (costLabel) costLabel->SetText(Common::RemainTime_Two(freeAt, "D", "H", "M", "s"));
    return;
  }
  // Reached when the wait is over or no time is stored: the button is released and the tick
  // removed, so the countdown ends itself.
  ShowObject(cover.get(), false);
  if (button) button->interactable = true;
  SetupAdLabel();
  StopCountdown();
}

void GachaButton_Korvane::HandleOnTap() {
  if (gachaData && LimitReached(*gachaData)) {
    GameController::ShowQuickMessage(Translate::T("UI/ReachGachaLimitCount"));
    return;
  }
  if (OnTap) OnTap(this);
}

void GachaButton_Korvane::OnDrawAnswered() {
  // Reads the count again first, since SetUpRemainCount works from the cached value.
  if (gachaData) gachaedCount = gachaData->GachaedCount();
  SetUpRemainCount();
  if (isAdsButton_) onGachaedWaitRefresh(this);
}

void GachaButton_Korvane::onGachaedWaitRefresh(GachaButton_Korvane*) {
  // While one delayed refresh is pending, further calls are dropped.
  if (afterDrawRunning_) return;
  afterDrawRunning_ = true;
  Engine::Ref<GachaButton_Korvane> self(this);
  Engine::Tween::DelayedCall(
      kAfterDrawWait,
      [self] {
        // The button may have been destroyed during the wait.
        if (!self) return;
        self->afterDrawRunning_ = false;
        ShowObject(self->cover.get(), true);
        if (self->button) self->button->interactable = false;
        // The tick starts before the refresh, so if the stored time has already passed,
        // RefreshTimeLabel unlocks the button and stops the tick again.
        self->StartCountdown();
        self->RefreshTimeLabel();
        if (auto* base = GameBase_Project::Instance()) base->CloseLoading();
        GameBase_Project::CloseApiLoading();
      },
      false)
      .SetTarget(static_cast<const Engine::Object*>(this));
}

void GachaButton_Korvane::StartCountdown() {
  // The flag means that tick_ holds a live registration; a second one would overwrite the token
  // and could not be removed.
  if (refreshingRemainTime) return;
  GameBase* base = GameBase::Instance();
  // The flag stays false here, so a later call can try again.
  if (!base) {
    RavikCommon::EditorDebug::LogWarning("GachaButton_Korvane: no scene root to tick the countdown");
    return;
  }
  Engine::Ref<GachaButton_Korvane> self(this);
  tick_ = base->RegisterPerSecondEvent([self] {
    if (self) self->RefreshTimeLabel();
  });
  refreshingRemainTime = true;
}

void GachaButton_Korvane::StopCountdown() {
  if (!refreshingRemainTime) return;
  refreshingRemainTime = false;
  if (GameBase* base = GameBase::Instance()) base->UnregisterPerSecondEvent(tick_);
}

// Hands the tick back if one is registered; otherwise StopCountdown returns at once.
void GachaButton_Korvane::OnDestroy() { StopCountdown(); }

}  // namespace Game
