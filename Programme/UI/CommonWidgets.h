/*
 * Small reusable menu parts: buttons with a use count, an amount picker, a text box, a banner and
 * two pointer relays. Those with a RESOURCE_INFO are made by CreateInstance and then filled by
 * Setup, while their references to child objects are exposed by name through VisitFields. The
 * pointer relays have no resource and simply hold one callback. None of the components asks for
 * updates, so they act only when called or when an input event reaches them.
 */
#pragma once
#include <functional>
#include <string>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace Game {

// A button with an icon, a label, a remaining-uses line and a cover while it is off.
class IconButton : public Engine::Component {
 public:
  using Extends = Engine::Extends<IconButton, Engine::Component>;
  // CreateInstance uses the first entry listed here, so putting another in front changes which
  // resource is created.
  RESOURCE_INFO(IconButton, {10007, "UI/IconButton"})
  Engine::Ref<Engine::Image> image;
  Engine::Ref<RavikCommon::ButtonEx> button;
  // Shown while the button is off. Activate and Deacivate change it together with the button's
  // interactable flag; setting that flag directly leaves the two out of step.
  Engine::Ref<Engine::Image> cover;
  Engine::Ref<Engine::Text> remainLabel;
  // Parent of the remaining-uses line, switched as a whole so that anything around the label
  // disappears with it.
  Engine::Ref<Engine::RectTransform> remainRoot;
  // The visitor matches fields by these strings, not by the C++ names, so a renamed member should
  // keep its string. The base class's fields are visited first.
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("image", image);
    v("button", button);
    v("cover", cover);
    v("remainLabel", remainLabel);
    v("remainRoot", remainRoot);
  }
  static IconButton* CreateInstance(Engine::Transform* parent);
  // Leaves the button on and the remaining-uses line hidden; call SetupRemain afterwards to show a
  // count.
  void Setup(const std::string& sprite, const std::string& label, std::function<void()> onTap);
  void SetupRemain(int count);
  void Activate();
  void Deacivate();
  // Reads the button's flag, not the cover, and is false when no button is assigned.
  bool IsActive() const { return button && button->interactable; }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// An ad button and a stone button sharing one remaining-uses line.
class AdOrStoneButton : public Engine::Component {
 public:
  using Extends = Engine::Extends<AdOrStoneButton, Engine::Component>;
  RESOURCE_INFO(AdOrStoneButton, {10008, "UI/AdOrStoneButton"})
  Engine::Ref<Engine::Text> remainLabel;
  Engine::Ref<Engine::RectTransform> remainRoot;
  // Complete IconButtons with remaining-uses lines of their own. Those are hidden by their Setup,
  // and the shared count appears in this class's remainLabel instead.
  Engine::Ref<IconButton> adButton, stoneButton;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("remainLabel", remainLabel);
    v("remainRoot", remainRoot);
    v("adButton", adButton);
    v("stoneButton", stoneButton);
  }
  static AdOrStoneButton* CreateInstance(Engine::Transform* parent);
  void Setup(std::function<void()> onAdTap, std::function<void()> onStoneTap, const std::string& adLabel,
             const std::string& stoneLabel);
  // Here disableAnother hides the other button's object. Pass false to leave it untouched, for
  // example when it was set up by an earlier call.
  void SetupStoneOnly(std::function<void()> onStoneTap, const std::string& stoneLabel, bool disableAnother);
  void SetupAdOnly(std::function<void()> onAdTap, const std::string& adLabel, bool disableAnother);
  // Shows the shared line; at 0 it turns both buttons off, and a later positive count does not
  // turn them on again.
  void SetupRemain(int count);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// An amount picker: slider, minus and plus (repeating while held), min and max.
class ItemAmountSlider : public Engine::Component {
 public:
  using Extends = Engine::Extends<ItemAmountSlider, Engine::Component>;
  RESOURCE_INFO(ItemAmountSlider, {10050, "UI/ItemAmountSlider"})
  Engine::Ref<Engine::Text> amountLabel;
  // Holds the picked amount: no separate count is kept, so moving the slider in any way changes
  // the result of Amount.
  Engine::Ref<Engine::Slider> slider;
  Engine::Ref<RavikCommon::ButtonEx> buttonMin, buttonMinus, buttonPlus, buttonMax;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("amountLabel", amountLabel);
    v("slider", slider);
    v("buttonMin", buttonMin);
    v("buttonMinus", buttonMinus);
    v("buttonPlus", buttonPlus);
    v("buttonMax", buttonMax);
  }
  // Optional formatter for the label: one that returns "x" plus the number shows x3 for 3, and
  // without it the plain number appears. Assign it before Setup, which writes the first label.
  std::function<std::string(int)> GetAmountLabelText;
  static ItemAmountSlider* CreateInstance(Engine::Transform* parent);
  // The callback receives whole numbers and is called once with 1 during Setup itself, so whatever
  // it uses must be ready by then. Calling Setup again replaces the earlier callback.
  void Setup(int _maxCount, std::function<void(int)> _onValueChange);
  // Changes the label only; the slider and the caller's callback are not involved.
  void SetNumberText(int number);
  // Takes negative steps too. The result is held between 1 and the slider's maximum.
  void AddAmount(int addOn);
  void SetMaxAmount();
  void SetMinAmount();
  // The slider's value without its fraction, or 0 when no slider is assigned.
  int Amount() const;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  // 0 means no listener has been added yet; Setup tests for that before removing the previous one.
  Engine::EventList::Token listener_ = 0;
};

// Passes every press on its object to one callback.
class OnPointerDownRecevier : public Engine::Component, public Engine::IPointerDownHandler {
 public:
  using Extends = Engine::Extends<OnPointerDownRecevier, Engine::Component>;
  std::function<void()> OnPointerDownAction;
  // Replaces the stored callback rather than adding to it; an empty function makes presses do
  // nothing.
  void Setup(std::function<void()> onPointerDownAction) { OnPointerDownAction = std::move(onPointerDownAction); }
  void OnPointerDown(Engine::PointerEventData&) override {
    if (OnPointerDownAction) OnPointerDownAction();
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Passes every release on its object to one callback.
class OnPointerUpRecevier : public Engine::Component, public Engine::IPointerDownHandler, public Engine::IPointerUpHandler {
 public:
  using Extends = Engine::Extends<OnPointerUpRecevier, Engine::Component>;
  std::function<void()> OnPointerUpAction;
  void Setup(std::function<void()> onPointerUpAction) { OnPointerUpAction = std::move(onPointerUpAction); }
  // Empty, yet it makes the object a press handler as well. Event systems of this style commonly
  // send the release to the object that accepted the press, so removing it could stop OnPointerUp
  // from arriving.
  void OnPointerDown(Engine::PointerEventData&) override {}
  void OnPointerUp(Engine::PointerEventData&) override {
    if (OnPointerUpAction) OnPointerUpAction();
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A scrolling text box.
class ScrollableTextField : public Engine::Component {
 public:
  using Extends = Engine::Extends<ScrollableTextField, Engine::Component>;
  RESOURCE_INFO(ScrollableTextField, {10051, "UI/ScrollableTextField"})
  Engine::Ref<Engine::Text> label;
  // The rect that scrolls. Setup moves it back to y 0 and rebuilds its layout; when unassigned,
  // only the text is set.
  Engine::Ref<Engine::RectTransform> contentRoot;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("label", label);
    v("contentRoot", contentRoot);
  }
  static ScrollableTextField* CreateInstance(Engine::Transform* parent);
  void Setup(const std::string& text);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// One banner of a scrolling strip.
class ScrollRectBannerUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<ScrollRectBannerUnit, Engine::Component>;
  RESOURCE_INFO(ScrollRectBannerUnit, {11062, "UI/ScrollRectBannerUnit"})
  Engine::Ref<Engine::Image> bannerImage;
  Engine::Ref<Engine::Text> label;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("bannerImage", bannerImage);
    v("label", label);
  }
  static ScrollRectBannerUnit* CreateInstance(Engine::Transform* parent);
  // Can be called again to reuse the unit for another banner, since it only overwrites the sprite
  // and the text.
  void Setup(const std::string& sprite, const std::string& bannerName);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// An empty placeholder of the banner strip.
class BannerScrollPanel : public Engine::Component {
 public:
  using Extends = Engine::Extends<BannerScrollPanel, Engine::Component>;
  struct Param {};

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Game
