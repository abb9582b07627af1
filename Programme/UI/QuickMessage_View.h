#pragma once
#include "GeneralModule/View/ViewCore/View.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Game {

// The toast (view 201): slides up into place, stays a second, slides on up while it fades and
// closes itself. Runs on unscaled time.
class QuickMessage_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<QuickMessage_View, RavikCommon::View>;
  static constexpr float MoveY = 100;
  Engine::Ref<Engine::CanvasGroup> canvasGroup;
  Engine::Ref<Engine::Image> bg;
  Engine::Ref<Engine::Text> label;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("canvasGroup", canvasGroup);
    v("bg", bg);
    v("label", label);
  }
  void Setup(const std::any& param) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void OnDestroy() override;

 private:
  Engine::Sequence seq_;
};

}  // namespace Game
