/*
 * Fills one gift row, keeps its time label current and sends the claim. Setup may run again on the
 * same row: it drops the old per-second registration before making a new one, and OnDestroy drops
 * the last. Ticks and taps read the gift stored at that moment, not the one present when they were
 * set up. The callbacks hold a Ref to the row and test it, since they can fire after the row is
 * gone.
 */
#include "Programme/UI/Mission/GiftBoxUnit.h"

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "engine/core/GameObject.h"
#include "engine/localization/Localization.h"

namespace Game {

GiftBoxUnit* GiftBoxUnit::CreateInstance(Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<GiftBoxUnit>(ResourceInfoAttributes()[0].ResourceID(), parent, true);
}

std::string GiftBoxUnit::Title(const Data::GiftData& gift) {
  // The lookup answers true for a missing term too (with the key as its text), so the term's
  // presence is asked first.
  if (!gift.nameKey.empty() && Engine::Localization::HasTerm(gift.nameKey)) {
    std::string text;
    if (Translate::TryT(gift.nameKey, text)) return text;
  }
  return gift.des;
}

void GiftBoxUnit::Setup(const Data::GiftDataPtr& data, ClaimCallback onClaimItem) {
  giftData = data;
  OnClaimItem = std::move(onClaimItem);
  // The icon is made once and then kept, so a later Setup only refills it.
  if (!icon && itemRoot) {
    icon = ItemIcon_Korvane::CreateInstance(itemRoot.get());
    if (icon) icon->FitToParentRect();
  }
  if (icon && data) icon->Setup(data->itemList);
  if (giftTitleLabel) giftTitleLabel->SetText(data ? Title(*data) : std::string());
  StopTimer();
  if (remainTimeLabel) {
    // An expire below 1 means the gift has no time limit.
    const bool timed = data && data->expire >= 1;
    remainTimeLabel->gameObject()->SetActive(timed);
    if (timed) {
      // Written at once, so the label does not wait for the first tick.
      UpdateRemainTimeLabel();
      if (GameBase* base = GameBase::Instance()) {
        Engine::Ref<GiftBoxUnit> self(this);
        timerToken_ = base->RegisterPerSecondEvent([self] {
          if (self) self->UpdateRemainTimeLabel();
        });
        // Set only after a registration was made, so StopTimer never hands back a token that was
        // not issued.
        timerOn_ = true;
      }
    }
  }
  if (receiveButton) {
    Engine::Ref<GiftBoxUnit> self(this);
    receiveButton->Setup([self] {
      if (self && self->giftData && !self->IsExpired()) self->ClaimItem(self->giftData->id);
    });
  }
}

// The end second itself counts as expired: with an expire of 1000, time 999 can still claim and
// time 1000 cannot.
bool GiftBoxUnit::IsExpired() const { return giftData && giftData->expire >= 1 && Common::timestamp() >= giftData->expire; }

void GiftBoxUnit::UpdateRemainTimeLabel() {
  if (!remainTimeLabel || !giftData) return;
  if (receiveButton) receiveButton->interactable = !IsExpired();
  // Past its end a gift reads as expired rather than counting below zero.
  if (IsExpired()) {
    remainTimeLabel->SetText("<color=#26A1C3>" + Translate::T("UI/GiftExpired"));
    return;
  }
  remainTimeLabel->SetText("<color=#26A1C3>" +
                           Translate::T("UI/RemainTime", Common::RemainTime_Short(giftData->expire, Translate::T("UI/time_day"),
                                                                                Translate::T("UI/time_hour"), Translate::T("UI/time_minute"),
                                                                                Translate::T("UI/time_second"))));
}

// The row does not change its own display when the answer comes; what follows is up to OnClaimItem
// as set at that time.
void GiftBoxUnit::ClaimItem(const std::string& giftID) {
  Engine::Ref<GiftBoxUnit> self(this);
  std::make_shared<API::API_ClaimGift>(giftID, [self](std::string id, std::vector<Data::ItemDataPtr> items) {
    if (self && self->OnClaimItem) self->OnClaimItem(id, items);
  })->Request(true);
}

void GiftBoxUnit::StopTimer() {
  if (!timerOn_) return;
  timerOn_ = false;
  if (GameBase* base = GameBase::Instance()) base->UnregisterPerSecondEvent(timerToken_);
}

void GiftBoxUnit::OnDestroy() { StopTimer(); }

}  // namespace Game
