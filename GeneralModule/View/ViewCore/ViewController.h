/*
 * Declares the access point through which game screens are opened, replaced and closed by id, plus
 * the small interfaces it needs from the two bars and the scene root. Callers go through static
 * functions, while the page, the pop-up and static lists, the sub-view stack and the events are
 * fields of an object, so those functions depend on the shared instance pointer. A payload is
 * passed along as std::any, and the typed getters cast a found view to the class the caller names.
 * Listeners trade a callback for a token and hand the token back to stop.
 */
#pragma once
#include <any>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "GeneralModule/View/ViewCore/View.h"
#include "engine/core/Event.h"

namespace RavikCommon {

// Scoped, so a layer has to be cast before it can be used as a number. The values rise from
// BaseLayer at -1 to DialogLayer at 50, so comparing two layers follows the order they are listed
// in.
enum class GameLayer { BaseLayer = -1, ViewLayer = 20, StaticLayer = 30, PopUpLayer = 40, DialogLayer = 50 };

// What the screen manager asks of the navigation bar (static view 102) and the player-info bar
// (101); the bars' screens implement these.
class INavigationBar {
 public:
  virtual ~INavigationBar() = default;
  virtual void OnSubViewShowed(ViewIdentifier id) = 0;
  virtual void OnSubviewClosed(ViewIdentifier id) = 0;
  virtual void SetHomeButtonAvailable(bool isActive) = 0;
  virtual void OnAllSubviewClosed() = 0;
  virtual void ForceGoHome(std::function<void()> callback) = 0;
  virtual void SwitchMainSubPanel(bool toMainMenuOn, bool skipAnimation, bool keepStaminaWhenOff) = 0;
};
class IPlayerInfoBar {
 public:
  virtual ~IPlayerInfoBar() = default;
  virtual void SwitchSimpleMode(bool toSimple) = 0;
};

// The scene root's layer transforms, taken by the screen manager when
// `getViewLayerFromGameBase` is set; the scene root implements this.
class IViewLayerSource {
 public:
  virtual ~IViewLayerSource() = default;
  virtual Engine::RectTransform* ViewLayer() const = 0;
  virtual Engine::RectTransform* StaticViewLayer() const = 0;
  virtual Engine::RectTransform* PopupViewLayer() const = 0;
  virtual Engine::RectTransform* DialogLayer() const = 0;
};

// The screen manager: one page, pop-ups, static views and sub-views, opened from the view
// registry and driven through their life-cycle as chains of completion callbacks.
class ViewController : public UIComponent {
 public:
  using Extends = Engine::Extends<ViewController, UIComponent>;
  using Token = Engine::Event<>::Token;

  Engine::Ref<Engine::RectTransform> subViewLayer_T;
  Engine::Ref<Engine::Transform> UIRoot;
  bool getViewLayerFromGameBase = false;
  Engine::Ref<IViewLayerSource> gameBase;
  Engine::Ref<Engine::RectTransform> viewLayer_T, staticViewLayer_T, popupViewLayer_T, dialogLayer_T;

  // Passes the base fields first, then the public references and the flag under their own names. A
  // field left out here stays invisible to visitors, as the private run-time state below does.
  template <class V>
  void VisitFields(V& v) {
    UIComponent::VisitFields(v);
    v("subViewLayer_T", subViewLayer_T);
    v("UIRoot", UIRoot);
    v("getViewLayerFromGameBase", getViewLayerFromGameBase);
    v("gameBase", gameBase);
    v("viewLayer_T", viewLayer_T);
    v("staticViewLayer_T", staticViewLayer_T);
    v("popupViewLayer_T", popupViewLayer_T);
    v("dialogLayer_T", dialogLayer_T);
  }

  // A raw pointer does not keep the component alive, so it must not be used past that object's
  // life.
  static ViewController* instance;
  // Lookups by id rest on the std::hash specialisation in ViewIdentifier.h, and key equality on
  // the conversion to int.
  static std::unordered_map<ViewIdentifier, std::string> TemplateMapping;
  static bool skipSubPanelAnim;
  static constexpr const char* SKIP_REDIRECT_WARNING_POP_UP_KEY = "SkipRedirectWarningPopUp";
  static constexpr float popupView_Gap = 200.0f;

  // Registrations added to the game's table (samples, tests); known ids keep their first path.
  static void AddRegistration(const ViewInfoAttribute& info);
  static void ClearAddedRegistrations();

  // Pages.
  static void Show(ViewIdentifier viewId, std::any obj = {}, bool saveLastViewId = true, bool waitAFrame = true,
                   bool canShowSameView = false);
  static ViewIdentifier CurrentViewId();
  static View* GetCurrentView();
  // Null means either that there is no page or that the page is not a T, since dynamic_cast gives
  // null for both.
  template <class T>
  static T* GetCurrentView() {
    return dynamic_cast<T*>(GetCurrentView());
  }
  static ViewIdentifier GetLastViewId();
  // A std::function cannot be compared with another, so keep the returned token: it is what the
  // unregister call identifies the listener by.
  static Token RegisterOnViewChangedCallback(std::function<void(ViewIdentifier)> action);
  static void UnregisterOnViewChangedCallback(Token token);
  static void ClearOnViewChangedCallback();

  // Pop-ups.
  static View* ShowPopupView(ViewIdentifier viewId, std::any obj = {}, bool waitAFrame = true);
  // obj comes before waitAFrame and accepts any copyable value, so a call with (41, false) sends
  // false as the payload and leaves waitAFrame at true.
  static View* ShowPopupViewInDialogLayer(ViewIdentifier viewId, std::any obj = {}, bool waitAFrame = true);
  static void ClosePopupView();
  // A plain number converts to an id, but a literal 0 is also a null pointer and picks the View*
  // overload. ViewIdentifier::NONE is a variable, so it does reach this one.
  static void ClosePopupView(ViewIdentifier viewId);
  static void ClosePopupView(View* view);
  static void CloseAllPopUpView();
  static bool IsPopupViewExist(ViewIdentifier viewId);
  static View* GetPopupView(ViewIdentifier viewId);
  template <class T>
  static T* GetPopupView(ViewIdentifier viewId) {
    return dynamic_cast<T*>(GetPopupView(viewId));
  }
  static Engine::Event<ViewIdentifier>& OnPopUpViewClosed();

  // Static views.
  static void ShowStaticView(ViewIdentifier viewId, std::any obj = {}, bool atViewLayerBottom = false,
                             bool waitAFrame = true);
  // The default onComplete is an empty function, and calling an empty std::function throws, so it
  // has to be tested before use.
  static void CloseStaticView(ViewIdentifier viewId, std::function<void()> onComplete = {});
  static bool IsStaticViewExist(ViewIdentifier viewId);
  static View* GetStaticView(ViewIdentifier viewId);
  template <class T>
  static T* GetStaticView(ViewIdentifier viewId) {
    return dynamic_cast<T*>(GetStaticView(viewId));
  }
  // The list comes back by mutable reference: a caller can change it, and iterators into it may
  // not survive a view being added or removed.
  static std::vector<Engine::Ref<View>>& GetAllStaticView();
  static void WalkInAllStaticView();
  static void WalkInAllStaticView_Exclude(const std::vector<ViewIdentifier>& excludes);
  static void WalkOutAllStaticView();
  static void WalkOutAllStaticView_Exclude(const std::vector<ViewIdentifier>& excludes);

  // Sub-views.
  static void ShowSubview(ViewIdentifier viewID, std::any obj = {}, bool waitAFrame = true);
  static void CloseSubview();
  static void CloseAllSubview();
  static bool IsSubviewOpened(ViewIdentifier viewID);
  static void ClearSubViewStack(ViewIdentifier viewID);
  static void OnAllSubviewClosed();
  static bool ShouldSubPanelHomeButtonDisplay() { return true; }
  static void ForceDisplayNavigationBarSubPanel(bool isShow);
  // The callback receives no id, so a listener that cares which sub-view is open has to ask, for
  // example through IsSubviewOpened.
  static Token RegisterOnSubviewShowedCallback(std::function<void()> action);
  static void UnregisterOnSubviewShowedCallback(Token token);
  static void ClearOnSubviewShowedCallback();
  static Token RegisterOnAllSubviewDismissedCallback(std::function<void()> action);
  static void UnregisterOnAllSubviewDismissedCallback(Token token);
  static void ClearOnAllSubviewDismissedCallback();
  static const std::vector<ViewIdentifier>& SubViewStack();

  static void ForceClearAllView();
  // The warning before a screen sends the player elsewhere; skipped once opted out.
  static void ShowRedirectPopUp(std::function<void()> onClickEvent);
  // The game flow's hook for the page name shown when sub-views close (none: nothing happens).
  static void SetShowViewNameHook(std::function<void(ViewIdentifier)> hook);
  static void StartDeferredAction(std::function<void()> action);
  static void StartDeferredAction(std::function<void()> action, float second);

  void Awake() override;
  void OnDestroy() override;

 private:
  static ViewController* Instance(const char* operation);
  static void ShowViewName(ViewIdentifier id);
  void TakeLayersFromGameBase();
  void ShowPage(ViewIdentifier viewId, std::any obj, bool saveLastViewId, bool waitAFrame);
  // The parameters shrink on the way down: ShowPage has no canShowSameView and this has no
  // saveLastViewId either, so those choices must be settled before each is called.
  void ShowViewNow(ViewIdentifier viewId, std::any obj, bool waitAFrame);
  void EndPageChange();
  View* ShowPopup(GameLayer layer, ViewIdentifier viewId, std::any obj, bool waitAFrame);
  void ClosePopup(View* view);
  View* Create(ViewIdentifier viewId, const char* form);
  static void Fill(View* view, Engine::Transform* parent);
  INavigationBar* NavigationBar();
  IPlayerInfoBar* PlayerInfoBar();
  // Takes a pointer to member such as &ViewController::popupViewLayer_T, so one function can serve
  // the five RectTransform layers. UIRoot is a Transform reference and does not fit.
  Engine::RectTransform* Layer(Engine::Ref<Engine::RectTransform> ViewController::*field);

  Engine::Ref<View> currentView;
  // Starts at 0, which equals ViewIdentifier::NONE.
  ViewIdentifier lastViewId = 0;
  std::vector<Engine::Ref<View>> popupViews;
  std::vector<Engine::Ref<View>> staticViews;
  std::vector<ViewIdentifier> subViewStack;
  Engine::Event<ViewIdentifier> OnViewChanged;
  Engine::Event<ViewIdentifier> onPopUpViewClosed_;
  Engine::Event<> OnSubviewShowed, OnAllSubviewDismissed;
  Token clearSubViewToken_ = 0;
  bool pageChanging_ = false;
  // Entries take no arguments, so a waiting show must carry its id, payload and flags inside the
  // closure.
  std::vector<std::function<void()>> waitingShows_;
};

void RegisterViewCoreClasses();

}  // namespace RavikCommon
