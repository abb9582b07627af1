/*
 * Builds and fills one day's cell, deciding the stamp's look by comparing the cell's day with the
 * current one. A later day hides the stamp, a past or current day shows it at full opacity, and
 * only the current day, while collecting, plays the landing sequence. Setup can run again on the
 * same cell, so it ends the previous sequence before it touches the stamp.
 */
#include "Programme/UI/Mission/LoginEventItemUnit.h"

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "engine/core/GameObject.h"

namespace Game {

LoginEventItemUnit* LoginEventItemUnit::CreateInstace(Engine::Transform* parent) {
  auto* cell = RavikCommon::ResourcesController::Create<LoginEventItemUnit>(ResourceInfoAttributes()[0].ResourceID(), parent, true);
  if (!cell) return nullptr;
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(cell->transform())) rt->SetAnchoredPosition({0, 0});
  cell->transform()->SetLocalScale({1, 1, 1});
  return cell;
}

bool LoginEventItemUnit::stamped() const {
  return collectedCoverCanvasGroup && collectedCoverCanvasGroup->gameObject()->activeSelf();
}

void LoginEventItemUnit::Setup(const std::vector<Data::ItemDataPtr>& items, int itemDay, int currDay, bool isCollecting) {
  if (itemIcon) itemIcon->Setup(items);
  if (dayLabel) dayLabel->SetText(Translate::T("UI/DayNumber", itemDay));
  stampAnim_.Kill();
  if (!collectedCoverCanvasGroup) return;
  // For itemDay 3, a currDay of 2 hides the stamp, 5 shows it at rest, and 3 animates it if
  // isCollecting is true.
  if (currDay < itemDay) {
    collectedCoverCanvasGroup->gameObject()->SetActive(false);
    return;
  }
  collectedCoverCanvasGroup->gameObject()->SetActive(true);
  collectedCoverCanvasGroup->alpha = 1;
  if (!isCollecting || itemDay != currDay || !collectedCoverImageRoot) return;
  // The stamp lands: fade in while it turns from -10 to +10 degrees and shrinks to its size.
  Engine::CanvasGroup* group = collectedCoverCanvasGroup.get();
  Engine::RectTransform* stamp = collectedCoverImageRoot.get();
  group->alpha = 0;
  stamp->SetLocalEulerAngles({0, 0, -10});
  stamp->SetLocalScale({1.8f, 1.8f, 1});
  // The fade writes alpha from a callback, so it captures a Ref and tests it on each step instead
  // of holding the raw pointer.
  Engine::Ref<Engine::CanvasGroup> groupRef(group);
  stampAnim_ = Engine::Sequence::Create();
  stampAnim_.AppendInterval(0.2f)
      .Append(Engine::Tween::Value(0, 1, animationTime, [groupRef](float a) {
        if (groupRef) groupRef->alpha = a;
      }))
      .Join(Engine::Tween::LocalRotate(stamp, {0, 0, 10}, animationTime))
      .Join(Engine::Tween::Scale(stamp, {1, 1, 1}, animationTime));
  stampAnim_.SetTarget(this);
}

}  // namespace Game
