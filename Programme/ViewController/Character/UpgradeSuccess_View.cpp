/*
 * Fills the upgrade result pop-up with its texts, hides the close button, unfolds the panel from
 * zero height and brings the button back when the tween completes.
 */
#include "Programme/ViewController/Character/UpgradeSuccess_View.h"

#include "GeneralModule/View/ViewCore/ViewController.h"

namespace Game {

void UpgradeSuccess_View::Setup(const std::any& obj) {
  // The pointer form of any_cast gives null for another type, and param then keeps the value it
  // had.
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  if (titleLabel) titleLabel->SetText(param.title);
  if (valueBeforeLabel) valueBeforeLabel->SetText(param.valueBefore);
  if (valueAfterLabel) valueAfterLabel->SetText(param.valueAfter);
  Engine::Ref<UpgradeSuccess_View> self(this);
  if (closeButton) {
    closeButton->Setup([self] {
      if (self) RavikCommon::ViewController::ClosePopupView(self.get());
    });
    closeButton->gameObject()->SetActive(false);
  }
  // With no panel there is no tween to bring the button back, so it is shown at once.
  if (!panelRectTrans) {
    if (closeButton) closeButton->gameObject()->SetActive(true);
    return;
  }
  Engine::Vector3 s = panelRectTrans->localScale();
  panelRectTrans->SetLocalScale({1, 0, s.z});
  // A repeated Setup ends the earlier sequence here, so two never drive the panel together.
  sequence_.Kill();
  sequence_ = Engine::Sequence::Create();
  sequence_.AppendInterval(kOpenDelay)
      .Append(Engine::Tween::ScaleY(panelRectTrans.get(), 1.0f, animTime))
      .SetEase(Engine::Ease::EaseOutSine)
      .SetTarget(static_cast<const Engine::Object*>(this))
      .OnComplete([self] {
        if (self && self->closeButton) self->closeButton->gameObject()->SetActive(true);
      });
}

void UpgradeSuccess_View::OnDestroy() {
  sequence_.Kill();
  View::OnDestroy();
}

}  // namespace Game
