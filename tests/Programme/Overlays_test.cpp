#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/UI/FocusMask.h"
#include "Programme/UI/QuickMessage_View.h"
#include "Programme/UI/ScreenCovers.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/Programme/ScreenFixture.h"

using namespace Game;
using RavikCommon::ViewController;

namespace {

class OverlaysTest : public Korvane::Testing::ScreenTest {
 protected:
  template <class T>
  T* Overlay(const char* path) {
    auto* t = root_->transform()->Find(path);
    EXPECT_TRUE(t) << path;
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
  }
  // Frames until `done` turns true; the seconds that took (1/60 s frames).
  float SecondsUntil(const bool& done, float limit = 5) {
    int frames = 0;
    while (!done && frames < limit * 60) {
      Frames(1);
      ++frames;
    }
    return frames / 60.0f;
  }
};

TEST_F(OverlaysTest, LoadingCoverTimes) {
  auto* cover = Overlay<KorvaneLoadingCover>("LoadingCover");
  ASSERT_TRUE(cover);
  auto* panel = static_cast<Engine::RectTransform*>(root_->transform()->Find("LoadingCover/Panel"));
  bool in = false, out = false;
  cover->FadeIn([&] { in = true; }, 0.5f);
  EXPECT_TRUE(cover->blocking());
  EXPECT_NEAR(panel->anchoredPosition().x, 5 * 1080, 1e-3);  // swept in from the upper right
  EXPECT_NEAR(SecondsUntil(in), 0.7f, 0.02f);
  EXPECT_NEAR(panel->anchoredPosition().magnitude(), 0, 1e-3);
  cover->FadeOut([&] { out = true; }, 0);
  EXPECT_FALSE(cover->blocking());
  EXPECT_NEAR(SecondsUntil(out), 0.2f, 0.02f);
  EXPECT_NEAR(panel->anchoredPosition().x, -5 * 1080, 1e-3);
  // Centred already: it stays put and only the wait runs.
  panel->SetAnchoredPosition({3, 0});
  in = false;
  cover->FadeIn([&] { in = true; }, 0.5f);
  EXPECT_NEAR(panel->anchoredPosition().x, 3, 1e-3);
  EXPECT_NEAR(SecondsUntil(in), 0.7f, 0.02f);
  // In and out: 1.2 and 2.4 with a wait of 1; touches pass again from the fade-out.
  panel->SetAnchoredPosition({-5400, -9600});
  std::vector<float> at;
  int frames = 0;
  bool done = false;
  cover->FadeInOut(
      1, [&] { at.push_back(frames / 60.0f); }, [&] {
        at.push_back(frames / 60.0f);
        done = true;
      });
  while (!done && frames < 300) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[0], 1.2f, 0.02f);
  EXPECT_NEAR(at[1], 2.4f, 0.02f);
  EXPECT_FALSE(cover->blocking());
  // Landmark variants fade the panel's alpha.
  in = false;
  cover->LandmarkFadeIn([&] { in = true; }, 0);
  EXPECT_NEAR(SecondsUntil(in), 0.2f, 0.02f);
  EXPECT_NEAR(Overlay<Engine::Image>("LoadingCover/Panel")->alpha(), 1, 1e-4);
}

TEST_F(OverlaysTest, GridCoverTilesAndGroups) {
  auto* grid = Overlay<GridCover>("GridCover");
  ASSERT_TRUE(grid);
  Frames(1);  // the root canvas takes the screen's size
  grid->Setup();
  EXPECT_EQ(grid->unitList1.size(), 32u);  // cell 270: 8 rows of 4
  EXPECT_EQ(grid->unitList2.size(), 45u);  // 9 rows of 5
  EXPECT_FLOAT_EQ(grid->gridLayout1->cellSize.x, 270);
  grid->Setup();  // the same counts: nothing new
  EXPECT_EQ(grid->unitList1.size(), 32u);
  // Unscaled: runs while the game is paused.
  Engine::Time::SetTimeScale(0);
  struct Row {
    int shown;
    size_t groups;
    float lastGroup, callback;
  };
  for (Row r : {Row{0, 0, 0, 0.5f}, Row{3, 3, 0.08f, 0.62f}}) {
    for (size_t i = 0; i < grid->unitList1.size(); ++i) grid->unitList1[i]->gameObject()->SetActive(static_cast<int>(i) < r.shown);
    for (auto& u : grid->unitList2) u->gameObject()->SetActive(false);
    bool done = false;
    grid->FadeIn([&] { done = true; }, 0.5f);
    EXPECT_EQ(grid->groupList.size(), r.groups);
    if (r.groups) {
      GridCoverUnit* last = grid->groupList.back().front().get();
      Wait(r.lastGroup - 0.01f);
      EXPECT_EQ(last->image->alpha(), 0);
      Wait(0.03f);
      EXPECT_EQ(last->image->alpha(), 1);
    }
    float t = SecondsUntil(done) + (r.groups ? r.lastGroup + 0.02f : 0);
    EXPECT_NEAR(t, r.callback, 0.03f) << r.shown;
    done = false;
    grid->FadeOut([&] { done = true; }, 0);
    EXPECT_EQ(grid->groupList.size(), 10u);
    EXPECT_NEAR(SecondsUntil(done), GridCover::IconFadeTime, 0.02f);
    EXPECT_FALSE(grid->gameObject()->activeSelf());
  }
  // A new fade kills the one before: its callback never comes.
  bool killed = false, second = false;
  grid->FadeIn([&] { killed = true; }, 0.2f);
  grid->FadeIn([&] { second = true; }, 0.2f);
  Wait(1);
  EXPECT_FALSE(killed);
  EXPECT_TRUE(second);
  // In and out: covered after the fade-in and half the wait, clear after the fade-out.
  bool in = false, out = false;
  grid->FadeInOut(1, [&] { in = true; }, [&] { out = true; });
  float tIn = SecondsUntil(in);
  EXPECT_NEAR(tIn, 3 * GridCover::GroupDelayTime + 0.5f, 0.03f);
  EXPECT_FALSE(out);
  EXPECT_NEAR(tIn + SecondsUntil(out), 3 * GridCover::GroupDelayTime + 0.5f + 0.5f + GridCover::IconFadeTime, 0.03f);
  EXPECT_FALSE(grid->gameObject()->activeSelf());
}

TEST_F(OverlaysTest, VenetianBlindSlatsAndTimes) {
  auto* blind = Overlay<VenetianBlind>("VenetianBlind");
  ASSERT_TRUE(blind);
  Frames(1);
  blind->Setup();
  EXPECT_EQ(blind->unitList.size(), 17u);  // 1920 / 120 + 1
  Engine::Time::SetTimeScale(0);
  bool done = false;
  blind->FadeIn([&] { done = true; }, 0);
  EXPECT_TRUE(blind->gameObject()->activeSelf());
  EXPECT_NEAR(SecondsUntil(done), 0.39f, 0.02f);
  EXPECT_NEAR(blind->unitList[0]->progress, 1, 1e-4);
  EXPECT_NEAR(blind->verticaLayout->spacing, 0, 1e-4);
  done = false;
  blind->FadeOut([&] { done = true; }, 0);
  EXPECT_NEAR(SecondsUntil(done), 0.39f, 0.02f);
  EXPECT_FALSE(blind->gameObject()->activeSelf());
  EXPECT_NEAR(blind->verticalRoot->anchoredPosition().y, 300, 1e-3);

  auto* slat = blind->unitList[0].get();
  slat->SetProgress(2);
  EXPECT_FLOAT_EQ(slat->image->fillAmount(), 1);
  EXPECT_EQ(slat->image->color(), slat->onColor);
  slat->SetProgress(-1);
  EXPECT_FLOAT_EQ(slat->image->fillAmount(), 0.1f);
  EXPECT_EQ(slat->image->color(), slat->offColor);

  // A slat template without height would need endless slats: none, with a warning.
  Engine::LogCapture log;
  blind->unitTemplate->root->SetSizeDelta({0, 0});
  blind->Setup();
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
  for (auto& u : blind->unitList) EXPECT_FALSE(u->gameObject()->activeSelf());
}

TEST_F(OverlaysTest, ScreenCoverHalvesMeetAndPart) {
  bool closed = false, opened = false;
  ScreenCover_View::Param param{[&] { closed = true; }, {}, [&] { opened = true; }};
  Frames(1);  // the screen root takes the screen's size
  auto* view = dynamic_cast<ScreenCover_View*>(ViewController::ShowPopupView(10001, param, false));
  ASSERT_TRUE(view);
  EXPECT_NEAR(view->coverL_DeltaX, -540, 1e-3);
  EXPECT_NEAR(SecondsUntil(closed), 0.75f, 0.03f);
  EXPECT_NEAR(view->coverR_T->anchoredPosition().x, 0, 1e-3);
  ViewController::ClosePopupView(view);
  EXPECT_NEAR(SecondsUntil(opened), 0.5f, 0.03f);
}

TEST_F(OverlaysTest, QuickMessageArrivesStaysAndClosesItselfWhilePaused) {
  Engine::Time::SetTimeScale(0);
  auto* toast = dynamic_cast<QuickMessage_View*>(ViewController::ShowPopupView(201, std::string("Copied"), false));
  ASSERT_TRUE(toast);
  Engine::Ref<QuickMessage_View> ref(toast);
  EXPECT_EQ(toast->label->text(), "Copied");
  auto* bg = toast->bg->rectTransform();
  EXPECT_NEAR(bg->anchoredPosition().y, -100, 1e-3);
  Wait(0.28f);
  EXPECT_LT(bg->anchoredPosition().y, 0);
  Wait(0.05f);
  EXPECT_NEAR(bg->anchoredPosition().y, 0, 1e-3);
  EXPECT_NEAR(toast->canvasGroup->alpha, 1, 1e-4);
  Wait(0.95f);  // 1.28
  EXPECT_FALSE(toast->isClosing());
  Wait(0.05f);  // 1.33
  EXPECT_TRUE(toast->isClosing());
  Wait(0.35f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(ViewController::IsPopupViewExist(201));
}

TEST_F(OverlaysTest, FocusMaskLiftsOneButtonAboveTheDarkening) {
  auto* widgets = RavikCommon::ResourcesController::Create("Samples/Views/SampleWidgets", Layer("ViewLayer"));
  ASSERT_TRUE(widgets);
  auto* mask = root_->GetComponentInChildren<FocusMask>(true);
  ASSERT_TRUE(mask);
  Frames(1);
  auto* plain = static_cast<Engine::RectTransform*>(widgets->transform()->Find("Plain"));
  auto* scaled = widgets->transform()->Find("Scaled");
  int plainClicks = 0, scaledClicks = 0;
  plain->gameObject()->GetComponent<RavikCommon::ButtonExBase>()->Setup([&] { ++plainClicks; });
  scaled->gameObject()->GetComponent<RavikCommon::ButtonExBase>()->Setup([&] { ++scaledClicks; });

  FocusMask::SetFocus_Static(plain);  // no mask registered yet: nothing
  EXPECT_FALSE(FocusMask::IsLifted(plain->gameObject()));
  mask->SetFocus(plain);
  EXPECT_EQ(FocusMask::instance.get(), mask);
  EXPECT_TRUE(FocusMask::IsLifted(plain->gameObject()));
  Wait(0.3f);
  EXPECT_NEAR(mask->Mask->color().a, 0.7f, 1e-3);
  Tap(scaled);
  Tap(plain);
  EXPECT_EQ(scaledClicks, 0);
  EXPECT_EQ(plainClicks, 1);
  // The lifted button draws in a list of its own above the mask's.
  auto* lift = plain->gameObject()->GetComponent<Engine::Canvas>();
  ASSERT_TRUE(lift);
  EXPECT_EQ(lift->drawList().sortingOrder, 60);  // over the pages, under the covers (100)
  EXPECT_TRUE(lift->drawList().Find("Plain"));
  EXPECT_LT(mask->GetComponent<Engine::Canvas>()->drawList().sortingOrder, 60);
  EXPECT_EQ(plain->gameObject()->layer(), Engine::LayerMask::NameToLayer("UI"));

  // Arrow over the middle of the top edge: 100 to the right of a (0, 0) pivot of a 200-wide
  // target; 50 above the centre of one 40 high (the bob adds 20 sin 5t).
  struct Row {
    Engine::Vector2 pivot, size, offset;
  };
  for (Row r : {Row{{0, 0}, {200, 40}, {100, 100}}, Row{{0.5f, 0.5f}, {240, 40}, {0, 50}}, Row{{0.5f, 0}, {240, 300}, {0, 300}}}) {
    plain->SetPivot(r.pivot);
    plain->SetSizeDelta(r.size);
    mask->UpdateFocus();
    float bob = 20 * std::sin(5 * Engine::Time::time());
    Engine::Vector3 p = plain->position(), a = mask->Arrow->position();
    EXPECT_NEAR(a.x - p.x, r.offset.x, 1e-2);
    EXPECT_NEAR(a.y - p.y - bob, r.offset.y, 1e-2);
  }

  // The same target twice stays lifted once; black screen keeps the dark and drops the lift.
  mask->SetFocus(plain);
  EXPECT_EQ(plain->gameObject()->GetComponents<Engine::Canvas>().size(), 1u);
  mask->ShowBlackScreen();
  EXPECT_FALSE(FocusMask::IsLifted(plain->gameObject()));
  EXPECT_FALSE(mask->Arrow->gameObject()->activeSelf());
  EXPECT_EQ(plain->gameObject()->layer(), 0);
  Frames(1);
  Tap(plain);
  EXPECT_EQ(plainClicks, 1);
  mask->Disable();
  mask->Disable();  // a second release takes nothing more
  Wait(0.3f);
  EXPECT_FALSE(mask->gameObject()->activeSelf());
  EXPECT_FALSE(mask->focusingObject);
  Wait(0.3f);
  Tap(plain);
  EXPECT_EQ(plainClicks, 2);

  // A canvas the target had stays; the lift only changes its sorting and gives it back.
  auto* own = scaled->gameObject()->AddComponent<Engine::Canvas>();
  own->sortingOrder = 3;
  mask->SetFocus(static_cast<Engine::RectTransform*>(scaled));
  EXPECT_EQ(own->sortingOrder, 60);
  mask->Disable();
  EXPECT_TRUE(scaled->gameObject()->GetComponent<Engine::Canvas>());
  EXPECT_EQ(own->sortingOrder, 3);
  EXPECT_FALSE(own->overrideSorting);
}

}  // namespace
