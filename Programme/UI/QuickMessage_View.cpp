/*
 * Plays a toast message: Setup fills in the text, Show slides the background up while the group
 * fades in and later asks ViewController to close the view, and Dismiss moves it on upwards while
 * it fades out. Show and Dismiss share one sequence and kill it first, so a dismissal during the
 * entry goes on from the current position.
 */
#include "Programme/UI/QuickMessage_View.h"

#include <string>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

void QuickMessage_View::Setup(const std::any& param) {
  if (!label) return;
  // Content of another type leaves the label unchanged, and a null C string shows as empty text.
  if (const auto* s = std::any_cast<std::string>(&param)) label->SetText(*s);
  else if (const auto* c = std::any_cast<const char*>(&param)) label->SetText(*c ? *c : "");
}

void QuickMessage_View::Show(std::function<void()> onComplete) {
  seq_.Kill();
  if (canvasGroup) canvasGroup->alpha = 0;
  auto* bgRect = bg ? bg->rectTransform() : nullptr;
  if (bgRect) bgRect->SetAnchoredPosition({bgRect->anchoredPosition().x, -MoveY});
  seq_ = Engine::Sequence::Create().SetUpdate(true).SetTarget(this);
  if (canvasGroup) seq_.Insert(0, Engine::UITween::Fade(canvasGroup.get(), 1, 0.2f));
  if (bgRect) seq_.Insert(0, Engine::Tween::AnchorPosY(bgRect, 0, 0.3f));
  seq_.InsertCallback(0.3f, [onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
  // Appended after the callback at 0.3 s, so the close request comes at 1.3 s.
  seq_.AppendInterval(1);
  Engine::Ref<QuickMessage_View> self(this);
  seq_.AppendCallback([self] {
    if (self) RavikCommon::ViewController::ClosePopupView(self.get());
  });
}

void QuickMessage_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  seq_.Kill();
  auto* bgRect = bg ? bg->rectTransform() : nullptr;
  seq_ = Engine::Sequence::Create().SetUpdate(true).SetTarget(this);
  if (canvasGroup) seq_.Insert(0, Engine::UITween::Fade(canvasGroup.get(), 0, 0.2f));
  if (bgRect) seq_.Insert(0, Engine::Tween::AnchorPosY(bgRect, MoveY, 0.3f));
  seq_.InsertCallback(0.3f, [onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
}

void QuickMessage_View::OnDestroy() {
  seq_.Kill();
  View::OnDestroy();
}

}  // namespace Game
