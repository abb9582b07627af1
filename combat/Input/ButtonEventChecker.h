#pragma once
#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"

namespace Ravik {

// Whether a pointer is over this UI object: entering sets `isHovered`, leaving clears it.
// `HoveredThisFrame` also counts a pointer that entered and left in this frame (a quick tap).
class ButtonEventChecker : public Engine::Component,
                           public Engine::IPointerEnterHandler,
                           public Engine::IPointerExitHandler {
 public:
  using Extends = Engine::Extends<ButtonEventChecker, Engine::Component>;
  bool isHovered = false;

  void OnPointerEnter(Engine::PointerEventData&) override {
    isHovered = true;
    enterFrame_ = Engine::Time::frameCount();
  }
  bool HoveredThisFrame() const { return isHovered || enterFrame_ == Engine::Time::frameCount(); }
  void OnPointerExit(Engine::PointerEventData&) override { isHovered = false; }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  int enterFrame_ = -1;
};

}  // namespace Ravik
