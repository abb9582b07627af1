/*
 * Declares a UI row that is created under a parent transform and filled from either a month pass
 * or a forever pass record through overloaded Setup calls. SetupPass takes plain values and a
 * monthly flag instead of a record, so its signature is tied to neither record type.
 */
#pragma once
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "Programme/Data/ForeverPassRecordData.h"
#include "Programme/Data/MonthPassRecordData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace Game {

// A row of one owned pass: its name, the days left and its daily items.
class MonthlyPassRewardUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<MonthlyPassRewardUnit, Engine::Component>;
  GAME_RESOURCE_INFO(MonthlyPassRewardUnit)

  Engine::Ref<Engine::Text> nameLabel, remainLabel;
  Engine::Ref<Engine::RectTransform> rewardRoot;
  Engine::Ref<Engine::ScrollRect> rewardScroll;
  template <class V>
  void VisitFields(V& v) {
    // Base fields go first, then each Ref under a key equal to its member name. A Ref left out
    // here is invisible to every visitor.
    Component::VisitFields(v);
    v("nameLabel", nameLabel);
    v("remainLabel", remainLabel);
    v("rewardRoot", rewardRoot);
    v("rewardScroll", rewardScroll);
  }

  static MonthlyPassRewardUnit* CreateInstance(Engine::Transform* parent);
  void Setup(const Data::MonthPassRecordData& record);
  void Setup(const Data::ForeverPassRecordData& record);
  void SetupItems(const std::vector<Data::ItemDataPtr>& items);

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void SetupPass(const std::string& id, int claimedDay, bool monthly);
};

}  // namespace Game
