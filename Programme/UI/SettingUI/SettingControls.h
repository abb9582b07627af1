#pragma once
#include <functional>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Controller/GamePref.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace Game {

// A control of the settings screen bound to one stored setting: it reads the setting when set
// up and writes it at once on every change.
class IUIGameSetting {
 public:
  virtual ~IUIGameSetting() = default;
  virtual void Setup() = 0;
};

// The setting kind as the templates write it ("BGMOn", "SFXVol", "Language" ...).
GamePref::SettingType SettingTypeOf(const std::string& name);

// An on/off setting as one button that flips it.
class SettingToggleButton : public RavikCommon::ButtonEx, public IUIGameSetting {
 public:
  using Extends = Engine::Extends<SettingToggleButton, RavikCommon::ButtonEx>;
  std::string settingType;
  Engine::Ref<Engine::Image> ToggleBackgroundImage;
  Engine::Color ToggleOnColor{0.3f, 0.8f, 0.45f, 1}, ToggleOffColor{0.55f, 0.55f, 0.55f, 1};
  Engine::Ref<Engine::GameObject> onObject, offObject;
  template <class V>
  void VisitFields(V& v) {
    ButtonEx::VisitFields(v);
    v("SettingType", settingType);
    v("ToggleBackgroundImage", ToggleBackgroundImage);
    v("ToggleOnColor", ToggleOnColor);
    v("ToggleOffColor", ToggleOffColor);
    v("onObject", onObject);
    v("offObject", offObject);
  }
  bool toggleIsOn = false;
  void Setup() override;
  void ToggleOnClick();
  void SetToggleDisplay(bool isOn);
};

// An on/off setting as two buttons, one per state.
class SettingSelector : public Engine::Component, public IUIGameSetting {
 public:
  using Extends = Engine::Extends<SettingSelector, Engine::Component>;
  std::string settingType;
  Engine::Ref<Engine::GameObject> onObject, offObject;
  Engine::Ref<RavikCommon::ButtonEx> OnButton, OffButton;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("SettingType", settingType);
    v("onObject", onObject);
    v("offObject", offObject);
    v("OnButton", OnButton);
    v("OffButton", OffButton);
  }
  bool toggleIsOn = false;
  std::function<void(bool)> ToggleAction;
  void Setup() override;
  void ButtonOnClick(bool isOn);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A 0..1 setting as a slider.
class SettingSlider : public Engine::Slider, public IUIGameSetting {
 public:
  using Extends = Engine::Extends<SettingSlider, Engine::Slider>;
  std::string settingType;
  template <class V>
  void VisitFields(V& v) {
    Slider::VisitFields(v);
    v("SettingType", settingType);
  }
  void Setup() override;
  void SaveSliderValue(float value);
  void OnDestroy() override;

 private:
  Engine::EventList::Token token_{};
  bool listening_ = false;
};

// A text setting as a dropdown: each index stores the text of `IndexToStringList`.
class SettingDropdownControl : public Engine::Component, public IUIGameSetting {
 public:
  using Extends = Engine::Extends<SettingDropdownControl, Engine::Component>;
  std::string settingType;
  Engine::Ref<Engine::Dropdown> dropdown;
  std::vector<std::string> IndexToStringList;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("SettingType", settingType);
    v("dropdown", dropdown);
    v("IndexToStringList", IndexToStringList);
  }
  void Setup() override;
  void SetupDisplay(const std::string& stored);
  void SaveValueChange(int index);
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  Engine::Event<int>::Token token_{};
  bool listening_ = false;
};

// A label that shows a term in the current language and follows every language change.
class LocalizeText : public Engine::Component {
 public:
  using Extends = Engine::Extends<LocalizeText, Engine::Component>;
  std::string term;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("term", term);
  }
  void Awake() override;
  void OnDestroy() override;
  void Refresh();

 protected:
  bool ReceivesUpdates() const override { return true; }

 private:
  Engine::Event<>::Token token_{};
  bool listening_ = false;
};

void RegisterSettingControlClasses();

}  // namespace Game
