#pragma once
#include <functional>
#include <string>
#include <utility>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/UI/Items/EquipmentCards.h"
#include "engine/core/Component.h"
#include "engine/ui/ObservableList.h"
#include "engine/ui/Widgets.h"

namespace Game {

// One cell of the awakening list: an awakening card for one owned piece. Its tap and hold go to
// the open awakening pop-up; an equipped piece shows its worn-by marker.
class AwakeListViewItem : public Engine::Component {
 public:
  using Extends = Engine::Extends<AwakeListViewItem, Engine::Component>;
  using EquipPair = std::pair<std::string, Data::EquipmentServerDataPtr>;
  // Made on the first set-up when the row's template has none.
  Engine::Ref<SelectableInventoryEquipIcon_Awake> cell;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("cell", cell);
  }
  std::string id;
  Data::EquipmentServerDataPtr equipment;

  void SetData(const EquipPair& data);

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  bool bound_ = false;
};

// The awakening pop-up's list: the virtual list over (id, record) pairs, each shown row an
// AwakeListViewItem.
class AwakeScrollViewController : public Engine::Component {
 public:
  using Extends = Engine::Extends<AwakeScrollViewController, Engine::Component>;
  using EquipPair = AwakeListViewItem::EquipPair;
  Engine::Ref<Engine::VirtualList> list;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("list", list);
  }
  Engine::ObservableList<EquipPair> source;

  // Binds the list to the source; once is enough.
  void Initialize();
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
      if (auto* item = row->GetComponent<AwakeListViewItem>(); item && item->equipment) f(*item);
    }
  }

  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void Fill(Engine::GameObject* row, int index);
  Engine::Event<>::Token collectionToken_ = 0, contentsToken_ = 0;
  bool initialized_ = false;
};

// The awakening preview: the base as it will be, one rarity up, or an empty frame.
class AwakeResultIcon : public Engine::Component {
 public:
  using Extends = Engine::Extends<AwakeResultIcon, Engine::Component>;
  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<SelectableInventoryEquipIcon> icon;
  Engine::Ref<Engine::GameObject> emptyImage;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("button", button);
    v("icon", icon);
    v("emptyImage", emptyImage);
  }
  // The awakened look shown (a copy), or none.
  Data::EquipmentServerDataPtr eqData;

  // Shows a copy of eqData one rarity up.
  void Setup(const Data::EquipmentServerDataPtr& eqData);
  void SetupIcon(const Data::EquipmentServerDataPtr& shown);
  void SetupEmpty();
  void SetupOnTapEvent(std::function<void()> onTap);
  void SetupOnHoldEvent(std::function<void()> onhold);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A copy of a piece one rarity up (the awakened look).
Data::EquipmentServerDataPtr AwakenedLook(const Data::EquipmentServerData& eq);

}  // namespace Game
