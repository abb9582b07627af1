/*
 * Keeps an on/off state with its visuals, and groups such toggles under a limit on how many are
 * on. A click only asks for the opposite state through OnToggle; Switch is what changes isOn. In a
 * group that request goes to ToggleGroupEx::OnToggle, which updates activeList, switches the
 * toggle and then reports to the group's callback. Call Setup before relying on clicks, since it
 * wires these callbacks.
 */
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace RavikCommon {

void ToggleEx::Setup(std::function<void(bool)> onToggle, std::function<bool(bool)> checkFunction, bool defaultIsOn,
                     std::function<void()> onShouldNotSwitch) {
  OnToggle = std::move(onToggle);
  SwitchCheckFunction = std::move(checkFunction);
  OnShouldNotSwitch = std::move(onShouldNotSwitch);
  // The starting state is drawn without calling OnToggle.
  isOn = defaultIsOn;
  UpdateUI(isOn);
  if (lockedButton) lockedButton->gameObject()->SetActive(false);
  if (!button) return;
  button->Setup([this] {
    if (!SwitchCheckFunction || SwitchCheckFunction(isOn)) {
      // isOn is not changed here, so the callback has to call Switch, with skipCallBack set, or it
      // would be called again from inside itself.
      if (OnToggle) OnToggle(!isOn);
    } else if (OnShouldNotSwitch) {
      OnShouldNotSwitch();
    }
  });
}

void ToggleEx::Switch(bool skipCallBack, bool skipCheck) {
  // The check receives the current state, not the wanted one. A refusal here is silent;
  // OnShouldNotSwitch belongs to clicks.
  if (!skipCheck && SwitchCheckFunction && !SwitchCheckFunction(isOn)) return;
  isOn = !isOn;
  UpdateUI(isOn);
  if (!skipCallBack && OnToggle) OnToggle(isOn);
}

void ToggleEx::UpdateUI(bool on) {
  const std::string& sprite = on ? onSprite : offSprite;
  // An empty sprite name keeps the current picture, while the colours below still change.
  if (targetImage && !sprite.empty()) targetImage->SetSprite(sprite);
  if (onObject) onObject->SetActive(on);
  if (offObject) offObject->SetActive(!on);
  if (targetLabel) targetLabel->SetColor(on ? onLabelColor : offLabelColor);
  if (targetImage) targetImage->SetColor(on ? onColor : offColor);
}

void ToggleEx::SetupLockButton(std::function<void()> action) {
  if (!lockedButton) return;
  lockedButton->gameObject()->SetActive(true);
  // Setup replaces the click steps, so a repeated call swaps the action instead of adding one.
  lockedButton->Setup(std::move(action));
  lockedButton->blockTime = 0;
}

void ToggleEx::ClearLockButton() {
  if (!lockedButton) return;
  lockedButton->gameObject()->SetActive(false);
  lockedButton->ResetAllClickEvent(true);
}

// The argument is the state before the switch. With lockActiveToggle an active toggle can't be
// clicked off. Without auto-pop, turning on needs a free place: with a maximum of 2 and 2 active,
// 2 < 2 refuses.
bool ToggleGroupEx::Check(bool on) const {
  if (lockActiveToggle && on) return false;
  if (!on && !autoPopStackedToggle) return static_cast<int>(activeList.size()) < maxActiveToggleCount;
  return true;
}

void ToggleGroupEx::Setup(int defaultOnIndex, std::function<void(int, bool)> onToggleAction,
                          std::function<void()> onShouldNotSwitch) {
  OnToggleAction = std::move(onToggleAction);
  OnShouldNotSwitch = std::move(onShouldNotSwitch);
  // A second set-up starts over: only the default is on.
  activeList.clear();
  for (int i = 0; i < static_cast<int>(toggleList.size()); ++i) {
    ToggleEx* t = toggleList[i].get();
    if (!t) continue;
    t->Setup([this, i](bool toOn) { OnToggle(i, toOn, false); }, [this](bool on) { return Check(on); },
             i == defaultOnIndex, OnShouldNotSwitch);
  }
  // An index such as -1 leaves the whole group off, after the toggles have been wired.
  if (defaultOnIndex < 0 || defaultOnIndex >= static_cast<int>(toggleList.size())) {
    Engine::Log::Warning("ToggleGroupEx: default index " + std::to_string(defaultOnIndex) + " is not on the list of " +
                         std::to_string(toggleList.size()));
    return;
  }
  activeList.push_back(defaultOnIndex);
}

void ToggleGroupEx::OnToggle(int index, bool toOn, bool skipCallback) {
  if (index < 0 || index >= static_cast<int>(toggleList.size()) || !toggleList[index]) {
    Engine::Log::Warning("ToggleGroupEx: no toggle " + std::to_string(index));
    return;
  }
  bool listed = std::find(activeList.begin(), activeList.end(), index) != activeList.end();
  if (toOn && !listed) {
    // The empty test protects front() when the maximum is 0.
    if (autoPopStackedToggle && static_cast<int>(activeList.size()) >= maxActiveToggleCount && !activeList.empty()) {
      int old = activeList.front();
      // With a maximum of 1 and toggle 0 active, turning on 2 re-enters OnToggle(0, false), which
      // removes 0 and reports it before 2 is added. Skipping the check lets the oldest go off
      // despite lockActiveToggle.
      if (ToggleEx* t = toggleList[old].get()) t->Switch(false, true);
      std::erase(activeList, old);  // when the old toggle's callback did not already
    }
    activeList.push_back(index);
  } else if (!toOn && listed) {
    std::erase(activeList, index);
  }
  ToggleEx* t = toggleList[index].get();
  // Skipping the callback keeps Switch from re-entering this method. The old toggle above already
  // has the right state by then and is not flipped twice.
  if (t->isOn != toOn) t->Switch(true, true);
  // Reported even when the toggle already had this state.
  if (!skipCallback && OnToggleAction) OnToggleAction(index, toOn);
}

void RegisterToggleClasses() {
  Engine::ClassRegistry::Register<ToggleEx>("RavikCommon.ToggleEx");
  Engine::ClassRegistry::Register<ToggleGroupEx>("RavikCommon.ToggleGroupEx");
}

}  // namespace RavikCommon
