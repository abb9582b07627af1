/*
 * Fills and animates the bar with the player's rank, gold, gems and stamina, and the banner that
 * announces a new rank. The bar's Setup writes the labels and subscribes to the gold, gem and rank
 * events, while Show adds the stamina event and a per-second tick. Dismiss and OnDestroy drop all
 * of these, so a dismissed bar needs Setup as well as Show to be live again. The banner's Setup
 * collapses it and starts its closing timer, Show opens it step by step and Dismiss fades it out.
 */
#include "Programme/ViewController/Home/PlayerInfo_View.h"

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/WebViewController.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

namespace Game {

using RavikCommon::ViewController;

// ---- the bar

void PlayerInfo_View::Setup(const std::any& obj) {
  View::Setup(obj);
  // An argument that holds no user record, or a null one, falls back to the runtime user. If that
  // is null too, Setup stops before any label, button or subscription is touched.
  if (const auto* given = std::any_cast<Data::UserDataPtr>(&obj); given && *given)
    userData = *given;
  else
    userData = RuntimeData::UserData();
  if (!userData) return;
  if (nameLabel) nameLabel->SetText(userData->name);
  if (lvLabel) lvLabel->SetText(std::to_string(userData->rank));
  OnGoldUpdate(0, userData->gold);
  if (gemLabel) gemLabel->SetText(std::to_string(userData->TotalGem()) + GemTag);
  if (staminaButton) staminaButton->Setup([] { GameController::AskRecoverStamina(); });
  if (gemButton) gemButton->Setup([] { GameFlow::GoShop(3); });
  if (goldButton) goldButton->Setup([] { GameFlow::GoShop(3); });
  auto setting = RuntimeData::Setting();
  const bool announce = setting && setting->showAnnouncement;
  if (announcementButtonRoot) announcementButtonRoot->gameObject()->SetActive(announce);
  if (announce && announcementButton)
    announcementButton->Setup([] { WebViewController::Show(GameCommon::GetAnnouncementURL(), nullptr); });
  // CalculateUserRankByExp fills both variables from the total experience; a missing runtime user
  // counts as 0 experience.
  int rank = 1, remain = 0;
  auto runtimeUser = RuntimeData::UserData();
  GameCommon::CalculateUserRankByExp(runtimeUser ? runtimeUser->rankEXP : 0, rank, remain);
  OnRankUpdate(rank, remain);
  // Setup may run again to refresh the bar. The flag keeps a second run from subscribing the
  // handlers twice and overwriting the first tokens.
  if (subscribed_) return;
  Engine::Ref<PlayerInfo_View> self(this);
  auto gem = [self](int d, int t) {
    if (self) self->OnGemUpdate(d, t);
  };
  paidToken_ = GameController::OnGemUpdate_Paid().Subscribe(gem);
  freeToken_ = GameController::OnGemUpdate_Free().Subscribe(gem);
  goldToken_ = GameController::OnGoldUpdate().Subscribe([self](int d, int t) {
    if (self) self->OnGoldUpdate(d, t);
  });
  rankToken_ = GameController::OnPlayerRankUpdate().Subscribe([self](int r, int e) {
    if (self) self->OnRankUpdate(r, e);
  });
  subscribed_ = true;
}

void PlayerInfo_View::OnGoldUpdate(int, int newTotal) {
  if (!goldLabel) return;
  goldLabel->SetText(newTotal > GoldShownMax ? std::string("99999999+") + GoldTag : std::to_string(newTotal) + GoldTag);
}

// Ignores the event's numbers and reads TotalGem again, which lets one handler serve both the paid
// and the free gem event.
void PlayerInfo_View::OnGemUpdate(int, int) {
  auto user = RuntimeData::UserData();
  if (gemLabel && user) gemLabel->SetText(std::to_string(user->TotalGem()) + GemTag);
}

void PlayerInfo_View::OnRankUpdate(int rank, int remainEXP) {
  if (rankLabel) rankLabel->SetText(std::to_string(rank));
  if (!expBar) return;
  const int r = userData ? userData->rank : rank;
  // The bar runs from 0 to the experience between two neighbouring thresholds. If GetRankUpExp
  // gives 300 for r and 100 for r - 1, the span is 200 and a remainEXP of 50 fills a quarter.
  const int span = GameCommon::GetRankUpExp(r) - GameCommon::GetRankUpExp(r - 1);
  expBar->Setup(0, static_cast<float>(span));
  expBar->Refresh(static_cast<float>(remainEXP));
}

// GetCurrentStamina returns the value to show and sets remain through its second argument. The
// countdown appears only while remain is above 0 and current is below max: 40/50 with 90 left
// shows a time, 50/50 shows none.
void PlayerInfo_View::RefreshStamina(int stamina) {
  int remain = 0;
  const int current = GameCommon::GetCurrentStamina(stamina, remain);
  auto user = RuntimeData::UserData();
  const int max = GameCommon::GetRankMaxStamina(user ? user->rank : 1);
  if (staminaLabel) staminaLabel->SetText(std::to_string(current) + "/" + std::to_string(max) + StaminaTag);
  if (staminaRecoverLabel) staminaRecoverLabel->SetText(remain > 0 && current < max ? Common::TimeText(remain) : "");
}

void PlayerInfo_View::AutoRefreshStamina() { RefreshStamina(GameController::CalculateUserStamina()); }

void PlayerInfo_View::Show(std::function<void()> onComplete) {
  Engine::Ref<PlayerInfo_View> self(this);
  // The stamina event and the tick have separate flags because GameBase may have no instance yet;
  // the tick is then left for a later Show.
  if (!staminaSubscribed_) {
    staminaToken_ = GameController::OnStaminaUpdate().Subscribe([self](int s) {
      if (self) self->RefreshStamina(s);
    });
    staminaSubscribed_ = true;
  }
  if (auto* base = GameBase::Instance(); base && !tickRegistered_) {
    tick_ = base->RegisterPerSecondEvent([self] {
      if (self) self->AutoRefreshStamina();
    });
    tickRegistered_ = true;
  }
  auto user = RuntimeData::UserData();
  RefreshStamina(user ? user->stamina : 0);
  // In from its height off the top edge to where its anchors put it: a bar made this frame
  // has no laid-out world position yet, so the walk runs on the anchored position.
  if (Engine::RectTransform* rt = rectT()) {
    // A walk still under way would go on writing the anchored position, so it is stopped before
    // the start point is set.
    StopTweens();
    const float height = rt->rect().height > 0 ? rt->rect().height : rt->sizeDelta().y;
    rt->SetAnchoredPosition({rt->anchoredPosition().x, height});
    auto walk = Engine::Tween::AnchorPosY(rt, 0, AnimationTime).SetEase(Engine::Ease::EaseOutCubic).SetUpdate(true);
    walk.SetTarget(transform());
    if (onComplete) walk.OnComplete(std::move(onComplete));
  } else if (onComplete) {
    // With no rect transform there is nothing to move, but a caller waiting on onComplete must
    // still be told.
    onComplete();
  }
}

// Each flag is cleared once its tokens are dealt with, so a second call, as when OnDestroy follows
// Dismiss, finds nothing left to drop.
void PlayerInfo_View::Unsubscribe() {
  if (auto* base = GameBase::Instance(); base && tickRegistered_) base->UnregisterPerSecondEvent(tick_);
  tickRegistered_ = false;
  if (staminaSubscribed_) GameController::OnStaminaUpdate().Unsubscribe(staminaToken_);
  staminaSubscribed_ = false;
  if (subscribed_) {
    GameController::OnGemUpdate_Paid().Unsubscribe(paidToken_);
    GameController::OnGemUpdate_Free().Unsubscribe(freeToken_);
    GameController::OnGoldUpdate().Unsubscribe(goldToken_);
    GameController::OnPlayerRankUpdate().Unsubscribe(rankToken_);
  }
  subscribed_ = false;
}

void PlayerInfo_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  Unsubscribe();
  WalkOutToTop_Half(std::move(onComplete));
}

void PlayerInfo_View::OnDestroy() {
  Unsubscribe();
  modeTween_.Kill();
  View::OnDestroy();
}

void PlayerInfo_View::SwitchSimpleMode(bool toSimple) {
  if (!rightRoot) return;
  // The running slide is stopped before the position is compared. A right part caught at x = 300
  // on its way to 720 and switched back gets a new tween to 0, while one already at its target
  // gets none.
  modeTween_.Kill();
  const float target = toSimple ? SimpleModeX : 0.0f;
  if (rightRoot->anchoredPosition().x == target) return;
  modeTween_ = Engine::Tween::AnchorPosX(rightRoot.get(), target, ModeSeconds)
                   .SetEase(Engine::Ease::EaseOutQuint)
                   .SetTarget(static_cast<const Engine::Object*>(this));
}

// ---- the rank-up banner

void PlayerRankUp_View::Setup(const std::any& obj) {
  Param p;
  if (const auto* given = std::any_cast<Param>(&obj))
    p = *given;
  else
    RavikCommon::EditorDebug::LogError("PlayerRankUp_View: set up without its ranks");
  if (auto* title = transform()->Find("Banner/Content/Title"))
    if (auto* text = title->gameObject()->GetComponent<Engine::Text>()) text->SetText(Translate::T("UI/RankUp"));
  if (label)
    label->SetText(std::to_string(p.fromRank) + " " + Translate::T("UI/LeftToRightArrow") + " " + std::to_string(p.toRank));
  const int fromMax = GameCommon::GetRankMaxStamina(p.fromRank), toMax = GameCommon::GetRankMaxStamina(p.toRank);
  if (staminaLabel)
    staminaLabel->SetText(fromMax == toMax ? Translate::T("UI/RankUpStaminaRecover")
                                           : Translate::T("UI/RankUpStaminaUp", fromMax, toMax));
  if (bannerT) {
    // The height must be read before it is set to 0, because Show grows the banner back to this
    // value.
    BannerHeight = bannerT->sizeDelta().y;
    bannerT->SetSizeDelta({bannerT->sizeDelta().x, 0});
  }
  if (canvasGroup) canvasGroup->alpha = 1;
  if (bannerBG_T) {
    Engine::Vector3 s = bannerBG_T->localScale();
    bannerBG_T->SetLocalScale({0, s.y, s.z});
  }
  if (contentCanvasGroup) contentCanvasGroup->alpha = 0;
  Engine::Ref<PlayerRankUp_View> self(this);
  // The timer starts here and not in Show, so the opening animation uses up part of CloseTime. The
  // reference check covers a banner destroyed before the time is up.
  RavikCommon::CoroutineReceiver::Register(
      [self] {
        if (self) ViewController::ClosePopupView(self.get());
      },
      CloseTime, true);
}

void PlayerRankUp_View::Show(std::function<void()> onComplete) {
  show_.Kill();
  // With all parts present, the scale runs from 0 to 0.1 s and the height from 0.1 to 0.25 s. The
  // content fade is inserted at 0.2 s, so it overlaps the growing banner by 0.05 s and ends at 0.5
  // s.
  show_ = Engine::Sequence::Create();
  if (bannerBG_T) show_.Append(Engine::Tween::ScaleX(bannerBG_T.get(), 1, BannerScaleAnimTime));
  if (bannerT)
    show_.Append(Engine::Tween::SizeDelta(bannerT.get(), {bannerT->sizeDelta().x, BannerHeight}, BannerSizeAnimTime));
  if (contentCanvasGroup) {
    Engine::Ref<Engine::CanvasGroup> group = contentCanvasGroup;
    show_.Insert(ContentFadeStartTime, Engine::Tween::Value(0, 1, ContentAnimTime, [group](float a) {
                   if (group) group->alpha = a;
                 }));
  }
  // Appended last, so it runs once the steps are over: the caller is told first, then the progress
  // block is closed.
  show_.AppendCallback([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
    if (auto* root = GameBase_Project::Instance()) root->CloseProgressBlock();
  });
  show_.SetUpdate(true).SetTarget(static_cast<const Engine::Object*>(this));
}

void PlayerRankUp_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  show_.Kill();
  if (!canvasGroup) {
    if (onComplete) onComplete();
    return;
  }
  Engine::Ref<Engine::CanvasGroup> group = canvasGroup;
  const float from = group->alpha;
  fade_ = Engine::Tween::Value(from, 0, FadeOutTime, [group](float a) {
            if (group) group->alpha = a;
          })
              .SetUpdate(true)
              .OnComplete([onComplete = std::move(onComplete)] {
                if (onComplete) onComplete();
              });
}

void PlayerRankUp_View::OnDestroy() {
  show_.Kill();
  fade_.Kill();
  View::OnDestroy();
}

}  // namespace Game
