/*
 * Declares a two-state button component and a group component that holds a list of them with a
 * limit on how many may be on. Settings reach both through VisitFields, while callbacks and the
 * group's activeList are left out of it and have to be supplied or built at run time. Each owner
 * therefore calls Setup on its instance after creation, and clicks come back to it through the
 * callbacks given there.
 */
#pragma once
#include <functional>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "engine/ui/Image.h"

namespace RavikCommon {

// An on/off state drawn on an image (sprite, colour, objects, label colour). A click asks the
// owner (`OnToggle(!isOn)`) and does not switch by itself.
class ToggleEx : public Engine::Component {
 public:
  using Extends = Engine::Extends<ToggleEx, Engine::Component>;
  Engine::Ref<ButtonExBase> button;
  Engine::Ref<Engine::Image> targetImage;
  Engine::Ref<Engine::Text> targetLabel;
  Engine::Ref<ButtonEx> lockedButton;
  std::string onSprite, offSprite;
  Engine::Ref<Engine::GameObject> onObject, offObject;
  Engine::Color onColor = Engine::Color::white(), offColor = Engine::Color::white();
  Engine::Color onLabelColor = Engine::Color::white(), offLabelColor = Engine::Color::white();
  bool isOn = false;
  template <class V>
  void VisitFields(V& v) {
    // A template method cannot be virtual, so the base fields are visited by this explicit call;
    // without it they would be skipped.
    Component::VisitFields(v);
    v("button", button);
    v("targetImage", targetImage);
    v("targetLabel", targetLabel);
    v("lockedButton", lockedButton);
    v("onSprite", onSprite);
    v("offSprite", offSprite);
    v("onObject", onObject);
    v("offObject", offObject);
    v("onColor", onColor);
    v("offColor", offColor);
    v("onLabelColor", onLabelColor);
    v("offLabelColor", offLabelColor);
    v("isOn", isOn);
  }

  std::function<void(bool)> OnToggle;
  // Empty unless Setup receives a check. Calling an empty std::function throws, so test it before
  // use.
  std::function<bool(bool)> SwitchCheckFunction;
  std::function<void()> OnShouldNotSwitch;

  // Default arguments are chosen by the static type of the caller's pointer, so an override should
  // repeat the same defaults or calls through the base will differ.
  virtual void Setup(std::function<void(bool)> onToggle, std::function<bool(bool)> checkFunction = {},
                     bool defaultIsOn = false, std::function<void()> onShouldNotSwitch = {});
  void Switch(bool skipCallBack = false, bool skipCheck = false);
  void UpdateUI(bool on);
  void SetupLockButton(std::function<void()> action);
  void ClearLockButton();

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A set of toggles with a limited number on at once (tabs by default: one, the oldest popped).
class ToggleGroupEx : public Engine::Component {
 public:
  using Extends = Engine::Extends<ToggleGroupEx, Engine::Component>;
  std::vector<Engine::Ref<ToggleEx>> toggleList;
  bool lockActiveToggle = true;
  bool autoPopStackedToggle = true;
  int maxActiveToggleCount = 1;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("toggleList", toggleList);
    v("lockActiveToggle", lockActiveToggle);
    v("autoPopStackedToggle", autoPopStackedToggle);
    v("maxActiveToggleCount", maxActiveToggleCount);
  }
  // Not visited, unlike toggleList, so a new component starts with an empty list whatever its
  // template holds.
  std::vector<int> activeList;
  std::function<void(int, bool)> OnToggleAction;
  std::function<void()> OnShouldNotSwitch;

  void Setup(int defaultOnIndex, std::function<void(int, bool)> onToggleAction = {},
             std::function<void()> onShouldNotSwitch = {});
  void OnToggle(int index, bool toOn, bool skipCallback = false);

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  // Const, so asking whether a change is allowed cannot alter activeList.
  bool Check(bool on) const;
};

void RegisterToggleClasses();

}  // namespace RavikCommon
