#pragma once
#include <functional>
#include <string>

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/GachaData.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace Game {

// The cost of `gachaCount` draws of a gacha: the first accepted ticket held for every draw,
// else the gacha's cost times the count. `label` gets the cost's icon and quantity.
Data::ItemDataPtr GachaDrawCost(const Data::GachaData& gacha, int gachaCount, std::string* label);

// One draw offer of the gacha screen: draw count, cost, remaining count and the sold-out cover.
class GachaButton : public Engine::Component {
 public:
  using Extends = Engine::Extends<GachaButton, Engine::Component>;
  Engine::Ref<Engine::Text> costLabel, gachaCountLabel, extraInfoLabel;
  Engine::Ref<Engine::RectTransform> extraInfoRoot;
  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::GameObject> cover;
  std::string poolKey;
  int pickCount = 0;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("costLabel", costLabel);
    v("gachaCountLabel", gachaCountLabel);
    v("extraInfoLabel", extraInfoLabel);
    v("extraInfoRoot", extraInfoRoot);
    v("button", button);
    v("cover", cover);
    v("poolKey", poolKey);
    v("pickCount", pickCount);
  }

  Data::GachaDataPtr gachaData;
  int gachaCount = 1;
  std::function<void(GachaButton*)> OnTap;

  int GachaBundleIndex() const { return gachaBundleIndex_; }
  const Data::ItemDataPtr& CostItemData() const { return cost_; }

  void Setup(int gachaBundleIndex, Data::GachaDataPtr gacha, std::function<void(GachaButton*)> onTap);
  void SetupCost();
  void SetupExtraInfo();
  void HandleOnTap();

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  int gachaBundleIndex_ = 0;
  Data::ItemDataPtr cost_;
};

// A draw offer of the shop's gacha page; free buttons (paid by a rewarded ad) wait for the
// gacha's next free time, counting down once a second.
class GachaButton_Korvane : public Engine::Component {
 public:
  using Extends = Engine::Extends<GachaButton_Korvane, Engine::Component>;
  Engine::Ref<Engine::Text> costLabel, remainCountLabel;
  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::GameObject> cover, remainCountObj;
  std::string poolKey;
  int gachaBundleIndex = 0;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("costLabel", costLabel);
    v("remainCountLabel", remainCountLabel);
    v("button", button);
    v("cover", cover);
    v("remainCountObj", remainCountObj);
    v("poolKey", poolKey);
    v("gachaBundleIndex", gachaBundleIndex);
  }
  static constexpr float kAfterDrawWait = 2.0f;

  Data::GachaDataPtr gachaData;
  int gachaCount = 1;
  int gachaedCount = 0;
  bool refreshingRemainTime = false;
  std::function<void(GachaButton_Korvane*)> OnTap;

  int GachaBundleIndex() const { return bundleIndex_; }
  const Data::ItemDataPtr& CostItemData() const { return cost_; }
  bool IsAdsButton() const { return isAdsButton_; }

  void Setup(int gachaBundleIndex, Data::GachaDataPtr gacha, std::function<void(GachaButton_Korvane*)> onTap,
             bool isAdsButton = false);
  void SetupCost();
  void SetUpRemainCount();
  void SetupAdLabel();
  void RefreshTimeLabel();
  void HandleOnTap();
  // After a free draw the server's answer brings the next free time: the countdown starts
  // from it. Called by the owner when the draw succeeded.
  void onGachaedWaitRefresh(GachaButton_Korvane* self);
  // The owner's draw succeeded: the remaining count follows the server's record.
  void OnDrawAnswered();

  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void StartCountdown();
  void StopCountdown();
  int bundleIndex_ = 0;
  bool isAdsButton_ = false;
  Data::ItemDataPtr cost_;
  Game::GameBase::Token tick_{};
  bool afterDrawRunning_ = false;
};

}  // namespace Game
