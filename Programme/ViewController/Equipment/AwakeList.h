#pragma once
#include <functional>
#include <string>
#include <utility>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/UI/Items/EquipmentCards.h"
#include "Programme/ViewController/Equipment/EquipPairList.h"
#include "engine/core/Component.h"
#include "engine/ui/ObservableList.h"
#include "engine/ui/Widgets.h"

namespace Game {

// One cell of the awakening list: an awakening card for one owned piece. Its tap and hold go to
// the open awakening pop-up; an equipped piece shows its worn-by marker.
class AwakeListViewItem : public EquipPairListItem<SelectableInventoryEquipIcon_Awake> {
 public:
  using Extends = Engine::Extends<AwakeListViewItem, EquipPairListItem<SelectableInventoryEquipIcon_Awake>>;
  using EquipPair = Game::EquipPair;

 protected:
  SelectableInventoryEquipIcon_Awake* MakeCell() override;
  void OnCellTap(bool tap) override;
  void OnShown() override;
};

// The awakening pop-up's list: the virtual list over (id, record) pairs, each shown row an
// AwakeListViewItem.
class AwakeScrollViewController : public EquipPairScrollView<AwakeListViewItem> {
 public:
  using Extends = Engine::Extends<AwakeScrollViewController, EquipPairScrollView<AwakeListViewItem>>;
  using EquipPair = Game::EquipPair;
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
