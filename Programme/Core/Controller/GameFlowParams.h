#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Programme/API/Shop/ShopRequests.h"
#include "Programme/Data/GamePlayResultData.h"
#include "Programme/Data/TheaterData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"

namespace Data {
class RuntimeAbilityData;
}
namespace Ravik::GamePlay {
class RuntimeAbilitySystem;
}

namespace Game {

// What the game flow hands to the screens it opens, and what it asks of them; the screens take
// these as their parameters and implement the interfaces.

// Page 1001, the battle view.
struct GamePlayViewParameter {
  bool enableKeywordInput = false;
  // Player character instance id -> its skill ids (the default skill of its set-up).
  std::map<int, std::vector<int>> characterSkillMap;
  // The battle's supporters, one icon each.
  std::vector<Ravik::GamePlay::GamePlaySystem_Project::Setting_Project::SupporterPreset> supportList;
};
class IGamePlayPage {
 public:
  virtual ~IGamePlayPage() = default;
  virtual void SetControlAreaEnabled(bool enabled) = 0;
};

// Pop-up 1004, the ability pick.
struct PickAbilityViewParameter {
  std::function<void(const Data::RuntimeAbilityData*)> OnAbilityPicked;
  Ravik::GamePlay::RuntimeAbilitySystem* abilitySystem = nullptr;
};

// Pop-up 1006, the victory result.
struct GameVictoryViewParameter {
  int characterID = -1;
  std::shared_ptr<Data::GamePlayResultData> resultData;
  std::function<void()> screenOnClickAction;
  Data::TheaterDataPtr theaterData;
};

// Static view 102, the navigation bar.
struct NavigationBarViewParam {
  int defaultPageIndex = 2;  // home
};
class INavigationTabs {
 public:
  virtual ~INavigationTabs() = default;
  // The tab group's toggle of tab `index`, with the tab's callback.
  virtual void OnTabToggle(int index) = 0;
};

// Page 10002, the shop.
struct ShopViewParam {
  API::Bundles bundleList;
  API::Exchanges exchangeDataList;
  int defaultMainTabIndex = 2;  // Bundle
};
class IShopPage {
 public:
  virtual ~IShopPage() = default;
  // The main tab group's toggle, with its callback.
  virtual void OnMainTabToggle(int index) = 0;
};

}  // namespace Game
