#pragma once
#include <any>
#include <string>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

// The upgrade result (view 207): a title and a value before and after. The panel unfolds after
// a short wait; only then can it be closed.
class UpgradeSuccess_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<UpgradeSuccess_View, RavikCommon::View>;
  struct Param {
    std::string title, valueBefore, valueAfter;
  };
  static constexpr float kOpenDelay = 0.35f;

  Engine::Ref<Engine::Text> titleLabel, valueBeforeLabel, valueAfterLabel;
  Engine::Ref<Engine::RectTransform> panelRectTrans;
  Engine::Ref<RavikCommon::ButtonEx> closeButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("titleLabel", titleLabel);
    v("valueBeforeLabel", valueBeforeLabel);
    v("valueAfterLabel", valueAfterLabel);
    v("panelRectTrans", panelRectTrans);
    v("closeButton", closeButton);
    v("animTime", animTime);
  }
  Param param;
  float animTime = 0.2f;

  void Setup(const std::any& obj) override;
  void OnDestroy() override;

 private:
  Engine::Sequence sequence_;
};

}  // namespace Game
