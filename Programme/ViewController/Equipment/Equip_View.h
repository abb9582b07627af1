#pragma once
#include "engine/ui/UIAnimation.h"
#include "engine/ui/Widgets.h"
#include <any>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/UI/CharacterPreview.h"
#include "Programme/UI/Items/EquipmentCards.h"
#include "Programme/ViewController/Equipment/EquipList.h"
#include "engine/core/Event.h"
#include "engine/ui/ObservableList.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace Game {

// The account's equipped set of eight slots over the owned equipment (view 4). Edits stay on
// the screen's working copy and are saved when it is left; a refused save keeps them for the
// next opening and offers a retry.
class Equip_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<Equip_View, RavikCommon::View>;
  using EquipmentType = GameEnum::EquipmentType;
  using Status = GameCommon::Status;
  using EquipPair = Game::EquipPair;
  static constexpr int kSlotCount = 8;

  struct Param {
    std::function<void()> actionBeforeDismiss, onCloseAction;
    std::string selectedCharacterID;  // empty: the leader of team "0"
  };

  Engine::Ref<RavikCommon::ButtonEx> closeButton, BuffDetailButton, awakeButton, characterDetailButton;
  Engine::Ref<Engine::CanvasGroup> selfCanvasGroup;
  Engine::Ref<EquipScrollViewController> equipScrollView;
  Engine::Ref<Engine::ScrollRect> inventoryScrollRect;
  Engine::Ref<Engine::RectTransform> inventoryRect, inventoryMask;
  // Its clip "Default" is sampled at the squish of the list, 0 .. 1 of its length.
  Engine::Ref<Engine::UIClipPlayer> inventoryViewAnimController;
  float scrollUpDeltaYThreshold = 100, scrollSquishCompleteYThreshold = 500;
  std::vector<Engine::Ref<EquipSlotIcon>> WeaponPanelButtons;
  Engine::Ref<Engine::Text> HpStat, AtkStat;
  Engine::Ref<Engine::GameObject> CharacterUpgradeRedDot, AwakableRedDot;
  Engine::Ref<Engine::Text> titleLabel, buffDetailLabel, awakeLabel, characterDetailLabel;
  // Draws the selected character's model (under view3dRoot, set at set-up) into the raw image.
  Engine::Ref<CharacterPreview> preview;
  Engine::Ref<Engine::Transform> view3dRoot;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("selfCanvasGroup", selfCanvasGroup);
    v("closeButton", closeButton);
    v("BuffDetailButton", BuffDetailButton);
    v("awakeButton", awakeButton);
    v("characterDetailButton", characterDetailButton);
    v("equipScrollView", equipScrollView);
    v("inventoryScrollRect", inventoryScrollRect);
    v("inventoryRect", inventoryRect);
    v("inventoryMask", inventoryMask);
    v("inventoryViewAnimController", inventoryViewAnimController);
    v("scrollUpDeltaYThreshold", scrollUpDeltaYThreshold);
    v("scrollSquishCompleteYThreshold", scrollSquishCompleteYThreshold);
    v("WeaponPanelButtons", WeaponPanelButtons);
    v("HpStat", HpStat);
    v("AtkStat", AtkStat);
    v("CharacterUpgradeRedDot", CharacterUpgradeRedDot);
    v("AwakableRedDot", AwakableRedDot);
    v("titleLabel", titleLabel);
    v("buffDetailLabel", buffDetailLabel);
    v("awakeLabel", awakeLabel);
    v("characterDetailLabel", characterDetailLabel);
    v("preview", preview);
  }

  std::map<std::string, Data::EquipmentServerDataPtr> equipmentDict;
  std::map<EquipmentType, std::map<std::string, Data::EquipmentServerDataPtr>> equipmentDictOnTypes;
  std::array<std::string, kSlotCount> cachedCurrEquippings;
  Param param;
  Data::CharacterServerDataPtr selectedCharacter;

  // ---- slots
  static EquipmentType IndexToEquipmentType(int index);
  int EquipmentTypeToIndex(EquipmentType type) const;
  static int ProjectWeaponTypeToInt(EquipmentType type) { return static_cast<int>(type) - 7; }

  // ---- status
  static Status GetCharacterBaseStatus(const Data::CharacterServerData& character, int lv);
  static Status GetCurrTotalBaseStatus(const Data::CharacterServerData& character, int lv,
                                       const std::vector<std::string>* currEquippings);
  Status GetCurrTotalBaseStatus(const Data::CharacterServerData& character, int lv) const;
  static int GetCurrTotalBaseStatusBattlePower(const Data::CharacterServerData& character,
                                               const std::vector<std::string>* currEquippings);
  // x = HP * 0.1 + (ATK * 2 + DEF * 1.2) in single precision, rounded up; 0 when not finite or below 0.
  static int BattlePowerOf(const Status& status);
  std::vector<std::string> GetCurrTotalBaseAttributes() const;
  std::vector<Data::SubAttributeInfoData> GetCurrTotalSubAttributes() const;
  std::vector<std::string> CurrEquippingList() const { return {cachedCurrEquippings.begin(), cachedCurrEquippings.end()}; }

  // ---- saving
  // Sends the set; cb runs after success. A refused save keeps the set as unsaved, offers a
  // retry and leaves UserData.currEquippings as it was.
  static void SaveEquippingUpdate(std::vector<std::string> equipmentIDList, std::function<void()> cb);
  // The set of a save that has not succeeded yet (the next opening starts from it).
  static std::optional<std::vector<std::string>>& UnsavedEquippings();

  // ---- view
  void PreSetup(std::function<void()> onComplete) override;
  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void PreDismiss(std::function<void()> onComplete) override;
  // Back to the page before (none when there is none).
  void Back() override;
  void OnDestroy() override;

  void RefreshOwnedEquips();
  void SetupEquipmentDictOnTypes();
  void GetCurrEquipping();
  void RefreshInventoryIcons();
  void SetupWeaponPanelButtons();
  // The list's squish from the scroll: (content y + mask y - start) / (end - start), held to 0..1.
  float SetViewDeltaSize();
  float squish = 0;
  void SetupEquipmentTutorial();
  void GenerateView3dModel();
  void RefreshWeaponPanelButton(int index);
  void RefreshTotalBaseStat(bool playAnim);
  void RefreshItem(const std::string& id);
  void SetupRedDot(const Data::CharacterServerData* character);

  void OnEquipChanged(const std::string& eqID);
  void OnEquipmentUpgradeHandle(const Data::EquipmentServerDataPtr& record);
  void OnEquipRemoved(const std::string& id);
  void OnAwakeEquip(const Data::EquipmentServerDataPtr& eqData, const std::vector<std::string>& consumeEqID);

  void ShowLevelUpView(const Data::EquipmentServerDataPtr& equipmentData, bool HideEquipButton);
  void ShowBuffDetailView();
  void ShowAwakeView();
  void ShowCharacterDetailView();
  void RefreshEquipedInventoryIcon(SelectableInventoryEquipIcon* newEquipped, int panelSlot);

  // Candidate queries of the awakening pop-up over the inventory's rarity index.
  std::optional<std::map<std::string, Data::EquipmentServerDataPtr>> EquipDictOnRaritySubId(
      const std::vector<std::string>& selectedEquipID) const;
  static std::map<std::string, Data::EquipmentServerDataPtr> EquipDictOnOnNoSubRarityTypes(const Data::EquipmentServerData& baseEquip);
  static std::map<std::string, Data::EquipmentServerDataPtr> EquipDictOnNoSubRarityTypesSubId(
      const Data::EquipmentServerData& baseEquip);

  int SlotOf(const std::string& id) const;

 private:
  void SetupEquipmentViewListener();
  void ClearEquipmentViewListener();
  void ShowStat(Engine::Text* label, const char* format, int value);

  Engine::Event<std::string>::Token changeToken_ = 0, removeToken_ = 0;
  Engine::Event<Data::EquipmentServerDataPtr>::Token upgradeToken_ = 0;
  Engine::Event<Data::EquipmentServerDataPtr, std::vector<std::string>>::Token awakeToken_ = 0;
  std::string statText_;
  Engine::EventList::Token squishToken_{};
  bool squishListening_ = false;
};

// The yes/no pop-up before equipping (view 224).
class EquippedConfirm_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<EquippedConfirm_View, RavikCommon::View>;
  struct Param {
    std::function<void()> OnConfirmSelect;
  };
  Engine::Ref<RavikCommon::ButtonEx> confirmButton, cancelButton, blockButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("confirmButton", confirmButton);
    v("cancelButton", cancelButton);
    v("blockButton", blockButton);
  }
  Param param;
  void Setup(const std::any& obj) override;
};

}  // namespace Game
