/*
 * Covers the screen and uncovers it again with a sliding or fading loading panel, a grid of tiles,
 * a venetian blind or two halves that meet in the middle. The grid and the blind need Setup before
 * a fade, because it builds their tiles or slats from the size of the UI root. A fade takes a
 * callback that runs once its motion and wait are over, and the FadeInOut methods chain a fade-in,
 * a pause and a fade-out. Callbacks that touch a cover hold a Ref to it and test it first, since
 * the cover may be gone by then.
 */
#include "Programme/UI/ScreenCovers.h"

#include <algorithm>
#include <cmath>

#include "GeneralModule/Scripts/CommonExtensions.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

// Set from outside; while it is empty the fades simply skip this step.
std::function<void()> KorvaneLoadingCover::DismissNarrativesHook;

// Gives the size of the root canvas in its own layout units, which differ from pixels when the
// canvas is scaled. Screen pixels are the fallback when there is no canvas.
Engine::Vector2 UIRootSize(const Engine::Component* c) {
  Engine::Canvas* canvas = c ? c->gameObject()->GetComponentInParent<Engine::Canvas>() : nullptr;
  // A nested canvas may span only part of the screen, so the root is measured.
  if (canvas) canvas = canvas->rootCanvas();
  if (canvas) {
    if (auto* rt = dynamic_cast<Engine::RectTransform*>(canvas->transform())) return {rt->rect().width, rt->rect().height};
  }
  return {static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height())};
}

// ---- loading cover ----

namespace {
void DismissNarratives() {
  if (KorvaneLoadingCover::DismissNarrativesHook) KorvaneLoadingCover::DismissNarrativesHook();
}
}  // namespace

void KorvaneLoadingCover::SetBlocker(bool on) {
  if (RayCastBlockerImage) RayCastBlockerImage->SetEnabled(on);
}

Engine::RectTransform* KorvaneLoadingCover::Panel() const {
  return LandmarkCoverImage ? LandmarkCoverImage->rectTransform() : nullptr;
}

void KorvaneLoadingCover::FadeIn(std::function<void()> onFadedIn, float waitTime) {
  DismissNarratives();
  SetBlocker(true);
  Engine::RectTransform* panel = Panel();
  // A panel within 5 units of the centre stays where it is. Otherwise it is put five screens away
  // on the positive side, so it enters from there even though FadeOut parked it on the negative
  // side.
  if (panel && panel->anchoredPosition().magnitude() > 5)
    panel->SetAnchoredPosition({5.0f * Engine::Screen::width(), 5.0f * Engine::Screen::height()});
  if (canvasGroup) Engine::UITween::Fade(canvasGroup.get(), 0, 0.2f).SetDelay(waitTime);
  auto seq = Engine::Sequence::Create().SetTarget(this);
  // Without a panel the interval takes the same 0.2 s, so the callback comes after 0.2 s plus
  // waitTime either way.
  if (panel) seq.Append(Engine::Tween::AnchorPos(panel, {0, 0}, 0.2f));
  else seq.AppendInterval(0.2f);
  seq.AppendInterval(waitTime);
  seq.AppendCallback([cb = std::move(onFadedIn)] {
    if (cb) cb();
  });
}

void KorvaneLoadingCover::FadeOut(std::function<void()> onFadedOut, float waitTime) {
  DismissNarratives();
  // The blocker goes off before the slide starts, not after it.
  SetBlocker(false);
  if (canvasGroup) Engine::UITween::Fade(canvasGroup.get(), 0, 0.2f).SetDelay(waitTime);
  Engine::Vector2 away{-5.0f * Engine::Screen::width(), -5.0f * Engine::Screen::height()};
  if (Engine::RectTransform* panel = Panel()) {
    Engine::Tween::AnchorPos(panel, away, 0.2f).SetDelay(waitTime).OnComplete([cb = std::move(onFadedOut)] {
      if (cb) cb();
    });
  } else {
    // Matches the slide's delay and length, so the callback keeps its time without a panel.
    Engine::Tween::DelayedCall(waitTime + 0.2f, [cb = std::move(onFadedOut)] {
      if (cb) cb();
    }, false).SetTarget(this);
  }
}

// waitTime is used in both halves: with 1 s, onFadedIn runs at 1.2 s and onFadedOut at 2.4 s.
void KorvaneLoadingCover::FadeInOut(float waitTime, std::function<void()> onFadedIn, std::function<void()> onFadedOut) {
  SetBlocker(true);
  Engine::Ref<KorvaneLoadingCover> self(this);
  FadeIn(
      [self, waitTime, onFadedIn = std::move(onFadedIn), onFadedOut = std::move(onFadedOut)]() mutable {
        // The callback may destroy the cover, so self is tested after it and not before.
        if (onFadedIn) onFadedIn();
        if (!self) return;
        self->FadeOut(
            [self, onFadedOut = std::move(onFadedOut)] {
              if (self) self->SetBlocker(false);
              if (onFadedOut) onFadedOut();
            },
            waitTime);
      },
      waitTime);
}

void KorvaneLoadingCover::LandmarkFadeIn(std::function<void()> onFadedIn, float waitTime) {
  DismissNarratives();
  SetBlocker(true);
  auto done = [cb = std::move(onFadedIn)] {
    if (cb) cb();
  };
  if (LandmarkCoverImage) Engine::UITween::Fade(LandmarkCoverImage.get(), 1, 0.2f).SetDelay(waitTime).OnComplete(done);
  else Engine::Tween::DelayedCall(waitTime + 0.2f, done, false).SetTarget(this);
}

void KorvaneLoadingCover::LandmarkFadeOut(std::function<void()> onFadedOut, float waitTime) {
  DismissNarratives();
  SetBlocker(false);
  auto done = [cb = std::move(onFadedOut)] {
    if (cb) cb();
  };
  if (LandmarkCoverImage) Engine::UITween::Fade(LandmarkCoverImage.get(), 0, 0.2f).SetDelay(waitTime).OnComplete(done);
  else Engine::Tween::DelayedCall(waitTime + 0.2f, done, false).SetTarget(this);
}

// ---- grid cover ----

void GridCoverUnit::Setup(bool isOdd) {
  if (image) image->SetColor(isOdd ? oddColor : evenColor);
}

// GridCover passes only 0 or 1, so tiles switch on and off and the impression of a fade comes from
// their staggered groups.
void GridCoverUnit::SetProgress(float t) {
  if (image) image->SetAlpha(t);
}

void GridCover::Setup() {
  Engine::Vector2 size = UIRootSize(this);
  float w = size.x, h = size.y;
  float cell = w / GridInRow;
  // The negated comparisons also catch NaN. A cell of 0 would make the row count below infinite,
  // and its cast to int undefined.
  if (!(cell > 0) || !(h > 0) || !std::isfinite(cell) || !std::isfinite(h)) {
    Engine::Log::Warning("GridCover: the UI root has no size; no tiles");
    return;
  }
  int rows = static_cast<int>(std::ceil(h / cell));
  // The second grid is shifted by half a cell and needs one more row and column to reach the
  // edges. If a row had 10 tiles, a root of 1000 by 550 would give cells of 100, 6 rows, 60 tiles
  // in the first grid and 7 * 11 = 77 in the second.
  int count1 = rows * GridInRow, count2 = (rows + 1) * (GridInRow + 1);
  // Calling Setup again with unchanged counts ends here and creates nothing.
  if (static_cast<int>(unitList1.size()) == count1 && static_cast<int>(unitList2.size()) == count2) return;
  if (gridLayout1) gridLayout1->cellSize = {cell, cell};
  if (gridLayout2) gridLayout2->cellSize = {cell, cell};
  if (gridRoot2) {
    // Growing by half a cell on each side centres these tiles on the corners of the first grid's
    // tiles.
    gridRoot2->SetOffsetMin({-cell / 2, -cell / 2});
    gridRoot2->SetOffsetMax({cell / 2, cell / 2});
  }
  auto fill = [&](std::vector<Engine::Ref<GridCoverUnit>>& list, Engine::RectTransform* parent, int count, bool odd) {
    for (int i = 0; i < count; ++i) {
      if (i < static_cast<int>(list.size()) && list[i]) {
        list[i]->gameObject()->SetActive(true);
        continue;
      }
      // Without a template or a new tile the list stays short; Deal works with the tiles that
      // exist.
      if (!unitTemplate) return;
      auto* unit = RavikCommon::ResourcesController::Create<GridCoverUnit>(unitTemplate->gameObject(), parent);
      if (!unit) return;
      unit->gameObject()->SetActive(true);
      unit->transform()->SetLocalScale({1, 1, 1});
      Engine::Vector3 p = unit->transform()->localPosition();
      unit->transform()->SetLocalPosition({p.x, p.y, 0});
      unit->Setup(odd);
      list.push_back(unit);
    }
  };
  fill(unitList1, gridRoot1.get(), count1, true);
  fill(unitList2, gridRoot2.get(), count2, false);
}

// Hands out the active tiles like cards, in random order: 7 tiles of one list in 3 groups give 3,
// 2 and 2. The two grids are dealt separately, so each is spread over the groups by itself.
void GridCover::Deal(int groups) {
  groupList.assign(groups, {});
  auto shown = [](const std::vector<Engine::Ref<GridCoverUnit>>& list) {
    std::vector<Engine::Ref<GridCoverUnit>> out;
    for (const auto& u : list)
      if (u && u->gameObject()->activeSelf()) out.push_back(u);
    RavikCommon::CommonExtensions::Shuffle(out);
    return out;
  };
  for (auto* list : {&unitList1, &unitList2}) {
    auto tiles = shown(*list);
    // With 0 groups the loop does not run, which keeps i % groups from dividing by zero.
    for (size_t i = 0; i < tiles.size() && groups > 0; ++i) groupList[i % groups].push_back(tiles[i]);
  }
}

Engine::Sequence GridCover::FadeIn(std::function<void()> onComplete, float waitTime) {
  gameObject()->SetActive(true);
  if (canvasGroup) canvasGroup->blocksRaycasts = true;
  if (iconCanvasGroup) iconCanvasGroup->alpha = 0;
  size_t total = 0;
  for (auto* list : {&unitList1, &unitList2})
    for (const auto& u : *list)
      if (u && u->gameObject()->activeSelf()) {
        // Tiles are made invisible and counted in one pass; the count then limits the number of
        // groups.
        u->SetProgress(0);
        ++total;
      }
  int groups = static_cast<int>(std::min<size_t>(total, TotalFadeGroup));
  Deal(groups);
  // Both fades use seq, so starting one cancels the other.
  seq.Kill();
  seq = Engine::Sequence::Create().SetUpdate(true).SetTarget(this);
  if (iconCanvasGroup) seq.Insert(0.1f, Engine::UITween::Fade(iconCanvasGroup.get(), iconFinalAlpha, IconFadeTime));
  for (int i = 0; i < groups; ++i) {
    // Copied into the callback, because a later Deal replaces groupList while this sequence may
    // still be waiting.
    auto group = groupList[i];
    seq.InsertCallback(i * GroupDelayTime, [group] {
      for (const auto& u : group)
        if (u) u->SetProgress(1);
    });
  }
  // One delay step after the last group has appeared, plus the wait.
  seq.InsertCallback(groups * GroupDelayTime + waitTime, [cb = std::move(onComplete)] {
    if (cb) cb();
  });
  // Each loop adds another full turn in 6 s at constant speed. It has no end of its own, so
  // FadeOut or OnDestroy must stop it.
  gearRotateTweener.Kill();
  if (iconGearRectTrans)
    gearRotateTweener = Engine::Tween::LocalRotate(iconGearRectTrans.get(), {0, 0, 360}, 6, Engine::RotateMode::FastBeyond360)
                            .SetRelative(true)
                            .SetEase(Engine::Ease::Linear)
                            .SetLoops(-1, Engine::LoopType::Incremental);
  return seq;
}

Engine::Sequence GridCover::FadeOut(std::function<void()> onComplete, float waitTime) {
  // Deals the full number of groups whatever the tile count; an empty group only takes up its time
  // slot.
  Deal(TotalFadeGroup);
  seq.Kill();
  seq = Engine::Sequence::Create().SetUpdate(true).SetTarget(this);
  if (iconCanvasGroup) seq.Insert(0.1f, Engine::UITween::Fade(iconCanvasGroup.get(), 0, IconFadeTime));
  for (int i = 0; i < TotalFadeGroup; ++i) {
    auto group = groupList[i];
    seq.InsertCallback(i * GroupDelayTime, [group] {
      for (const auto& u : group)
        if (u) u->SetProgress(0);
    });
  }
  Engine::Ref<GridCover> self(this);
  // The cover is hidden before the callback runs, and the callback still runs if the cover is
  // gone.
  seq.InsertCallback(waitTime + IconFadeTime, [self, cb = std::move(onComplete)] {
    if (self) self->gameObject()->SetActive(false);
    if (cb) cb();
  });
  seq.OnComplete([self] {
    if (self) self->gearRotateTweener.Kill();
  });
  return seq;
}

void GridCover::FadeInOut(float waitTime, std::function<void()> onFadedIn, std::function<void()> onFadedOut) {
  inOutSeq.Kill();
  // Each fade is built when its turn comes, so a fade-in's own sequence never runs inside another.
  Engine::Ref<GridCover> self(this);
  inOutSeq = Engine::Sequence::Create().SetUpdate(true).SetTarget(this);
  // One half of the wait passes inside FadeIn, before onFadedIn, and the other half after it.
  float half = waitTime / 2;
  inOutSeq.AppendCallback([self, half, cb = std::move(onFadedIn)]() mutable {
    if (self) self->FadeIn(std::move(cb), half);
  });
  size_t total = 0;
  for (auto* list : {&unitList1, &unitList2})
    for (const auto& u : *list)
      if (u && u->gameObject()->activeSelf()) ++total;
  // FadeIn's sequence runs on its own, so its length is worked out again here. A change to
  // FadeIn's group count or timing must be made here too, or the fade-out would start at the wrong
  // moment.
  float fadeInLength = static_cast<float>(std::min<size_t>(total, TotalFadeGroup)) * GroupDelayTime + half;
  // With few tiles the icon's fade outlasts the groups, so the time is at least the end of that
  // fade.
  fadeInLength = std::max(fadeInLength, 0.1f + IconFadeTime);
  inOutSeq.AppendInterval(fadeInLength + half);
  inOutSeq.AppendCallback([self, cb = std::move(onFadedOut)]() mutable {
    if (self) self->FadeOut(std::move(cb), 0);
  });
}

void GridCover::OnDestroy() {
  seq.Kill();
  inOutSeq.Kill();
  gearRotateTweener.Kill();
}

// ---- venetian blind ----

void VenetianBlindUnit::SetProgress(float t) {
  // NaN would pass through std::clamp, so a non-finite input counts as 0.
  t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
  progress = t;
  if (!image) return;
  // Maps 0 to 1 onto the fill range: with a range of 0.2 to 1, t = 0.5 fills 0.6. The colour is
  // blended in the same way, alpha included.
  image->SetFillAmount(imageFillRange.x + t * (imageFillRange.y - imageFillRange.x));
  image->SetColor(Engine::Color(offColor.r + t * (onColor.r - offColor.r), offColor.g + t * (onColor.g - offColor.g),
                                offColor.b + t * (onColor.b - offColor.b), offColor.a + t * (onColor.a - offColor.a)));
}

void VenetianBlind::Setup() {
  // Old slats are reset and hidden first and only the needed ones shown again, so a surplus stays
  // hidden when the root has become lower.
  for (auto& u : unitList) {
    if (!u) continue;
    u->SetProgress(0);
    u->gameObject()->SetActive(false);
  }
  float slat = unitTemplate && unitTemplate->root ? unitTemplate->root->rect().height : 0;
  float h = UIRootSize(this).y;
  // A missing template counts as height 0 and stops here, so unitTemplate can be used below
  // without a check.
  if (!(slat > 0) || !std::isfinite(h)) {
    Engine::Log::Warning("VenetianBlind: the slat template has no height; no slats");
    return;
  }
  // One slat more than the height needs: a root of 1000 with slats of 150 gives 7 + 1 = 8.
  int count = static_cast<int>(std::ceil(h / slat)) + 1;
  for (int i = 0; i < count; ++i) {
    if (i < static_cast<int>(unitList.size()) && unitList[i]) {
      unitList[i]->gameObject()->SetActive(true);
      continue;
    }
    auto* unit = RavikCommon::ResourcesController::Create<VenetianBlindUnit>(unitTemplate->gameObject(), verticalRoot.get());
    if (!unit) return;
    unit->gameObject()->SetActive(true);
    unit->transform()->SetLocalScale({1, 1, 1});
    unitList.push_back(unit);
  }
}

Engine::Tweener VenetianBlind::Progress(float from, float to) {
  Engine::Ref<VenetianBlind> self(this);
  // One tween moves the slats together, whichever are in the list at that step.
  return Engine::Tween::Value(from, to, UnitFadeTime, [self](float t) {
    if (!self) return;
    for (auto& u : self->unitList)
      if (u) u->SetProgress(t);
  });
}

// Callers must check verticaLayout first, since the pointer is used here without a test.
Engine::Tweener VenetianBlind::Spacing(float to) {
  Engine::VerticalLayoutGroup* layout = verticaLayout.get();
  return Engine::Tween::To([layout] { return layout->spacing; },
                           [layout](float s) { layout->spacing = s; },
                           to, PullTime)
      .SetEase(Engine::Ease::EaseOutQuart);
}

Engine::Sequence VenetianBlind::FadeIn(std::function<void()> onComplete, float waitTime) {
  gameObject()->SetActive(true);
  // Starts from the parked position with the slats pushed together, whatever an earlier fade left
  // behind.
  if (verticalRoot) verticalRoot->SetAnchoredPosition({verticalRoot->anchoredPosition().x, startY});
  if (verticaLayout) verticaLayout->spacing = closeSpace;
  auto s = Engine::Sequence::Create().SetUpdate(true).SetTarget(this);
  if (verticalRoot) s.Insert(0, Engine::Tween::AnchorPosY(verticalRoot.get(), 0, 0.2f));
  if (verticaLayout) s.Insert(0.1f, Spacing(0));
  // The slats turn only after the pull, which starts at 0.1 s, has ended and a short pause has
  // passed.
  float t = 0.1f + PullTime + PullEndWaitTime;
  s.Insert(t, Progress(0, 1));
  t += UnitFadeTime;
  // A negative wait is ignored, so the callback cannot come before the slats have turned.
  if (waitTime > 0) t += waitTime;
  s.InsertCallback(t, [cb = std::move(onComplete)] {
    if (cb) cb();
  });
  return s;
}

// Runs the fade-in backwards: the slats turn off first, then they close up and the blind slides
// back to startY.
Engine::Sequence VenetianBlind::FadeOut(std::function<void()> onComplete, float waitTime) {
  auto s = Engine::Sequence::Create().SetUpdate(true).SetTarget(this);
  s.Insert(0, Progress(1, 0));
  if (verticaLayout) s.Insert(UnitFadeTime + PullEndWaitTime, Spacing(closeSpace));
  if (verticalRoot) s.Insert(UnitFadeTime + PullEndWaitTime + 0.02f, Engine::Tween::AnchorPosY(verticalRoot.get(), startY, 0.2f));
  // The moment at which the slide back to startY ends.
  float t = UnitFadeTime + PullEndWaitTime + 0.02f + 0.2f;
  if (waitTime > 0) t += waitTime;
  Engine::Ref<VenetianBlind> self(this);
  s.InsertCallback(t, [self, cb = std::move(onComplete)] {
    if (self) self->gameObject()->SetActive(false);
    if (cb) cb();
  });
  return s;
}

void VenetianBlind::FadeInOut(float waitTime, std::function<void()> onFadedIn, std::function<void()> onFadedOut) {
  Engine::Ref<VenetianBlind> self(this);
  float half = waitTime / 2;
  auto s = Engine::Sequence::Create().SetTarget(this);
  s.AppendCallback([self, half, cb = std::move(onFadedIn)]() mutable {
    if (self) self->FadeIn(std::move(cb), half);
  });
  // The length of FadeIn including its own half of the wait, plus the second half. std::max copies
  // FadeIn's rule for negative waits, so the two must be changed together.
  s.AppendInterval(0.1f + PullTime + PullEndWaitTime + UnitFadeTime + std::max(half, 0.0f) + half);
  s.AppendCallback([self, cb = std::move(onFadedOut)]() mutable {
    if (self) self->FadeOut(std::move(cb), 0);
  });
}

// ---- two-halves cover view ----

void ScreenCover_View::Setup(const std::any& obj) {
  // Content of another type leaves param as it was.
  if (const auto* p = std::any_cast<Param>(&obj)) param = *p;
  coverL_T = coverL ? coverL->rectTransform() : nullptr;
  coverR_T = coverR ? coverR->rectTransform() : nullptr;
  if (coverL_T) {
    // Parks the half one own width outside, and x = 0 is the closed position. With halves 960 wide
    // the left one waits at -960 and the right one at 960; Dismiss returns them to these stored
    // offsets.
    coverL_DeltaX = -coverL_T->rect().width;
    coverL_T->SetAnchoredPosition({coverL_DeltaX, 0});
  }
  if (coverR_T) {
    coverR_DeltaX = coverR_T->rect().width;
    coverR_T->SetAnchoredPosition({coverR_DeltaX, 0});
  }
}

void ScreenCover_View::Show(std::function<void()> onComplete) {
  if (coverL_T) Engine::Tween::AnchorPosX(coverL_T.get(), 0, 0.75f).SetEase(Engine::Ease::EaseOutBounce);
  // The callbacks are copied out of param, so the lambda does not need the view when it runs.
  auto done = [onClosed = param.OnClosed, cb = std::move(onComplete)] {
    if (onClosed) onClosed();
    if (cb) cb();
  };
  // Both halves take 0.75 s, so the right one reports for both. Without it the callbacks run at
  // once.
  if (coverR_T) Engine::Tween::AnchorPosX(coverR_T.get(), 0, 0.75f).SetEase(Engine::Ease::EaseOutBounce).OnComplete(done);
  else done();
}

void ScreenCover_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  // OnOpen runs before the halves start to part, OnOpened when the right one has arrived 0.5 s
  // later.
  if (param.OnOpen) param.OnOpen();
  if (coverL_T) Engine::Tween::AnchorPosX(coverL_T.get(), coverL_DeltaX, 0.5f).SetEase(Engine::Ease::EaseOutQuint);
  auto done = [onOpened = param.OnOpened, cb = std::move(onComplete)] {
    if (onOpened) onOpened();
    if (cb) cb();
  };
  if (coverR_T)
    Engine::Tween::AnchorPosX(coverR_T.get(), coverR_DeltaX, 0.5f).SetEase(Engine::Ease::EaseOutQuint).OnComplete(done);
  else done();
}

}  // namespace Game
