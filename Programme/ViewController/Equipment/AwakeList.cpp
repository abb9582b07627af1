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
  if (copy->Rarity < std::numeric_limits<int>::max()) ++copy->Rarity;
  return copy;
}

// ---- list cell

void AwakeListViewItem::SetData(const EquipPair& data) {
  id = data.first;
  equipment = data.second;
  if (!cell) {
    cell = RavikCommon::ResourcesController::Create<SelectableInventoryEquipIcon_Awake>(RavikCommon::ResourceIdentifier(20004),
                                                                                       transform(), true);
    if (!cell) {
      Engine::Log::Error("Awakening list row without its card");
      return;
    }
    cell->transform()->SetLocalScale({1, 1, 1});
    cell->FitToParentRect(true);
  }
  if (!bound_) {
    // Bound once: the taps read the item's piece when they happen.
    bound_ = true;
    Engine::Ref<AwakeListViewItem> self(this);
    cell->SetupOnTapEvent([self] {
      if (!self || !self->equipment) return;
      if (auto* popup = OwnerOf(*self)) popup->OnCellTap(self->equipment, true);
    });
    cell->SetupOnHoldEvent([self] {
      if (!self || !self->equipment) return;
      if (auto* popup = OwnerOf(*self)) popup->OnCellTap(self->equipment, false);
    });
  }
  if (!equipment) return;
  cell->Setup(equipment, false);
  if (auto* popup = OwnerOf(*this)) {
    const int slot = popup->EquippedSlotOf(id);
    if (slot >= 0) popup->RefreshEquipedInventoryIcon(cell.get(), slot);
    popup->MarkCell(*this);
  }
}

// ---- list

void AwakeScrollViewController::Initialize() {
  if (initialized_ || !list) return;
  initialized_ = true;
  Engine::Ref<AwakeScrollViewController> self(this);
  list->onFill = [self](Engine::GameObject* row, int index) {
    if (self) self->Fill(row, index);
  };
  collectionToken_ = source.OnCollectionChanged.Subscribe([self] {
    if (self && self->list) self->list->SetCount(static_cast<int>(self->source.size()));
  });
  contentsToken_ = source.OnContentsChanged.Subscribe([self] {
    if (self && self->list) self->list->Refresh(true);
  });
}

void AwakeScrollViewController::Fill(Engine::GameObject* row, int index) {
  if (!row || index < 0 || static_cast<size_t>(index) >= source.size()) return;
  auto* item = row->GetComponent<AwakeListViewItem>();
  if (!item) item = row->AddComponent<AwakeListViewItem>();
  item->SetData(source[static_cast<size_t>(index)]);
}

void AwakeScrollViewController::OnDestroy() {
  source.OnCollectionChanged.Unsubscribe(collectionToken_);
  source.OnContentsChanged.Unsubscribe(contentsToken_);
  Component::OnDestroy();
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
    icon = nullptr;
  }
  if (button) button->interactable = false;
}

void AwakeResultIcon::SetupOnTapEvent(std::function<void()> onTap) {
  if (!button) return;
  button->interactable = true;
  button->Setup(std::move(onTap));
}

void AwakeResultIcon::SetupOnHoldEvent(std::function<void()> onhold) {
  if (button) button->SetupOnHoldEvent(std::move(onhold), 0.5f);
}

}  // namespace Game
