#pragma once
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/UI/Mission/LoginEventItemUnit.h"
#include "engine/core/Event.h"

namespace Game {

// The calendar of a login-bonus event (views 70 and 71): a cell per day with its rewards, a
// stamp on every day collected, the event's name and the time left. It sends nothing.
class LoginEvent_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<LoginEvent_View, RavikCommon::View>;
  struct Param {
    std::vector<std::vector<Data::ItemDataPtr>> rewards;  // entry i: the rewards of day i + 1
    int currDay = 0;
    int endTime = 0;  // 0: no end shown
    bool showCollectAnim = false;
    std::string eventName;  // empty keeps the template's title
  };

  Engine::Ref<RavikCommon::ButtonEx> okButton, closeButton, blockButton;
  Engine::Ref<Engine::Text> titleLabel, remainTimeLabel;
  Engine::Ref<Engine::RectTransform> unitRoot;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("okButton", okButton);
    v("closeButton", closeButton);
    v("blockButton", blockButton);
    v("titleLabel", titleLabel);
    v("remainTimeLabel", remainTimeLabel);
    v("unitRoot", unitRoot);
  }
  std::vector<Engine::Ref<LoginEventItemUnit>> units;
  Param param;

  void Setup(const std::any& param) override;
  void Show(std::function<void()> onComplete) override;
  void PreDismiss(std::function<void()> onComplete) override;
  void OnDestroy() override;

  void SetupRemainTimeLabel();
  void UpdateRemainTimeLabel();
  void SetupItemUnits();

 private:
  void StopTimer();
  Engine::Event<>::Token timerToken_{};
  bool timerOn_ = false;
};

}  // namespace Game
