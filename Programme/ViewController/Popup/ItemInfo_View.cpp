/*
 * Shows one item's details and, for a unique container, lets the player pick one of its contents
 * and claim it. Setup accepts several record types, fills the labels and builds the rows of
 * sources. The use button leads to a selection pop-up, whose confirmed choice is sent as a
 * request; the reply closes this view, announces the consumed item and then presents what was
 * gained. The callbacks hold a reference to the view and check it, as the view may be gone by the
 * time they run.
 */
#include "Programme/ViewController/Popup/ItemInfo_View.h"

#include <memory>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/ViewController/Popup/SelectRedeemItem_View.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "engine/core/GameObject.h"

namespace Game {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using IT = GameEnum::ItemType;

namespace {

// The item a caller handed over, whichever record class it came as.
Data::ItemDataPtr ItemOf(const std::any& obj) {
  // any_cast matches only the exact stored type, not a base of it, so each pointer class needs its
  // own line. A new record class passed to this view must be added here, or the view opens without
  // an item.
  if (const auto* p = std::any_cast<Data::ItemDataPtr>(&obj)) return *p;
  if (const auto* p = std::any_cast<Data::ItemData_ContainerPtr>(&obj)) return *p;
  if (const auto* p = std::any_cast<Data::EquipmentServerDataPtr>(&obj)) return *p;
  if (const auto* p = std::any_cast<Data::CharacterServerDataPtr>(&obj)) return *p;
  return nullptr;
}

}  // namespace

Engine::Event<std::string>& ItemInfo_View::OnItemConsume() {
  // Created on first use and shared by all instances, so listeners need no open view to subscribe.
  static Engine::Event<std::string> event;
  return event;
}

void ItemInfo_View::Setup(const std::any& obj) {
  // Hidden first and shown again only for a unique container, so an ordinary item or a missing one
  // leaves no use button.
  ItemWidgetParts::Show(useButton.get(), false);
  if (Data::ItemDataPtr item = ItemOf(obj)) {
    currItem = item;
    if (itemIcon) {
      itemIcon->Setup(item);
      // No amount on the info's own card (an empty amount box is hidden with it).
      if (itemIcon->quantityLabel) itemIcon->quantityLabel->SetText("");
      ItemWidgetParts::Show(itemIcon->quantityRoot.get(), false);
      // The icon already sits in the info view, so holding it should not trigger a hold action.
      if (itemIcon->button) itemIcon->button->OnHold = nullptr;
    }
    if (nameLabel) nameLabel->SetText(GameCommon::GetItemText(item->ItemType(), item->subID));
    if (descriptionLabel) descriptionLabel->SetText(GameCommon::GetItemDescriptionText(item->ItemType(), item->subID));
    if (item->ItemType() == IT::ItemContainer_Unique) {
      Data::ItemData_ContainerPtr container = Data::ItemData_Container::CastFromItemData(item);
      ItemWidgetParts::Show(useButton.get(), true);
      Engine::Ref<ItemInfo_View> self(this);
      if (useButton)
        useButton->Setup(Translate::T("UI/Use"), [self, container] {
          if (self) self->UseContainerButtonOnClick(container);
        });
    }
  } else {
    RavikCommon::EditorDebug::LogWarning("ItemInfo_View: opened without an item");
  }
  // Runs after currItem is set, because the rows are looked up from it.
  SetupSources();
  Engine::Ref<ItemInfo_View> self(this);
  auto close = [self] {
    if (self) self->Kill();
  };
  if (closeButton) closeButton->Setup(close);
  if (blockButton) blockButton->Setup(close);
}

// The rows of where the item is obtained; a row leaving for another screen closes this one.
void ItemInfo_View::SetupSources() {
  const std::vector<ItemSource> sources = currItem ? GetItemSourceList(currItem->ItemType(), currItem->subID)
                                                   : std::vector<ItemSource>{};
  // The whole section disappears when there is no source, which includes the case of no item.
  ItemWidgetParts::Show(howToGetPanel.get(), !sources.empty());
  if (!itemSourceRoot) return;
  Engine::Ref<ItemInfo_View> self(this);
  for (const ItemSource& source : sources) {
    if (ItemSourceUnit* row = ItemSourceUnit::CreateInstance(itemSourceRoot.get()))
      row->Setup(source, [self] {
        if (self) self->Kill();
      });
  }
}

void ItemInfo_View::UseContainerButtonOnClick(const Data::ItemData_ContainerPtr& itemContainer) {
  SelectRedeemItem_View::Param param;
  param.itemContainer = itemContainer;
  Engine::Ref<ItemInfo_View> self(this);
  param.confirmCallback = [self](std::vector<Data::ItemDataPtr> picked) {
    // The claim takes exactly one pick; none or several end here without a request.
    if (!self || !self->currItem || picked.size() != 1) return;
    // Kept in its own pointer because the reply still needs the id after the view has closed.
    const Data::ItemDataPtr used = self->currItem;
    std::make_shared<API::API_ClaimItemContainer>(used, picked.front(), [self, used, picked](API::Items added) {
      // The view closes before the event and the result pop-up, so the new pop-up does not open
      // over this one. Listeners are told even when the reply lists no items.
      if (self) self->Kill();
      OnItemConsume().Invoke(used->id);
      if (added.empty()) return;
      // The first entry decides the presentation for the whole reply; a null one counts as NONE
      // and takes the ordinary item list.
      const IT first = added.front() ? added.front()->ItemType() : IT::NONE;
      if (first == IT::Equipment || first == IT::Character) {
        GachaControlPopUpParam gacha;
        gacha.skipMachineView = true;
        // The reveal shows the entry the player picked, while the reply serves only to choose this
        // branch.
        gacha.itemList = picked;
        ViewController::ShowPopupView(ViewIdentifier::GachaControl_View, gacha);
      } else {
        GameController::ShowLastAddedItem(true, {});
      }
    })->Request(true);
  };
  ViewController::ShowPopupView(ViewIdentifier::SelectRedeemItem_View, param);
}

void ItemInfo_View::Kill() { ViewController::ClosePopupView(this); }

}  // namespace Game
