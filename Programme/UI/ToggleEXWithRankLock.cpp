/*
 * Compares the player's rank with the toggle's threshold and sets the locked panel, button and
 * text to match.
 */
#include "Programme/UI/ToggleEXWithRankLock.h"

#include "Programme/Core/Scripts/Translate.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"

namespace Game {

bool ToggleEXWithRankLock::IsLocked() const {
  Data::UserDataPtr user = RuntimeData::UserData();
  // The threshold itself is enough: with unlockRank 10, rank 9 is locked and rank 10 open. Missing
  // user data counts as rank 0.
  return (user ? user->rank : 0) < unlockRank;
}

void ToggleEXWithRankLock::Setup(std::function<void(bool)> onToggle, std::function<bool(bool)> checkFunction,
                                 bool defaultIsOn, std::function<void()> onShouldNotSwitch) {
  ToggleEx::Setup(std::move(onToggle), std::move(checkFunction), defaultIsOn, std::move(onShouldNotSwitch));
  bool locked = IsLocked();
  if (lockedPanel) lockedPanel->SetActive(locked);
  if (button) button->SetEnabled(!locked);
  if (locked && unlockText) unlockText->SetText(Translate::Get("UI/UnlockByRank", unlockRank));
  UpdateUI(isOn);
}

}  // namespace Game
