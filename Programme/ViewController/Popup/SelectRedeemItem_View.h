#pragma once
#include <any>
#include <functional>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/ItemData_Container.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "engine/ui/RectTransform.h"

namespace Game {

// The contents of a unique item container to pick from (view 216); the use button hands the
// picks, in picking order, to the caller.
class SelectRedeemItem_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<SelectRedeemItem_View, RavikCommon::View>;
  struct Param {
    Data::ItemData_ContainerPtr itemContainer;
    std::function<void(std::vector<Data::ItemDataPtr>)> confirmCallback;
  };

  Engine::Ref<RavikCommon::ButtonEx> closeButton, useButton;
  Engine::Ref<Engine::RectTransform> unitRoot;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("closeButton", closeButton);
    v("useButton", useButton);
    v("unitRoot", unitRoot);
  }
  Param param{std::make_shared<Data::ItemData_Container>(), {}};
  std::vector<Engine::Ref<SelectableItemIcon>> selectedIcons;

  void Setup(const std::any& obj) override;
  void SetupItemIcons();
  void ItemOnSelect(SelectableItemIcon* icon);
  void ItemOnCancel(SelectableItemIcon* icon);
  std::vector<Data::ItemDataPtr> SelectedItems() const;
};

}  // namespace Game
