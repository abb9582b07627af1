#pragma once
#include <string>
#include <utility>

#include "Programme/Data/EquipmentServerData.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/ui/ObservableList.h"
#include "engine/ui/Widgets.h"

namespace Game {

// One owned piece as a list shows it: its id and its record.
using EquipPair = std::pair<std::string, Data::EquipmentServerDataPtr>;

// The item of one row of an equipment list: a card of type Cell showing the row's piece. The card
// is made on the first set-up when the row has none; its tap and hold are bound once and read the
// row's piece when they happen, so a refill rebinds nothing.
template <class Cell>
class EquipPairListItem : public Engine::Component {
 public:
  using Extends = Engine::Extends<EquipPairListItem<Cell>, Engine::Component>;
  Engine::Ref<Cell> cell;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("cell", cell);
  }
  std::string id;
  Data::EquipmentServerDataPtr equipment;

  void SetData(const EquipPair& data) {
    id = data.first;
    equipment = data.second;
    if (!cell) cell = MakeCell();
    if (!cell) {
      Engine::Log::Error(name() + ": list row without its card");
      return;
    }
    if (!bound_) {
      bound_ = true;
      Engine::Ref<EquipPairListItem> self(this);
      cell->SetupOnTapEvent([self] {
        if (self && self->equipment) self->OnCellTap(true);
      });
      cell->SetupOnHoldEvent([self] {
        if (self && self->equipment) self->OnCellTap(false);
      });
    }
    if (!equipment) return;
    cell->Setup(equipment, false);
    OnShown();
  }

 protected:
  // The card for a row that has none (null when it cannot be made).
  virtual Cell* MakeCell() = 0;
  // A tap (true) or a hold (false) on the card of a row with a piece.
  virtual void OnCellTap(bool tap) = 0;
  // After the card shows the row's piece.
  virtual void OnShown() {}
  bool ReceivesUpdates() const override { return false; }

 private:
  bool bound_ = false;
};

// A virtual list over (id, record) pairs: `source` is the data source, each shown row carries an
// Item (added when its row has none) set from its pair.
template <class Item>
class EquipPairScrollView : public Engine::Component {
 public:
  using Extends = Engine::Extends<EquipPairScrollView<Item>, Engine::Component>;
  Engine::Ref<Engine::VirtualList> list;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("list", list);
  }
  Engine::ObservableList<EquipPair> source;

  // Binds the list to the source; once is enough.
  void Initialize() {
    if (initialized_ || !list) return;
    initialized_ = true;
    Engine::Ref<EquipPairScrollView> self(this);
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
  Engine::ScrollRect* scrollRect() const { return list ? list->scrollRect.get() : nullptr; }
  // Calls f for the item of each row in view.
  template <class F>
  void ForEachVisibleItem(F&& f) const {
    Engine::ScrollRect* sr = scrollRect();
    Engine::RectTransform* content = sr ? sr->content.get() : nullptr;
    if (!content) return;
    for (int i = 0; i < content->childCount(); ++i) {
      Engine::GameObject* row = content->GetChild(i)->gameObject();
      if (!row->activeSelf() || (list && row == list->itemTemplate.get())) continue;
      if (auto* item = row->GetComponent<Item>(); item && item->equipment) f(*item);
    }
  }

  void OnDestroy() override {
    source.OnCollectionChanged.Unsubscribe(collectionToken_);
    source.OnContentsChanged.Unsubscribe(contentsToken_);
    Component::OnDestroy();
  }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void Fill(Engine::GameObject* row, int index) {
    if (!row || index < 0 || static_cast<size_t>(index) >= source.size()) return;
    auto* item = row->GetComponent<Item>();
    if (!item) item = row->AddComponent<Item>();
    item->SetData(source[static_cast<size_t>(index)]);
  }
  Engine::Event<>::Token collectionToken_ = 0, contentsToken_ = 0;
  bool initialized_ = false;
};

}  // namespace Game
