#pragma once
#include "Programme/Core/Controller/PopUpPresenter.h"

namespace Game {

// The game controller's pop-ups through the screen manager. `onClosed` runs once: when the view
// closes, when it is destroyed another way, or at once when it cannot be created.
class ViewPopUpPresenter : public IPopUpPresenter {
 public:
  void Show(int viewId, std::any param, std::function<void()> onClosed, bool waitAFrame) override;
};

// Makes the screen manager the game controller's pop-up presenter. Start-up calls it once.
void InstallViewPopUpPresenter();

}  // namespace Game
