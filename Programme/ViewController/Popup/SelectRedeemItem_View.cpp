/*
 * Shows the items of a container as selectable icons and returns the picked ones to the caller.
 * Taps on the icons go through ItemOnSelect and ItemOnCancel, which edit the shared selectedIcons
 * list and switch the use button with it. Pressing use turns that list into items, closes the
 * popup and then runs the confirm callback.
 */
#include "Programme/ViewController/Popup/SelectRedeemItem_View.h"

#include <algorithm>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/Items/ItemWidgetParts.h"

namespace Game {

void SelectRedeemItem_View::Setup(const std::any& obj) {
  // The pointer form of any_cast gives null on a type mismatch instead of throwing, so an empty or
  // foreign argument leads to an empty container.
  if (const auto* given = std::any_cast<Param>(&obj))
    param = *given;
  else
    param.itemContainer = std::make_shared<Data::ItemData_Container>();
  // A matching Param can still carry a null container, and the code below dereferences it
  // unchecked.
  if (!param.itemContainer) param.itemContainer = std::make_shared<Data::ItemData_Container>();
  SetupItemIcons();
  if (useButton) useButton->interactable = false;
  Engine::Ref<SelectRedeemItem_View> self(this);
  if (closeButton)
    closeButton->Setup([self] {
      if (self) RavikCommon::ViewController::ClosePopupView(self.get());
    });
  if (useButton)
    useButton->Setup(Translate::T("UI/Use"), [self] {
      if (!self) return;
      // Taken before the close: the callback may open other screens.
      auto picked = self->SelectedItems();
      auto confirm = self->param.confirmCallback;
      RavikCommon::ViewController::ClosePopupView(self.get());
      if (confirm) confirm(std::move(picked));
    });
}

void SelectRedeemItem_View::SetupItemIcons() {
  if (!unitRoot) return;
  Engine::Ref<SelectRedeemItem_View> self(this);
  for (const Data::ItemDataPtr& item : param.itemContainer->contentList) {
    if (!item) continue;
    SelectableItemIcon* icon = SelectableItemIcon::CreateInstace(unitRoot.get());
    if (!icon) continue;
    icon->Setup(item);
    icon->SetSelectable(true);
    Engine::Ref<SelectableItemIcon> ref(icon);
    icon->SetupOnTapEvent([self, ref] {
      if (self && ref) self->ItemOnSelect(ref.get());
    });
    icon->SetupCancelSelectEvent([self, ref] {
      if (self && ref) self->ItemOnCancel(ref.get());
    });
  }
}

void SelectRedeemItem_View::ItemOnSelect(SelectableItemIcon* icon) {
  if (!icon) return;
  if (param.itemContainer->pickOne && selectedIcons.size() == 1) {
    // The new pick replaces the old one.
    if (SelectableItemIcon* old = selectedIcons.front().get(); old && old != icon)
      ItemWidgetParts::Show(old->selectedCover.get(), false);
    // Tapping the icon that is already picked keeps its cover, empties the list here and is added
    // again below, so one entry remains.
    selectedIcons.clear();
  }
  // Keeps an icon from entering twice, which would hand its item to the callback twice.
  if (std::find(selectedIcons.begin(), selectedIcons.end(), Engine::Ref<SelectableItemIcon>(icon)) == selectedIcons.end())
    selectedIcons.emplace_back(icon);
  if (useButton) useButton->interactable = true;
}

void SelectRedeemItem_View::ItemOnCancel(SelectableItemIcon* icon) {
  // References to icons that no longer exist go too, so a dead entry can't keep the use button
  // enabled.
  std::erase_if(selectedIcons, [icon](const Engine::Ref<SelectableItemIcon>& r) { return !r || r.get() == icon; });
  if (useButton) useButton->interactable = !selectedIcons.empty();
}

std::vector<Data::ItemDataPtr> SelectRedeemItem_View::SelectedItems() const {
  std::vector<Data::ItemDataPtr> out;
  for (const auto& icon : selectedIcons)
    if (icon && icon->ItemData()) out.push_back(icon->ItemData());
  return out;
}

}  // namespace Game
