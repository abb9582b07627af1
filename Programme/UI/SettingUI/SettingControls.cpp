/*
 * Ties the controls of the settings screen to GamePref. Each Setup turns the control's settingType
 * text into an enum value, reads the stored setting, shows it and hooks a handler that writes
 * later changes straight back. Handlers capture a Ref to their control and test it, so an event
 * that arrives after the control is gone does nothing. The slider, the dropdown and the localized
 * label also keep a listener token, which OnDestroy uses to unsubscribe.
 */
#include "Programme/UI/SettingUI/SettingControls.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Scripts/Translate.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/localization/Localization.h"

namespace Game {

using Type = GamePref::SettingType;

// Matches the whole name, case included. An unknown name logs a warning and falls back to BGMOn,
// so a control with a mistyped name reads and writes that setting.
GamePref::SettingType SettingTypeOf(const std::string& name) {
  static const std::pair<const char*, Type> kNames[] = {
      {"BGMOn", Type::BGMOn},   {"BGMVol", Type::BGMVol},       {"SFXOn", Type::SFXOn},
      {"SFXVol", Type::SFXVol}, {"HapticOn", Type::HapticOn},   {"FPS", Type::FPS},
      {"VFXOn", Type::VFXOn},   {"VFXVol", Type::VFXVol},       {"Language", Type::Language},
      {"HighGraphicQuality", Type::HighGraphicQuality},         {"VisualEffectOn", Type::VisualEffectOn},
  };
  for (const auto& [n, t] : kNames)
    if (name == n) return t;
  RavikCommon::EditorDebug::LogWarning("Setting control: unknown setting \"" + name + "\"");
  return Type::BGMOn;
}

namespace {
// Accepts null, which makes the on and off objects of a control optional.
void Show(Engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
}  // namespace

// ---------------------------------------------------------------- SettingToggleButton

void SettingToggleButton::Setup() {
  toggleIsOn = GamePref::GetBool(SettingTypeOf(settingType));
  SetToggleDisplay(toggleIsOn);
  Engine::Ref<SettingToggleButton> self(this);
  // The base must be named here: this class's own Setup() hides the overload that takes a click
  // handler.
  ButtonEx::Setup([self] {
    if (self) self->ToggleOnClick();
  });
}

void SettingToggleButton::ToggleOnClick() {
  // Flips the cached state, not a fresh read, so a change made elsewhere is picked up only at the
  // next Setup.
  toggleIsOn = !toggleIsOn;
  SetToggleDisplay(toggleIsOn);
  GamePref::SetBool(SettingTypeOf(settingType), toggleIsOn);
}

void SettingToggleButton::SetToggleDisplay(bool isOn) {
  Show(onObject.get(), isOn);
  Show(offObject.get(), !isOn);
  if (ToggleBackgroundImage) ToggleBackgroundImage->SetColor(isOn ? ToggleOnColor : ToggleOffColor);
}

// ---------------------------------------------------------------- SettingSelector

void SettingSelector::Setup() {
  toggleIsOn = GamePref::GetBool(SettingTypeOf(settingType));
  Show(onObject.get(), toggleIsOn);
  Show(offObject.get(), !toggleIsOn);
  Engine::Ref<SettingSelector> self(this);
  if (OnButton)
    OnButton->Setup([self] {
      if (self) self->ButtonOnClick(true);
    });
  if (OffButton)
    OffButton->Setup([self] {
      if (self) self->ButtonOnClick(false);
    });
}

void SettingSelector::ButtonOnClick(bool isOn) {
  // Pressing the button of the state already active neither stores anything nor calls
  // ToggleAction.
  if (isOn == toggleIsOn) return;
  toggleIsOn = isOn;
  Show(onObject.get(), isOn);
  Show(offObject.get(), !isOn);
  GamePref::SetBool(SettingTypeOf(settingType), isOn);
  // Runs after the store, so the callback finds the new value in GamePref.
  if (ToggleAction) ToggleAction(isOn);
}

// ---------------------------------------------------------------- SettingSlider

void SettingSlider::Setup() {
  // Dropping the old listener first keeps a repeated Setup from saving twice per change. It also
  // means this control's own listener is not attached while the stored value is loaded, so loading
  // cannot write it back.
  if (listening_) onValueChanged.RemoveListener(token_);
  SetValue(GamePref::GetFloat(SettingTypeOf(settingType)), false);
  Engine::Ref<SettingSlider> self(this);
  token_ = onValueChanged.AddListener([self] {
    if (self) self->SaveSliderValue(self->value());
  });
  listening_ = true;
}

void SettingSlider::SaveSliderValue(float v) { GamePref::SetFloat(SettingTypeOf(settingType), v); }

void SettingSlider::OnDestroy() {
  // Before the first Setup the token is only a default value, so the flag tells whether there is a
  // subscription to remove.
  if (listening_) onValueChanged.RemoveListener(token_);
  listening_ = false;
}

// ---------------------------------------------------------------- SettingDropdownControl

void SettingDropdownControl::Setup() {
  if (!dropdown) return;
  if (listening_) dropdown->OnValueChanged -= token_;
  Engine::Ref<SettingDropdownControl> self(this);
  token_ = dropdown->OnValueChanged += [self](int index) {
    if (self) self->SaveValueChange(index);
  };
  listening_ = true;
  SetupDisplay(GamePref::GetString(SettingTypeOf(settingType)));
}

// Selects the first entry equal to the stored text: with {"a", "b"} and "b" stored, index 1. If
// nothing matches, the dropdown keeps its current selection.
void SettingDropdownControl::SetupDisplay(const std::string& stored) {
  if (!dropdown) return;
  for (size_t i = 0; i < IndexToStringList.size(); ++i)
    if (IndexToStringList[i] == stored) {
      dropdown->SetValue(static_cast<int>(i), false);
      return;
    }
}

void SettingDropdownControl::SaveValueChange(int index) {
  // The dropdown's options and this list are separate, so an index may have no text. The negative
  // test comes before the cast to size_t, which would turn -1 into a huge number.
  if (index < 0 || index >= static_cast<int>(IndexToStringList.size())) return;
  GamePref::SetString(SettingTypeOf(settingType), IndexToStringList[static_cast<size_t>(index)]);
}

void SettingDropdownControl::OnDestroy() {
  // The dropdown is a separate object and may already be gone, hence the second test.
  if (listening_ && dropdown) dropdown->OnValueChanged -= token_;
  listening_ = false;
}

// ---------------------------------------------------------------- LocalizeText

void LocalizeText::Awake() {
  // The event reports only later language changes, so the first text has to be set here.
  Refresh();
  Engine::Ref<LocalizeText> self(this);
  token_ = Engine::Localization::OnLocalizeEvent() += [self] {
    if (self) self->Refresh();
  };
  listening_ = true;
}

void LocalizeText::Refresh() {
  // With no term, the text already on the label stays.
  if (term.empty()) return;
  if (auto* text = gameObject()->GetComponent<Engine::Text>()) text->SetText(Translate::T(term));
}

void LocalizeText::OnDestroy() {
  if (listening_) Engine::Localization::OnLocalizeEvent() -= token_;
  listening_ = false;
}

void RegisterSettingControlClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<SettingToggleButton>("Game.SettingToggleButton");
  ClassRegistry::Register<SettingSelector>("Game.SettingSelector");
  ClassRegistry::Register<SettingSlider>("Game.SettingSlider");
  ClassRegistry::Register<SettingDropdownControl>("Game.SettingDropdownControl");
  ClassRegistry::Register<LocalizeText>("Game.LocalizeText");
}

}  // namespace Game
