#pragma once
#include <any>
#include <functional>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace Game {

// The obtained items (view 40): icons in one of two layouts (up to five, more than five),
// a scale-and-grow opening, then the close button, which runs the caller's callback.
class GetItemResult_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<GetItemResult_View, RavikCommon::View>;
  // The game controller's record of the pop-up: items, showItemSeperate, OnComplete.
  using Param = GetItemResultPopUpParam;
  static constexpr int kSmallLayoutMax = 5;

  Engine::Ref<Engine::CanvasGroup> selfCanvasGroup, canvasGroup;
  Engine::Ref<RavikCommon::ButtonEx> closeButton;
  std::vector<Engine::Ref<Engine::RectTransform>> scaleRoot, itemRoot;
  std::vector<Engine::Ref<Engine::ScrollRect>> scroll;
  float contentSizeY = 0;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("selfCanvasGroup", selfCanvasGroup);
    v("canvasGroup", canvasGroup);
    v("closeButton", closeButton);
    v("scaleRoot", scaleRoot);
    v("itemRoot", itemRoot);
    v("scroll", scroll);
    v("contentSizeY", contentSizeY);
  }
  Param param;
  int rootIndex = 0;

  void Setup(const std::any& obj) override;
  void SetupItems();
  void Prepare();
  void Show(std::function<void()> onComplete) override;
  void Close();
  void OnDestroy() override;

  // The entries shown, in order (merged unless shown separately).
  const std::vector<Data::ItemDataPtr>& shownItems() const { return shown_; }

 private:
  std::vector<Data::ItemDataPtr> shown_;
  Engine::Sequence opening_;
  bool closed_ = false;
};

}  // namespace Game
