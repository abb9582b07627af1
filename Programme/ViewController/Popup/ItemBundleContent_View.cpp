/*
 * Lists the contents of an item bundle in a panel that scales up from a given point and back down
 * to it. Setup creates the icons and, when a master root is given, moves the scale centre onto it;
 * LateSetup shrinks the centre to nothing, and Show and Dismiss tween it between 0 and 1. Both
 * tweens share scaleTween_, so starting one ends the other.
 */
#include "Programme/ViewController/Popup/ItemBundleContent_View.h"

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/UI/Items/ItemIcons.h"

namespace Game {

namespace {
constexpr float kScaleSeconds = 0.15f;
}

void ItemBundleContent_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj))
    param = *given;
  else
    param = Param{};
  for (const Data::ItemDataPtr& item : param.itemDatalist) {
    if (!item || !layoutGroupContentRoot) continue;
    ItemIcon_Korvane* icon = ItemIcon_Korvane::CreateInstance(layoutGroupContentRoot.get());
    if (!icon) continue;
    icon->Setup(item);
    if (icon->button) icon->button->ManualSetupScrollRect(scrollRect.get());
  }
  Engine::Ref<ItemBundleContent_View> self(this);
  auto kill = [self] {
    if (self) self->Kill();
  };
  if (closeButton) closeButton->Setup(kill);
  if (blockButton) blockButton->Setup(kill);
  if (param.masterRoot) SetupScaleCenter(param.masterRoot.get());
}

void ItemBundleContent_View::SetupScaleCenter(Engine::RectTransform* scaleCenterT) {
  if (!scaleCenterT || !scaleCenterRoot) return;
  scaleCenterRoot->SetPosition(scaleCenterT->position());
  // The world position may carry a depth from another part of the scene; clearing the local z
  // keeps the panel in its parent's plane.
  Engine::Vector3 local = scaleCenterRoot->localPosition();
  local.z = 0;
  scaleCenterRoot->SetLocalPosition(local);
  // The panel stays where the template puts it while the scale centre sits on the icon.
  if (panelRoot) {
    // Read after the move, so it holds the new offset: a centre at (120, -40) puts the panel at
    // (-120, 40), and the two cancel out.
    const Engine::Vector2 centre = scaleCenterRoot->anchoredPosition();
    panelRoot->SetAnchoredPosition({-centre.x, -centre.y});
  }
}

void ItemBundleContent_View::LateSetup() {
  if (scaleCenterRoot) scaleCenterRoot->SetLocalScale({0, 0, 0});
}

void ItemBundleContent_View::Show(std::function<void()> onComplete) {
  // With nothing to scale, completion is reported at once, so the caller is not left waiting.
  if (!scaleCenterRoot) {
    if (onComplete) onComplete();
    return;
  }
  scaleTween_.Kill();
  scaleTween_ = Engine::Tween::Scale(scaleCenterRoot.get(), 1.0f, kScaleSeconds);
  scaleTween_.SetTarget(static_cast<const Engine::Object*>(this)).OnComplete([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
}

void ItemBundleContent_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  if (!scaleCenterRoot) {
    if (onComplete) onComplete();
    return;
  }
  // Stops an opening still under way; the shrink then starts from whatever scale it had reached.
  scaleTween_.Kill();
  scaleTween_ = Engine::Tween::Scale(scaleCenterRoot.get(), 0.0f, kScaleSeconds);
  scaleTween_.SetTarget(static_cast<const Engine::Object*>(this)).OnComplete([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
}

void ItemBundleContent_View::Kill() { RavikCommon::ViewController::ClosePopupView(this); }

void ItemBundleContent_View::OnDestroy() {
  // The tween must not outlive the transform it scales.
  scaleTween_.Kill();
  View::OnDestroy();
}

}  // namespace Game
