#pragma once
#include <functional>
#include <memory>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/UI/Items/EquipmentCards.h"
#include "Programme/ViewController/Equipment/EquipPairList.h"
#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace Game {

// One slot of the equipment screen's row: the worn piece (sprite, type mark, rarity frame, level)
// or the slot's empty background.
class EquipSlotIcon : public Engine::Component {
 public:
  using Extends = Engine::Extends<EquipSlotIcon, Engine::Component>;
  using EquipmentType = GameEnum::EquipmentType;

  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::UIGradient> rarityBg;
  Engine::Ref<Engine::Text> lvLabel;
  Engine::Ref<Engine::GameObject> emptyBgObject;
  Engine::Ref<Engine::GameObject> equipIconObject;
  Engine::Ref<Engine::Image> iconImage;
  Engine::Ref<Engine::GameObject> fadeCover;
  Engine::Ref<Engine::GameObject> typeObj;
  Engine::Ref<Engine::Image> typeImage;
  Engine::Ref<Engine::Text> debugLabel;
  Engine::Ref<Engine::LayoutElement> _layoutElement;
  Engine::Ref<Engine::CanvasGroup> _canvasGroup;
  // The Roman sub-rarity mark, as on the list's cards (optional).
  Engine::Ref<Engine::RectTransform> subRarityLabel;
  Engine::Ref<Engine::Text> subRarityLabelText;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("button", button);
    v("rarityBg", rarityBg);
    v("lvLabel", lvLabel);
    v("emptyBgObject", emptyBgObject);
    v("equipIconObject", equipIconObject);
    v("iconImage", iconImage);
    v("fadeCover", fadeCover);
    v("typeObj", typeObj);
    v("typeImage", typeImage);
    v("debugLabel", debugLabel);
    v("_layoutElement", _layoutElement);
    v("_canvasGroup", _canvasGroup);
    v("subRarityLabel", subRarityLabel);
    v("subRarityLabelText", subRarityLabelText);
  }
  // The piece shown; none in the empty state.
  Data::EquipmentServerDataPtr eqData;

  void Setup(const Data::EquipmentServerDataPtr& record);
  virtual void Setup(EquipmentType type, int subID, int rarity);
  virtual void SetupOnTapEvent(std::function<void()> action);
  void SetupIcon(EquipmentType type, int subID);
  void SetupRarity(int rarity);
  void SetupLevel(int lv, int maxLevel);
  void SetupEmpty();
  void SwitchIconAndEmptyBg(bool iconOn);
  void SetIconFade();
  void ResetIconFade();
  void SetupOnHoldEvent(std::function<void()> action);
  void BlockRaycast(bool toOn);
  void SetRaycastsTarget(bool isOn);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// One cell of the equipment screen's list: a card of one owned piece; its tap and hold open the
// piece's detail on the equipment screen, and a worn piece shows its slot's marker.
class EquipListViewItem : public EquipPairListItem<SelectableInventoryEquipIcon> {
 public:
  using Extends = Engine::Extends<EquipListViewItem, EquipPairListItem<SelectableInventoryEquipIcon>>;

 protected:
  SelectableInventoryEquipIcon* MakeCell() override;
  void OnCellTap(bool tap) override;
  void OnShown() override;
};

// The equipment screen's list: the virtual list over (id, record) pairs, each shown row an
// EquipListViewItem.
class EquipScrollViewController : public EquipPairScrollView<EquipListViewItem> {
 public:
  using Extends = Engine::Extends<EquipScrollViewController, EquipPairScrollView<EquipListViewItem>>;
};

}  // namespace Game
