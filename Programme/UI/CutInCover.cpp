/*
 * Stages a full-screen cover and tints widgets by test group. For the cover, Setup measures the
 * corner height, resets the parts to their hidden start and writes the text; Show then resets them
 * again and plays one tween sequence that ends in the caller's callback. Setup has to come first,
 * because the reset applies the corner height measured there. ABTestColor is independent of the
 * cover and does its work once, in Start.
 */
#include "Programme/UI/CutInCover.h"

#include <cmath>

#include "Programme/UI/ScreenCovers.h"
#include "engine/core/ClassRegistry.h"
#include "engine/services/RemoteConfig.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

namespace {
void SetHeight(Engine::RectTransform* t, float h) {
  if (!t) return;
  Engine::Vector2 s = t->sizeDelta();
  s.y = h;
  t->SetSizeDelta(s);
}
}  // namespace

float CutInCover::GetCornerCoverHeight(Engine::Vector2 screenSize) {
  // h / 2 / sin(a) is half the screen's diagonal, and the cosine projects it onto a 45 degree
  // line, which comes to (w + h) / (2 * sqrt 2). For 1920 x 1080 that is 3000 / 2.828, about
  // 1060.7, which SetupCornerCover rounds up to 1061. The height must be above zero, since sin(a)
  // is a divisor.
  const double w = screenSize.x, h = screenSize.y;
  const double a = std::atan(h / w);
  return static_cast<float>(std::cos(a - std::acos(-1.0) / 4) * (h / 2 / std::sin(a)));
}

void CutInCover::SetupCornerCover() { CornerCoverHeight = std::ceil(GetCornerCoverHeight(UIRootSize(this))); }

void CutInCover::PrepareShow() {
  if (canvasGroup) {
    canvasGroup->alpha = 0;
    canvasGroup->blocksRaycasts = true;
    canvasGroup->interactable = true;
  }
  SetHeight(centerBG_T.get(), 0);
  SetHeight(leftCornerT.get(), CornerCoverHeight);
  if (rightCornerT && leftCornerT) rightCornerT->SetSizeDelta(leftCornerT->sizeDelta());
  SetHeight(bannerT.get(), 0);
  if (bannerBG_T) {
    Engine::Vector3 s = bannerBG_T->localScale();
    s.x = 0;
    bannerBG_T->SetLocalScale(s);
  }
  if (contentCanvasGroup) contentCanvasGroup->alpha = 0;
  if (lightRing) {
    Engine::Color c = lightRing->color();
    c.a = 1;
    lightRing->SetColor(c);
  }
  if (lightRingT) lightRingT->SetLocalScale({0, 0, 0});
}

void CutInCover::Setup(const std::string& text) {
  SetupCornerCover();
  PrepareShow();
  if (label && !text.empty()) label->SetText(text);
}

void CutInCover::Show(float waitTime, std::function<void()> onComplete) {
  PrepareShow();
  showSequence.Kill();
  if (backgroundImageRect) backgroundImageRect->SetLocalScale({1.5f, 1.5f, 1.5f});
  if (canvasGroup) canvasGroup->alpha = 0;
  // Undoes the zero alpha PrepareShow has just set, so the content appears together with the whole
  // cover's fade.
  if (contentCanvasGroup) contentCanvasGroup->alpha = 1;
  showSequence = Engine::Sequence::Create();
  if (canvasGroup)
    showSequence.Append(Engine::UITween::Fade(canvasGroup.get(), 1, 0.1f).SetEase(Engine::Ease::Linear));
  else
    showSequence.AppendInterval(0.1f);
  if (backgroundImageRect)
    showSequence.Append(Engine::Tween::Scale(backgroundImageRect.get(), 1.0f, 0.2f).SetEase(Engine::Ease::EaseInBounce));
  else
    showSequence.AppendInterval(0.2f);
  if (waitTime > 0) showSequence.AppendInterval(waitTime);
  showSequence.AppendCallback([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
  showSequence.SetUpdate(true).SetTarget(this);
}

void ABTestColor::Start() {
  const std::string group = Engine::RemoteConfig::GetValue(testName, EditorTestGroup);
  // The first entry of the group wins; when none matches, the colours stay as they were.
  for (const ABTestColorData& entry : testColors) {
    if (entry.group != group) continue;
    if (image) image->SetColor(entry.color);
    if (text) text->SetColor(entry.color);
    return;
  }
}

void RegisterCutInCoverClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<CutInCover>("Game.CutInCover");
  ClassRegistry::Register<ABTestColor>("Game.ABTestColor");
}

}  // namespace Game
