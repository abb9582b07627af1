/*
 * Bars, an upgrade resource tile, star widgets and number labels that animate through tweens or a
 * coroutine. UIProgressBar holds the value, the range and the tweens, and its image variants
 * override only the way a fill is read and written. UIHPBar adds character events to the sliced
 * variant, so after Setup its changes arrive through the listener methods. VisitFields hands the
 * configurable fields to a visitor by name, while the remaining members are runtime state.
 */
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Game {

// A bar with a foreground fill, a trailing shadow fill and an optional "value/max" label,
// animated on every change.
class UIProgressBar : public Engine::Component {
 public:
  using Extends = Engine::Extends<UIProgressBar, Engine::Component>;
  // These three may be null; the bar then leaves out that part.
  Engine::Ref<Engine::Graphic> foreground;
  Engine::Ref<Engine::Graphic> foreground_Shadow;
  Engine::Ref<Engine::Text> label;
  // Seconds for one change; with 0 or less a refresh is painted at once.
  float updateTime = 0.3f;
  // Added in front of the shadow's own tween, so with the defaults the shadow arrives after 0.1 +
  // 0.3 = 0.4 s.
  float shadowDelayTime = 0.1f;
  template <class V>
  void VisitFields(V& v) {
    // Base fields are visited first. The strings are separate from the member names, so renaming a
    // member does not change what the visitor sees.
    Component::VisitFields(v);
    v("foreground", foreground);
    v("foreground_Shadow", foreground_Shadow);
    v("label", label);
    v("updateTime", updateTime);
    v("shadowDelayTime", shadowDelayTime);
  }
  // Formats both numbers of the label while it counts. Empty until Setup, or until the first
  // animated label change supplies the default.
  std::function<std::string(float)> ValueToStringFunc;
  // The full width measured in Setup; 0 means that nothing has been measured yet.
  float fillBarWidth = 0;
  // Empty until Setup or the first Refresh, which lets the first value be drawn even if the fill
  // already matches it.
  std::optional<float> lastValue;
  // Kept so that the next change and OnDestroy can stop them.
  Engine::Tweener tween_foreground, tween_foregroundShadow, tween_label;

  float CurrentValue() const { return currentValue_; }
  // The fraction being aimed at; during a tween the fill on screen lags behind it.
  float CurrentT() const { return currentT_; }
  float MinValue() const { return minValue_; }
  float MaxValue() const { return maxValue_; }

  void Setup(float minValue, float maxValue, std::function<std::string(float)> displayFunc = {});
  // forceUpdate is needed when the range changes but the fraction does not: 50 of 100 and 100 of
  // 200 are both 0.5, and without it the label would keep its old text.
  void Refresh(float newValue, bool skipAnimation = false, bool forceUpdate = false);
  void RefreshT(float t, bool skipAnimation = false);
  void RefreshMinMaxValue(float minValue, float maxValue);
  void ForceRefreshT(float t);
  // Counts from the next refresh; a tween already running keeps its duration.
  void SetUpdateTime(float time) { updateTime = time; }
  static std::string ValueToInt(float f);

  // Override the two together and on the same scale of 0 to 1: Refresh compares the getter's
  // result with T, and tweens start from it.
  virtual void SetGrapicFillAmount(Engine::Graphic* targetGraphic, float t);
  virtual float GetGrapicFillAmount(Engine::Graphic* targetGraphic);

  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }
  void UpdateDisplay(bool skipAnimation);
  float T(float value) const;

  // With a maximum of 1, a value and its fraction are the same until Setup sets another range.
  float minValue_ = 0, maxValue_ = 1;
  float currentValue_ = -1, currentT_ = 0;
};

// The sliced bar tests for Horizontal only, so NONE acts like Vertical there.
enum class DirectionAxis { NONE = -1, Horizontal = 0, Vertical = 1 };

// Fills a sliced image by its anchors along an axis (from the pivot's side).
class UIProgressBar_SlicedImage : public UIProgressBar {
 public:
  using Extends = Engine::Extends<UIProgressBar_SlicedImage, UIProgressBar>;
  DirectionAxis direction = DirectionAxis::Horizontal;
  template <class V>
  void VisitFields(V& v) {
    UIProgressBar::VisitFields(v);
    v("direction", direction);
  }
  void SetGrapicFillAmount(Engine::Graphic* targetGraphic, float t) override;
  float GetGrapicFillAmount(Engine::Graphic* targetGraphic) override;
};

// Fills a filled image, a sliced-filled image, or any other image by its width.
class UIProgressBar_SlicedFilledImage : public UIProgressBar {
 public:
  using Extends = Engine::Extends<UIProgressBar_SlicedFilledImage, UIProgressBar>;
  void SetGrapicFillAmount(Engine::Graphic* targetGraphic, float t) override;
  float GetGrapicFillAmount(Engine::Graphic* targetGraphic) override;
};

// A character's health with an injury bar and a shake on a heavy loss.
class UIHPBar : public UIProgressBar_SlicedImage, public Ravik::GamePlay::ICharacterEventListener {
 public:
  using Extends = Engine::Extends<UIHPBar, UIProgressBar_SlicedImage>;
  // Shows the injured share of the maximum health; without it there is no shake either.
  Engine::Ref<Engine::Image> injuryBar;
  // Largest shake offset in either direction. It serves as both clamp bounds and so must not be
  // negative.
  float shakeLevel = 25;
  Engine::Ref<Engine::Text> HPText;
  template <class V>
  void VisitFields(V& v) {
    UIProgressBar_SlicedImage::VisitFields(v);
    v("injuryBar", injuryBar);
    v("shakeLevel", shakeLevel);
    v("HPText", HPText);
  }
  Engine::Tweener tween;
  // Goes up by one for each shake started.
  int shakes = 0;

  void Setup(Ravik::GamePlay::CharacterBase* character);
  void OnCharacterHpUpdate(Ravik::GamePlay::CharacterBase* character, float newHP, float delta) override;
  void OnCharacterMaxHpUpdate(Ravik::GamePlay::CharacterBase* character, float maxHP) override;
};

// One consumable of an upgrade panel: "x" and the amount, and the maximum.
class UpgradeResourceUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<UpgradeResourceUnit, Engine::Component>;
  Engine::Ref<Engine::Text> amountLabel, maxAmountLabel;
  Engine::Ref<RavikCommon::ButtonEx> buttonSelf;
  Engine::Ref<Engine::Image> itemImage;
  Engine::Ref<Engine::GameObject> highlightObject;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("amountLabel", amountLabel);
    v("maxAmountLabel", maxAmountLabel);
    v("buttonSelf", buttonSelf);
    v("itemImage", itemImage);
    v("highlightObject", highlightObject);
  }
  // The last amounts given to UpdateAmount, stored even when the labels are missing.
  int currAmount = 0, maxAmount = 0;
  std::function<void()> RefreshAction;
  virtual void Setup(int curr, int max, std::function<void()> refreshAction, std::function<void()> onTapAction);
  void UpdateAmount(int curr, int max);
  void SetupIcon(const std::string& sprite);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// One star (template 10005).
class StarUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<StarUnit, Engine::Component>;
  RESOURCE_INFO(StarUnit, {10005, "UI/StarUnit"})
  Engine::Ref<Engine::Image> starImage;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("starImage", starImage);
  }
  Engine::Tweener flashTweener;
  // Set by Switch and read by StarPanel::PlayAnimation, which leaves out stars that are off.
  bool IsOn = false;
  static StarUnit* CreateInstance(Engine::Transform* parent);
  void Switch(bool toOn);
  void PlayAnimation(float delay);
  void FlashStar();
  // The flash has no end of its own, so it is stopped together with the star.
  void OnDestroy() override { flashTweener.Kill(); }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A row of stars (template 10006).
class StarPanel : public Engine::Component {
 public:
  using Extends = Engine::Extends<StarPanel, Engine::Component>;
  RESOURCE_INFO(StarPanel, {10006, "UI/StarPanel"})
  Engine::Ref<Engine::RectTransform> container;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("container", container);
  }
  // Grows to the largest count shown so far and keeps surplus stars hidden for reuse, so its size
  // is not the number on screen.
  std::vector<Engine::Ref<StarUnit>> starList;
  // More stars than any grade has: a count beyond it is cut, with a warning.
  static constexpr int MaxStars = 100;
  static StarPanel* CreateInstance(Engine::Transform* parent);
  void Setup(int maxStarCount, int onStarCount);
  void PlayAnimation();
  void FlashStarAt(int index);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Counts an integer label up in steps of a tenth of a second.
class DigitJumpText : public Engine::Component {
 public:
  using Extends = Engine::Extends<DigitJumpText, Engine::Component>;
  Engine::Ref<Engine::Text> label;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("label", label);
  }
  // currValue trails targetValue while Count runs and equals it when the count finishes.
  int currValue = 0, targetValue = 0;
  void Setup(int to, float time, int from);

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  // step must be at least 1, since a step of 0 would loop forever below the target.
  Engine::Routine Count(int step);
  // Lets Setup stop a count that is still running before it starts another.
  Engine::RoutineId routine_;
};

// Rolls the number in a formatted label from its old to its new value.
class StatNumberTweenUtil {
 public:
  // The caller must keep tweenerRef between calls, because the next roll uses it to stop this one.
  // The result is empty when the label is null or the number does not change.
  static Engine::Tweener PlayIntTween(Engine::Text* label, std::optional<int> fromValue, int toValue,
                                      const std::string& prefix, Engine::Tweener& tweenerRef, float duration,
                                      Engine::Ease ease, bool playScaleBounce);
  static int ExtractLastNumber(const std::string& text);
};

}  // namespace Game

template <>
struct Engine::EnumNames<Game::DirectionAxis> {
  // A value added to DirectionAxis needs its own entry here to have a name.
  static constexpr std::pair<Game::DirectionAxis, std::string_view> entries[] = {
      {Game::DirectionAxis::NONE, "NONE"},
      {Game::DirectionAxis::Horizontal, "Horizontal"},
      {Game::DirectionAxis::Vertical, "Vertical"}};
};
