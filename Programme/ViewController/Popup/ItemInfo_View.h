#pragma once
#include <any>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/ItemData_Container.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/Items/ItemSources.h"
#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

// One item's icon, name, description and where to get it (view 41); a unique container
// offers the choice of its content and claims it from the server. Its parameter is the
// item itself.
class ItemInfo_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<ItemInfo_View, RavikCommon::View>;

  Engine::Ref<Engine::RectTransform> popUpRectTrans;
  Engine::Ref<RavikCommon::ButtonEx> closeButton, blockButton, useButton;
  Engine::Ref<ItemIcon_Korvane> itemIcon;
  Engine::Ref<Engine::Text> nameLabel, descriptionLabel;
  Engine::Ref<Engine::RectTransform> howToGetPanel, itemSourceRoot;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("popUpRectTrans", popUpRectTrans);
    v("closeButton", closeButton);
    v("blockButton", blockButton);
    v("useButton", useButton);
    v("itemIcon", itemIcon);
    v("nameLabel", nameLabel);
    v("descriptionLabel", descriptionLabel);
    v("howToGetPanel", howToGetPanel);
    v("itemSourceRoot", itemSourceRoot);
  }

  // Raised with the id of an item that was used up.
  static Engine::Event<std::string>& OnItemConsume();
  Data::ItemDataPtr currItem;

  static std::vector<ItemSource> GetItemSourceList(GameEnum::ItemType itemType, int subID) {
    return Game::GetItemSourceList(itemType, subID);
  }

  void Setup(const std::any& obj) override;
  void UseContainerButtonOnClick(const Data::ItemData_ContainerPtr& itemContainer);
  void Kill();

 private:
  void SetupSources();
};

}  // namespace Game
