#pragma once
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"

namespace Game {

// A toggle locked until the player reaches `unlockRank`: below it the locked panel shows the
// rank needed and the toggle's button takes no input.
class ToggleEXWithRankLock : public RavikCommon::ToggleEx {
 public:
  using Extends = Engine::Extends<ToggleEXWithRankLock, RavikCommon::ToggleEx>;
  int unlockRank = 0;
  Engine::Ref<Engine::Text> unlockText;
  Engine::Ref<Engine::GameObject> lockedPanel;
  template <class V>
  void VisitFields(V& v) {
    ToggleEx::VisitFields(v);
    v("unlockRank", unlockRank);
    v("unlockText", unlockText);
    v("lockedPanel", lockedPanel);
  }

  void Setup(std::function<void(bool)> onToggle, std::function<bool(bool)> checkFunction = {},
             bool defaultIsOn = false, std::function<void()> onShouldNotSwitch = {}) override;
  bool IsLocked() const;
};


}  // namespace Game
