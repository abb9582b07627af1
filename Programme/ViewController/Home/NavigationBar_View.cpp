/*
 * Runs the bottom bar of the menus. Setup asks for the shop bundles, and the reply wires the tab
 * group, whose toggles arrive in NavigationCallback and open the matching page. Opening a sub view
 * slides the main panel out and the sub panel in, and closing the last one reverses that. Red dots
 * follow lists of reasons, updated by LateSetup, by gold and equipment events and by a check each
 * second. Subscriptions and ticks are guarded by flags, taken in Setup, LateSetup and Show and
 * given back in Dismiss or OnDestroy.
 */
#include "Programme/ViewController/Home/NavigationBar_View.h"

#include <algorithm>
#include <cctype>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/API/Gacha/GachaRequests.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/API/Battle/BattleRequests.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/ViewController/Home/HomeLinks.h"
#include "Programme/ViewController/Home/Home_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/tween/Tween.h"

namespace Game {

using RavikCommon::ViewController;

// Both hooks are static, so they are shared by every bar and outlive any one of them. While empty
// they are skipped: the skill-tree dot stays off and the awake button does nothing.
std::function<bool()> NavigationBar_View::SkillTreeCanPick;
std::function<void()> NavigationBar_View::ShowAwakeView;

namespace {

// Accepts null, so callers can pass an unassigned dot without testing it first.
void ShowObject(Engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

void ShowPage(int id, std::any param = {}) { ViewController::Show(id, std::move(param), true, true, false); }

template <class T>
bool Listed(const std::vector<T>& list, T value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, and a plain char may be
  // negative, hence the cast to unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// ---- set-up

void NavigationBar_View::Setup(const std::any& obj) {
  // The pointer form of any_cast gives null for an empty or differently typed value instead of
  // throwing, so such input falls back to a default Param rather than keeping the one from an
  // earlier Setup.
  if (const auto* given = std::any_cast<Param>(&obj))
    param = *given;
  else
    param = Param{};
  SwitchMainSubPanel(true, true);
  Engine::Ref<NavigationBar_View> self(this);
  // The tabs are wired only in the reply, because the Shop tab passes the bundles on to its page.
  // Until then tabsReady_ is false and OnTabToggle does nothing. The reply may come after the bar
  // has gone, so self is tested before use.
  std::make_shared<API::API_GetBundleList>([self](API::Bundles bundles) {
    if (!self || !self->toggleGroup) return;
    NavigationBar_View& bar = *self;
    bar.bundleList = std::move(bundles);
    bar.tabsReady_ = true;
    bar.toggleGroup->Setup(
        Home,
        [self](int index, bool toOn) {
          if (self) self->NavigationCallback(index, toOn);
        },
        [self] {
          if (self) self->OnShouldNotSwitch();
        });
    // Home is selected first and the requested page at the end of the frame. Touches are blocked
    // between the two so that a tap can't choose a tab in the middle. The block is lifted before
    // self is tested, so it ends even if the bar has gone by then.
    bar.toggleGroup->OnToggle(Home, true);
    GameBase::EnableTouchBlock();
    bar.RunWhenEndOfFrame([self] {
      GameBase::DisableTouchBlock();
      if (self && self->toggleGroup) self->toggleGroup->OnToggle(self->param.defaultPageIndex, true);
    });
  })->Request(true);
  auto label = [](RavikCommon::ButtonEx* b, const char* term) {
    if (b && b->Label()) b->Label()->SetText(Translate::T(term));
  };
  label(homeButton.get(), "UI/Home");
  label(shopButton.get(), "UI/Shop");
  label(teamEditButton.get(), "UI/Korvane");
  label(eventButton.get(), "UI/Event");
  label(skillTreeButton.get(), "UI/SkillTree");
  if (subPanelBackButton) subPanelBackButton->Setup([] { ViewController::CloseSubview(); });
  if (subPanelHomeButton) subPanelHomeButton->Setup([self] {
      // The sub views are closed before the tab is switched; the null callback means that nothing
      // is to follow once home is reached.
      ViewController::CloseAllSubview();
      if (self) self->ForceGoHome(nullptr);
    });
  if (staminaRecoverButton) staminaRecoverButton->Setup([] { GameController::AskRecoverStamina(); });
  auto user = RuntimeData::UserData();
  RefreshStamina(user ? user->stamina : 0);
  // The flag keeps a repeated Setup from registering a second tick. UnregisterTicks clears it, so
  // the check comes back only with another Setup, not with Show.
  if (auto* root = GameBase::Instance(); root && !freeCheckRegistered_) {
    freeCheckTick_ = root->RegisterPerSecondEvent([self] {
      if (self) self->CheckFreeGachaPerSec();
    });
    freeCheckRegistered_ = true;
  }
}

// Falls back to Home when another tab was the last one opened. If Home already was, nothing is
// toggled, so the page isn't opened again.
void NavigationBar_View::OnShouldNotSwitch() {
  if (lastToggleIndex != Home && toggleGroup) toggleGroup->OnToggle(Home, true);
}

void NavigationBar_View::LateSetup() {
  View::LateSetup();
  if (EquipDot) {
    CheckEquipUngradable();
    CheckAnyCharacterUpgradable();
  }
  RefreshSkillTreeDot();
  // The dots above are refreshed on every call, but the events are subscribed to only once until
  // Unsubscribe resets the flag.
  if (lateSubscribed_) return;
  Engine::Ref<NavigationBar_View> self(this);
  // The amounts are ignored: the handler only needs to know that gold changed, and both checks
  // read the current data for themselves.
  goldToken_ = GameController::OnGoldUpdate().Subscribe([self](int, int) {
    if (!self) return;
    self->RefreshSkillTreeDot();
    self->CheckAnyCharacterUpgradable();
  });
  equipToken_ = GameController::OnEquipInventoryChanged().Subscribe([self] {
    if (self) self->CheckEquipUngradable();
  });
  lateSubscribed_ = true;
}

// ---- tabs

void NavigationBar_View::NavigationCallback(int index, bool toOn) {
  // Calls for a tab being switched off are dropped, so only the tab switched on opens a page.
  if (!toOn) return;
  // Sends an analytics event the first time a tab is used and remembers it in PlayerPrefs, so a
  // later press, even after a restart, finds the key and returns. For Shop the key is
  // "GA_NavigationButtonPressed_Shop".
  auto once = [](const char* word) {
    const std::string key = std::string("GA_NavigationButtonPressed_") + word;
    if (Engine::PlayerPrefs::HasKey(key)) return;
    Engine::PlayerPrefs::SetInt(key, 1);
    Engine::PlayerPrefs::Save();
    Ravik::GAEvents::Design(std::string("NavigationButtonPressed_") + word);
  };
  switch (index) {
    case Team:
      once("Equipment");
      ShowPage(HomeLinks::Equipment);
      break;
    case Shop: {
      once("Shop");
      ShopViewParam p;
      p.bundleList = bundleList;
      ShowPage(HomeLinks::Shop, p);
      break;
    }
    case Home: {
      Home_View::Param p;
      // The pending action is handed over once. A moved-from std::function has an unspecified
      // state, so it is set to null explicitly; otherwise the next visit to Home might find
      // something there and run it.
      if (lastActionAfterSetup) {
        p.callbackAfterSetup = std::move(lastActionAfterSetup);
        lastActionAfterSetup = nullptr;
      }
      ShowPage(HomeLinks::Home, p);
      GameFlow::ResumePauseGame();
      break;
    }
    case SkillTree: {
      auto user = RuntimeData::UserData();
      TeamSkillTreeViewParam p;
      if (user) {
        // Team set "0" is the one shown. Without a user or that entry, the page is opened with the
        // param's default team set.
        auto it = user->teamSetDict.find("0");
        if (it != user->teamSetDict.end()) p.teamSet = it->second;
      }
      ShowPage(HomeLinks::TeamSkillTree, p);
      break;
    }
    default:
      return;
  }
  // Reached only for the four known tabs, as the default case returns first. ForceGoHome and
  // OnShouldNotSwitch rely on this to tell whether Home is the open page.
  lastToggleIndex = index;
}

void NavigationBar_View::NavigationCallback(int index, bool toOn, std::function<void()> callback) {
  // Only the Home case takes the callback. For another tab, or when toOn is false, it would stay
  // behind and run on a later visit to Home, so it is cleared after the call.
  lastActionAfterSetup = std::move(callback);
  NavigationCallback(index, toOn);
  lastActionAfterSetup = nullptr;
}

void NavigationBar_View::OnTabToggle(int index) {
  if (toggleGroup && tabsReady_) toggleGroup->OnToggle(index, true);
}

void NavigationBar_View::ForceGoHome(std::function<void()> callback) {
  // From another tab the callback is parked and travels to the home page inside its Param, to run
  // after set-up. On Home already, it is called directly below and never parked, so it doesn't run
  // twice.
  if (lastToggleIndex != Home) {
    lastActionAfterSetup = std::move(callback);
    if (toggleGroup && tabsReady_) toggleGroup->OnToggle(Home, true);
    return;
  }
  if (toggleGroup && tabsReady_) toggleGroup->OnToggle(Home, true, true);
  if (callback) callback();
}

// ---- panels

void NavigationBar_View::SwitchMainSubPanel(bool toMainMenuOn, bool skipAnimation, bool) {
  // Recorded before the null test, so the state is right even when a panel is missing and nothing
  // can be moved.
  isMainPanelOn = toMainMenuOn;
  if (!mainPanel || !subPanel) return;
  // Both earlier slides are stopped first; otherwise a quick second switch would leave two tweens
  // driving the same panel's position.
  mainTween_.Kill();
  subTween_.Kill();
  if (skipAnimation) {
    mainPanel->SetAnchoredPosition({mainPanel->anchoredPosition().x, toMainMenuOn ? 0.0f : MainPanelOffY});
    subPanel->SetAnchoredPosition({subPanel->anchoredPosition().x, toMainMenuOn ? SubPanelOffY : SubPanelOnY});
    mainPanel->gameObject()->SetActive(toMainMenuOn);
    subPanel->gameObject()->SetActive(!toMainMenuOn);
    return;
  }
  // Both panels must be active while they slide, since an earlier switch may have hidden either
  // one. The outgoing panel is hidden only when its slide completes.
  mainPanel->gameObject()->SetActive(true);
  subPanel->gameObject()->SetActive(true);
  // The handler is removed for the length of the slide and put back only when the main panel has
  // gone, so a press during the animation opens nothing.
  if (awakeButton) awakeButton->Setup(nullptr);
  Engine::Ref<NavigationBar_View> self(this);
  if (toMainMenuOn) {
    subTween_ = Engine::Tween::AnchorPosY(subPanel.get(), SubPanelOffY, PanelAnimationTime)
                    .SetEase(Engine::Ease::EaseOutQuart)
                    .OnComplete([self] {
                      if (self && self->subPanel) self->subPanel->gameObject()->SetActive(false);
                    });
    // The incoming panel starts 0.1 later than the outgoing one, so the whole switch takes 0.1 +
    // 0.25 = 0.35.
    mainTween_ = Engine::Tween::AnchorPosY(mainPanel.get(), 0, PanelAnimationTime)
                     .SetEase(Engine::Ease::EaseOutQuart)
                     .SetDelay(SubPanelDelay);
  } else {
    mainTween_ = Engine::Tween::AnchorPosY(mainPanel.get(), MainPanelOffY, PanelAnimationTime)
                     .SetEase(Engine::Ease::EaseOutQuart)
                     .OnComplete([self] {
                       if (!self) return;
                       if (self->mainPanel) self->mainPanel->gameObject()->SetActive(false);
                       if (self->awakeButton) self->awakeButton->Setup([] {
                           // The page is tested at the press, not when the handler is set, because
                           // the same sub panel serves sub views of other pages too.
                           if (ViewController::CurrentViewId() == HomeLinks::Equipment && ShowAwakeView) ShowAwakeView();
                         });
                     });
    subTween_ = Engine::Tween::AnchorPosY(subPanel.get(), SubPanelOnY, PanelAnimationTime)
                    .SetEase(Engine::Ease::EaseOutQuart)
                    .SetDelay(SubPanelDelay);
  }
  mainTween_.SetTarget(static_cast<const Engine::Object*>(this));
  subTween_.SetTarget(static_cast<const Engine::Object*>(this));
}

void NavigationBar_View::OnSubViewShowed(RavikCommon::ViewIdentifier) {
  // With sub views stacked, the second one finds the main panel already off and the slide isn't
  // played again.
  if (isMainPanelOn) SwitchMainSubPanel(false, false);
}

// Does nothing on purpose of the stack: closing one sub view may leave others open, so the main
// panel returns only in OnAllSubviewClosed.
void NavigationBar_View::OnSubviewClosed(RavikCommon::ViewIdentifier) {}

void NavigationBar_View::OnAllSubviewClosed() { SwitchMainSubPanel(true, false); }

void NavigationBar_View::SetHomeButtonAvailable(bool isActive) {
  if (subPanelHomeButton) subPanelHomeButton->gameObject()->SetActive(isActive);
}

// ---- dots

void NavigationBar_View::RegisterEquipViewNoti(EquipViewNotiType type) {
  // A reason is listed once at most, so one UnRegister call is enough to remove it however often
  // it was registered.
  if (!EquipDot || Listed(currEquipViewNoti, type)) return;
  currEquipViewNoti.push_back(type);
  ShowObject(EquipDot.get(), true);
}

void NavigationBar_View::UnRegisterEquipViewNoti(EquipViewNotiType type) {
  if (!EquipDot || !Listed(currEquipViewNoti, type)) return;
  currEquipViewNoti.erase(std::remove(currEquipViewNoti.begin(), currEquipViewNoti.end(), type), currEquipViewNoti.end());
  // The dot stays on while another reason remains: with EqAwakable and CharUpgradable listed,
  // removing the first leaves it lit.
  ShowObject(EquipDot.get(), !currEquipViewNoti.empty());
}

void NavigationBar_View::RegisterShopViewNoti(ShopViewNotiType type) {
  if (!ShopDot || Listed(currShopViewNoti, type)) return;
  currShopViewNoti.push_back(type);
  ShowObject(ShopDot.get(), true);
}

// Works like the equipment version: removing freeChest leaves the dot on as long as freeGold is
// listed.
void NavigationBar_View::UnRegisterShopViewNoti(ShopViewNotiType type) {
  if (!ShopDot || !Listed(currShopViewNoti, type)) return;
  currShopViewNoti.erase(std::remove(currShopViewNoti.begin(), currShopViewNoti.end(), type), currShopViewNoti.end());
  ShowObject(ShopDot.get(), !currShopViewNoti.empty());
}

// Sets or clears its reason on each call, so it can be repeated after any inventory change. A
// missing inventory counts as nothing to awaken.
void NavigationBar_View::CheckEquipUngradable() {
  auto inventory = RuntimeData::Inventory();
  if (inventory && !inventory->AwakableEquipIDList.empty())
    RegisterEquipViewNoti(EquipViewNotiType::EqAwakable);
  else
    UnRegisterEquipViewNoti(EquipViewNotiType::EqAwakable);
}

void NavigationBar_View::CheckAnyCharacterUpgradable() {
  bool any = false;
  auto user = RuntimeData::UserData();
  auto inventory = RuntimeData::Inventory();
  if (user && inventory) {
    const auto characters = inventory->CharacterDict();
    for (const auto& [key, set] : user->teamSetDict) {
      if (!set) continue;
      // Only the member in slot "0" of each team set is considered. Sets that are null, have no
      // such slot or name a character not owned are passed over, and one upgradable lead ends the
      // search.
      auto lead = set->memberDict.find("0");
      if (lead == set->memberDict.end()) continue;
      auto owned = characters.find(lead->second);
      if (owned != characters.end() && owned->second && owned->second->CanUpgrade()) {
        any = true;
        break;
      }
    }
  }
  // Unopened characters share this reason with upgradable leads, so it is withdrawn only when
  // neither is found.
  if (any || HasAnyUnopenedCharacter())
    RegisterEquipViewNoti(EquipViewNotiType::CharUpgradable);
  else
    UnRegisterEquipViewNoti(EquipViewNotiType::CharUpgradable);
}

// Looks at owned characters first, then at exposed settings that aren't owned, and returns true at
// the first without an opened mark. A std::exception from the scan is logged and gives false, so
// the dot check calling it still finishes.
bool NavigationBar_View::HasAnyUnopenedCharacter() {
  constexpr const char* kOpened = "CharacterViewUnit_Opened_";
  try {
    auto inventory = RuntimeData::Inventory();
    if (!inventory) return false;
    const auto characters = inventory->CharacterDict();
    for (const auto& [key, c] : characters)
      if (Engine::PlayerPrefs::GetInt(kOpened + key, 0) == 0) return true;
    for (const auto& [id, setting] : RuntimeData::GetInstance().characterSetting) {
      if (!setting || !setting->expose) continue;
      // Whole ids only: "11_" and the setting's id, or a key whose last part after "_" is it.
      const std::string n = std::to_string(setting->id);
      bool owned = false;
      for (const auto& [key, c] : characters) {
        // For id 3, the key "11_3" matches, while "11_13" has the last part "13" and doesn't. A
        // plain search for "3" would wrongly take both.
        const size_t cut = key.rfind('_');
        if (key == "11_" + n || (cut != std::string::npos && key.substr(cut + 1) == n)) {
          owned = true;
          break;
        }
      }
      // The mark for id 3 is "CharacterViewUnit_Opened_3"; a missing mark reads as 0, that is, not
      // opened yet.
      if (!owned && Engine::PlayerPrefs::GetInt(kOpened + n, 0) == 0) return true;
    }
  } catch (const std::exception& e) {
    RavikCommon::EditorDebug::LogWarning(std::string("NavigationBar_View: the unopened-character scan failed: ") + e.what());
  }
  return false;
}

void NavigationBar_View::RefreshSkillTreeDot() {
  ShowObject(SkillTreeDot.get(), SkillTreeCanPick && SkillTreeCanPick());
}

void NavigationBar_View::CheckFreeGachaPerSec() {
  // During tutorial steps 1 to 9 the check leaves the shop dot's reasons as they are.
  const int step = static_cast<int>(TutorialManager::CurrentStep());
  if (TutorialManager::IsInTutorial() && step >= 1 && step <= 9) return;
  auto user = RuntimeData::UserData();
  bool waiting = false;
  // Without a user or a "gacha" entry, waiting stays false and the free chest counts as available.
  if (user) {
    auto gacha = user->refreshTimeDict.find("gacha");
    if (gacha != user->refreshTimeDict.end()) {
      const std::int64_t now = Common::timestamp();
      for (const auto& [id, at] : gacha->second)
        if (at > now) {
          waiting = true;
          break;
        }
    }
  }
  // The cached flag makes this act only when the state changes, although the check runs each
  // second.
  if (waiting) {
    if (cachedHaveFreeChest) {
      UnRegisterShopViewNoti(ShopViewNotiType::freeChest);
      cachedHaveFreeChest = false;
    }
  } else if (!cachedHaveFreeChest) {
    RegisterShopViewNoti(ShopViewNotiType::freeChest);
    cachedHaveFreeChest = true;
  }
  // Once the reason is listed, the bundles needn't be scanned each second. Before that, any bundle
  // with "free" in its id, in upper or lower case, counts while its purchase limit isn't reached.
  if (Listed(currShopViewNoti, ShopViewNotiType::freeGold)) return;
  int free = 0;
  for (const auto& b : bundleList)
    if (b && Lower(b->id).find("free") != std::string::npos && !b->PurchaseLimitReached()) ++free;
  if (free > 0) RegisterShopViewNoti(ShopViewNotiType::freeGold);
}

// ---- stamina

void NavigationBar_View::RefreshStamina(int stamina) {
  // Filled in by the call below with the time left, then used for the countdown text.
  int remain = 0;
  const int current = GameCommon::GetCurrentStamina(stamina, remain);
  auto user = RuntimeData::UserData();
  const int max = GameCommon::GetRankMaxStamina(user ? user->rank : 1);
  if (staminaLabel) staminaLabel->SetText(std::to_string(current));
  if (maxStaminaLabel) maxStaminaLabel->SetText(std::to_string(max));
  // The countdown shows only while time remains and stamina is below the maximum. With 90
  // remaining and a maximum of 5, a current value of 3 shows the time and 5 shows an empty label.
  if (staminaRecoverLabel) staminaRecoverLabel->SetText(remain > 0 && current < max ? Common::TimeText(remain) : "");
}

void NavigationBar_View::AutoRefreshStamina() { RefreshStamina(GameController::CalculateUserStamina()); }

// ---- show and dismiss

void NavigationBar_View::Show(std::function<void()> onComplete) {
  Engine::Ref<NavigationBar_View> self(this);
  // Dismiss drops this subscription and the tick, so Show takes them again; the flags stop a
  // second Show in a row from doubling them.
  if (!staminaSubscribed_) {
    staminaToken_ = GameController::OnStaminaUpdate().Subscribe([self](int s) {
      if (self) self->RefreshStamina(s);
    });
    staminaSubscribed_ = true;
  }
  if (auto* root = GameBase::Instance(); root && !staminaTickRegistered_) {
    staminaTick_ = root->RegisterPerSecondEvent([self] {
      if (self) self->AutoRefreshStamina();
    });
    staminaTickRegistered_ = true;
  }
  // In from its height off the bottom edge to where its anchors put it: a bar made this frame
  // has no laid-out world position yet, so the walk runs on the anchored position.
  if (Engine::RectTransform* rt = rectT()) {
    StopTweens();
    // If the layout reports no height yet, the size delta stands in: a rect height of 0 and a size
    // delta of 180 start the bar at y = -180, from where it rises to 0.
    const float height = rt->rect().height > 0 ? rt->rect().height : rt->sizeDelta().y;
    rt->SetAnchoredPosition({rt->anchoredPosition().x, -height});
    auto walk = Engine::Tween::AnchorPosY(rt, 0, AnimationTime).SetEase(Engine::Ease::EaseOutCubic).SetUpdate(true);
    walk.SetTarget(transform());
    if (onComplete) walk.OnComplete(std::move(onComplete));
  } else if (onComplete) {
    // With no RectTransform there is nothing to animate, yet the caller still gets its completion
    // call.
    onComplete();
  }
}

void NavigationBar_View::AfterShow() {
  View::AfterShow();
  const int step = static_cast<int>(TutorialManager::CurrentStep());
  // Goes on only while the tutorial is unfinished and at step 0 or at 10 and above; step 5, for
  // example, returns here.
  if (TutorialManager::IsTutorialCompleted() || !(step == 0 || step >= 10)) return;
  std::make_shared<API::API_GetMissionRecord>([] {
    // The theater list is requested after the mission record has arrived, and only if no theaters
    // are loaded.
    if (!RuntimeData::GetInstance().theaterDict.empty()) return;
    std::make_shared<API::API_TheaterList>(nullptr, nullptr)->Request(true);
  })->Request(true);
}

// Each group is released only if its flag says it was taken, so the call from OnDestroy after a
// Dismiss does nothing more.
void NavigationBar_View::Unsubscribe() {
  if (staminaSubscribed_) GameController::OnStaminaUpdate().Unsubscribe(staminaToken_);
  staminaSubscribed_ = false;
  if (lateSubscribed_) {
    GameController::OnGoldUpdate().Unsubscribe(goldToken_);
    GameController::OnEquipInventoryChanged().Unsubscribe(equipToken_);
  }
  lateSubscribed_ = false;
}

void NavigationBar_View::UnregisterTicks() {
  auto* root = GameBase::Instance();
  // The root may already be gone at shutdown, so it is tested; the flags are cleared in either
  // case.
  if (root && staminaTickRegistered_) root->UnregisterPerSecondEvent(staminaTick_);
  if (root && freeCheckRegistered_) root->UnregisterPerSecondEvent(freeCheckTick_);
  staminaTickRegistered_ = freeCheckRegistered_ = false;
}

void NavigationBar_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  // Events and ticks are released before the exit animation, so they no longer update the bar
  // while it slides out.
  Unsubscribe();
  UnregisterTicks();
  WalkOutToBottom_Half(std::move(onComplete));
}

// Repeats the release for a bar destroyed without Dismiss, and stops both panel tweens before the
// base class cleans up.
void NavigationBar_View::OnDestroy() {
  Unsubscribe();
  UnregisterTicks();
  mainTween_.Kill();
  subTween_.Kill();
  View::OnDestroy();
}

// ---- pages of the template's controls

void NavigationBar_View::GoInventory() { ShowPage(HomeLinks::Inventory); }

// The page opens only in the reply, since the list received is its parameter.
void NavigationBar_View::GoGacha() {
  std::make_shared<API::API_GetGachaList>([](auto list) { ShowPage(HomeLinks::Gacha, list); }, nullptr)->Request(true);
}

void NavigationBar_View::ShowGiftBox() {
  std::make_shared<API::API_GetGiftList>([](std::vector<Data::GiftDataPtr> gifts) {
    // The reply's list is taken by value and moved into the popup's parameter, which saves a copy.
    ViewController::ShowPopupView(HomeLinks::GiftBox, GiftBoxViewParam{std::move(gifts)});
  }, nullptr)->Request(true);
}

void NavigationBar_View::ShowGeneralMissionPanel() {
  MissionPanelViewParam p;
  for (const char* id : {"Daily", "Weekly", "Achievement"}) {
    Data::MissionDataPtr m;
    // A mission group that isn't loaded is left out, so the panel may open with fewer than three
    // entries, or with none.
    if (RuntimeData::GetInstance().missionDataDict.TryGetValue(id, m)) p.missionDataDict.TryAdd(id, m);
  }
  ViewController::ShowPopupView(HomeLinks::MissionPanel, p);
}

}  // namespace Game
