#pragma once
#include <functional>
#include <string>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "Programme/Data/GiftData.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

class ItemIcon_Korvane;

// One row of the gift box: the gift's items, its title, its time left and a receive button.
class GiftBoxUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<GiftBoxUnit, Engine::Component>;
  GAME_RESOURCE_INFO(GiftBoxUnit)
  using ClaimCallback = std::function<void(const std::string& giftID, const std::vector<Data::ItemDataPtr>& items)>;

  Engine::Ref<RavikCommon::ButtonEx> receiveButton;
  Engine::Ref<Engine::Text> giftTitleLabel, remainTimeLabel;
  Engine::Ref<Engine::RectTransform> itemRoot;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("receiveButton", receiveButton);
    v("giftTitleLabel", giftTitleLabel);
    v("itemRoot", itemRoot);
    v("remainTimeLabel", remainTimeLabel);
  }
  Engine::Ref<ItemIcon_Korvane> icon;
  Data::GiftDataPtr giftData;
  ClaimCallback OnClaimItem;

  static GiftBoxUnit* CreateInstance(Engine::Transform* parent);
  void Setup(const Data::GiftDataPtr& data, ClaimCallback onClaimItem);
  void UpdateRemainTimeLabel();
  // An expiry is set and has passed: the row cannot be claimed.
  bool IsExpired() const;
  void ClaimItem(const std::string& giftID);
  // The title: the term of the gift's name, or its description when the term is missing.
  static std::string Title(const Data::GiftData& gift);
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void StopTimer();
  Engine::Event<>::Token timerToken_{};
  bool timerOn_ = false;
};

}  // namespace Game
