/*
 * Drives the game's bars, the upgrade resource tile, the star row, the counting label and the
 * number roll. A bar stores a value and its range, turns the value into a fraction with T, and
 * reads and writes the drawn fill through a virtual getter and setter, so that a subclass changes
 * only how the fill is drawn. Setup puts the range, the full width and the label formatter in
 * place, and Refresh then either tweens to a new value or paints it at once. Because animations
 * run on after the call that started them, the code keeps their handles and stops an old fill,
 * label, flash or count before it starts another.
 */
#include "Programme/UI/ProgressBars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Data/CharacterData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/json/NumberText.h"
#include "engine/math/Random.h"
#include "engine/text/Format.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

namespace {
// std::clamp returns NaN when it is given NaN, so this check has to come before the clamps and
// divisions below.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

// ---- progress bar ----

std::string UIProgressBar::ValueToInt(float f) {
  // Converting NaN or an infinity to an integer is undefined in C++, so these print as 0.
  if (!std::isfinite(f)) return "0";
  // Cuts towards zero: 12.9 prints as 12 and -0.5 as 0.
  double whole = std::trunc(static_cast<double>(f));
  // The limits are held as double because INT32_MAX has no exact float; rounded up to 2147483648
  // it would overflow the cast.
  whole = std::clamp(whole, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
  return std::to_string(static_cast<std::int32_t>(whole));
}

// A fraction of the maximum, not of the span from minimum to maximum: in a range of 50 to 100 the
// value 50 gives 0.5. A zero or non-finite maximum gives 0 instead of a division by zero.
float UIProgressBar::T(float value) const { return maxValue_ != 0 && std::isfinite(maxValue_) ? value / maxValue_ : 0; }

// The range is stored first because the values set after it are taken from minValue_. The bar ends
// up showing its minimum, without a tween.
void UIProgressBar::Setup(float minValue, float maxValue, std::function<std::string(float)> displayFunc) {
  RefreshMinMaxValue(minValue, maxValue);
  lastValue = minValue_;
  currentValue_ = -1;
  Engine::Graphic* widthSource = foreground_Shadow ? foreground_Shadow.get() : foreground.get();
  // The shadow is preferred as the source of the full width. UIProgressBar_SlicedFilledImage
  // multiplies this width by the fraction to size images that it does not fill by amount.
  if (widthSource && widthSource->rectTransform()) fillBarWidth = widthSource->rectTransform()->rect().width;
  // An empty function falls back to whole numbers, so the formatter can be called without a check
  // once Setup has run.
  ValueToStringFunc = displayFunc ? std::move(displayFunc) : std::function<std::string(float)>(&ValueToInt);
  // Forced: the fills may already show the minimum, and the value and label must be set.
  Refresh(minValue_, true, true);
}

// Changes the stored range only; the fill and the label follow at the next Refresh. The minimum is
// settled first because it is the fallback for a non-finite maximum, which keeps both fields
// finite.
void UIProgressBar::RefreshMinMaxValue(float minValue, float maxValue) {
  minValue_ = Finite(minValue, 0);
  maxValue_ = Finite(maxValue, minValue_);
}

void UIProgressBar::Refresh(float newValue, bool skipAnimation, bool forceUpdate) {
  newValue = Finite(newValue, minValue_);
  // std::clamp needs its low bound first, and the range may be given in either order, so the
  // bounds are sorted here.
  newValue = std::clamp(newValue, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
  // Compares with the fill on screen, not with the stored value, so a request made in mid-tween
  // still counts while the fill is on its way. With 30 of 60 and a fill of 0.5 the call ends here
  // and currentValue_ stays as it was.
  if (lastValue && !forceUpdate && T(newValue) == GetGrapicFillAmount(foreground.get())) return;
  // The value being replaced is where the label starts counting in UpdateDisplay.
  lastValue = currentValue_;
  currentValue_ = newValue;
  UpdateDisplay(skipAnimation);
}

// The inverse of T: with a maximum of 200, a fraction of 0.25 becomes the value 50, which Refresh
// then clamps to the range.
void UIProgressBar::RefreshT(float t, bool skipAnimation) {
  Refresh(std::clamp(Finite(t, 0), 0.0f, 1.0f) * maxValue_, skipAnimation, false);
}

// Paints both fills directly and leaves the stored value, currentT_ and the label alone. The next
// Refresh compares its target with the fill painted here.
void UIProgressBar::ForceRefreshT(float t) {
  t = std::clamp(Finite(t, 0), 0.0f, 1.0f);
  SetGrapicFillAmount(foreground.get(), t);
  SetGrapicFillAmount(foreground_Shadow.get(), t);
}

void UIProgressBar::UpdateDisplay(bool skipAnimation) {
  currentT_ = T(currentValue_);
  // Old tweens go first on both paths, since one left running would keep writing over the new fill
  // or label.
  tween_foreground.Kill();
  tween_foregroundShadow.Kill();
  tween_label.Kill();
  // The callbacks run after this method has returned, so they hold Refs to the bar and the graphic
  // and test them before use.
  Engine::Ref<UIProgressBar> self(this);
  if (updateTime > 0 && !skipAnimation) {
    // The start is read back through the virtual getter, so a change in mid-animation goes on from
    // the fill on screen instead of jumping.
    auto fillTween = [&](Engine::Graphic* g) {
      Engine::Ref<Engine::Graphic> ref(g);
      return Engine::Tween::To(
                 [self, ref] { return self && ref ? self->GetGrapicFillAmount(ref.get()) : 0.0f; },
                 [self, ref](float t) {
                   if (self && ref) self->SetGrapicFillAmount(ref.get(), t);
                 },
                 currentT_, updateTime)
          .SetTarget(this);
    };
    if (foreground) tween_foreground = fillTween(foreground.get());
    // The later start lets the shadow lag behind the foreground, so after a loss it still covers
    // the part that has just gone.
    if (foreground_Shadow) tween_foregroundShadow = fillTween(foreground_Shadow.get()).SetDelay(shadowDelayTime);
    if (label) {
      // Counts from the previous value: a drop from 80 to 50 of 100 runs the label from 80/100
      // down to 50/100.
      float from = lastValue.value_or(minValue_);
      // Refresh can be called before Setup, and calling an empty std::function throws.
      if (!ValueToStringFunc) ValueToStringFunc = &ValueToInt;
      tween_label = Engine::Tween::Value(from, currentValue_, updateTime, [self](float v) {
                      if (!self || !self->label) return;
                      self->label->SetText(self->ValueToStringFunc(v) + "/" + self->ValueToStringFunc(self->maxValue_));
                    }).SetTarget(this);
    }
    return;
  }
  // Null graphics may be passed here, because the setter's dynamic_cast of a null pointer gives
  // null and nothing is drawn.
  SetGrapicFillAmount(foreground.get(), currentT_);
  SetGrapicFillAmount(foreground_Shadow.get(), currentT_);
  if (label) label->SetText(Engine::ToText(currentValue_) + "/" + Engine::ToText(maxValue_));
}

void UIProgressBar::SetGrapicFillAmount(Engine::Graphic* g, float t) {
  if (auto* image = dynamic_cast<Engine::Image*>(g)) image->SetFillAmount(t);
}

float UIProgressBar::GetGrapicFillAmount(Engine::Graphic* g) {
  auto* image = dynamic_cast<Engine::Image*>(g);
  return image ? image->fillAmount() : 0;
}

void UIProgressBar::OnDestroy() {
  tween_foreground.Kill();
  tween_foregroundShadow.Kill();
  tween_label.Kill();
}

void UIProgressBar_SlicedImage::SetGrapicFillAmount(Engine::Graphic* g, float t) {
  auto* image = dynamic_cast<Engine::Image*>(g);
  if (!image) return;
  if (image->type() == Engine::ImageType::Sliced) {
    Engine::RectTransform* rt = image->rectTransform();
    int axis = direction == DirectionAxis::Horizontal ? 0 : 1;
    // Both anchors are copied whole and only one axis is changed, so the other axis keeps its
    // layout.
    Engine::Vector2 mn = rt->anchorMin(), mx = rt->anchorMax();
    float pivot = std::clamp(axis == 0 ? rt->pivot().x : rt->pivot().y, 0.0f, 1.0f);
    // Splits the empty part of the bar around the pivot. For t = 0.4 a pivot of 0 gives the span 0
    // to 0.4, a pivot of 1 gives 0.6 to 1, and a pivot of 0.5 gives 0.3 to 0.7.
    float lo = (1 - t) * pivot;
    (axis == 0 ? mn.x : mn.y) = lo;
    (axis == 0 ? mx.x : mx.y) = lo + t;
    rt->SetAnchorMin(mn);
    rt->SetAnchorMax(mx);
  } else if (image->type() == Engine::ImageType::Filled) {
    image->SetFillAmount(t);
  }
}

float UIProgressBar_SlicedImage::GetGrapicFillAmount(Engine::Graphic* g) {
  auto* image = dynamic_cast<Engine::Image*>(g);
  if (!image) return 0;
  if (image->type() == Engine::ImageType::Sliced) {
    Engine::RectTransform* rt = image->rectTransform();
    return direction == DirectionAxis::Horizontal ? rt->anchorMax().x : rt->anchorMax().y;
  }
  if (image->type() == Engine::ImageType::Filled) return image->fillAmount();
  return 0;
}

void UIProgressBar_SlicedFilledImage::SetGrapicFillAmount(Engine::Graphic* g, float t) {
  auto* image = dynamic_cast<Engine::Image*>(g);
  if (!image) return;
  if (image->type() == Engine::ImageType::Filled || image->type() == Engine::ImageType::SlicedFilled) {
    image->SetFillAmount(t);
  } else if (fillBarWidth > 0) {
    // With a full width of 200, t = 0.25 makes the image 50 wide. While no width has been measured
    // the image is left alone instead of being shrunk to nothing.
    Engine::RectTransform* rt = image->rectTransform();
    rt->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal, fillBarWidth * t);
  }
}

float UIProgressBar_SlicedFilledImage::GetGrapicFillAmount(Engine::Graphic* g) {
  auto* image = dynamic_cast<Engine::Image*>(g);
  if (!image) return 0;
  if (image->type() == Engine::ImageType::Filled || image->type() == Engine::ImageType::SlicedFilled)
    return image->fillAmount();
  // Undoes the setter's scaling, 50 / 200 = 0.25; the test keeps a width of 0 out of the division.
  if (fillBarWidth > 0) return image->rectTransform()->rect().width / fillBarWidth;
  return 0;
}

// ---- health bar ----

void UIHPBar::Setup(Ravik::GamePlay::CharacterBase* character) {
  // Without a character or its data the maximum is 0, for which T gives 0 and the bar stays empty.
  float maxHP = character && character->characterData ? static_cast<float>(character->characterData->MaxHP()) : 0;
  UIProgressBar::Setup(0, maxHP);
  // The base Setup leaves the bar at its minimum, so it is filled here. It shows full health until
  // the first OnCharacterHpUpdate arrives.
  Refresh(maxHP, true);
}

// Moves the limit only; the fill and text wait for the next health update. A non-finite maximum
// keeps the old one.
void UIHPBar::OnCharacterMaxHpUpdate(Ravik::GamePlay::CharacterBase*, float maxHP) { maxValue_ = Finite(maxHP, maxValue_); }

void UIHPBar::OnCharacterHpUpdate(Ravik::GamePlay::CharacterBase* character, float newHP, float delta) {
  Refresh(newHP);
  auto* data = character ? character->characterData.get() : nullptr;
  int maxHP = data ? data->MaxHP() : 0;
  int injured = 0;
  // Only Data::CharacterData carries injuredHP; for other data the cast gives null and the injury
  // counts as 0.
  if (auto* game = dynamic_cast<Data::CharacterData*>(data)) injured = game->injuredHP;
  if (HPText && data) {
    // Rewritten at every hit: built in kept storage.
    thread_local std::string text;
    char number[24];
    text.assign("<size=28><b>");
    // std::to_chars writes no terminator and returns the end of what it wrote, so exactly that
    // range is appended.
    text.append(number, std::to_chars(number, number + sizeof number, data->currentHP).ptr);
    text.append("</b></size><size=20>/");
    // Shows the maximum that is left after injury: 100 with 30 injured reads 70. The subtraction
    // is done in 64 bits so that it cannot overflow.
    text.append(number, std::to_chars(number, number + sizeof number, static_cast<std::int64_t>(maxHP) - injured).ptr);
    text.append("</size>");
    HPText->SetText(text);
  }
  // Without an injury bar the shake is skipped as well.
  if (!injuryBar) return;
  // A loss is a negative delta, and only one of more than 3% of the maximum shakes the bar: at
  // 1000 health, -20 does not and -50 does.
  if (maxHP > 0 && std::isfinite(delta) && delta / maxHP < -0.03f) {
    // Finishes the previous punch so that the bar is back at rest; starting from a displaced
    // position would let the offsets add up.
    tween.Complete();
    // A loss of 5% at the default level gives 25 * -5 = -125, which is clamped to -25. shakeLevel
    // must not be negative, or the clamp bounds would be reversed.
    float d = std::clamp(shakeLevel * (delta / maxHP * 100), -shakeLevel, shakeLevel);
    int k = Engine::Random::Range(-1, 1);
    tween = Engine::Tween::PunchPosition(transform(), {d * k, d, 0}, 0.1f, 10, 1).SetUpdate(true);
    ++shakes;
  }
  // 30 injured of 100 fills 0.3 of the injury bar, drawn at once and without a tween.
  SetGrapicFillAmount(injuryBar.get(), maxHP > 0 ? static_cast<float>(injured) / maxHP : 0);
}

// ---- upgrade resource ----

void UpgradeResourceUnit::Setup(int curr, int max, std::function<void()> refreshAction, std::function<void()> onTapAction) {
  UpdateAmount(curr, max);
  // The button receives the tap action alone; the refresh action is only stored here.
  RefreshAction = std::move(refreshAction);
  if (buttonSelf) buttonSelf->Setup(std::move(onTapAction));
}

void UpgradeResourceUnit::UpdateAmount(int curr, int max) {
  currAmount = curr;
  maxAmount = max;
  if (amountLabel) amountLabel->SetText("x" + std::to_string(curr));
  if (maxAmountLabel) maxAmountLabel->SetText(std::to_string(max));
}

void UpgradeResourceUnit::SetupIcon(const std::string& sprite) {
  if (itemImage) itemImage->SetSprite(sprite);
}

// ---- stars ----

namespace {
template <class T>
T* CreateWidget(Engine::Transform* parent) {
  // The first RESOURCE_INFO entry of the type names its template, so T must declare one.
  return RavikCommon::ResourcesController::Create<T>(T::ResourceInfoAttributes()[0].ResourceID(), parent, true);
}
}  // namespace

StarUnit* StarUnit::CreateInstance(Engine::Transform* parent) { return CreateWidget<StarUnit>(parent); }
StarPanel* StarPanel::CreateInstance(Engine::Transform* parent) { return CreateWidget<StarPanel>(parent); }

void StarUnit::Switch(bool toOn) {
  IsOn = toOn;
  // The flash loops without end and writes the alpha, so it must stop before the alpha is put back
  // to 1.
  flashTweener.Kill();
  if (!starImage) return;
  starImage->gameObject()->SetActive(toOn);
  starImage->SetAlpha(1);
}

void StarUnit::PlayAnimation(float delay) {
  if (starImage)
    Engine::Tween::Scale(starImage->transform(), 1.0f, 0.4f).SetEase(Engine::Ease::EaseOutCirc).SetDelay(delay);
}

void StarUnit::FlashStar() {
  if (!starImage) return;
  starImage->gameObject()->SetActive(true);
  starImage->SetAlpha(0);
  flashTweener.Kill();
  // A loop count of -1 with Yoyo swings the alpha between 0 and 1 until the tween is killed. IsOn
  // is left alone, so a star that is off can flash too.
  flashTweener = Engine::UITween::Fade(starImage.get(), 1, 1).SetEase(Engine::Ease::EaseOutCirc).SetLoops(-1, Engine::LoopType::Yoyo);
}

// Hides the existing stars, then shows as many as are wanted and creates only the missing ones.
// Going from 5 to 3 leaves two hidden in the list, and going back to 5 creates nothing.
void StarPanel::Setup(int maxStarCount, int onStarCount) {
  for (auto& s : starList)
    if (s) s->gameObject()->SetActive(false);
  if (maxStarCount > MaxStars) {
    Engine::Log::Warning("StarPanel: " + std::to_string(maxStarCount) + " stars asked for; " +
                         std::to_string(MaxStars) + " shown");
    maxStarCount = MaxStars;
  }
  maxStarCount = std::max(0, maxStarCount);
  // Clamped after the count is settled: 7 lit of 5 lights 5, and -1 lights none.
  int on = std::clamp(onStarCount, 0, maxStarCount);
  for (int i = 0; i < maxStarCount; ++i) {
    if (static_cast<int>(starList.size()) < i + 1) {
      StarUnit* star = StarUnit::CreateInstance(container ? static_cast<Engine::Transform*>(container.get()) : transform());
      // Going on without a star here would read past the end of starList below.
      if (!star) return;
      starList.push_back(star);
    }
    StarUnit* star = starList[i].get();
    if (!star) continue;
    star->gameObject()->SetActive(true);
    star->Switch(i < on);
  }
}

void StarPanel::PlayAnimation() {
  // Delays grow by 0.1 s per slot, so the star in the third slot starts 0.2 s after the first.
  for (size_t i = 0; i < starList.size(); ++i)
    if (starList[i] && starList[i]->IsOn) starList[i]->PlayAnimation(static_cast<float>(i) * 0.1f);
}

void StarPanel::FlashStarAt(int index) {
  if (index < 0 || index >= static_cast<int>(starList.size())) return;
  int shown = 0;
  for (auto& s : starList) {
    // index counts shown stars, not list slots; if it lies beyond the last shown star, nothing
    // flashes.
    if (!s || !s->gameObject()->activeSelf()) continue;
    if (shown++ == index) {
      s->FlashStar();
      return;
    }
  }
}

// ---- counting label ----

void DigitJumpText::Setup(int to, float time, int from) {
  // Two counts running at once would both write currValue and the label.
  if (routine_) StopCoroutine(routine_);
  routine_ = {};
  currValue = from;
  targetValue = to;
  // The negated test also catches NaN, which time <= 0 would let through. Without a usable time
  // the target is shown at once.
  if (!(time > 0) || !std::isfinite(time)) {
    if (label) label->SetText(std::to_string(to));
    currValue = to;
    return;
  }
  if (label) label->SetText(std::to_string(from));
  if (from >= to) return;
  // Count ticks ten times a second, hence the division by 10. From 0 to 95 in 2 s gives 4.75,
  // rounded up to 5, and the target is reached after 19 ticks or 1.9 s.
  double step = std::ceil((static_cast<double>(to) - from) / time / 10.0);
  // A step of at least 1 makes the count end, and the upper limit keeps the cast to int defined.
  routine_ = StartCoroutine(Count(static_cast<int>(std::clamp(step, 1.0, static_cast<double>(INT32_MAX)))));
}

Engine::Routine DigitJumpText::Count(int step) {
  while (true) {
    co_await Engine::RealSeconds{0.1f};
    // Added in 64 bits, because currValue + step can pass the largest int.
    std::int64_t next = static_cast<std::int64_t>(currValue) + step;
    // Stops exactly on the target: from 95 with a step of 10 and a target of 100 it shows 100, not
    // 105.
    if (next >= targetValue) {
      currValue = targetValue;
      if (label) label->SetText(std::to_string(targetValue));
      co_return;
    }
    currValue = static_cast<int>(next);
    if (label) label->SetText(std::to_string(currValue));
  }
}

// ---- number roll ----

int StatNumberTweenUtil::ExtractLastNumber(const std::string& text) {
  if (text.empty()) return 0;
  bool inDigits = false;
  // Walks back from the end to the character in front of the last run of digits and parses from
  // there, so "ATK +120" gives 120. A failed parse gives 0.
  for (int i = static_cast<int>(text.size()) - 1; i >= 0; --i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (digit) {
      inDigits = true;
    } else if (inDigits) {
      std::int32_t v = 0;
      return Engine::ParseInt32(Engine::TrimSpace(std::string_view(text).substr(i + 1)), v) ? v : 0;
    }
  }
  // Reached when there are no digits, or when their last run begins the text. In the second case
  // the text holds no other digits, so collecting them gives the number: "50%" gives 50.
  if (!inDigits) return 0;
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  std::int32_t v = 0;
  return Engine::ParseInt32(digits, v) ? v : 0;
}

Engine::Tweener StatNumberTweenUtil::PlayIntTween(Engine::Text* label, std::optional<int> fromValue, int toValue,
                                                  const std::string& prefix, Engine::Tweener& tweenerRef, float duration,
                                                  Engine::Ease ease, bool playScaleBounce) {
  if (!label) return {};
  // Without an old value from the caller, the roll starts at the number the label shows now.
  int start = fromValue ? *fromValue : ExtractLastNumber(label->text());
  if (start == toValue) {
    if (label->text().empty() || label->text().find(prefix) == std::string::npos)
      label->SetText(Engine::Format(prefix, toValue));
    return {};
  }
  // This handle belongs to the caller and holds the previous roll, which would otherwise go on
  // writing to the same label.
  tweenerRef.Kill();
  Engine::Ref<Engine::Text> ref(label);
  int current = start;
  // Each lambda has its own copy of current, so the getter keeps returning the start value while
  // the setter changes only its own.
  auto tw = Engine::Tween::To([current]() mutable { return current; },
                              [ref, prefix, current](int v) mutable {
                                current = v;
                                if (ref) ref->SetText(Engine::Format(prefix, v));
                              },
                              toValue, duration)
                .SetEase(ease)
                .SetUpdate(true)
                .SetTarget(label);
  if (playScaleBounce && start < toValue) {
    tw.OnComplete([ref] {
      if (!ref) return;
      Engine::Transform* t = ref->transform();
      // Ends an earlier bounce and resets the scale, so that rolls in quick succession do not
      // start from a half-swollen label.
      Engine::Tween::Complete(t);
      Engine::Tween::Kill(t);
      t->SetLocalScale({1, 1, 1});
      // Swells to 1.18 in 0.12 s and settles back in 0.18 s, only after a roll that went up.
      auto s = Engine::Sequence::Create().SetUpdate(true).SetTarget(t);
      s.Append(Engine::Tween::Scale(t, 1.18f, 0.12f).SetEase(Engine::Ease::EaseOutQuad));
      s.Append(Engine::Tween::Scale(t, 1.0f, 0.18f).SetEase(Engine::Ease::EaseOutBack));
    });
  }
  tweenerRef = tw;
  return tw;
}

}  // namespace Game
