/*
 * Creates and fills the menus' shared widgets. A CreateInstance call instantiates the widget's
 * registered resource through one helper, and the caller then runs Setup to supply sprites, texts
 * and callbacks. For the buttons, Setup also hides the remaining-uses line, so SetupRemain has to
 * follow it. In the amount picker the buttons only move the slider, and the slider's change event
 * updates the label and tells the caller.
 */
#include "Programme/UI/CommonWidgets.h"

#include <algorithm>
#include <cmath>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/GameConfigAssets.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Layout.h"

namespace Game {

namespace {
// Uses the first entry of the class's RESOURCE_INFO, so T needs at least one. The result can be
// null, as ItemAmountSlider's check allows for.
template <class T>
T* CreateWidget(Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<T>(T::ResourceInfoAttributes()[0].ResourceID(), parent, true);
}
// Switches the component's whole game object, and accepts null so that unassigned references can
// be passed directly.
void SetActive(Engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
}  // namespace

IconButton* IconButton::CreateInstance(Engine::Transform* parent) { return CreateWidget<IconButton>(parent); }

// Also undoes an earlier SetupRemain(0): the button is switched on again and the line hidden.
void IconButton::Setup(const std::string& sprite, const std::string& label, std::function<void()> onTap) {
  if (image) image->SetSprite(sprite);
  if (button) button->Setup(label, std::move(onTap));
  Activate();
  SetActive(remainRoot.get(), false);
}

// Only a count of exactly 0 changes the button. SetupRemain(0) followed by SetupRemain(3) shows 3
// but leaves it off until Activate or Setup runs.
void IconButton::SetupRemain(int count) {
  SetActive(remainRoot.get(), true);
  if (remainLabel) remainLabel->SetText(Translate::Get("UI/RemainCount", count));
  if (count == 0) Deacivate();
}

void IconButton::Activate() {
  SetActive(cover.get(), false);
  if (button) button->interactable = true;
}

void IconButton::Deacivate() {
  SetActive(cover.get(), true);
  if (button) button->interactable = false;
}

AdOrStoneButton* AdOrStoneButton::CreateInstance(Engine::Transform* parent) {
  return CreateWidget<AdOrStoneButton>(parent);
}

// Shows both buttons explicitly because an earlier single-button set-up may have hidden one.
// Labels are used as given, with no default for an empty one.
void AdOrStoneButton::Setup(std::function<void()> onAdTap, std::function<void()> onStoneTap, const std::string& adLabel,
                            const std::string& stoneLabel) {
  if (stoneButton) {
    stoneButton->Setup(SpriteConfig::Get().stone, stoneLabel, std::move(onStoneTap));
    SetActive(stoneButton.get(), true);
  }
  if (adButton) {
    adButton->Setup(SpriteConfig::Get().watchAdSprite, adLabel, std::move(onAdTap));
    SetActive(adButton.get(), true);
  }
  SetActive(remainRoot.get(), false);
}

// With disableAnother the ad button is hidden, not greyed out; without it, that button keeps
// whatever state it had. An empty label falls back to the translated keyword.
void AdOrStoneButton::SetupStoneOnly(std::function<void()> onStoneTap, const std::string& stoneLabel, bool disableAnother) {
  if (stoneButton) {
    stoneButton->Setup(SpriteConfig::Get().stone, stoneLabel.empty() ? Translate::Get("Keyword/Stone") : stoneLabel,
                       std::move(onStoneTap));
    SetActive(stoneButton.get(), true);
  }
  if (disableAnother) SetActive(adButton.get(), false);
  SetActive(remainRoot.get(), false);
}

void AdOrStoneButton::SetupAdOnly(std::function<void()> onAdTap, const std::string& adLabel, bool disableAnother) {
  if (adButton) {
    adButton->Setup(SpriteConfig::Get().watchAdSprite, adLabel.empty() ? Translate::Get("Keyword/Ads") : adLabel,
                    std::move(onAdTap));
    SetActive(adButton.get(), true);
  }
  if (disableAnother) SetActive(stoneButton.get(), false);
  SetActive(remainRoot.get(), false);
}

// The count is shared, so at 0 both buttons go off together, including one that is hidden at the
// time.
void AdOrStoneButton::SetupRemain(int count) {
  SetActive(remainRoot.get(), true);
  if (remainLabel) remainLabel->SetText(Translate::Get("UI/RemainCount", count));
  if (count == 0) {
    if (adButton) adButton->Deacivate();
    if (stoneButton) stoneButton->Deacivate();
  }
}

// Position and scale are reset after parenting, so the picker sits at its anchor at normal size
// whatever the resource had stored.
ItemAmountSlider* ItemAmountSlider::CreateInstance(Engine::Transform* parent) {
  ItemAmountSlider* s = CreateWidget<ItemAmountSlider>(parent);
  if (!s) return nullptr;
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(s->transform())) rt->SetAnchoredPosition3D({0, 0, 0});
  s->transform()->SetLocalScale({1, 1, 1});
  return s;
}

// Drops the fraction, so 3.9 counts as 3. The clamp to 2.1e9 stays inside int's range, since
// casting a larger float to int is undefined.
int ItemAmountSlider::Amount() const {
  return slider ? static_cast<int>(std::clamp(std::trunc(slider->value()), -2.1e9f, 2.1e9f)) : 0;
}

void ItemAmountSlider::Setup(int _maxCount, std::function<void(int)> _onValueChange) {
  if (!slider) return;
  slider->maxValue = static_cast<float>(_maxCount);
  // One listener: a second set-up replaces the first one's.
  if (listener_) slider->onValueChanged.RemoveListener(listener_);
  // The callbacks hold this reference instead of a raw pointer, so one that fires after the widget
  // is destroyed does nothing.
  Engine::Ref<ItemAmountSlider> self(this);
  auto onChange = [self, cb = std::move(_onValueChange)](float v) {
    if (!self) return;
    int whole = std::isfinite(v) ? static_cast<int>(std::clamp(std::trunc(v), -2.1e9f, 2.1e9f)) : 0;
    self->SetNumberText(whole);
    if (cb) cb(whole);
  };
  // The event's argument may arrive as a float or an int; with neither, the amount is taken as 0.
  listener_ = slider->onValueChanged.AddListener([onChange](std::span<const Engine::MessageArg> args) {
    float v = 0;
    if (!args.empty()) {
      if (const float* f = std::get_if<float>(&args[0])) v = *f;
      else if (const int* i = std::get_if<int>(&args[0])) v = static_cast<float>(*i);
    }
    onChange(v);
  });
  // Fires the event by hand, so the label and the caller's callback get a first amount of 1 before
  // any input. The callback therefore runs inside Setup, and the slider's own value is not changed
  // here.
  slider->onValueChanged.Invoke(1.0f);
  if (buttonMin) buttonMin->Setup([self] { if (self) self->SetMinAmount(); });
  if (buttonMax) buttonMax->Setup([self] { if (self) self->SetMaxAmount(); });
  if (buttonPlus) {
    buttonPlus->Setup([self] { if (self) self->AddAmount(1); });
    buttonPlus->SetupOnHoldRepeatEvent([self] { if (self) self->AddAmount(1); }, 0.5f);
  }
  if (buttonMinus) {
    buttonMinus->Setup([self] { if (self) self->AddAmount(-1); });
    buttonMinus->SetupOnHoldRepeatEvent([self] { if (self) self->AddAmount(-1); }, 0.5f);
  }
}

void ItemAmountSlider::SetNumberText(int number) {
  if (amountLabel) amountLabel->SetText(GetAmountLabelText ? GetAmountLabelText(number) : std::to_string(number));
}

// Adds in long long so the sum cannot overflow, then limits it to 1 up to the whole part of
// maxValue. With a maximum of 5, 5 + 1 stays 5 and 1 - 1 stays 1. The inner max keeps the upper
// bound from falling below 1, which std::clamp does not permit.
void ItemAmountSlider::AddAmount(int addOn) {
  if (!slider) return;
  int maxWhole = static_cast<int>(std::clamp(std::trunc(slider->maxValue), -2.1e9f, 2.1e9f));
  long long next = static_cast<long long>(Amount()) + addOn;
  next = std::clamp<long long>(next, 1, std::max(1, maxWhole));
  slider->SetValue(static_cast<float>(next));
}

void ItemAmountSlider::SetMaxAmount() {
  if (slider) slider->SetValue(slider->maxValue);
}

// Goes to the slider's own minValue, which Setup never sets, whereas AddAmount's floor is a fixed
// 1.
void ItemAmountSlider::SetMinAmount() {
  if (slider) slider->SetValue(slider->minValue);
}

ScrollableTextField* ScrollableTextField::CreateInstance(Engine::Transform* parent) {
  return CreateWidget<ScrollableTextField>(parent);
}

// The text goes in first and the rebuild comes last, so the layout is measured from the new text
// at once. Vertical scroll returns to 0 while x is kept.
void ScrollableTextField::Setup(const std::string& text) {
  if (label) label->SetText(text);
  if (!contentRoot) return;
  contentRoot->SetAnchoredPosition({contentRoot->anchoredPosition().x, 0});
  Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(contentRoot.get());
}

ScrollRectBannerUnit* ScrollRectBannerUnit::CreateInstance(Engine::Transform* parent) {
  return CreateWidget<ScrollRectBannerUnit>(parent);
}

void ScrollRectBannerUnit::Setup(const std::string& sprite, const std::string& bannerName) {
  if (bannerImage) bannerImage->SetSprite(sprite);
  if (label) label->SetText(bannerName);
}

}  // namespace Game
