/*
 * Runs the screens a battle ends in: the victory summary, the defeat screen with a timed revive
 * offer, the plain defeat result and an older revive pop-up. A view gets its data as a std::any in
 * Setup, which fills labels and wires buttons; the two defeat screens then start their fades in
 * Show. RankExpBar turns two experience totals into a bar animation shared by the victory and
 * defeat results. Delayed callbacks hold an Engine::Ref to what they touch and test it before use,
 * since the view may close first. Victory, revive offer and defeat result guard their way out with
 * flags, so competing buttons and timers lead to one outcome.
 */
#include "Programme/ViewController/Battle/GameResultViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Advertisement/AdvertisementManager.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/GameFlowParams.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/GamePlayResultData.h"
#include "Programme/Data/TheaterFullRatingData.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Layout.h"

namespace Game {

namespace {
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
// RankExpBar::Play opens this view and GameVictory_View::Kill closes it, so both must go on using
// the same id.
constexpr int kPlayerRankUpView = 202;

void SetShown(Engine::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
// Alpha and touch are separate settings: a group faded to 0 needs touches set to false as well, or
// it could still catch taps while invisible.
void SetGroup(Engine::CanvasGroup* g, float alpha, bool touches) {
  if (!g) return;
  g->alpha = alpha;
  g->blocksRaycasts = touches;
  g->interactable = touches;
}
// The getter reads the group's current alpha, so a fade starts from whatever value the group has
// then. If the group goes away mid-fade, the getter yields 0 and the setter does nothing.
Engine::Tweener FadeGroup(Engine::CanvasGroup* g, float to, float duration) {
  Engine::Ref<Engine::CanvasGroup> ref(g);
  return Engine::Tween::To([ref] { return ref ? ref->alpha : 0.0f; },
                           [ref](float a) {
                             if (ref) ref->alpha = a;
                           },
                           to, duration)
      .SetTarget(g);
}
// The local smart pointer ends with this call, so the raw pointer is good only while RuntimeData
// holds the user. Callers use it at once, test it for null and do not store it.
Data::UserData* User() {
  auto user = RuntimeData::GetInstance().userData();
  return user.get();
}
// Adds icons without clearing what is already under root, so a second call with the same list
// would show the items twice. Null entries are skipped.
void DropIcons(Engine::RectTransform* root, const std::vector<Data::ItemDataPtr>& items) {
  if (!root) return;
  for (const auto& item : items) {
    if (!item) continue;
    if (ItemIcon_Korvane* icon = ItemIcon_Korvane::CreateInstance(root)) {
      icon->Setup(item);
      if (icon->button) icon->button->Setup([] {});
    }
  }
}
// With no user loaded the label reads 0 gems rather than staying blank.
std::string GemLabel() {
  const Data::UserData* user = User();
  return std::to_string(user ? user->TotalGem() : 0) + "<sprite name=\"TopPanelGem\">";
}
}  // namespace

// ---- rank bar

RankExpBar RankExpBar::From(int previousRankEXP, int rankEXP) {
  RankExpBar b;
  GameCommon::CalculateUserRankByExp(rankEXP, b.rank, b.exp);
  GameCommon::CalculateUserRankByExp(previousRankEXP, b.previousRank, b.previousExp);
  // GetRankUpExp is used as a running total, so the length of a rank is the difference between two
  // neighbouring totals. With 300 for the current rank and 180 for the one before, maxExp is 120.
  b.maxExp = GameCommon::GetRankUpExp(b.rank) - GameCommon::GetRankUpExp(b.rank - 1);
  b.previousMaxExp = GameCommon::GetRankUpExp(b.previousRank) - GameCommon::GetRankUpExp(b.previousRank - 1);
  // After a rank-up the old experience is measured against the old rank's span, because the first
  // part of the animation still plays in that rank.
  b.startFill = b.RankUp() ? Fill(b.previousExp, b.previousMaxExp) : Fill(b.previousExp, b.maxExp);
  return b;
}

std::string RankExpBar::ProgressText() const {
  // The maximum rank spans nothing: show its maximum rather than "x/0".
  if (maxExp <= 0) return "MAX";
  return std::to_string(exp) + "/" + std::to_string(maxExp);
}

// The labels show the new rank and progress at once, while the bar waits for the delay and then
// replays the gain. The sequence is returned so that a caller can stop it: GameVictory_View keeps
// it, GameDefeat_View lets it run.
Engine::Sequence RankExpBar::Play(Engine::Image* bar, Engine::Text* levelLabel, Engine::Text* progressLabel,
                                  float delay) const {
  if (levelLabel) levelLabel->SetText(std::to_string(rank));
  if (progressLabel) progressLabel->SetText(ProgressText());
  Engine::Ref<Engine::Image> image(bar);
  // Set before the delay starts, so the bar rests at the old value while it waits.
  if (bar) bar->SetFillAmount(startFill);
  Engine::Sequence seq = Engine::Sequence::Create();
  seq.SetDelay(delay);
  auto fillOf = [image](int max) {
    return [image, max](float v) {
      if (image) image->SetFillAmount(Fill(static_cast<int>(v), max) * (max > 0 ? 1.0f : 1.0f));
    };
  };
  if (RankUp()) {
    Ravik::GamePlay::SendOnceOnDevice("GA_Player_FirstLevelUp", "Player_FirstLevelUp");
    if (auto* root = GameBase_Project::Instance()) root->ShowProgressBlock();
    // The spans and ranks are copied into locals for the lambdas. Callers invoke Play on a
    // temporary RankExpBar that is gone before the first tween step, so capturing this would leave
    // a dangling pointer.
    const int pm = previousMaxExp;
    // First leg: fill the old rank to its end. With previousExp 90 and a span of 120 the bar goes
    // from 0.75 to 1. A span of 0 shows a full bar instead of dividing by zero.
    seq.Append(Engine::Tween::Value(static_cast<float>(previousExp), static_cast<float>(pm), 0.7f, [image, pm](float v) {
      if (image) image->SetFillAmount(pm > 0 ? v / static_cast<float>(pm) : 1.0f);
    }));
    // Second leg: restart from empty in the new rank. A gain of several ranks still has just these
    // two legs: going from rank 3 to 6 finishes rank 3, then fills rank 6 up to exp.
    const int m = maxExp;
    seq.Append(Engine::Tween::Value(0.0f, static_cast<float>(exp), 1.0f, [image, m](float v) {
      if (image) image->SetFillAmount(m > 0 ? v / static_cast<float>(m) : 1.0f);
    }));
    const int from = previousRank, to = rank;
    // The rank-up pop-up waits for the bar to finish, so it does not cover the animation that
    // leads to it.
    seq.OnComplete([from, to] {
      GameController::RankUpParam p;
      p.fromRank = from;
      p.toRank = to;
      ViewController::ShowPopupViewInDialogLayer(ViewIdentifier(kPlayerRankUpView), std::any(p));
    });
  } else {
    const int m = maxExp;
    seq.Append(Engine::Tween::Value(static_cast<float>(previousExp), static_cast<float>(exp), 1.0f, [image, m](float v) {
      if (image) image->SetFillAmount(m > 0 ? v / static_cast<float>(m) : 1.0f);
    }));
  }
  (void)fillOf;
  seq.SetEase(Engine::Ease::EaseOutSine);
  seq.Play();
  return seq;
}

// ---- victory

void GameVictoryRatingRow::Setup(const std::string& requirement, const std::vector<Data::ItemDataPtr>& rewards,
                                 Data::TheaterRatingData::Status s) {
  // Rows stay hidden until the screen gives them a goal.
  gameObject()->SetActive(true);
  status = s;
  if (requirementLabel) requirementLabel->SetText(requirement);
  DropIcons(rewardRoot.get(), rewards);
  if (starImage) {
    Engine::Color c = starImage->color();
    // An unfinished goal keeps its star, dimmed to a quarter of full opacity. Goals reached
    // earlier and goals reached just now are both fully opaque.
    c.a = s == Data::TheaterRatingData::Status::NotComplete ? 0.25f : 1.0f;
    starImage->SetColor(c);
    // Only a goal completed in this battle gets the pop, shrinking from 1.6 to normal size in 0.4
    // seconds. That sets it apart from one completed before.
    if (s == Data::TheaterRatingData::Status::NewComplete) {
      starImage->transform()->SetLocalScale({1.6f, 1.6f, 1});
      Engine::Tween::Scale(starImage->transform(), 1.0f, 0.4f).SetEase(Engine::Ease::EaseOutBack).SetTarget(starImage.get());
    }
  }
}

// Accepts two parameter types: GameVictoryViewParameter is repacked field by field, and the view's
// own Parameter is copied whole. Anything else leaves param as it was.
void GameVictory_View::Setup(const std::any& given) {
  if (const auto* p = std::any_cast<GameVictoryViewParameter>(&given))
    param = Parameter{p->characterID, p->theaterData, p->resultData, p->screenOnClickAction};
  else if (const auto* q = std::any_cast<Parameter>(&given))
    param = *q;
  // An empty result stands in for a missing one. The code below, SetupDaily and SetupRating
  // dereference resultData without a check and rely on this line.
  if (!param.resultData) param.resultData = std::make_shared<Data::GamePlayResultData>();
  const auto& result = *param.resultData;
  if (theaterNameLabel) theaterNameLabel->SetText(param.theaterData ? Translate::T("Stage/" + param.theaterData->nameKey) : "");
  Engine::Ref<GameVictory_View> self(this);
  if (confirmButton) confirmButton->Setup([self] {
      if (self) self->Kill();
    });
  // This button ignores taps for the first 2 seconds, so a tap carried over from the battle does
  // not close the result at once. The confirm button has no such wait.
  if (screenOnClickButton) {
    screenOnClickButton->SetEnabled(false);
    screenOnClickButton->Setup([self] {
      if (self) self->Kill();
    });
    Engine::Ref<RavikCommon::ButtonEx> tap = screenOnClickButton;
    RavikCommon::CoroutineReceiver::Register([tap] {
      if (tap) tap->SetEnabled(true);
    }, 2.0f, false);
  }
  // Daily stages show a grade and a score, others their rating goals. Missing theater data takes
  // the second branch, where SetupRating finds no rating and hides the mission root.
  if (param.theaterData && param.theaterData->isDaily) {
    SetShown(missionPanelObject.get(), false);
    SetupDaily();
  } else {
    SetShown(dailyMissionResultPanelObject.get(), false);
    SetupRating();
  }
  // Kept in a member so that Kill can stop the bar if the player leaves before it ends.
  levelBarSeq = RankExpBar::From(result.previousRankEXP, result.rankEXP)
                    .Play(playerExpBarImage.get(), playerLevelLabel.get(), playerExpProgressLabel.get(), 3.0f);
  DropIcons(itemIconRoot.get(), result.dropItemList);
  if (goldText) goldText->SetText(std::to_string(result.gold));
  RavikCommon::CoroutineReceiver::Register([self] {
    if (self && self->animator) self->animator->Play("VictoryViewSimpleAnim");
  }, 1.0f, true);
}

void GameVictory_View::SetupDaily() {
  SetShown(dailyMissionResultPanelObject.get(), true);
  const int grade = param.resultData->resultGrade;
  if (gradeImage) {
    if (auto sprite = GameCommon::GetGradeSprite(grade)) gradeImage->SetSprite(sprite->name);
  }
  if (gradeBGImage) gradeBGImage->SetColor(GameCommon::GetGradeColor(grade));
  if (scoreText) scoreText->SetText(std::to_string(param.resultData->score));
}

void GameVictory_View::SetupRating() {
  const auto rating = param.theaterData ? param.theaterData->Rating() : nullptr;
  if (!rating) {
    if (missionRoot) missionRoot->gameObject()->SetActive(false);
    return;
  }
  SetShown(missionPanelObject.get(), true);
  const auto& all = param.resultData->allCompletedRating;
  const auto& fresh = param.resultData->newCompletedRating;
  // Row 0 is reserved for the all-clear goal and is left alone when that goal has no reward. The
  // individual goals start at row 1 either way.
  if (!rating->allClearRewardItem.empty() && !ratingUnitList.empty() && ratingUnitList[0])
    ratingUnitList[0]->Setup(rating->GetAllClearRequipmentString(), rating->allClearRewardItem,
                             rating->GetAllClearStatus(all, fresh));
  std::vector<Data::TheaterRatingDataPtr> entries;
  for (const auto& [key, entry] : rating->ratingDict)
    if (entry) entries.push_back(entry);
  // Null entries were dropped above, so the comparison can dereference both sides. Entries with
  // the same ratingSlot keep the order they had in ratingDict.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a->ratingSlot < b->ratingSlot; });
  // Entry i goes to row i + 1, after the all-clear row. With 4 rows, entries 0 to 2 fill rows 1 to
  // 3, and entry 3 ends the loop with a warning.
  for (size_t i = 0; i < entries.size(); ++i) {
    // More entries than rows: the extra entries are not shown.
    if (i + 1 >= ratingUnitList.size()) {
      Engine::Log::Warning("GameVictory_View: more rating entries than rows; the rest are not shown");
      break;
    }
    if (ratingUnitList[i + 1])
      ratingUnitList[i + 1]->Setup(entries[i]->GetRatingString(), entries[i]->rewardItem, entries[i]->GetStatus(all, fresh));
  }
}

// Both buttons lead here; killed_ makes later calls return, so the cover and screenOnClickAction
// are not started twice.
void GameVictory_View::Kill() {
  if (killed_) return;
  killed_ = true;
  // The bar is stopped before the pop-up check. Left running, it could finish afterwards and open
  // the rank-up pop-up over a screen that is already closing.
  if (levelBarSeq.IsActive()) levelBarSeq.Kill();
  if (ViewController::IsPopupViewExist(ViewIdentifier(kPlayerRankUpView)))
    ViewController::ClosePopupView(ViewIdentifier(kPlayerRankUpView));
  Engine::Ref<GameVictory_View> self(this);
  // The action is captured by value because it runs after the view has been asked to close, when
  // param may be gone. With a root object this happens behind the loading cover; without one it
  // runs immediately.
  auto onFadedIn = [self, action = param.screenOnClickAction] {
    ViewController::ClosePopupView(ViewIdentifier(kViewId));
    if (action) action();
  };
  if (auto* root = GameBase_Project::Instance())
    root->FadeInLoadingCover(onFadedIn, 0);
  else
    onFadedIn();
}

void GameVictory_View::AfterDismiss() {
  View::AfterDismiss();
  RavikCommon::ResourcesController::AddressableManager::ReleaseProfile(ProfileName);
}

// ---- revive offer

float GameDefeatRevive_View::DefeatedPlayerPercentage(int currWave, int maxWave, int currEnemyKilled, int maxEnemy) {
  const int mw = std::max(maxWave, 1);
  // Waves are clamped to 1..maxWave, and both maxima are raised to at least 1, so zero or negative
  // input can neither divide by zero nor leave the range.
  const int w = currWave < 1 ? 1 : std::min(currWave, mw);
  const int me = std::max(maxEnemy, 1);
  const float f = std::clamp(static_cast<float>(currEnemyKilled) / static_cast<float>(me), 0.0f, 1.0f);
  // Models each wave as removing a tenth of the players still left: a is the share left entering
  // wave w, b the share after it, and kills move between the two. Wave 3 with 5 of 10 enemies
  // killed gives a = 0.81, b = 0.729, a midpoint of 0.7695 and so 23.05 percent.
  const float a = std::pow(0.9f, static_cast<float>(w - 1)), b = std::pow(0.9f, static_cast<float>(w));
  return 100.0f * (1.0f - (a + (b - a) * f));
}

// The result is a percentage from 0 to below 100, not a number of players.
float GameDefeatRevive_View::defeatedPlayerCount() const {
  return DefeatedPlayerPercentage(param.currWave, param.maxWave, param.currEnemyKilled, param.maxEnemy);
}

float GameDefeatRevive_View::WaveMarkerX(float w, int currStage, int stageCount) {
  const float span = w - 70.0f;
  // A single stage is the whole run: its marker sits at the end, as complete.
  const float t = stageCount > 1 ? static_cast<float>(currStage) / static_cast<float>(stageCount - 1) : 1.0f;
  // Measures from the centre of the bar, with currStage counting from 0. For w = 470 the span is
  // 400; stage 1 of 5 gives t = 0.25 and x = -100, while the first and last stages sit at -200 and
  // 200.
  return span * t - span * 0.5f;
}

void GameDefeatRevive_View::Setup(const std::any& given) {
  if (const auto* p = std::any_cast<Param>(&given)) param = *p;
  Engine::Ref<GameDefeatRevive_View> self(this);
  const Data::UserData* user = User();
  // In development mode both revive buttons revive directly, with no advert or gem cost, and the
  // exit button is hidden.
  if (param.isDevelopment) {
    SetShown(exitButton ? exitButton->gameObject() : nullptr, false);
    auto revive = [self] {
      if (self) self->Revive();
    };
    if (reviveAdsButton) reviveAdsButton->Setup(revive);
    if (reviveGemsButton) reviveGemsButton->Setup(revive);
  } else {
    if (exitButton) exitButton->Setup([self] {
        if (self) self->ConfirmDefeat();
      });
    // Advert and gem revives have separate allowances. The whole group disappears only when their
    // sum is used up or no user is loaded; otherwise SetReviveButton decides on each button.
    const int left = user ? user->ReviveCount_Ad() + user->ReviveCount_Gem() : 0;
    if (left <= 0)
      SetShown(reviveButtonCanvasGroup ? reviveButtonCanvasGroup->gameObject() : nullptr, false);
    else
      SetReviveButton();
  }
  // Everything starts invisible, and the two button groups also refuse touches. AfterCutIn brings
  // in the revive group, and the delayed callback in Show the exit button.
  SetGroup(exitButtonCanvasGroup.get(), 0, false);
  SetGroup(reviveButtonCanvasGroup.get(), 0, false);
  if (centerCanvasGroup) centerCanvasGroup->alpha = 0;
  char line[64];
  std::snprintf(line, sizeof line, "%.2f", static_cast<double>(defeatedPlayerCount()));
  Engine::Log::Info(std::string("Defeated Player Percentage: ") + line + "%");
  SetupProgress();
  // The countdown stands still while a rewarded video shows.
  adToken_ = AdvertisementManager::OnVideoShowing().Subscribe([self](bool showing) {
    if (self) self->PauseCountdown(showing);
  });
}

void GameDefeatRevive_View::SetReviveButton() {
  SetShown(reviveButtonCanvasGroup ? reviveButtonCanvasGroup->gameObject() : nullptr, true);
  const Data::UserData* user = User();
  auto setting = RuntimeData::Setting();
  const int cost = setting ? setting->reviveGemCost : 0;
  Engine::Ref<GameDefeatRevive_View> self(this);
  auto revive = [self] {
    if (self) self->Revive();
  };
  if (reviveAdsButton) {
    if (!user || user->ReviveCount_Ad() <= 0) {
      reviveAdsButton->gameObject()->SetActive(false);
    } else {
      // A user who skips adverts gets another icon and goes through Revive_Stone instead of
      // Revive_Ad. Both end in the same revive callback.
      const bool skip = user->IsSkipAds();
      if (reviveAdsLabel)
        reviveAdsLabel->SetText(std::string(skip ? "<sprite name=\"NoAdsIcon\">" : "<sprite name=\"WatchAdsIcon\">") +
                                Translate::T("Dialog/BattleRevive"));
      reviveAdsButton->Setup([revive, skip] {
        if (skip)
          GameController::Revive_Stone(revive);
        else
          GameController::Revive_Ad(revive);
      });
    }
  }
  if (reviveGemsButton) {
    // The gem button needs a user, enough gems and a gem revive left; a balance equal to the cost
    // is enough.
    if (!user || user->TotalGem() < cost || user->ReviveCount_Gem() <= 0) {
      reviveGemsButton->gameObject()->SetActive(false);
    } else {
      if (reviveGemsCostLabel) reviveGemsCostLabel->SetText("<sprite name=\"gem\"> x" + std::to_string(cost));
      reviveGemsButton->Setup([self, revive] {
        if (!self) return;
        // The countdown stops before the gem revive begins, as reaching zero in the meantime would
        // confirm the defeat. The second callback starts it again. The advert route is paused by
        // the OnVideoShowing subscription made in Setup.
        self->PauseCountdown(true);
        GameController::Revive_Gem(revive, [self] {
          if (self) self->PauseCountdown(false);
        });
      });
    }
  }
}

void GameDefeatRevive_View::SetupProgress() {
  // Stages passed in by the caller win; the running battle's list is used only when none were
  // given.
  if (param.stages.empty())
    if (auto* battle = Ravik::GamePlay::GamePlaySystem::GetInstance())
      for (const auto& s : battle->stageDataList()) param.stages.push_back(s);
  const int count = static_cast<int>(param.stages.size());
  if (stageProgress) {
    stageProgress->Setup(param.stages);
    // currStage counts from 0 and Show is given a position counted from 1, so stage index 1 of 5
    // is passed as 2.
    stageProgress->Show(param.currStage + 1, count, true);
  }
  if (waveProgress) {
    float w = 0;
    if (stageProgress && stageProgress->progressIconRoot) {
      // The icons were only just set up, so the layout is rebuilt now; otherwise the width read on
      // the next line could date from before the change.
      Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(stageProgress->progressIconRoot.get());
      w = stageProgress->progressIconRoot->rect().width;
    }
    Engine::Vector3 p = waveProgress->transform()->localPosition();
    p.x = WaveMarkerX(w, param.currStage, count);
    waveProgress->transform()->SetLocalPosition(p);
    waveProgress->UpdateProgress(param.currEnemyKilled, param.maxEnemy);
    waveProgress->UpdateWaveText(param.currWave, param.maxWave);
  }
  if (waveCompletenessRoot) Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(waveCompletenessRoot.get());
}

void GameDefeatRevive_View::Show(std::function<void()> onComplete) {
  if (gemCountLabel) gemCountLabel->SetText(GemLabel());
  if (countDownCanvasGroup) countDownCanvasGroup->alpha = 0;
  if (countDownBar) countDownBar->SetFillAmount(1);
  confirmedDefeat = false;
  Engine::Ref<GameDefeatRevive_View> self(this);
  if (cutInCover)
    cutInCover->Show(0.2f, [self] {
      if (self) self->AfterCutIn();
    });
  else
    AfterCutIn();
  // The exit button comes after its own delay, independent of the cut-in. It accepts touches as
  // soon as its fade begins, because that fade is a repeating pulse with no finished state to wait
  // for.
  RavikCommon::CoroutineReceiver::Register([self] {
    if (!self || !self->exitButtonCanvasGroup) return;
    Engine::CanvasGroup* g = self->exitButtonCanvasGroup.get();
    g->blocksRaycasts = true;
    g->interactable = true;
    FadeGroup(g, 1, 1).SetEase(Engine::Ease::EaseInOutSine).SetLoops(-1, Engine::LoopType::Yoyo).SetUpdate(true);
  }, showExitButtonTime, true);
  // Called straight away: the cut-in, the fades and the countdown go on after the caller has been
  // told that the view is shown.
  if (onComplete) onComplete();
}

void GameDefeatRevive_View::AfterCutIn() {
  // Stops sequences left from an earlier showing, so two countdowns cannot run side by side and
  // confirm the defeat too early.
  if (overallSeq.IsActive()) overallSeq.Kill();
  if (countdownSeq.IsActive()) countdownSeq.Kill();
  Engine::Ref<GameDefeatRevive_View> self(this);
  // The fade and the countdown are separate sequences so that PauseCountdown can hold the timer
  // without freezing the fade. They start together, so the first of the 10 seconds passes while
  // the panel is still appearing.
  overallSeq = Engine::Sequence::Create();
  overallSeq.SetUpdate(true).SetTarget(this);
  countdownSeq = Engine::Sequence::Create();
  countdownSeq.SetUpdate(true).SetTarget(this);
  overallSeq.Append(Engine::Tween::Value(0, 1, 1, [self](float t) {
    if (!self) return;
    for (Engine::CanvasGroup* g : {self->reviveButtonCanvasGroup.get(), self->countDownCanvasGroup.get(),
                                   self->centerCanvasGroup.get()})
      if (g) g->alpha = t;
  }));
  // Revive buttons take touches only once fully visible, which prevents a revive by an accidental
  // early tap.
  overallSeq.AppendCallback([self] {
    if (!self) return;
    if (auto* g = self->reviveButtonCanvasGroup.get()) {
      g->blocksRaycasts = true;
      g->interactable = true;
    }
  });
  Engine::Ref<Engine::Image> bar = countDownBar;
  countdownTween = Engine::Tween::Value(1, 0, 10, [bar](float v) {
    if (bar) bar->SetFillAmount(v);
  });
  countdownTween.SetEase(Engine::Ease::Linear);
  countdownSeq.Append(countdownTween);
  // Running out of time has the same effect as pressing the exit button.
  countdownSeq.OnComplete([self] {
    if (self) self->ConfirmDefeat();
  });
  countdownSeq.Play();
  overallSeq.Play();
}

void GameDefeatRevive_View::PauseCountdown(bool paused) {
  // Without an active countdown the request is dropped, so one made before AfterCutIn is not
  // remembered. Pauses are not counted either: one resume undoes any number of them.
  if (!countdownSeq.IsActive()) return;
  if (paused)
    countdownSeq.Pause();
  else
    countdownSeq.Play();
}

void GameDefeatRevive_View::Dismiss(std::function<void()> onComplete, ViewIdentifier) {
  // A closing offer takes no more touches: after a revive the battle goes on under its fade.
  if (canvasGroup) canvasGroup->blocksRaycasts = false;
  // Without a canvas group there is nothing to fade, so completion is reported at once; otherwise
  // it follows the half-second fade.
  if (!canvasGroup) {
    if (onComplete) onComplete();
    return;
  }
  FadeGroup(canvasGroup.get(), 0, 0.5f).OnComplete([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
}

void GameDefeatRevive_View::OnDestroy() {
  // Pairs with the Subscribe in Setup; without it the event would keep a handler for a destroyed
  // view.
  AdvertisementManager::OnVideoShowing().Unsubscribe(adToken_);
  View::OnDestroy();
}

void GameDefeatRevive_View::Revive() {
  // Revive and ConfirmDefeat exclude each other: whichever comes first sets its flag and the other
  // then returns. The flag is set before the callback runs, so a callback that leads back here
  // cannot fire twice.
  if (revived_ || confirmedDefeat) return;
  revived_ = true;
  if (param.onRevive) param.onRevive();
  Kill();
}

void GameDefeatRevive_View::ConfirmDefeat() {
  if (confirmedDefeat || revived_) return;
  confirmedDefeat = true;
  if (param.onConfirmDefeat) param.onConfirmDefeat();
  Kill();
}

void GameDefeatRevive_View::Kill() {
  // Both sequences end before the pop-up closes, so neither keeps animating the view during its
  // closing fade.
  if (overallSeq.IsActive()) overallSeq.Kill();
  if (countdownSeq.IsActive()) countdownSeq.Kill();
  ViewController::ClosePopupView(ViewIdentifier(kViewId));
}

// ---- defeat result

void GameDefeat_View::Setup(const std::any& given) {
  if (const auto* p = std::any_cast<Parameter>(&given)) param = *p;
  Engine::Ref<GameDefeat_View> self(this);
  if (param.isDevelopment)
    SetShown(exitButton ? exitButton->gameObject() : nullptr, false);
  else if (exitButton)
    exitButton->Setup([self] {
      if (self) self->ConfirmDefeat();
    });
  SetupDroppedItemIcons();
  SetupGoldText();
  SetupPlayerExpBar();
}

void GameDefeat_View::SetupDroppedItemIcons() {
  if (param.resultData) DropIcons(itemIconRoot.get(), param.resultData->dropItemList);
}

void GameDefeat_View::SetupGoldText() {
  if (goldText) goldText->SetText(std::to_string(param.resultData ? param.resultData->gold : 0));
}

void GameDefeat_View::SetupPlayerExpBar() {
  const int now = param.resultData ? param.resultData->rankEXP : 0;
  // Without a result both totals are 0, so the bar has no gain to play.
  const int before = param.resultData ? param.resultData->previousRankEXP : now;
  RankExpBar::From(before, now).Play(playerExpBarImage.get(), playerLevelLabel.get(), playerExpProgressLabel.get(), 1.0f);
}

void GameDefeat_View::Show(std::function<void()> onComplete) {
  // The button is reset to hidden and untouchable first, since the fade below starts from the
  // group's current alpha.
  SetGroup(exitButtonCanvasGroup.get(), 0, false);
  if (gemCountLabel) gemCountLabel->SetText(GemLabel());
  Engine::Ref<GameDefeat_View> self(this);
  auto after = [self] {
    if (!self || !self->exitButtonCanvasGroup) return;
    Engine::Ref<Engine::CanvasGroup> g = self->exitButtonCanvasGroup;
    // Unlike the pulsing exit button of the revive offer, this one fades in once and takes touches
    // only when the fade is complete.
    FadeGroup(g.get(), 1, 1).OnComplete([g] {
      if (g) {
        g->blocksRaycasts = true;
        g->interactable = true;
      }
    });
  };
  if (cutInCover)
    cutInCover->Show(0.2f, after);
  else
    after();
  if (onComplete) onComplete();
}

void GameDefeat_View::Dismiss(std::function<void()> onComplete, ViewIdentifier) {
  // Touches are cut off before the fade, so the exit button cannot be pressed on a view that is
  // already leaving.
  if (canvasGroup) canvasGroup->blocksRaycasts = false;
  if (!canvasGroup) {
    if (onComplete) onComplete();
    return;
  }
  FadeGroup(canvasGroup.get(), 0, 0.5f).OnComplete([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
}

void GameDefeat_View::ConfirmDefeat() {
  // Repeated taps during the closing fade return here, so onConfirmDefeat runs once.
  if (confirmed_) return;
  confirmed_ = true;
  if (param.onConfirmDefeat) param.onConfirmDefeat();
  Kill();
}

void GameDefeat_View::Kill() { ViewController::ClosePopupView(ViewIdentifier(kViewId)); }

// ---- older revive pop-up

void GameRevive_View::Setup(const std::any& given) {
  if (const auto* p = std::any_cast<Parameter>(&given)) param = *p;
  Ravik::GamePlay::TimeScaleController::ResumeGame();
  // The caller chooses which revive options appear by which actions it supplies: a button with an
  // empty action is hidden and gets no handler.
  auto bind = [](RavikCommon::ButtonEx* b, const std::function<void()>& action) {
    if (!b) return;
    b->gameObject()->SetActive(static_cast<bool>(action));
    if (action) b->Setup(action);
  };
  bind(watchAdButton.get(), param.watchAdButtonAction);
  bind(spendGemButton.get(), param.spendGemButtonAction);
  if (playerCurrGemLabel) playerCurrGemLabel->SetText(std::to_string(param.playerCurrGem));
  if (reviveRequireGemLabel) {
    reviveRequireGemLabel->SetText(std::to_string(REVIVE_REQUIRE_GEMS));
    // Too few gems only turn the price red; the button itself stays usable, and its action has to
    // deal with the shortage.
    if (param.playerCurrGem < REVIVE_REQUIRE_GEMS) reviveRequireGemLabel->SetColor(Engine::Color{1, 0, 0, 1});
  }
  if (giveUpButton) {
    // Hidden first and revealed after 2 seconds, so giving up is not offered at once. With no
    // give-up action the button never appears.
    giveUpButton->gameObject()->SetActive(false);
    if (param.giveUpButtonAction) {
      giveUpButton->Setup(param.giveUpButtonAction);
      Engine::Ref<RavikCommon::ButtonEx> b = giveUpButton;
      RavikCommon::CoroutineReceiver::Register([b] {
        if (b) b->gameObject()->SetActive(true);
      }, 2.0f, true);
    }
  }
}

}  // namespace Game
