/*
 * Keeps the widget references of a calendar cell, which VisitFields exposes by name, together with
 * the single sequence that Setup starts for the stamp. Callers fill the cell through Setup and can
 * then ask whether the stamp is shown or still moving. Destroying the cell kills the sequence, so
 * it does not run on for a cell that is gone.
 */
#pragma once
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

class ItemIcon_Korvane;

// One day of a login-event calendar: the day's rewards and the collected stamp.
class LoginEventItemUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<LoginEventItemUnit, Engine::Component>;
  GAME_RESOURCE_INFO(LoginEventItemUnit)
  static constexpr float animationTime = 0.5f;

  Engine::Ref<Engine::Text> dayLabel;
  Engine::Ref<Engine::CanvasGroup> collectedCoverCanvasGroup;
  Engine::Ref<Engine::RectTransform> collectedCoverImageRoot;
  Engine::Ref<ItemIcon_Korvane> itemIcon;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("dayLabel", dayLabel);
    v("collectedCoverCanvasGroup", collectedCoverCanvasGroup);
    v("collectedCoverImageRoot", collectedCoverImageRoot);
    v("itemIcon", itemIcon);
  }

  static LoginEventItemUnit* CreateInstace(Engine::Transform* parent);
  void Setup(const std::vector<Data::ItemDataPtr>& items, int itemDay, int currDay, bool isCollecting);
  void SetupItemIconOnHoldEvent(GameEnum::ItemType) {}
  // Tests the cover object's active flag and not its alpha, so it is already true during the 0.2 s
  // wait before the fade.
  bool stamped() const;
  bool animating() const { return stampAnim_.IsActive(); }
  void OnDestroy() override { stampAnim_.Kill(); }

 protected:
  // The stamp's motion comes from the tween sequence, so the cell needs no update of its own.
  bool ReceivesUpdates() const override { return false; }

 private:
  Engine::Sequence stampAnim_;
};

}  // namespace Game
