/*
 * Declares the widgets that show one level of a mission pass as a row holding several reward
 * cells. The row's Setup takes the pass, the level, its rewards and a mission record, together
 * with a tap callback of the same type that a cell's Setup accepts. VisitFields lists the widget
 * references under string names, while the other data members are run-time state. Both types can
 * also be set up from another instance of themselves.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "Programme/Data/MissionPassData.h"
#include "Programme/Data/MissionPassLevelRewardData.h"
#include "Programme/Data/MissionRecordData.h"
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

// A forward declaration is enough while this header only holds a Ref to the type; code that calls
// into the icon needs its full definition.
class ItemIcon_Korvane;

// One class's reward of a pass level: its items and whether it is reached, owned and claimed.
class MissionPassRewardCell : public Engine::Component {
 public:
  using Extends = Engine::Extends<MissionPassRewardCell, Engine::Component>;
  enum class Status : int { WIP = 0, CanClaim = 1, Claimed = 2, Locked = 3 };
  using TapAction = std::function<void(const std::string& missionPassID, const Data::MissionPassLevelRewardDataPtr& reward)>;

  Engine::Ref<Engine::RectTransform> itemIconRoot, claimedRoot, claimableRedDot, lockedIconObject;
  Engine::Ref<RavikCommon::ButtonEx> cellButton;
  template <class V>
  void VisitFields(V& v) {
    // The base class's fields are visited first, then the cell's own. A reference missing from
    // this list is not seen by visitors.
    Component::VisitFields(v);
    v("itemIconRoot", itemIconRoot);
    v("claimedRoot", claimedRoot);
    v("claimableRedDot", claimableRedDot);
    v("lockedIconObject", lockedIconObject);
    v("cellButton", cellButton);
  }
  // The members from here on are not passed to VisitFields, so run-time code has to fill them.
  Engine::Ref<ItemIcon_Korvane> itemIcon;
  Data::MissionPassLevelRewardDataPtr rewardData;
  std::string missionPassID;
  TapAction onTap;

  // The pass is a reference and the record a pointer, so a caller needs a real pass but is able to
  // hand over a null record.
  void Setup(const Data::MissionPassData& pass, const Data::MissionPassLevelRewardDataPtr& reward, const Data::MissionRecordData* record,
             TapAction onClassCellTap);
  void Setup(const MissionPassRewardCell& other);
  void SetupStatus(Status status);
  Status status() const { return status_; }
  // The status a reward has for a record.
  static Status StatusOf(const Data::MissionPassData& pass, const std::string& rewardID, const Data::MissionRecordData* record);

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void ShowItems(const std::vector<Data::ItemDataPtr>& items);
  void BindButton();
  // Private, so code outside the class reads it through status(). It is WIP until a status is set.
  Status status_ = Status::WIP;
};

// The row of one pass level: its number, a cell per class, the class locks and, on the next
// level only, the button that buys it.
class MissionPassRewardUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<MissionPassRewardUnit, Engine::Component>;
  GAME_RESOURCE_INFO(MissionPassRewardUnit)

  Engine::Ref<Engine::Text> levelLabel;
  std::vector<Engine::Ref<MissionPassRewardCell>> cells;
  Engine::Ref<Engine::RectTransform> vipLockT, vvipLockT;
  Engine::Ref<RavikCommon::ButtonEx> purchaseLevelUpButton;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("levelLabel", levelLabel);
    v("cells", cells);
    v("vipLockT", vipLockT);
    v("vvipLockT", vvipLockT);
    v("purchaseLevelUpButton", purchaseLevelUpButton);
  }
  // Left out of VisitFields as well; a new row holds 0 until a level is assigned.
  int level = 0;

  static MissionPassRewardUnit* CreateInstance(Engine::Transform* parent);
  void Setup(const Data::MissionPassData& pass, int level, const std::vector<Data::MissionPassLevelRewardDataPtr>& rewards,
             const Data::MissionRecordData* record, MissionPassRewardCell::TapAction onClassCellTap, std::function<void()> onPurchaseLevel);
  void Setup(const MissionPassRewardUnit& other);
  bool IsAutoScrollUnit() const;
  bool PurchaseShown() const;

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Game
