/*
 * Creates, shows and closes screens through one ViewController instance. TemplateMapping turns an
 * id into a template; the new view then passes through a chain of callbacks from PreSetup to
 * AfterShow, and a closing one from PreDismiss to the destruction of its object. The callbacks
 * hold Refs, since a view may be destroyed between two steps. Page changes run one at a time, with
 * later requests queued behind pageChanging_. Pop-ups and static views live in lists of their own,
 * and a sub-view is a pop-up whose id is also kept on subViewStack.
 */
#include "GeneralModule/View/ViewCore/ViewController.h"

#include "GeneralModule/View/ViewCore/SampleViews.h"

#include <algorithm>
#include <typeindex>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "Programme/Core/Scripts/Translate.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/assets/Resources.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/World.h"

namespace RavikCommon {

using Engine::Ref;

bool View::isReady = false;
ViewController* ViewController::instance = nullptr;
std::unordered_map<ViewIdentifier, std::string> ViewController::TemplateMapping;
bool ViewController::skipSubPanelAnim = false;

namespace {
// The hook lives outside the controller, so it can be set before one exists and stays when one is
// destroyed.
std::function<void(ViewIdentifier)>& ShowViewNameHook() {
  static std::function<void(ViewIdentifier)> hook;
  return hook;
}
// The bool exists for the side effect of its initialiser, which registers a reset of the hook with
// Singletons before the program uses it.
const bool g_hookReset = [] {
  Engine::Singletons::Register([] { ShowViewNameHook() = nullptr; });
  return true;
}();
// Registrations made at run time. They are kept apart from TemplateMapping because Awake empties
// that map and then fills it again from here.
std::vector<ViewInfoAttribute>& Added() {
  static std::vector<ViewInfoAttribute> added;
  return added;
}
void AddToMapping(const ViewInfoAttribute& info) {
  // try_emplace leaves an existing entry untouched and reports false, so the first path registered
  // for an id wins.
  if (!ViewController::TemplateMapping.try_emplace(info.ViewID(), info.ViewAssetPath()).second)
    Engine::Log::Error("ViewController: view id " + info.ViewID().ToString() + " is registered twice; keeping " +
                       ViewController::TemplateMapping[info.ViewID()]);
}
// The view on a template's object that the id is registered for: a template shared by two ids
// carries a view of each class; otherwise (or for an added id) its first view.
View* RegisteredViewOn(Engine::GameObject& go, ViewIdentifier id) {
  std::string_view cls;
  for (const auto& r : ViewRegistrations())
    if (r.info.ViewID() == id) cls = r.className;
  // The name is compared with the view's dynamic type, so an object of a class derived from the
  // registered one does not match. With no match the first view on the object is used.
  if (!cls.empty())
    for (View* v : go.GetComponents<View>())
      if (const Engine::ClassInfo* info = Engine::ClassRegistry::Find(std::type_index(typeid(*v))); info && info->shortName == cls)
        return v;
  return go.GetComponent<View>();
}
// Not destroyed, nor asked to be (the object or the view itself).
bool Gone(const View* v) { return !v || v->IsDestroyPending() || v->gameObject()->IsDestroyPending(); }
// An empty Ref counts as not alive. A Ref that is still set does too once destruction has been
// requested, which a plain null test would miss.
bool Alive(const Ref<View>& v) { return !Gone(v.get()); }
}  // namespace

// Returns a list because one class may be registered under several ids.
std::vector<ViewInfoAttribute> View::GetViewInfo(std::string_view className) {
  std::vector<ViewInfoAttribute> out;
  for (const auto& r : ViewRegistrations())
    if (r.className == className) out.push_back(r.info);
  return out;
}

// ---- creation

void ViewController::Awake() {
  instance = this;
  if (getViewLayerFromGameBase) TakeLayersFromGameBase();
  // The map is static and outlives a controller. Without the clear, a second controller would
  // report the ids left by the first as registered twice.
  TemplateMapping.clear();
  // Built-in registrations go in before the added ones, so an added id cannot replace a built-in
  // path.
  for (const auto& r : ViewRegistrations()) AddToMapping(r.info);
  for (const auto& info : Added()) AddToMapping(info);
}

void ViewController::TakeLayersFromGameBase() {
  IViewLayerSource* root = gameBase.get();
  if (!root) {
    Engine::Log::Warning("ViewController: no scene root to take the layers from; keeping its own");
    return;
  }
  viewLayer_T = root->ViewLayer();
  staticViewLayer_T = root->StaticViewLayer();
  popupViewLayer_T = root->PopupViewLayer();
  dialogLayer_T = root->DialogLayer();
}

void ViewController::SetShowViewNameHook(std::function<void(ViewIdentifier)> hook) {
  // An empty function removes the hook, since ShowViewName tests it before the call.
  ShowViewNameHook() = std::move(hook);
}

void ViewController::ShowViewName(ViewIdentifier id) {
  if (auto& hook = ShowViewNameHook()) hook(id);
}

void ViewController::OnDestroy() {
  // A newer controller may have taken over in its own Awake; destroying the older one must not
  // clear that pointer.
  if (instance == this) instance = nullptr;
}

void ViewController::AddRegistration(const ViewInfoAttribute& info) {
  for (const auto& a : Added())
    if (a.ViewID() == info.ViewID()) {
      Engine::Log::Error("ViewController: view id " + info.ViewID().ToString() + " is registered twice; keeping " +
                         a.ViewAssetPath());
      return;
    }
  // Stored whether or not a controller exists: a running one also gets the id at once, a later one
  // picks it up in Awake.
  Added().push_back(info);
  if (instance) AddToMapping(info);
}

// Leaves TemplateMapping alone, so a running controller still knows these ids until Awake rebuilds
// the map.
void ViewController::ClearAddedRegistrations() { Added().clear(); }

// For operations that need a controller and should report its absence. Queries such as
// GetPopupView test the instance pointer directly and stay quiet.
ViewController* ViewController::Instance(const char* operation) {
  if (!instance) Engine::Log::Error(std::string("ViewController: no screen manager for ") + operation);
  return instance;
}

// The form is a word for the error message and brings its own trailing space: "popup " gives
// "Cannot create popup view for" and the id. The result is null on failure.
View* ViewController::Create(ViewIdentifier viewId, const char* form) {
  auto it = TemplateMapping.find(viewId);
  View* view = nullptr;
  if (it != TemplateMapping.end()) {
    Engine::GameObject* go = ResourcesController::Create(std::string_view(it->second), nullptr);
    view = go ? RegisteredViewOn(*go, viewId) : nullptr;
    // The template was instantiated but carries no view. Nothing else refers to the object, so it
    // would stay behind in the scene.
    if (go && !view) Engine::Destroy(go);
  }
  if (!view) Engine::Log::Error(std::string("ViewController: Cannot create ") + form + "view for " + viewId.ToString());
  return view;
}

void ViewController::Fill(View* view, Engine::Transform* parent) {
  Engine::Transform* t = view->transform();
  // With a null parent the view stays where it was created, and the rest of the layout is still
  // applied.
  if (parent) t->SetParent(parent, false);
  if (auto* rt = view->rectT()) {
    // Anchors at the parent's corners with zero offsets make the rect cover its parent and follow
    // its size.
    rt->SetAnchorMin(Engine::Vector2::zero());
    rt->SetAnchorMax(Engine::Vector2::one());
    rt->SetOffsetMin(Engine::Vector2::zero());
    rt->SetOffsetMax(Engine::Vector2::zero());
  }
  t->SetLocalScale(Engine::Vector3::one());
  t->SetLocalPosition(Engine::Vector3::zero());
}

Engine::RectTransform* ViewController::Layer(Ref<Engine::RectTransform> ViewController::*field) {
  return (this->*field).get();
}

INavigationBar* ViewController::NavigationBar() {
  // dynamic_cast of null gives null, so a bar that is not open and a view without the interface
  // look the same; callers test the result.
  return dynamic_cast<INavigationBar*>(GetStaticView(ViewIdentifier::NavigationBar_View));
}
IPlayerInfoBar* ViewController::PlayerInfoBar() {
  return dynamic_cast<IPlayerInfoBar*>(GetStaticView(ViewIdentifier::PlayerInfo_View));
}

// ---- pages

ViewIdentifier ViewController::CurrentViewId() {
  // Id 0 stands both for no controller and for no page.
  return instance && instance->currentView ? instance->currentView->viewIdentifier : ViewIdentifier(0);
}
View* ViewController::GetCurrentView() { return instance ? instance->currentView.get() : nullptr; }
ViewIdentifier ViewController::GetLastViewId() { return instance ? instance->lastViewId : ViewIdentifier(0); }

ViewController::Token ViewController::RegisterOnViewChangedCallback(std::function<void(ViewIdentifier)> action) {
  // Without a controller the callback is dropped and the token is 0.
  return instance ? instance->OnViewChanged.Subscribe(std::move(action)) : 0;
}
void ViewController::UnregisterOnViewChangedCallback(Token token) {
  if (instance) instance->OnViewChanged.Unsubscribe(token);
}
void ViewController::ClearOnViewChangedCallback() {
  if (instance) instance->OnViewChanged.Clear();
}

void ViewController::Show(ViewIdentifier viewId, std::any obj, bool saveLastViewId, bool waitAFrame,
                          bool canShowSameView) {
  ViewController* vc = Instance("Show");
  if (!vc) return;
  // A page asked for while another change runs waits for it.
  if (vc->pageChanging_) {
    // The arguments are copied, and the request goes through Show again later, so its tests are
    // made against the page current by then. If a change to page 5 is running and page 5 is asked
    // for again, the queued call finds it current and returns, unless canShowSameView is set.
    vc->waitingShows_.push_back([=] { Show(viewId, obj, saveLastViewId, waitAFrame, canShowSameView); });
    return;
  }
  if (viewId == CurrentViewId() && !canShowSameView) return;
  // Tested before the current page starts to close, so an unknown id leaves that page standing.
  // NONE has no template and is let through: it closes the page without a successor.
  if (viewId != ViewIdentifier::NONE && !TemplateMapping.contains(viewId)) {
    Engine::Log::Error("ViewController: Cannot create view for " + viewId.ToString());
    return;
  }
  vc->ShowPage(viewId, std::move(obj), saveLastViewId, waitAFrame);
}

void ViewController::ShowPage(ViewIdentifier viewId, std::any obj, bool saveLastViewId, bool waitAFrame) {
  // Set before callbacks can run, since a view may call Show from one of them. The change must end
  // in EndPageChange; a PreDismiss, Dismiss or PreSetup that drops its callback leaves later
  // requests waiting.
  pageChanging_ = true;
  View* page = currentView.get();
  if (Gone(page)) {
    // With no page to close, the one-frame wait is used whatever waitAFrame says.
    ShowViewNow(viewId, std::move(obj), true);
    return;
  }
  if (saveLastViewId) lastViewId = page->viewIdentifier;
  page->closing_ = true;
  Ref<View> ref(page);
  page->PreDismiss([this, ref, viewId, obj, waitAFrame] {
    View* p = ref.get();
    // The page was destroyed by other means during PreDismiss, so its remaining exit steps are
    // skipped and the next page follows directly.
    if (!p) return ShowViewNow(viewId, obj, waitAFrame);
    p->OnClose.Invoke();
    p->Dismiss(
        [this, ref, viewId, obj, waitAFrame] {
          if (View* q = ref.get()) {
            q->AfterDismiss();
            Engine::Destroy(q->gameObject());
          }
          // Reached even when the old page vanished during its exit; otherwise the page change
          // would never finish.
          ShowViewNow(viewId, obj, waitAFrame);
        },
        viewId);
  });
}

void ViewController::EndPageChange() {
  pageChanging_ = false;
  // The list is moved out because a waiting request can add to it. With A and B waiting, A starts
  // a change and sets the flag again, and B then puts itself back into the emptied waitingShows_
  // until A's change ends.
  auto waiting = std::move(waitingShows_);
  waitingShows_.clear();
  for (auto& w : waiting) w();
}

void ViewController::ShowViewNow(ViewIdentifier viewId, std::any obj, bool waitAFrame) {
  if (viewId == ViewIdentifier::NONE) {
    currentView = nullptr;
    // No page follows, so assets used by the closed one can be released.
    Engine::Resources::UnloadUnused();
    EndPageChange();
    return;
  }
  View* view = Create(viewId, "");
  // Assigned even when creation failed, so currentView is then null rather than the page just
  // closed.
  currentView = view;
  if (!view) {
    EndPageChange();
    return;
  }
  Fill(view, viewLayer_T.get());
  // Must precede PreSetup: CurrentViewId reads this field, and the view's callbacks may ask for
  // it.
  view->viewIdentifier = viewId;
  Ref<View> ref(view);
  view->PreSetup([this, ref, viewId, obj, waitAFrame] {
    View* v = ref.get();
    if (!v) return EndPageChange();
    v->Setup(obj);
    // Listeners hear of the change after the page has its data but before LateSetup and its
    // entrance.
    OnViewChanged.Invoke(viewId);
    auto late = [this, ref] {
      if (View* w = ref.get(); !Gone(w)) {
        w->LateSetup();
        w->transform()->SetLocalPosition(Engine::Vector3::zero());
        w->Show([ref] {
          if (View* x = ref.get()) x->AfterShow();
        });
      }
      // The change ends once the entrance has started, not when it is over; AfterShow may come
      // later. It also ends if the view is gone, so the queue keeps moving.
      EndPageChange();
    };
    if (!waitAFrame) return late();
    // Keeps the page out of sight for the frame between Setup and LateSetup; the late step moves
    // it back to zero.
    v->transform()->SetLocalPosition({-10000, -10000, -10000});
    RunNextFrame(late);
  });
}

// ---- pop-ups

Engine::Event<ViewIdentifier>& ViewController::OnPopUpViewClosed() {
  // A reference has to refer to something, so without a controller callers get a stand-by event
  // that the controller's closing code does not raise.
  static Engine::Event<ViewIdentifier> none;
  return instance ? instance->onPopUpViewClosed_ : none;
}

View* ViewController::ShowPopupView(ViewIdentifier viewId, std::any obj, bool waitAFrame) {
  ViewController* vc = Instance("ShowPopupView");
  return vc ? vc->ShowPopup(GameLayer::PopUpLayer, viewId, std::move(obj), waitAFrame) : nullptr;
}

View* ViewController::ShowPopupViewInDialogLayer(ViewIdentifier viewId, std::any obj, bool waitAFrame) {
  ViewController* vc = Instance("ShowPopupViewInDialogLayer");
  return vc ? vc->ShowPopup(GameLayer::DialogLayer, viewId, std::move(obj), waitAFrame) : nullptr;
}

// Returns the view at once, though Setup and the entrance may still be pending if PreSetup or the
// one-frame wait holds them up. Until the late step it is not in popupViews, so a search by id
// does not find it; the returned pointer can still be used to close it.
View* ViewController::ShowPopup(GameLayer layer, ViewIdentifier viewId, std::any obj, bool waitAFrame) {
  View* view = Create(viewId, "popup ");
  if (!view) return nullptr;
  Engine::Transform* parent = layer == GameLayer::DialogLayer  ? dialogLayer_T.get()
                              : layer == GameLayer::PopUpLayer ? popupViewLayer_T.get()
                                                               : nullptr;
  Fill(view, parent);
  view->viewIdentifier = viewId;
  Ref<View> ref(view);
  view->PreSetup([this, ref, obj, waitAFrame] {
    View* v = ref.get();
    if (Gone(v)) return;
    v->Setup(obj);
    auto late = [this, ref] {
      View* w = ref.get();
      if (Gone(w)) return;  // destroyed while parked
      w->LateSetup();
      w->transform()->SetLocalPosition(Engine::Vector3::zero());
      w->Show([ref] {
        if (View* x = ref.get()) x->AfterShow();
      });
      // The pop-up may have been closed while parked or from inside its own Show. Adding it then
      // could leave a stale entry, as the removal in ClosePopup may already have run.
      if (!w->closing_) popupViews.push_back(ref);
    };
    if (!waitAFrame) return late();
    v->transform()->SetLocalPosition({-10000, -10000, -10000});
    RunNextFrame(late);
  });
  return view;
}

void ViewController::ClosePopup(View* view) {
  if (!view || view->closing_) return;
  // Set before PreDismiss, so a second request during the exit returns early and OnClose is not
  // raised twice.
  view->closing_ = true;
  Ref<View> ref(view);
  view->PreDismiss([this, ref] {
    View* v = ref.get();
    if (!v) return;
    v->OnClose.Invoke();
    v->Dismiss(
        [this, ref] {
          View* w = ref.get();
          if (!w) return;
          // Copied first, because the listeners are told the id after the view has been given up
          // for destruction.
          ViewIdentifier id = w->viewIdentifier;
          w->AfterDismiss();
          Engine::Destroy(w->gameObject());
          // Also drops entries whose view has vanished by other means. The event follows the
          // removal, so a listener that looks the pop-up up no longer finds this one.
          std::erase_if(popupViews, [w](const Ref<View>& p) { return p.get() == w || !p; });
          onPopUpViewClosed_.Invoke(id);
        },
        ViewIdentifier::NULL_);
  });
}

void ViewController::ClosePopupView() {
  if (!instance) return;
  // Searches from the newest and skips those already on their way out. With A, B and C open, one
  // call closes C, and a second call during C's exit closes B.
  for (auto it = instance->popupViews.rbegin(); it != instance->popupViews.rend(); ++it)
    if (Alive(*it) && !(*it)->closing_) return instance->ClosePopup(it->get());
}

void ViewController::ClosePopupView(ViewIdentifier viewId) {
  if (!instance) return;
  // The search runs from the oldest, so of two pop-ups with one id the earlier goes first.
  // Returning straight away matters, because ClosePopup may erase from the list being walked.
  for (auto& p : instance->popupViews)
    if (Alive(p) && p->viewIdentifier == viewId && !p->closing_) return instance->ClosePopup(p.get());
}

void ViewController::ClosePopupView(View* view) {
  if (instance && view) instance->ClosePopup(view);
}

void ViewController::CloseAllPopUpView() {
  if (!instance) return;
  // A copy, since a pop-up that closes at once erases itself from popupViews during the loop.
  std::vector<Ref<View>> all = instance->popupViews;
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (Alive(*it)) instance->ClosePopup(it->get());
  // Pop-ups still playing their exit leave the list now, so queries stop finding them; their Refs
  // in the callbacks carry the exit to its end.
  instance->popupViews.clear();
}

bool ViewController::IsPopupViewExist(ViewIdentifier viewId) { return GetPopupView(viewId) != nullptr; }

View* ViewController::GetPopupView(ViewIdentifier viewId) {
  if (!instance) return nullptr;
  // closing_ is not tested, so a pop-up still counts as existing during its exit.
  for (auto& p : instance->popupViews)
    if (Alive(p) && p->viewIdentifier == viewId) return p.get();
  return nullptr;
}

// ---- static views

void ViewController::ShowStaticView(ViewIdentifier viewId, std::any obj, bool atViewLayerBottom, bool waitAFrame) {
  ViewController* vc = Instance("ShowStaticView");
  if (!vc) return;
  View* view = vc->Create(viewId, "static ");
  if (!view) return;
  Engine::Transform* parent = atViewLayerBottom ? vc->viewLayer_T.get() : vc->staticViewLayer_T.get();
  if (parent) view->transform()->SetParent(parent, false);
  // First among its siblings, so it comes before the pages in the view layer.
  if (atViewLayerBottom) view->transform()->SetAsFirstSibling();
  if (auto* rt = view->rectT()) {
    rt->SetAnchorMin(Engine::Vector2::zero());
    rt->SetAnchorMax(Engine::Vector2::one());
    rt->SetOffsetMin(Engine::Vector2::zero());
    rt->SetOffsetMax(Engine::Vector2::zero());
  }
  // Reuses the slot of a dead view, which keeps the list from growing as static views come and go.
  auto slot = std::find_if(vc->staticViews.begin(), vc->staticViews.end(), [](const Ref<View>& v) { return !Alive(v); });
  if (slot != vc->staticViews.end())
    *slot = view;
  else
    vc->staticViews.emplace_back(view);
  view->transform()->SetLocalScale(Engine::Vector3::one());
  // Unlike Fill, this keeps the template's depth. A view at z 5 is parked at (-10000, -10000, 5)
  // and later placed at (0, 0, 5).
  float z = view->transform()->localPosition().z;
  // Parked even without the one-frame wait, so it stays out of sight while a slow PreSetup is
  // running.
  view->transform()->SetLocalPosition({-10000, -10000, z});
  view->viewIdentifier = viewId;
  Ref<View> ref(view);
  view->PreSetup([vc, ref, obj, waitAFrame, z] {
    View* v = ref.get();
    if (Gone(v)) return;
    v->Setup(obj);
    auto late = [ref, z] {
      View* w = ref.get();
      if (Gone(w)) return;
      w->LateSetup();
      w->transform()->SetLocalPosition({0, 0, z});
      w->Show([ref] {
        if (View* x = ref.get()) x->AfterShow();
      });
    };
    if (!waitAFrame) return late();
    vc->RunNextFrame(late);
  });
}

void ViewController::CloseStaticView(ViewIdentifier viewId, std::function<void()> onComplete) {
  View* view = GetStaticView(viewId);
  if (!view || view->closing_) {
    // A view that is not there counts as closed, so onComplete runs at once. If the view is
    // already closing, the request does nothing and this onComplete is not called.
    if (onComplete && !view) onComplete();
    return;
  }
  view->closing_ = true;
  Ref<View> ref(view);
  view->PreDismiss([ref, onComplete] {
    View* v = ref.get();
    if (!v) return;
    v->OnClose.Invoke();
    v->Dismiss(
        [ref, onComplete] {
          if (View* w = ref.get()) {
            w->AfterDismiss();
            Engine::Destroy(w->gameObject());
            // The controller is looked up again, because it may be destroyed before the exit ends.
            if (instance) std::erase_if(instance->staticViews, [w](const Ref<View>& s) { return s.get() == w; });
          }
          if (onComplete) onComplete();
        },
        ViewIdentifier::NULL_);
  });
}

bool ViewController::IsStaticViewExist(ViewIdentifier viewId) { return GetStaticView(viewId) != nullptr; }

View* ViewController::GetStaticView(ViewIdentifier viewId) {
  if (!instance) return nullptr;
  for (auto& s : instance->staticViews)
    if (Alive(s) && s->viewIdentifier == viewId) return s.get();
  return nullptr;
}

std::vector<Ref<View>>& ViewController::GetAllStaticView() {
  static std::vector<Ref<View>> none;
  return instance ? instance->staticViews : none;
}

void ViewController::WalkInAllStaticView() { WalkInAllStaticView_Exclude({}); }
void ViewController::WalkOutAllStaticView() { WalkOutAllStaticView_Exclude({}); }

void ViewController::WalkInAllStaticView_Exclude(const std::vector<ViewIdentifier>& excludes) {
  if (!instance) return;
  // Replays the entrance of views that are already set up. With no callback passed, AfterShow is
  // not run again from here.
  for (auto s : instance->staticViews)
    if (Alive(s) && std::find(excludes.begin(), excludes.end(), s->viewIdentifier) == excludes.end()) s->Show(nullptr);
}

// Plays the exits without PreDismiss, closing_ or destruction. The views stay in staticViews, so
// WalkInAllStaticView can bring them back.
void ViewController::WalkOutAllStaticView_Exclude(const std::vector<ViewIdentifier>& excludes) {
  if (!instance) return;
  for (auto s : instance->staticViews)
    if (Alive(s) && std::find(excludes.begin(), excludes.end(), s->viewIdentifier) == excludes.end())
      s->Dismiss(nullptr, ViewIdentifier::NULL_);
}

// ---- sub-views

const std::vector<ViewIdentifier>& ViewController::SubViewStack() {
  static std::vector<ViewIdentifier> none;
  return instance ? instance->subViewStack : none;
}

void ViewController::ShowSubview(ViewIdentifier viewID, std::any obj, bool waitAFrame) {
  ViewController* vc = Instance("ShowSubview");
  if (!vc) return;
  // Nothing changes for a screen that cannot be made.
  auto it = TemplateMapping.find(viewID);
  if (it == TemplateMapping.end() || !Engine::Resources::LoadTemplate(it->second)) {
    Engine::Log::Error("ViewController: Cannot create popup view for " + viewID.ToString());
    return;
  }
  // Dropping the old subscription first keeps a single listener however many sub-views are opened.
  // With two listeners and a stack of 5, 5, closing one pop-up would take both ids off.
  vc->onPopUpViewClosed_.Unsubscribe(vc->clearSubViewToken_);
  vc->clearSubViewToken_ = vc->onPopUpViewClosed_.Subscribe([](ViewIdentifier id) { ClearSubViewStack(id); });
  // Pushed before the bars are told and the view is made, so code they run already sees the
  // sub-view as opened.
  vc->subViewStack.push_back(viewID);
  if (INavigationBar* nav = vc->NavigationBar()) {
    nav->OnSubViewShowed(viewID);
    nav->SetHomeButtonAvailable(true);
  }
  if (IPlayerInfoBar* info = vc->PlayerInfoBar()) info->SwitchSimpleMode(true);
  // The view is made as an ordinary pop-up, which is how ClosePopupView finds it by id, and is
  // then moved to the sub-view layer.
  if (View* view = ShowPopupView(viewID, std::move(obj), waitAFrame)) Fill(view, vc->subViewLayer_T.get());
  // Raised on the step from no sub-view to one; opening a second on top does not raise it again.
  if (vc->subViewStack.size() == 1) vc->OnSubviewShowed.Invoke();
}

void ViewController::CloseSubview() {
  ViewController* vc = Instance("CloseSubview");
  if (!vc) return;
  if (!vc->subViewStack.empty()) {
    ViewIdentifier id = vc->subViewStack.back();
    // Popped before the close, which may run ClearSubViewStack at once. With 3, 7 on the stack, 7
    // goes first and the listener then sees 3 and leaves it. Popping afterwards would lose 3 as
    // well, as the listener would already have removed 7.
    vc->subViewStack.pop_back();
    ClosePopupView(id);
    if (vc->subViewStack.empty()) {
      OnAllSubviewClosed();
    } else {
      if (INavigationBar* nav = vc->NavigationBar()) {
        nav->OnSubviewClosed(id);
        nav->SetHomeButtonAvailable(true);
      }
      // The sub-view underneath is uncovered, so its name is reported.
      ShowViewName(vc->subViewStack.back());
    }
    return;
  }
  // With nothing on the stack the request means going home. CloseAllSubview still notifies the
  // listeners here, although there is no view to close.
  if (!skipSubPanelAnim) CloseAllSubview();
  if (INavigationBar* nav = vc->NavigationBar()) nav->ForceGoHome(nullptr);
}

void ViewController::CloseAllSubview() {
  ViewController* vc = Instance("CloseAllSubview");
  if (!vc) return;
  // A copy, because a closing pop-up can take its id off subViewStack through ClearSubViewStack
  // during the loop.
  std::vector<ViewIdentifier> ids = vc->subViewStack;
  for (ViewIdentifier id : ids) ClosePopupView(id);
  vc->subViewStack.clear();
  OnAllSubviewClosed();
}

bool ViewController::IsSubviewOpened(ViewIdentifier viewID) {
  if (!instance) return false;
  const auto& s = instance->subViewStack;
  return std::find(s.begin(), s.end(), viewID) != s.end();
}

void ViewController::ClearSubViewStack(ViewIdentifier viewID) {
  // Takes a sub-view off the stack when it was closed as a plain pop-up. Only the top is compared,
  // so an unrelated pop-up closing above a sub-view leaves the stack alone.
  if (instance && !instance->subViewStack.empty() && instance->subViewStack.back() == viewID)
    instance->subViewStack.pop_back();
}

void ViewController::OnAllSubviewClosed() {
  if (!instance) return;
  if (!skipSubPanelAnim)
    if (INavigationBar* nav = instance->NavigationBar()) nav->OnAllSubviewClosed();
  // With the sub-views closed, the page below is the visible screen again, so its name is reported
  // before the listeners run.
  ShowViewName(CurrentViewId());
  instance->OnAllSubviewDismissed.Invoke();
}

void ViewController::ForceDisplayNavigationBarSubPanel(bool isShow) {
  // The flag is static and stays set until a call with false. While set, OnAllSubviewClosed does
  // not tell the navigation bar, and CloseSubview on an empty stack goes straight to ForceGoHome.
  skipSubPanelAnim = isShow;
  if (instance)
    if (INavigationBar* nav = instance->NavigationBar()) nav->SwitchMainSubPanel(!isShow, true, false);
}

ViewController::Token ViewController::RegisterOnSubviewShowedCallback(std::function<void()> action) {
  return instance ? instance->OnSubviewShowed.Subscribe(std::move(action)) : 0;
}
void ViewController::UnregisterOnSubviewShowedCallback(Token token) {
  if (instance) instance->OnSubviewShowed.Unsubscribe(token);
}
void ViewController::ClearOnSubviewShowedCallback() {
  if (instance) instance->OnSubviewShowed.Clear();
}
ViewController::Token ViewController::RegisterOnAllSubviewDismissedCallback(std::function<void()> action) {
  return instance ? instance->OnAllSubviewDismissed.Subscribe(std::move(action)) : 0;
}
void ViewController::UnregisterOnAllSubviewDismissedCallback(Token token) {
  if (instance) instance->OnAllSubviewDismissed.Unsubscribe(token);
}
void ViewController::ClearOnAllSubviewDismissedCallback() {
  if (instance) instance->OnAllSubviewDismissed.Clear();
}

// ---- other

void ViewController::ForceClearAllView() {
  ViewController* vc = Instance("ForceClearAllView");
  if (!vc) return;
  // The objects are destroyed without PreDismiss, OnClose, Dismiss or AfterDismiss. Code that must
  // hear of the end this way should use OnDestroyed, which View raises from OnDestroy.
  for (auto& s : vc->staticViews)
    if (Alive(s)) Engine::Destroy(s->gameObject());
  for (auto& p : vc->popupViews)
    if (Alive(p)) Engine::Destroy(p->gameObject());
  if (Alive(vc->currentView)) Engine::Destroy(vc->currentView->gameObject());
  vc->staticViews.clear();
  vc->popupViews.clear();
  vc->currentView = nullptr;
  vc->subViewStack.clear();  // its views are gone
}

void ViewController::StartDeferredAction(std::function<void()> action) {
  // Without a controller the action is dropped, not run at once.
  if (instance) instance->RunNextFrame(std::move(action));
}
void ViewController::StartDeferredAction(std::function<void()> action, float second) {
  if (instance) instance->RunAfter(std::move(action), second);
}

void ViewController::ShowRedirectPopUp(std::function<void()> onClickEvent) {
  // A stored 1 means the user ticked the box earlier, so the action runs directly without a
  // dialog.
  if (Engine::PlayerPrefs::GetInt(SKIP_REDIRECT_WARNING_POP_UP_KEY, 0) == 1) {
    if (onClickEvent) onClickEvent();
    return;
  }
  using DialogSystem::DialogSetting;
  DialogSetting setting;
  setting.canTapSpaceToClose = true;
  setting.title = Game::Translate::Get("UI/LeaveThePage");
  // If the line or the box cannot be created it is left out, and the dialog still opens with its
  // title and buttons.
  if (auto* line = DialogContent::CreateInstance()) {
    line->Setup(Game::Translate::Get("UI/LeaveThePage_desc"));
    setting.addOnList.emplace_back(line->rectT());
  }
  if (auto* box = DialogCheckBox::CreateInstance()) {
    // The choice is stored at the click on the box, not at Confirm, so it holds even if the user
    // then cancels. Unticking writes 0 and brings the warning back.
    box->Setup(Game::Translate::Get("UI/DontShowAgain"),
               [](bool ticked) { Engine::PlayerPrefs::SetInt(SKIP_REDIRECT_WARNING_POP_UP_KEY, ticked ? 1 : 0); });
    setting.addOnList.emplace_back(box->rectT());
  }
  setting.AddButton(Game::Translate::Get("UI/Cancel"), {}, true, -1);
  // The action is moved into this button, so it runs on Confirm, while Cancel merely closes the
  // dialog.
  setting.AddButton(Game::Translate::Get("UI/Confirm"), std::move(onClickEvent), true, 2);
  DialogSystem::DialogController::Show(setting);
}

// Base classes go in ahead of the classes built on them: the UI components, then View, then the
// samples that derive from View.
void RegisterViewCoreClasses() {
  RegisterUIComponentClasses();
  DialogSystem::RegisterDialogClasses();
  Engine::ClassRegistry::Register<View>("RavikCommon.View");
  Engine::ClassRegistry::Register<ViewController>("RavikCommon.ViewController");
  Samples::RegisterSampleViewClasses();
}

}  // namespace RavikCommon
