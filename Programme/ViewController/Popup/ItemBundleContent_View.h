#pragma once
#include <any>
#include <functional>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace Game {

// Every item of a bundle whose icon showed only the first (view 42); it grows out of the
// tapped icon and shrinks back into it.
class ItemBundleContent_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<ItemBundleContent_View, RavikCommon::View>;
  struct Param {
    std::vector<Data::ItemDataPtr> itemDatalist;
    Engine::Ref<Engine::RectTransform> masterRoot;  // the icon that opened it; may be absent
  };

  Engine::Ref<RavikCommon::ButtonEx> closeButton, blockButton;
  Engine::Ref<Engine::ScrollRect> scrollRect;
  Engine::Ref<Engine::RectTransform> layoutGroupContentRoot, scaleCenterRoot, panelRoot;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("closeButton", closeButton);
    v("blockButton", blockButton);
    v("scrollRect", scrollRect);
    v("layoutGroupContentRoot", layoutGroupContentRoot);
    v("scaleCenterRoot", scaleCenterRoot);
    v("panelRoot", panelRoot);
  }
  Param param;

  const std::vector<Data::ItemDataPtr>& ItemDataList() const { return param.itemDatalist; }
  Engine::RectTransform* MasterRoot() const { return param.masterRoot.get(); }

  void Setup(const std::any& obj) override;
  void LateSetup() override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void SetupScaleCenter(Engine::RectTransform* scaleCenterT);
  void Kill();
  void OnDestroy() override;

 private:
  Engine::Tweener scaleTween_;
};

}  // namespace Game
