/*
 * Declares the equipment card and its variant for the awakening lists. Widget references are
 * visited fields, while the record, the layout helpers and the held sub id are run-time state that
 * no visitor sees. The Setup overloads are virtual, and the one taking a record passes on to the
 * one taking type, sub id and rarity, so an override of the latter takes part in both.
 */
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace Data {
class EquipmentServerData;
}

namespace Game {

// The card of one owned piece of equipment in the equipment lists: sprite, type mark, rarity
// frame and Roman sub-rarity, level, worn-by markers, selected and disabled covers
// (template 20001).
class SelectableInventoryEquipIcon : public Engine::Component {
 public:
  using Extends = Engine::Extends<SelectableInventoryEquipIcon, Engine::Component>;
  using EquipmentType = GameEnum::EquipmentType;
  GAME_RESOURCE_INFO(SelectableInventoryEquipIcon)

  Engine::Ref<RavikCommon::ButtonEx> button;
  // Coloured by SetupRarity, which hides it during the change and leaves it shown.
  Engine::Ref<Engine::UIGradient> rarityBg;
  // SetupLevel writes text and colour but does not show the object, so a level hidden by a set-up
  // stays hidden on a reused card.
  Engine::Ref<Engine::Text> lvLabel;
  Engine::Ref<Engine::RectTransform> subRarityLabel;
  Engine::Ref<Engine::Text> subRarityLabelText;
  Engine::Ref<Engine::Image> EquipmentTypeIcon;
  Engine::Ref<Engine::Image> iconImage;
  Engine::Ref<Engine::GameObject> fadeCover;
  // Holds the sub id as text and is hidden by the set-up.
  Engine::Ref<Engine::Text> debugLabel;
  // Worn-by markers, picked by the index given to SetEquipping.
  std::vector<Engine::Ref<Engine::GameObject>> EquippedIcon;
  Engine::Ref<Engine::GameObject> selectedCover;
  Engine::Ref<Engine::GameObject> disabledCover;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("button", button);
    v("rarityBg", rarityBg);
    v("lvLabel", lvLabel);
    v("subRarityLabel", subRarityLabel);
    v("subRarityLabelText", subRarityLabelText);
    v("EquipmentTypeIcon", EquipmentTypeIcon);
    v("iconImage", iconImage);
    v("fadeCover", fadeCover);
    v("debugLabel", debugLabel);
    v("EquippedIcon", EquippedIcon);
    v("selectedCover", selectedCover);
    v("disabledCover", disabledCover);
  }
  // Shared with the caller. The set-up by type, sub id and rarity does not write it.
  std::shared_ptr<Data::EquipmentServerData> eqData;
  // Handed to the shared size helper by SetSize.
  Engine::Ref<Engine::LayoutElement> _layoutElement;
  // Handed to the shared helper that supplies the group whose blocksRaycasts flag is set.
  Engine::Ref<Engine::CanvasGroup> _canvasGroup;

  static SelectableInventoryEquipIcon* CreateInstace(Engine::Transform* parent);

  // A null record clears eqData and changes nothing else on the base card.
  virtual void Setup(const std::shared_ptr<Data::EquipmentServerData>& _eqData, bool hideLevel);
  // Resets fade and markers, and installs the default hold if the button has none.
  virtual void Setup(EquipmentType equipType, int subID, int rarity);
  virtual void SetupOnTapEvent(std::function<void()> onTap);

  void SetupLevel(int lv, int maxLevel);
  void SetupIcon(EquipmentType equipType, int subID);
  void SetupRarity(int rarity);
  void SetIconFade();
  void ResetIconFade();
  // Replaces the hold on the button; later set-ups then leave it in place.
  void SetupOnHoldEvent(std::function<void()> onhold);
  void SetEquipping(bool toOn, int index);
  void SetSelected(bool setToSelected);
  void SetDisabled(bool setToDisabled);
  // Takes the parent's pivot and size; isSquare reduces the size to the shorter side.
  void FitToParentRect(bool isSquare);
  void SetSize(Engine::Vector2 size);
  void BlockRaycast(bool toOn);
  void SetRaycastsTarget(bool isOn);

 protected:
  bool ReceivesUpdates() const override { return false; }
  int holdSubID_ = 0;  // the sub id the default hold opens
};

// The card of the awakening lists: a dot for equipment that can be awakened (template 20004).
class SelectableInventoryEquipIcon_Awake : public SelectableInventoryEquipIcon {
 public:
  using Extends = Engine::Extends<SelectableInventoryEquipIcon_Awake, SelectableInventoryEquipIcon>;
  GAME_RESOURCE_INFO(SelectableInventoryEquipIcon_Awake)

  Engine::Ref<Engine::GameObject> AwakableDot;
  template <class V>
  void VisitFields(V& v) {
    SelectableInventoryEquipIcon::VisitFields(v);
    v("AwakableDot", AwakableDot);
  }

  using SelectableInventoryEquipIcon::Setup;
  // Runs the base set-up first. The using line above keeps the overload by type, sub id and rarity
  // callable on this class.
  void Setup(const std::shared_ptr<Data::EquipmentServerData>& _eqData, bool hideLevel) override;
};

}  // namespace Game
