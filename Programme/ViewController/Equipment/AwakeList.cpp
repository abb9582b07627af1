/*
 * Builds the cells of the awakening list and the preview of the awakened piece. A cell creates its
 * card, hands taps to the awakening pop-up and, when shown, has that pop-up add its markers. The
 * preview copies a base record one rarity up and shows it on a card that is kept between calls
 * until the preview is emptied.
 */
#include "Programme/ViewController/Equipment/AwakeList.h"

#include <limits>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/ViewController/Equipment/EquipmentViews.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Game {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

namespace {
// The awakening pop-up the cell lies in, else the open one.
EquipmentAwake_View_Korvane* OwnerOf(const Engine::Component& c) {
  if (auto* popup = c.gameObject()->GetComponentInParent<EquipmentAwake_View_Korvane>(true)) return popup;
  return ViewController::GetPopupView<EquipmentAwake_View_Korvane>(ViewIdentifier::EquipmentAwake_View_Korvane);
}
}  // namespace

Data::EquipmentServerDataPtr AwakenedLook(const Data::EquipmentServerData& eq) {
  auto copy = std::make_shared<Data::EquipmentServerData>(eq);
  // Only the copy is raised, so the given record keeps its Rarity: a 3 shows as 4. At the int
  // maximum it stays put, as one more would overflow.
  if (copy->Rarity < std::numeric_limits<int>::max()) ++copy->Rarity;
  return copy;
}

// ---- list cell

SelectableInventoryEquipIcon_Awake* AwakeListViewItem::MakeCell() {
  auto* card = RavikCommon::ResourcesController::Create<SelectableInventoryEquipIcon_Awake>(RavikCommon::ResourceIdentifier(20004),
                                                                                            transform(), true);
  if (!card) return nullptr;
  card->transform()->SetLocalScale({1, 1, 1});
  card->FitToParentRect(true);
  return card;
}

void AwakeListViewItem::OnCellTap(bool tap) {
  if (auto* popup = OwnerOf(*this)) popup->OnCellTap(equipment, tap);
}

void AwakeListViewItem::OnShown() {
  auto* popup = OwnerOf(*this);
  if (!popup) return;
  // A negative slot skips the equipped marker; slot 0 is a real slot. MarkCell runs either way.
  const int slot = popup->EquippedSlotOf(id);
  if (slot >= 0) popup->RefreshEquipedInventoryIcon(cell.get(), slot);
  popup->MarkCell(*this);
}

// ---- preview

void AwakeResultIcon::Setup(const Data::EquipmentServerDataPtr& base) {
  if (!base) {
    SetupEmpty();
    return;
  }
  SetupIcon(AwakenedLook(*base));
}

void AwakeResultIcon::SetupIcon(const Data::EquipmentServerDataPtr& shown) {
  eqData = shown;
  if (button) button->interactable = true;
  if (emptyImage) emptyImage->SetActive(false);
  if (!icon) {
    icon = SelectableInventoryEquipIcon::CreateInstace(transform());
    if (!icon) {
      Engine::Log::Error("Awakening preview without its card");
      return;
    }
    icon->FitToParentRect(false);
    // The card ignores raycasts, so touches reach the preview's own button.
    icon->SetRaycastsTarget(false);
  }
  icon->gameObject()->SetActive(true);
  icon->Setup(shown, false);
}

void AwakeResultIcon::SetupEmpty() {
  eqData = nullptr;
  if (emptyImage) emptyImage->SetActive(true);
  if (icon) {
    Engine::Destroy(icon->gameObject());
    // Cleared so that the next SetupIcon creates a new card instead of using the destroyed one.
    icon = nullptr;
  }
  if (button) button->interactable = false;
}

void AwakeResultIcon::SetupOnTapEvent(std::function<void()> onTap) {
  if (!button) return;
  // Giving a tap handler also enables the button, so it undoes the disabling done by an earlier
  // SetupEmpty.
  button->interactable = true;
  button->Setup(std::move(onTap));
}

void AwakeResultIcon::SetupOnHoldEvent(std::function<void()> onhold) {
  if (button) button->SetupOnHoldEvent(std::move(onhold), 0.5f);
}

}  // namespace Game
