/*
 * Declares the cards and the state of a panel that shows and changes what one character wears. A
 * slot is known by its card index or by its equipment type, and the two static converters go
 * between them. Owned pieces are held by id and again grouped by type, while the worn ids are
 * reached through a pointer into the character's own data. Event subscriptions are paired with
 * tokens, taken by SetupCharacterViewListener and given back by ClearCharacterViewListener.
 */
#pragma once
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Game {

// One slot card of the character equipment panel: the piece's icon over the card, or the
// empty look.
class EquipmentPanelCardBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<EquipmentPanelCardBase, Engine::Component>;
  Engine::Ref<Engine::CanvasGroup> emptyDecoCanvasGroup;
  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::GameObject> highlightBorder;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("emptyDecoCanvasGroup", emptyDecoCanvasGroup);
    v("button", button);
    v("highlightBorder", highlightBorder);
  }
  // From here on the fields are not passed to VisitFields; they are run-time state and start null
  // or false.
  Engine::Ref<ItemIcon_Korvane> itemIcon;
  Engine::Ref<Engine::RectTransform> rectTransform;
  bool isInited = false;

  void Setup(const Data::EquipmentServerDataPtr& equipment);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The equipment one character wears on the old slot types Weapon (1) .. Right (6): six cards and,
// when a card is tapped, a bottom panel of the owned pieces of its type. Changes come back through
// EquipmentLevelUpEvents and are collected in newEquippingDict and emptyTypeList for the host.
class CharacterViewEquipmentPanel : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterViewEquipmentPanel, Engine::Component>;
  using EquipmentType = GameEnum::EquipmentType;
  using EquipPtr = Data::EquipmentServerDataPtr;
  // Matches the range of IndexToEquipmentType: indices 0 to 5 are types 1 to 6.
  static constexpr int kCards = 6;

  std::vector<Engine::Ref<EquipmentPanelCardBase>> equippingUnitButtons;
  Engine::Ref<Engine::GameObject> equippingPanelDeco, bottomPanelObject;
  Engine::Ref<RavikCommon::ButtonEx> equippingPanelReverseButton, bottomPanelUnequipButton;
  Engine::Ref<Engine::RectTransform> bottomPanelIconRoot;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("equippingUnitButtons", equippingUnitButtons);
    v("equippingPanelDeco", equippingPanelDeco);
    v("equippingPanelReverseButton", equippingPanelReverseButton);
    v("bottomPanelObject", bottomPanelObject);
    v("bottomPanelIconRoot", bottomPanelIconRoot);
    v("bottomPanelUnequipButton", bottomPanelUnequipButton);
  }
  // Belongs together with currEquippings, which points at this character's slots: when one is
  // replaced the other has to follow.
  Data::CharacterServerDataPtr characterServerData;
  std::map<std::string, EquipPtr> equipmentDict;
  // The pieces of equipmentDict again, by type and then by id. A replaced record has to be written
  // to both maps, or the two views of a piece drift apart.
  std::map<EquipmentType, std::map<std::string, EquipPtr>> equipmentDictOnTypes;
  // The character's own slots: changes reach its record.
  std::map<EquipmentType, std::string>* currEquippings = nullptr;
  std::vector<Engine::Ref<ItemIcon_Korvane>> itemIconPool;
  // Keyed by piece id, so a piece has at most one icon here.
  std::map<std::string, Engine::Ref<ItemIcon_Korvane>> bottomPanelItemIconDict;
  // Keyed by type, so a second change on one slot replaces the first and the host finds at most
  // one id per type.
  std::map<EquipmentType, std::string> newEquippingDict;
  // Unlike the map above, a vector does not stop a type from being entered twice.
  std::vector<EquipmentType> emptyTypeList;
  bool panelExtended = false;
  EquipmentType currEquipmentType = EquipmentType::UNDEFINED;
  std::function<void()> refreshAction;
  bool isLockUpgrade = false;
  float equippingAnimTime = 0.2f;

  // Index 0 gives type 1 and index 5 gives type 6. The cast checks nothing, so the caller keeps
  // the index below kCards.
  static EquipmentType IndexToEquipmentType(int index) { return static_cast<EquipmentType>(index + 1); }
  // The inverse: type 6 gives 5. A type from 7 on gives 6 or more, past the last card, so test the
  // range before indexing with it.
  static int EquipmentTypeToIndex(EquipmentType type) { return static_cast<int>(type) - 1; }

  void Setup(const Data::CharacterServerDataPtr& csd);
  // A preview of pieces that are not the player's: nothing to take off, nothing to upgrade.
  void Setup(const Data::CharacterServerDataPtr& csd, const std::map<std::string, EquipPtr>& equipments);
  // Replaces the earlier callback. An empty function is accepted here, so it has to be tested
  // before it is called.
  void SetupRefreshAction(std::function<void()> a) { refreshAction = std::move(a); }
  void SetupCharacterViewListener();
  void ClearCharacterViewListener();

  void TopPanelButtonOnTap(EquipmentType type);
  void TopPanelButtonLongPressHandle(EquipmentType type);
  void BottomPanelButtonOnTap(const std::string& id);
  void EquippingMoveToTopPanel(int highlightIndex);
  void EquippingMoveToTopPanelReverse(bool forceFold);
  void SetupBottomItemIcons(EquipmentType type);

  void OnEquipmentChangeOwnHandle(const std::string& id);
  void OnEquipmentUpgradeHandle(const EquipPtr& record);
  void OnEquipmentRemoveHandle(const std::string& id);
  void Equipping(const EquipPtr& record);
  void Unequipping(const EquipPtr& record);

  void OnDestroy() override { ClearCharacterViewListener(); }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void SetupCommon(const Data::CharacterServerDataPtr& csd, bool preview);
  void SetupTopPanelBaseButtons();
  void SetupEquipmentDictOnTypes();
  void SetupEquippingPanel();
  EquipmentPanelCardBase* Card(EquipmentType type) const;
  std::string WornOn(EquipmentType type) const;
  void ReturnIcon(const Engine::Ref<ItemIcon_Korvane>& icon);
  // Starts false beside zeroed tokens: nothing is subscribed until SetupCharacterViewListener has
  // run.
  bool listening_ = false;
  Engine::Event<std::string>::Token changeToken_{}, removeToken_{};
  Engine::Event<EquipPtr>::Token upgradeToken_{};
};

}  // namespace Game
