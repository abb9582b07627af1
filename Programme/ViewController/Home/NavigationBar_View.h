/*
 * Declares the bottom bar together with the state that ties its calls together. A tab index goes
 * through NavigationCallback, which opens a page and stores the index in lastToggleIndex for later
 * decisions about going home. Sub view notices move the bar between its two panels, with
 * isMainPanelOn as the record of which is showing. The dot lists are changed through the register
 * and unregister pairs, which also switch the dots. Tokens with matching flags let the bar give
 * back what it subscribed to.
 */
#pragma once
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Shop/ShopRequests.h"
#include "Programme/Core/Controller/GameFlowParams.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

// The menus' bottom bar (static view 102): the Team, Shop, Home and SkillTree tabs that switch
// the page, the sub panel (Back, Home) while a sub view is open, the stamina with its countdown,
// and the tabs' red dots kept as lists of reasons.
class NavigationBar_View : public RavikCommon::View, public RavikCommon::INavigationBar, public INavigationTabs {
 public:
  using Extends = Engine::Extends<NavigationBar_View, RavikCommon::View>;
  using Param = NavigationBarViewParam;
  // An unscoped enum, so the values pass as plain ints to the toggle group and back into
  // NavigationCallback. The numbers are therefore part of the contract with the toggles and can't
  // be reordered freely.
  enum NavigationButtonType { Team = 0, Shop = 1, Home = 2, SkillTree = 3 };
  // Each value is a reason for the equipment dot, not a state of its own; several can hold at
  // once.
  enum class EquipViewNotiType { EqAwakable = 0, CharUpgradable = 1, NewEq = 2 };
  enum class ShopViewNotiType { freeChest = 0, freeGold = 1 };
  // Anchored y positions: the main panel rests at 0 and leaves to -400, while the sub panel rests
  // at 40 and leaves to -200. The delay applies to whichever panel is coming in.
  static constexpr float MainPanelOffY = -400, SubPanelOffY = -200, SubPanelOnY = 40, PanelAnimationTime = 0.25f,
                         SubPanelDelay = 0.1f;

  Engine::Ref<RavikCommon::ToggleGroupEx> toggleGroup;
  Engine::Ref<RavikCommon::ButtonEx> teamEditButton, shopButton, homeButton, skillTreeButton, eventButton,
      staminaRecoverButton, subPanelBackButton, subPanelHomeButton, awakeButton;
  Engine::Ref<Engine::GameObject> EquipDot, ShopDot, SkillTreeDot;
  Engine::Ref<Engine::Text> staminaLabel, maxStaminaLabel, staminaRecoverLabel;
  Engine::Ref<Engine::RectTransform> mainPanel, subPanel;
  // Base fields are visited first, then this class's own by name. A new reference needs a line
  // here before a visitor can see or fill it.
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("toggleGroup", toggleGroup);
    v("teamEditButton", teamEditButton);
    v("shopButton", shopButton);
    v("homeButton", homeButton);
    v("skillTreeButton", skillTreeButton);
    v("eventButton", eventButton);
    v("staminaRecoverButton", staminaRecoverButton);
    v("subPanelBackButton", subPanelBackButton);
    v("subPanelHomeButton", subPanelHomeButton);
    v("awakeButton", awakeButton);
    v("EquipDot", EquipDot);
    v("ShopDot", ShopDot);
    v("SkillTreeDot", SkillTreeDot);
    v("staminaLabel", staminaLabel);
    v("maxStaminaLabel", maxStaminaLabel);
    v("staminaRecoverLabel", staminaRecoverLabel);
    v("mainPanel", mainPanel);
    v("subPanel", subPanel);
  }

  Param param;
  // Starts as Home although no tab has been toggled yet, so an early ForceGoHome calls its
  // callback at once instead of parking it.
  int lastToggleIndex = Home;
  // Changed by SwitchMainSubPanel at the start of a switch, so during a slide it already names the
  // panel coming in.
  bool isMainPanelOn = true;
  // Empty until the reply in Setup; read by the Shop tab for its page and by the search for free
  // bundles.
  API::Bundles bundleList;
  // Holds one action at most; a new one replaces it, and the Home tab takes it out when used.
  std::function<void()> lastActionAfterSetup;
  // Holds no duplicates, and the dot is lit while the list isn't empty. Change it through the
  // register pair, since editing it directly leaves the dot as it was.
  std::vector<EquipViewNotiType> currEquipViewNoti;
  std::vector<ShopViewNotiType> currShopViewNoti;
  // Remembers the last result of the check each second, so the shop reason is touched only on a
  // change.
  bool cachedHaveFreeChest = false;

  // Whether a team skill-tree node can be picked now (the skill tree's rules set it).
  static std::function<bool()> SkillTreeCanPick;
  // What the awake button opens on the equipment page (the equipment screen sets it).
  static std::function<void()> ShowAwakeView;

  void Setup(const std::any& obj) override;
  void LateSetup() override;
  void Show(std::function<void()> onComplete) override;
  void AfterShow() override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void OnDestroy() override;

  void NavigationCallback(int index, bool toOn);
  // The callback reaches the home page only if index is Home; otherwise it is discarded when the
  // call returns.
  void NavigationCallback(int index, bool toOn, std::function<void()> callback);
  void OnTabToggle(int index) override;
  void ForceGoHome(std::function<void()> callback) override;
  void SwitchMainSubPanel(bool toMainMenuOn, bool skipAnimation, bool keepStaminaWhenOff = false) override;
  void OnSubViewShowed(RavikCommon::ViewIdentifier id) override;
  void OnSubviewClosed(RavikCommon::ViewIdentifier id) override;
  void OnAllSubviewClosed() override;
  void SetHomeButtonAvailable(bool isActive) override;

  void RegisterEquipViewNoti(EquipViewNotiType type);
  void UnRegisterEquipViewNoti(EquipViewNotiType type);
  void RegisterShopViewNoti(ShopViewNotiType type);
  void UnRegisterShopViewNoti(ShopViewNotiType type);
  void CheckEquipUngradable();
  void CheckAnyCharacterUpgradable();
  // Static because it reads only the runtime data and PlayerPrefs, so it can be asked without a
  // bar.
  static bool HasAnyUnopenedCharacter();
  void RefreshSkillTreeDot();
  void CheckFreeGachaPerSec();
  // Expects the stored stamina value; the figure displayed is worked out from it inside.
  void RefreshStamina(int stamina);
  void AutoRefreshStamina();

  void GoInventory();
  void GoGacha();
  void ShowGiftBox();
  void ShowGeneralMissionPanel();

 private:
  void OnShouldNotSwitch();
  void Unsubscribe();
  void UnregisterTicks();
  // Set once the toggle group is about to be wired; tab requests made earlier are ignored rather
  // than queued.
  bool tabsReady_ = false;
  Game::GameBase::Token freeCheckTick_ = 0, staminaTick_ = 0;
  // These flags, not the token values, tell whether a tick is registered, so update them along
  // with the tokens.
  bool freeCheckRegistered_ = false, staminaTickRegistered_ = false;
  Engine::Event<int>::Token staminaToken_ = 0;
  Engine::Event<int, int>::Token goldToken_ = 0;
  Engine::Event<>::Token equipToken_ = 0;
  // Two flags because the groups have different lifetimes: stamina is taken up in Show, gold and
  // equipment in LateSetup.
  bool staminaSubscribed_ = false, lateSubscribed_ = false;
  // Kept as members so that a new switch or OnDestroy can stop slides still in progress.
  Engine::Tweener mainTween_, subTween_;
};

}  // namespace Game
