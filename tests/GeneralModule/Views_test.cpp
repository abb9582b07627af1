/*
 * Runs the screen manager through pages, pop-ups, sub-views and static bars in a test world, and
 * then the animation components that move and scale panels. The sample views write a line to a
 * shared log at each step of their life, and the tests compare those lines to prove the order of
 * steps. Much of ViewController is static, so the fixture clears registrations before and after
 * each test and builds a new screen root each time. Some steps run inside the call and others wait
 * for the next frame, so where a Frame() stands between two checks is part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/SampleViews.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Screen.h"
#include "engine/templates/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "tests/support/TestWorld.h"

using namespace RavikCommon;
using Engine::Vector3;
using Korvane::Testing::WorldTest;

namespace {

// Ids for the sample views, tied to their templates in SetUp. The tests use 4242 where they need
// an id without a registration.
constexpr int kPage = 9001, kPageTwo = 9002, kPopUp = 9003, kSubView = 9004, kSlow = 9005;

class ViewsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The classes are registered before the screen root is created, since its template is built
    // from them.
    Engine::RegisterUIClasses();
    RegisterViewCoreClasses();
    // A portrait screen; the walk-out test depends on the height of 1920. TearDown sets the size
    // back because it is global.
    Engine::Screen::SetSize(1080, 1920);
    // Clears what an earlier test may have left, before this test's own entries are added.
    ViewController::ClearAddedRegistrations();
    ViewController::AddRegistration({kPage, "Samples/Views/SamplePage"});
    ViewController::AddRegistration({kPageTwo, "Samples/Views/SamplePageTwo"});
    ViewController::AddRegistration({kPopUp, "Samples/Views/SamplePopUp"});
    ViewController::AddRegistration({kSubView, "Samples/Views/SampleSubView"});
    ViewController::AddRegistration({kSlow, "Samples/Views/SampleSlowView"});
    auto& input = Engine::InputSystem::Install(world());
    // The input system owns the source; the test keeps only a plain pointer to script its touches.
    script_ = &input.SetSource(std::make_unique<Engine::ScriptedInputSource>());
    input.SetEnhancedTouchEnabled(true);
    root_ = ResourcesController::Create("UI/ScreenRoot");
    ASSERT_TRUE(root_);
    // Creating the root must have made its controller the current instance, because the static
    // calls in the tests go through it.
    ASSERT_EQ(ViewController::instance, root_->GetComponent<ViewController>());
    // The stand-in bars take the bars' ids.
    ViewController::TemplateMapping[101] = "Samples/Views/SamplePlayerInfoBar";
    ViewController::TemplateMapping[102] = "Samples/Views/SampleNavigationBar";
    // The log and the held callbacks are static. Emptying them means that a callback found later
    // was stored by this test's own slow view.
    Samples::SampleLog().clear();
    Samples::SlowView::heldPreSetup = nullptr;
    Samples::SlowView::heldShow = nullptr;
  }
  void TearDown() override {
    ViewController::ClearAddedRegistrations();
    ViewController::skipSubPanelAnim = false;
    Engine::Screen::SetSize(1920, 1080);
    WorldTest::TearDown();
  }
  void Frame(int n = 1) { Frames(n); }
  // Returns a copy and empties the log, so each check sees only the lines written since the one
  // before.
  std::vector<std::string> TakeLog() {
    auto out = Samples::SampleLog();
    Samples::SampleLog().clear();
    return out;
  }
  // The tap is set for the current poll count, so the frame that follows picks it up.
  void Tap(Engine::Vector2 p) {
    script_->At(script_->polls()).Tap(1, p);
    Frame();
  }
  // A wrong path fails the check and gives the origin instead of following a null pointer. The
  // object found must have a RectTransform, since the cast does not check it.
  Engine::Vector2 CentreOf(const std::string& path) {
    Engine::Transform* t = root_->transform()->Find(path);
    EXPECT_TRUE(t) << path;
    return t ? Engine::WorldBounds(*static_cast<Engine::RectTransform*>(t)).center() : Engine::Vector2{};
  }

  Engine::ScriptedInputSource* script_ = nullptr;
  Engine::GameObject* root_ = nullptr;
};

using Log = std::vector<std::string>;

TEST(ViewRegistry, TableIdsAndTextForms) {
  EXPECT_EQ(ViewRegistrations().size(), 73u);  // with the equipment level-up screen (33)
  // Comparison with a plain number must work with the id on either side.
  EXPECT_TRUE(ViewIdentifier(17) == 17);
  EXPECT_TRUE(17 == ViewIdentifier(17));
  EXPECT_EQ(ViewInfoAttribute(1, "Landing_View").ToString(), "1: Landing_View");
  auto character = View::GetViewInfo("Character_View");
  // One class can be registered more than once with different assets, so the result is a list and
  // its order matters.
  ASSERT_EQ(character.size(), 2u);
  EXPECT_EQ(character[1].ViewAssetPath(), "Character_PopupView");
  // The asset need not be named after the class, so a path must not be derived from a class name.
  EXPECT_EQ(View::GetViewInfo("ForeverPassReward_View")[0].ViewAssetPath(), "MonthlyPassReward_View");
  // A class without a registration gives an empty list, so callers must check before taking
  // element 0.
  EXPECT_TRUE(View::GetViewInfo("GachaRecord_View").empty());
}

TEST_F(ViewsTest, PageOpensClicksThroughTheEventSystemAndChanges) {
  std::vector<int> changed;
  ViewController::RegisterOnViewChangedCallback([&](ViewIdentifier id) { changed.push_back(id); });
  ViewController::Show(kPage, {}, true, false);  // the first page waits a frame all the same
  // Only these two steps run inside Show; the other three follow after a frame, as the next check
  // proves.
  EXPECT_EQ(TakeLog(), (Log{"SamplePage PreSetup", "SamplePage Setup"}));
  Frame();
  EXPECT_EQ(TakeLog(), (Log{"SamplePage LateSetup", "SamplePage Show", "SamplePage AfterShow"}));
  EXPECT_TRUE(View::isReady);
  EXPECT_EQ(ViewController::CurrentViewId(), kPage);
  Frame();
  // The list made only the rows in view, and filled them.
  auto* row0 = root_->transform()->Find("ViewLayer/SamplePage/List/Content/Row");
  ASSERT_TRUE(row0);
  // The tap goes through scripted input to the button, so layout and hit testing are covered along
  // with the handler.
  Tap(CentreOf("ViewLayer/SamplePage/OpenButton"));
  EXPECT_EQ(TakeLog(), (Log{"SamplePage Button", "SamplePopUp PreSetup", "SamplePopUp Setup"}));
  Frame();
  EXPECT_TRUE(ViewController::IsPopupViewExist(kPopUp));
  TakeLog();
  ViewController::Show(kPageTwo);
  // The old page is dismissed completely before the new one is prepared, and its Dismiss receives
  // the id of the page to come, 9002.
  EXPECT_EQ(TakeLog(), (Log{"SamplePage PreDismiss", "SamplePage Dismiss 9002", "SamplePage AfterDismiss",
                            "SamplePageTwo PreSetup", "SamplePageTwo Setup"}));
  Frame();
  EXPECT_EQ(ViewController::GetLastViewId(), kPage);
  // The pop-up opened in between adds no entry: this callback reports pages only.
  EXPECT_EQ(changed, (std::vector<int>{kPage, kPageTwo}));
}

TEST_F(ViewsTest, ASlowViewHoldsTheChainAndAShowWaitsForIt) {
  ViewController::Show(kSlow);
  // The view keeps the callback that would end its PreSetup, so Setup does not follow until the
  // test calls it.
  EXPECT_EQ(TakeLog(), (Log{"SampleSlowView PreSetup"}));
  ViewController::Show(kPage);  // waits for the change under way
  // Several frames change nothing, because the chain waits for the callback and not for time.
  Frame(3);
  EXPECT_TRUE(TakeLog().empty());
  ASSERT_TRUE(Samples::SlowView::heldPreSetup);
  // Calling it runs Setup at once, without a frame in between.
  Samples::SlowView::heldPreSetup();
  EXPECT_EQ(TakeLog(), (Log{"SampleSlowView Setup"}));
  Frame();
  // Its entrance is held too; the waiting page then closes it.
  Log log = TakeLog();
  // The held entrance does not keep the waiting page back: PreDismiss comes right after Show,
  // before heldShow is called.
  EXPECT_EQ(log[0], "SampleSlowView LateSetup");
  EXPECT_EQ(log[1], "SampleSlowView Show");
  EXPECT_EQ(log[2], "SampleSlowView PreDismiss");
  // Ends the entrance that was still open, after which the change to the waiting page can finish.
  Samples::SlowView::heldShow();
  Frame(2);
  EXPECT_EQ(ViewController::CurrentViewId(), kPage);
}

TEST_F(ViewsTest, ScreenManagerEdgeCases) {
  Engine::LogCapture capture;
  ViewController::Show(kPage);
  Frame();
  // An id without registration logs and keeps the page.
  ViewController::Show(4242);
  EXPECT_EQ(ViewController::CurrentViewId(), kPage);
  EXPECT_EQ(capture.Count(Engine::LogLevel::Error), 1);
  // The current id again is ignored.
  TakeLog();
  ViewController::Show(kPage);
  EXPECT_TRUE(TakeLog().empty());
  // A pop-up waiting for its frame is not listed yet; the one before it closes.
  View* first = ViewController::ShowPopupView(kPopUp, {}, false);
  View* second = ViewController::ShowPopupView(kPopUp);
  // The second pop-up is still waiting, so a lookup by id finds only the first.
  EXPECT_EQ(ViewController::GetPopupView(kPopUp), first);
  Frame();
  std::vector<int> closed;
  ViewController::OnPopUpViewClosed().Subscribe([&](ViewIdentifier id) { closed.push_back(id); });
  ViewController::ClosePopupView(kPopUp);  // the one opened first
  // Closing marks the object and leaves it alive for now, so the pointers can still be read until
  // a later frame.
  EXPECT_TRUE(first->gameObject()->IsDestroyPending());
  EXPECT_FALSE(second->gameObject()->IsDestroyPending());
  // A closing view is not closed again.
  int onClose = 0;
  second->OnClose.Subscribe([&] { ++onClose; });
  ViewController::ShowPopupView(kPopUp, {}, false);
  ViewController::ShowPopupView(kPopUp, {}, false);
  ViewController::CloseAllPopUpView();
  ViewController::CloseAllPopUpView();
  // Still a valid pointer, since no frame has run since the view was closed.
  ViewController::ClosePopupView(second);
  EXPECT_EQ(onClose, 1);
  // One from closing by id, then three from the first CloseAllPopUpView: the second pop-up and the
  // two just opened. The repeated calls add nothing.
  EXPECT_EQ(closed.size(), 4u);
  Frame();
  // Static views: a destroyed view's slot is reused; closing a missing one calls back at once.
  ViewController::ShowStaticView(101, {}, false, false);
  ViewController::ShowStaticView(102, {}, false, false);
  // Destroyed behind the manager's back, which leaves a dead entry in its list of static views.
  Engine::Destroy(ViewController::GetStaticView(101)->gameObject());
  Frame();
  ViewController::ShowStaticView(101, {}, false, false);
  // Still two entries, with 101 in slot 0 again and not appended after 102.
  EXPECT_EQ(ViewController::GetAllStaticView().size(), 2u);
  EXPECT_EQ(ViewController::GetAllStaticView()[0]->viewIdentifier, 101);
  bool called = false;
  ViewController::CloseStaticView(4242, [&] { called = true; });
  EXPECT_TRUE(called);
  // Show(NONE) empties the page without a change event.
  int changes = 0;
  ViewController::RegisterOnViewChangedCallback([&](ViewIdentifier) { ++changes; });
  ViewController::Show(ViewIdentifier::NONE);
  EXPECT_EQ(ViewController::CurrentViewId(), 0);
  EXPECT_EQ(changes, 0);
}

TEST_F(ViewsTest, SubViewChainTellsTheBars) {
  ViewController::ShowStaticView(101, {}, false, false);
  ViewController::ShowStaticView(102, {}, false, false);
  // Lets the bars finish opening, then drops their lines, so that log[0] below belongs to the
  // sub-view.
  Frame();
  TakeLog();
  int shown = 0, dismissed = 0;
  ViewController::RegisterOnSubviewShowedCallback([&] { ++shown; });
  ViewController::RegisterOnAllSubviewDismissedCallback([&] { ++dismissed; });
  ViewController::ShowSubview(kSubView, {}, false);
  Log log = TakeLog();
  // The order is fixed: the navigation bar is told first and switches its home button, then the
  // info bar changes mode.
  EXPECT_EQ(log[0], "SampleNavigationBar OnSubViewShowed 9004");
  EXPECT_EQ(log[1], "SampleNavigationBar HomeButton on");
  EXPECT_EQ(log[2], "SamplePlayerInfoBar SwitchSimpleMode on");
  // A sub-view can be found as a pop-up but sits in a layer of its own.
  EXPECT_EQ(ViewController::GetPopupView(kSubView)->transform()->parent()->gameObject()->name(), "SubViewLayer");
  ViewController::ShowSubview(kPopUp, {}, false);
  // Still 1 with two sub-views stacked: the callback marks the start of the chain, not each
  // further view.
  EXPECT_EQ(shown, 1);
  ViewController::CloseSubview();
  // CloseSubview takes only the top one, so the one below it stays open.
  EXPECT_TRUE(ViewController::IsSubviewOpened(kSubView));
  EXPECT_FALSE(ViewController::IsSubviewOpened(kPopUp));
  // Closed by other means, the top sub-view leaves the stack.
  ViewController::ClosePopupView(kSubView);
  EXPECT_TRUE(ViewController::SubViewStack().empty());
  // A sub-view that cannot be made changes nothing.
  TakeLog();
  ViewController::ShowSubview(4242);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_TRUE(ViewController::SubViewStack().empty());
  // Without a navigation bar the sub-views still work; clearing everything empties the stack.
  ViewController::CloseStaticView(102);
  Frame();
  ViewController::ShowSubview(kSubView, {}, false);
  ViewController::ForceClearAllView();
  EXPECT_FALSE(ViewController::IsSubviewOpened(kSubView));
  // The stack is already empty here, and the call must cope with that.
  ViewController::CloseSubview();
  // Only a lower bound, since the chain is emptied in several ways above and the exact number is
  // not part of the test.
  EXPECT_GE(dismissed, 1);
}

// ---- the UI component base

TEST_F(ViewsTest, UIComponentWalksScalesAndRotates) {
  auto* go = world().CreateGameObject("Panel", root_->transform(), std::make_unique<Engine::RectTransform>());
  auto* ui = go->AddComponent<UIComponent>();
  Frame();
  // A walk-out before any walk-in goes to (-1, -1, -1).
  ui->WalkOut();
  // Thirty frames are more than the walk needs, so the check sees the end position and not a point
  // on the way.
  Frame(30);
  EXPECT_EQ(go->transform()->position(), Vector3(-1, -1, -1));
  // A walk-in whose target lies at its start keeps the previous target, (1, 1, 1) at first.
  ui->WalkIn({5, 5, 0}, {5.1f, 5.1f, 0});
  Frame(30);
  EXPECT_EQ(go->transform()->position(), Vector3(1, 1, 1));
  // Out to the top and back in from the top returns home, also while the game is paused.
  go->transform()->SetPosition({540, 960, 0});
  ui->WalkInFromTop();  // home becomes the walk-in target
  Frame(30);
  ui->WalkOutToTop();
  Frame(30);
  // One and a half screen heights above home: 960 + 1.5 * 1920 = 3840.
  EXPECT_NEAR(go->transform()->position().y, 960 + 1.5f * 1920, 0.01f);
  // With the game clock stopped the walk must still finish, so menus can move while the game is
  // paused.
  world().clock().timeScale = 0;
  ui->WalkInFromTop();
  Frame(30);
  EXPECT_NEAR(go->transform()->position().y, 960, 0.01f);
  world().clock().timeScale = 1;
  // Rotations to 0 from above 180 turn up through 360.
  go->transform()->SetLocalEulerAngles({0, 0, 270});
  float mid = 0;
  ui->RotateTo({0, 0, 0}, 0.2f, true);
  // Six frames fall inside the 0.2 s turn. An angle above 270 there proves that it goes up to 360;
  // the way down through 180 would give less.
  Frame(6);
  mid = go->transform()->localEulerAngles().z;
  EXPECT_GT(mid, 270);
  Frame(30);
  EXPECT_NEAR(go->transform()->localEulerAngles().z, 0, 0.01f);
  go->transform()->SetLocalScale({3, 3, 3});
  ui->ScaleIn();
  // The scale drops to 0 at once and then grows to 1, not back to the 3 set before.
  EXPECT_EQ(go->transform()->localScale(), Vector3(0, 0, 0));
  Frame(30);
  EXPECT_NEAR(go->transform()->localScale().x, 1, 1e-4);
}

TEST_F(ViewsTest, CloseAllPopUpViewClosesTheLastOpenedFirst) {
  std::string order;
  std::vector<View*> views;
  for (int i = 0; i < 3; ++i) {
    View* v = ViewController::ShowPopupView(kPopUp, {}, false);
    ASSERT_TRUE(v);
    // The index is captured by value because the callback runs after the loop, when its variable
    // is gone.
    v->OnClose.Subscribe([&order, i] { order += std::to_string(i); });
    views.push_back(v);
  }
  int closedEvents = 0;
  ViewController::OnPopUpViewClosed().Subscribe([&](ViewIdentifier) { ++closedEvents; });
  ViewController::CloseAllPopUpView();
  EXPECT_EQ(order, "210");
  EXPECT_EQ(closedEvents, 3);
  EXPECT_FALSE(ViewController::IsPopupViewExist(kPopUp));
  for (View* v : views) EXPECT_TRUE(v->gameObject()->IsDestroyPending());
}

TEST_F(ViewsTest, TheSamplePopUpFadesInThroughItsClip) {
  View* popUp = ViewController::ShowPopupView(kPopUp, {}, false);
  ASSERT_TRUE(popUp);
  auto* group = popUp->GetComponent<Engine::CanvasGroup>();
  ASSERT_TRUE(group);
  // The clip's first values apply at once, so the pop-up is not seen at full strength before it
  // fades in.
  EXPECT_FLOAT_EQ(group->alpha, 0);
  Frame(30);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  EXPECT_FLOAT_EQ(popUp->transform()->Find("Label")->localScale().x, 1);
  // Looks at what the canvas really draws, so the group's alpha must have reached the draw command
  // too.
  const Engine::DrawCommand* d = root_->GetComponent<Engine::Canvas>()->drawList().Find("SamplePopUp");
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(d->color.a, 1);
}

TEST_F(ViewsTest, SubViewsClosingNameThePageThroughTheFlowsHook) {
  std::vector<int> named;
  ViewController::SetShowViewNameHook([&](ViewIdentifier id) { named.push_back(id); });
  ViewController::Show(kPage);
  Frame();
  ViewController::ShowSubview(kSubView, {}, false);
  ViewController::ShowSubview(kPopUp, {}, false);
  ViewController::CloseSubview();  // the new top
  ViewController::CloseSubview();  // none left: the page
  // Neither showing the page nor opening sub-views calls the hook. Closing the top one names the
  // sub-view below, and closing the last one names the page.
  EXPECT_EQ(named, (std::vector<int>{kSubView, kPage}));
}

TEST_F(ViewsTest, UIComponentAnimationSweepsBetweenItsAnchoredPositions) {
  auto* go = world().CreateGameObject("Bar", root_->transform(), std::make_unique<Engine::RectTransform>());
  auto* anim = go->AddComponent<UIComponent_Animation>();
  anim->from = {0, -600, 0};
  anim->to = {0, 0, 0};
  anim->easeType = 21;  // linear
  anim->time = 0.5f;
  anim->delay = 0.25f;
  // Reads the position anew on every call, so the checks follow the movement.
  auto y = [&] { return anim->rectT()->anchoredPosition().y; };
  int done = 0;
  anim->WalkIn([&] { ++done; });
  EXPECT_FLOAT_EQ(y(), -600);  // placed at the start at once
  Frame(15);                   // still in the delay
  EXPECT_FLOAT_EQ(y(), -600);
  Frame(15);  // half way through the sweep
  // At 60 frames a second the first 15 frames use up the 0.25 s delay and the next 15 cover half
  // of the 0.5 s sweep, from -600 to -300. One frame moves 20 units, so a tolerance of 25 allows
  // for being one frame off.
  EXPECT_NEAR(y(), -300, 25);
  Frame(30);
  EXPECT_FLOAT_EQ(y(), 0);
  EXPECT_EQ(done, 1);
  anim->WalkOut([&] { ++done; });
  // The walk-out observes the delay too, so the bar still stands at its end position right after
  // the call.
  EXPECT_FLOAT_EQ(y(), 0);
  Frame(60);
  EXPECT_FLOAT_EQ(y(), -600);  // back where the walk-in started
  EXPECT_EQ(done, 2);
  // A walk-in started during another stops the first: only the new one completes.
  anim->WalkIn([&] { done += 10; });
  Frame(20);
  anim->WalkIn([&] { done += 100; });
  Frame(60);
  // 2 from before plus 100 from the second walk-in. If the stopped one had also completed, the sum
  // would be 112.
  EXPECT_EQ(done, 102);
}

// A scene root that lends its layers to the screen manager.
class LayerRoot : public Engine::Component, public IViewLayerSource {
 public:
  using Extends = Engine::Extends<LayerRoot, Engine::Component>;
  Engine::Ref<Engine::RectTransform> pages, bars, popUps, dialogs;
  // Presents the four references to the visitor by name, after those of the base. The test below
  // needs a copied root whose fields point to the copy's own children, so a new layer field
  // belongs in this list too.
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("pages", pages);
    v("bars", bars);
    v("popUps", popUps);
    v("dialogs", dialogs);
  }
  Engine::RectTransform* ViewLayer() const override { return pages.get(); }
  Engine::RectTransform* StaticViewLayer() const override { return bars.get(); }
  Engine::RectTransform* PopupViewLayer() const override { return popUps.get(); }
  Engine::RectTransform* DialogLayer() const override { return dialogs.get(); }

 protected:
  // The component only holds references and has nothing to do per frame.
  bool ReceivesUpdates() const override { return false; }
};

// Starts from the plain world, because the ViewsTest setup would create a screen root with another
// controller.
class SceneRootLayersTest : public WorldTest {};

TEST_F(SceneRootLayersTest, TheManagerTakesTheSceneRootsLayersWhenAsked) {
  Engine::RegisterUIClasses();
  RegisterViewCoreClasses();
  Engine::ClassRegistry::Register<LayerRoot>("Tests.LayerRoot");
  auto rect = [&](const char* name, Engine::Transform* parent) {
    return world().CreateGameObject(name, parent, std::make_unique<Engine::RectTransform>());
  };
  Engine::GameObject* src = rect("Root", nullptr);
  auto* layers = src->AddComponent<LayerRoot>();
  // The fallback layer, which the controller should give up when a scene root is present and keep
  // when there is none.
  auto* own = static_cast<Engine::RectTransform*>(rect("Own", src->transform())->transform());
  const char* names[] = {"Pages", "Bars", "PopUps", "Dialogs"};
  Engine::Ref<Engine::RectTransform>* fields[] = {&layers->pages, &layers->bars, &layers->popUps, &layers->dialogs};
  // Names and fields are matched by index, so both arrays must keep the same order.
  for (int i = 0; i < 4; ++i) *fields[i] = static_cast<Engine::RectTransform*>(rect(names[i], src->transform())->transform());
  auto* vc = src->AddComponent<ViewController>();
  // All four layers start on the same object, so any one that is not taken over shows up in the
  // checks below.
  vc->viewLayer_T = vc->staticViewLayer_T = vc->popupViewLayer_T = vc->dialogLayer_T = own;
  vc->getViewLayerFromGameBase = true;
  vc->gameBase = Engine::Ref<IViewLayerSource>(layers, layers);
  // A copy wakes with its fields filled in, as a template instance does.
  Engine::GameObject* copy = Engine::Instantiate(src);
  auto* made = copy->GetComponent<ViewController>();
  ASSERT_EQ(ViewController::instance, made);
  // Compared with the children of the copy, not of the source: the layers must come from the
  // copy's own scene root.
  EXPECT_EQ(made->viewLayer_T.get(), copy->transform()->Find("Pages"));
  EXPECT_EQ(made->staticViewLayer_T.get(), copy->transform()->Find("Bars"));
  EXPECT_EQ(made->popupViewLayer_T.get(), copy->transform()->Find("PopUps"));
  EXPECT_EQ(made->dialogLayer_T.get(), copy->transform()->Find("Dialogs"));
  // Asked without a scene root, it warns and keeps its own.
  vc->gameBase = nullptr;
  // The capture must exist before the copy is made, since the warning is logged as the new
  // controller wakes. Its flag to ask the scene root is still set.
  Engine::LogCapture log;
  Engine::GameObject* lone = Engine::Instantiate(src);
  EXPECT_TRUE(log.Contains("no scene root"));
  EXPECT_EQ(lone->GetComponent<ViewController>()->viewLayer_T.get(), lone->transform()->Find("Own"));
}

}  // namespace
