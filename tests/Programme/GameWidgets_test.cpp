/*
 * Drives small interface widgets (tabs, bars, stars, counters, tweens, safe area, quad corners,
 * sprite frames) and reads back what they show. The widget tests work on one sample view, created
 * again under the view layer for each test and searched by path through W, Fill and LabelText. A
 * test sets state on a widget, lets time pass with Frames or Wait, then checks labels, anchors or
 * vertices. Steps inside a test depend on one another, because a bar, a label or the global time
 * scale keeps what an earlier step left in it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GeneralModule/Scripts/Utils/SafeAreaRect.h"
#include "GeneralModule/UIComponent/ModifyCanvasRendererQuad.h"
#include "GeneralModule/UIComponent/UIAnimationHelpers.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/UI/GameConfigAssets.h"
#include "Programme/UI/ProgressBars.h"
#include "Programme/UI/ToggleEXWithRankLock.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteAtlasManager.h"
#include "tests/Programme/ScreenFixture.h"

using namespace Game;

namespace {

// Keeps the root of the sample view, which the helpers below use as the start of every path.
// GoogleTest builds a new fixture object for each test, so widget state does not pass from one
// test to the next through widgets_.
class GameWidgetsTest : public Korvane::Testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    widgets_ = RavikCommon::ResourcesController::Create("Samples/Views/SampleGameWidgets", Layer("ViewLayer"));
    // A fatal failure here makes GoogleTest skip the test body, so the helpers do not run on a
    // null root.
    ASSERT_TRUE(widgets_);
    Frames(1);
  }
  template <class T>
  T* W(const std::string& path) {
    return Get<T>(widgets_, path);
  }
  // The part defaults to the main fill; pass "Shadow" or "Injury" for the other images laid under
  // the same bar.
  Engine::Image* Fill(const std::string& bar, const char* part = "Fill") { return W<Engine::Image>(bar + "/" + part); }
  std::string LabelText(const std::string& bar) { return W<Engine::Text>(bar + "/Label")->text(); }
  Engine::GameObject* widgets_ = nullptr;
};

TEST_F(GameWidgetsTest, RankLockedTabShowsItsRankAndTakesNoClicks) {
  auto* tab = W<ToggleEXWithRankLock>("RankTab");
  ASSERT_TRUE(tab);
  // Rank 3 is below the 5 that the lock text names, so the tab must stay closed.
  RuntimeData::UserData()->rank = 3;
  int asked = 0;
  tab->Setup([&](bool) { ++asked; });
  EXPECT_TRUE(Find(widgets_, "RankTab/Locked")->gameObject()->activeSelf());
  EXPECT_EQ(W<Engine::Text>("RankTab/Locked/Text")->text(), "Unlocks at rank 5");
  Tap(Find(widgets_, "RankTab"));
  EXPECT_EQ(asked, 0);
  // At the rank the panel goes and clicks ask the owner.
  RuntimeData::UserData()->rank = 5;
  // Setup runs again because the rank was changed behind the tab's back. Both callbacks raise the
  // same counter, so a final count of 1 also shows that one tap does not reach two listeners.
  tab->Setup([&](bool) { ++asked; });
  EXPECT_FALSE(Find(widgets_, "RankTab/Locked")->gameObject()->activeSelf());
  Tap(Find(widgets_, "RankTab"));
  EXPECT_EQ(asked, 1);
}

TEST_F(GameWidgetsTest, BarsFillByTheirOwnRule) {
  auto* bar = W<UIProgressBar>("Bar");
  bar->Setup(0, 100);
  // Set-up shows the minimum at once, label included, even when the fill already reads it.
  EXPECT_EQ(bar->CurrentValue(), 0);
  EXPECT_EQ(LabelText("Bar"), "0/100");
  // Without animation the label takes the plain float texts.
  bar->SetUpdateTime(0);
  bar->Refresh(50);
  EXPECT_FLOAT_EQ(Fill("Bar")->fillAmount(), 0.5f);
  EXPECT_EQ(LabelText("Bar"), "50/100");
  bar->Refresh(12.5f);
  EXPECT_EQ(LabelText("Bar"), "12.5/100");
  // An animated change goes through the formatter; the shadow trails by its delay.
  bar->SetUpdateTime(0.3f);
  bar->Refresh(80);
  // At 0.2 s the 0.3 s change from 12.5 to 80 is still under way, which is when the fill must lead
  // the shadow. The next wait brings the total to 0.5 s, enough for both to settle.
  Wait(0.2f);
  EXPECT_GT(Fill("Bar")->fillAmount(), Fill("Bar", "Shadow")->fillAmount());
  Wait(0.3f);
  EXPECT_FLOAT_EQ(Fill("Bar")->fillAmount(), 0.8f);
  EXPECT_FLOAT_EQ(Fill("Bar", "Shadow")->fillAmount(), 0.8f);
  EXPECT_EQ(LabelText("Bar"), "80/100");
  // The value the fill already shows changes nothing unless forced.
  Fill("Bar")->SetFillAmount(0.3f);
  bar->Refresh(30);
  EXPECT_EQ(bar->CurrentValue(), 80);
  bar->Refresh(30, true, true);
  EXPECT_EQ(bar->CurrentValue(), 30);
  // Out of range, NaN and a zero maximum.
  bar->SetUpdateTime(0);
  bar->Refresh(250);
  EXPECT_EQ(bar->CurrentValue(), 100);
  // NaN ends as the minimum, 0, where the 250 before it was cut to the maximum, 100.
  bar->Refresh(std::nanf(""));
  EXPECT_EQ(bar->CurrentValue(), 0);
  // The T variants take a fraction of the range instead of a value. A fraction of 2 ends at 1, and
  // the forced form carries the shadow along.
  bar->RefreshT(-3);
  bar->ForceRefreshT(2);
  EXPECT_FLOAT_EQ(Fill("Bar", "Shadow")->fillAmount(), 1.0f);
  // With equal limits the fraction would be 0 divided by 0; the bar must report 0 instead.
  bar->Setup(0, 0);
  EXPECT_EQ(bar->CurrentT(), 0);
  // A bar refreshed before any set-up counts with the default formatter.
  auto* fresh = W<UIProgressBar>("SlicedFilledBar");
  fresh->Refresh(1);
  // No update time was set on this bar, so the change is animated and the label is complete after
  // the wait.
  Wait(0.4f);
  EXPECT_EQ(LabelText("SlicedFilledBar"), "1/1");

  // One case of the sliced bar: the pivot, the fraction asked for, and the left and right anchors
  // expected. The anchors follow lo = pivot * (1 - t) and hi = lo + t, so pivot 1 with t 0.25
  // gives 0.75 to 1. A pivot of -2 counts as 0.
  struct Row {
    float pivot, t, lo, hi;
  };
  auto* sliced = W<UIProgressBar_SlicedImage>("SlicedBar");
  sliced->SetUpdateTime(0);
  sliced->Setup(0, 1);
  auto* rt = Fill("SlicedBar")->rectTransform();
  for (Row r : {Row{0, 0.25f, 0, 0.25f}, Row{1, 0.25f, 0.75f, 1}, Row{0.5f, 0.5f, 0.25f, 0.75f}, Row{-2, 0.4f, 0, 0.4f}}) {
    rt->SetPivot({r.pivot, 0.5f});
    // Force is needed here: the second row asks for 0.25 while the right anchor still reads 0.25
    // from the first, so a plain Refresh would see no change and keep the old anchors.
    sliced->Refresh(r.t, true, true);
    EXPECT_NEAR(rt->anchorMin().x, r.lo, 1e-5) << r.pivot;
    EXPECT_NEAR(rt->anchorMax().x, r.hi, 1e-5) << r.pivot;
    // The amount read back is the right anchor, not the filled length: at pivot 1 and t 0.25 it is
    // 1.
    EXPECT_NEAR(sliced->GetGrapicFillAmount(Fill("SlicedBar")), r.hi, 1e-5);
  }
  // The sliced-filled variant sizes a plain image by the width taken at set-up.
  auto* widthBar = W<UIProgressBar_SlicedFilledImage>("SlicedFilledBar");
  widthBar->SetUpdateTime(0);
  widthBar->Setup(0, 10);
  EXPECT_FLOAT_EQ(widthBar->fillBarWidth, 600);
  // 4 of 10 is 0.4, and 0.4 of the stored 600 is 240. Reading back divides by the stored width
  // again, so fillBarWidth must stay the full width and not follow the shrinking image.
  widthBar->Refresh(4);
  EXPECT_NEAR(Fill("SlicedFilledBar")->rectTransform()->rect().width, 240, 1e-3);
  EXPECT_NEAR(widthBar->GetGrapicFillAmount(Fill("SlicedFilledBar")), 0.4f, 1e-5);
}

TEST_F(GameWidgetsTest, HealthBarShakesOnLossesAboveThreePercent) {
  auto* hp = W<UIHPBar>("HPBar");
  auto* go = world().CreateGameObject("Hero");
  auto* character = go->AddComponent<Ravik::GamePlay::CharacterBase>();
  auto data = std::make_shared<Data::CharacterData>();
  data->baseHP = 1000;
  data->currentHP = 1000;
  data->injuredHP = 100;
  // The data has to be in place before Setup, which takes the starting 1000 from it.
  character->characterData = data;
  hp->Setup(character);
  EXPECT_EQ(hp->CurrentValue(), 1000);
  // The shakes column is a running total, not a count for the row. Three percent is taken from the
  // base 1000: a loss of 30 is exactly the limit and does not shake, 31 does. Against the reduced
  // 900 the limit would be 27 and the first row would shake.
  struct Row {
    float delta;
    int shakes;
  };
  for (Row r : {Row{-30, 0}, Row{-31, 1}, Row{-500, 2}, Row{0, 2}}) {
    data->currentHP += static_cast<int>(r.delta);
    hp->OnCharacterHpUpdate(character, static_cast<float>(data->currentHP), r.delta);
    EXPECT_EQ(hp->shakes, r.shakes) << r.delta;
  }
  // 1000 - 30 - 31 - 500 leaves 439. The number after the slash is the base less the injured part,
  // 1000 - 100 = 900.
  EXPECT_EQ(W<Engine::Text>("HPBar/HPText")->text(),
            "<size=28><b>439</b></size><size=20>/900</size>");
  auto* injury = Fill("HPBar", "Injury")->rectTransform();
  // The injured part is drawn as a share of the base: 100 / 1000 = 0.1 of the width.
  EXPECT_NEAR(injury->anchorMax().x - injury->anchorMin().x, 0.1f, 1e-5);
  // A zero maximum neither shakes nor divides by zero.
  data->baseHP = 0;
  hp->OnCharacterHpUpdate(character, 0, -10);
  EXPECT_EQ(hp->shakes, 2);
}

TEST_F(GameWidgetsTest, StarsCountersAndResources) {
  auto* panel = W<StarPanel>("Stars");
  ASSERT_TRUE(panel);
  // Asked maximum and lit count, then what must be visible. The lit count is held between 0 and
  // the maximum, so 7 of 5 lights 5 and -1 lights none.
  struct Row {
    int max, on, shown, lit;
  };
  for (Row r : {Row{5, 7, 5, 5}, Row{3, -1, 3, 0}, Row{4, 2, 4, 2}}) {
    panel->Setup(r.max, r.on);
    int shown = 0, lit = 0;
    for (auto& s : panel->starList) {
      shown += s->gameObject()->activeSelf();
      // A star counts as lit when it is also shown, so whatever a hidden star still holds in IsOn
      // cannot disturb the total.
      lit += s->gameObject()->activeSelf() && s->IsOn;
    }
    EXPECT_EQ(shown, r.shown) << r.max << "," << r.on;
    EXPECT_EQ(lit, r.lit) << r.max << "," << r.on;
  }
  // The rows asked for 5, 3 and 4 stars, yet the list still holds 5: spare stars are hidden and
  // kept for the next Setup.
  EXPECT_EQ(panel->starList.size(), 5u);
  Engine::LogCapture log;
  panel->Setup(2147483647, 1);  // a table number at the edge of its type
  EXPECT_EQ(panel->starList.size(), static_cast<size_t>(StarPanel::MaxStars));
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
  panel->Setup(5, 5);
  panel->FlashStarAt(3);
  EXPECT_TRUE(panel->starList[3]->flashTweener.IsActive());
  panel->FlashStarAt(9);  // off the list: nothing
  // Switching a star ends its running flash, so the tween cannot go on changing a star whose state
  // was just set.
  panel->starList[3]->Switch(true);
  EXPECT_FALSE(panel->starList[3]->flashTweener.IsActive());

  // 1000 in 1.4 s from 0: steps of 72 every 0.1 s of real time, 14 steps, exactly 1000.
  Engine::Time::SetTimeScale(0);
  auto* count = W<DigitJumpText>("Count");
  auto* label = W<Engine::Text>("Count");
  count->Setup(1000, 1.4f, 0);
  std::vector<std::string> shown{label->text()};
  for (int frame = 0; frame < 120; ++frame) {
    Frames(1);
    // Records a text when it differs from the last one, so the list holds the steps whatever
    // number of frames falls into each.
    if (label->text() != shown.back()) shown.push_back(label->text());
  }
  ASSERT_EQ(shown.size(), 15u);  // 0, then 14 steps
  // 1000 over 14 steps is 71.4, rounded up to 72. Thirteen steps give 936, and the fourteenth
  // would give 1008 but stops at the target.
  EXPECT_EQ(shown[1], "72");
  EXPECT_EQ(shown[13], "936");
  EXPECT_EQ(shown[14], "1000");
  count->Setup(5, 0, 0);  // no time: the target at once
  EXPECT_EQ(label->text(), "5");

  auto* resource = W<UpgradeResourceUnit>("Resource");
  int refreshed = 0;
  resource->Setup(3, 12, [&] { ++refreshed; }, {});
  EXPECT_EQ(W<Engine::Text>("Resource/Amount")->text(), "x3");
  EXPECT_EQ(W<Engine::Text>("Resource/Max")->text(), "12");
  // The count of 1 afterwards also shows that Setup stored the callback without calling it.
  resource->RefreshAction();
  EXPECT_EQ(refreshed, 1);
}

TEST_F(GameWidgetsTest, NumberRollAndLastNumber) {
  struct Row {
    const char* text;
    int number;
  };
  // The rows fit a number standing at the start or the end of the text, with a trailing space
  // ignored. A number enclosed by other characters, as in "x120 pts" or "(+45)", gives 0, and so
  // does one too large for an int.
  for (Row r : {Row{"ATK +120", 120}, Row{"120 pts", 120}, Row{"x120 pts", 0}, Row{"", 0}, Row{"none", 0},
                Row{"HP 99999999999", 0}, Row{"(+45)", 0}, Row{"ATK +120 ", 120}, Row{"7", 7}}) {
    EXPECT_EQ(StatNumberTweenUtil::ExtractLastNumber(r.text), r.number) << r.text;
  }
  auto* label = W<Engine::Text>("Count");
  Engine::Tweener slot;
  label->SetText("ATK +100");
  // With no start value given, the start is read from the label. It already says 100, so there is
  // nothing to roll and the returned tween tests false.
  EXPECT_FALSE(StatNumberTweenUtil::PlayIntTween(label, std::nullopt, 100, "ATK +{0}", slot, 0.45f,
                                                 Engine::Ease::EaseOutQuad, true));
  EXPECT_EQ(label->text(), "ATK +100");
  // An empty label reads as 0, which equals the target, yet the text must still be written or the
  // label would stay blank.
  label->SetText("");
  StatNumberTweenUtil::PlayIntTween(label, std::nullopt, 0, "HP +{0}", slot, 0.45f, Engine::Ease::EaseOutQuad, true);
  EXPECT_EQ(label->text(), "HP +0");
  label->SetText("ATK +100");
  Engine::Time::SetTimeScale(0);  // unscaled
  auto tw = StatNumberTweenUtil::PlayIntTween(label, std::nullopt, 150, "ATK +{0}", slot, 0.45f,
                                              Engine::Ease::EaseOutQuad, true);
  EXPECT_TRUE(tw.IsActive());
  EXPECT_TRUE(slot == tw);
  // 0.2 s lies inside the 0.45 s roll, so the number must be strictly between both ends. The wait
  // after it passes the end while the bounce is still running.
  Wait(0.2f);
  int mid = StatNumberTweenUtil::ExtractLastNumber(label->text());
  EXPECT_GT(mid, 100);
  EXPECT_LT(mid, 150);
  Wait(0.3f);
  EXPECT_EQ(label->text(), "ATK +150");
  EXPECT_GT(label->transform()->localScale().x, 1.0f);  // the bounce after a rise
  Wait(0.4f);
  EXPECT_NEAR(label->transform()->localScale().x, 1.0f, 1e-4);
}

TEST_F(GameWidgetsTest, SafeAreaAndQuadCorners) {
  struct Row {
    Engine::Rect area;
    float minY, maxY;
  };
  // Anchors are the area's edges over the screen size: 120 / 2400 = 0.05 and (120 + 2200) / 2400 =
  // 0.966667.
  for (Row r : {Row{{0, 0, 1080, 2400}, 0, 1}, Row{{0, 120, 1080, 2200}, 0.05f, 0.966667f}}) {
    Engine::Vector2 mn, mx;
    RavikCommon::SafeAreaRect::Anchors(r.area, 1080, 2400, mn, mx);
    EXPECT_NEAR(mn.x, 0, 1e-5);
    EXPECT_NEAR(mx.x, 1, 1e-5);
    EXPECT_NEAR(mn.y, r.minY, 1e-5);
    EXPECT_NEAR(mx.y, r.maxY, 1e-5);
  }
  Engine::Vector2 mn, mx;
  RavikCommon::SafeAreaRect::Anchors({0, 0, 0, 0}, 0, 0, mn, mx);  // a zero screen keeps the full range
  EXPECT_EQ(mx.y, 1);
  // Here the component reads the area from the screen itself, 1920 high: the top edge is 120 +
  // 1700 = 1820.
  Engine::Screen::SetSafeArea({0, 120, 1080, 1700});
  auto* safe = W<RavikCommon::SafeAreaRect>("Safe");
  safe->UpdateRectTransform();
  auto* safeRt = static_cast<Engine::RectTransform*>(safe->transform());
  EXPECT_NEAR(safeRt->anchorMin().y, 120.0f / 1920, 1e-5);
  EXPECT_NEAR(safeRt->anchorMax().y, 1820.0f / 1920, 1e-5);

  // Pivot (0, 0), 200 x 100: the top-right corner moves to 80 % of the width; the others stay.
  auto* canvas = root_->GetComponent<Engine::Canvas>();
  Frames(1);
  const Engine::DrawCommand* quad = canvas->drawList().Find("Quad");
  ASSERT_TRUE(quad);
  ASSERT_EQ(quad->vertices.size(), 4u);
  // Vertices include the object's position. With pivot (0, 0) that position is the bottom-left
  // corner, so subtracting it gives corners in the rectangle's own units.
  Engine::Vector3 origin = Find(widgets_, "Quad")->position();
  std::vector<Engine::Vector2> corners;
  for (auto& v : quad->vertices) corners.push_back({v.position.x - origin.x, v.position.y - origin.y});
  // Corners run bottom-left, top-left, top-right, bottom-right, so index 2 is the moved one: 80 %
  // of 200 is 160.
  EXPECT_NEAR(corners[0].x, 0, 1e-3);
  EXPECT_NEAR(corners[0].y, 0, 1e-3);
  EXPECT_NEAR(corners[1].y, 100, 1e-3);
  EXPECT_NEAR(corners[2].x, 160, 1e-3);
  EXPECT_NEAR(corners[2].y, 100, 1e-3);
  EXPECT_NEAR(corners[3].x, 200, 1e-3);
  // With every override off the image's own quad comes back, whatever the pivot.
  auto* modifier = W<RavikCommon::ModifyCanvasRendererQuad>("Quad");
  modifier->overrideTopRight = false;
  Find(widgets_, "Quad")->gameObject()->GetComponent<Engine::RectTransform>();
  static_cast<Engine::RectTransform*>(Find(widgets_, "Quad"))->SetPivot({0.3f, 0.8f});
  modifier->Run();
  Frames(1);
  // Fetches the command again after the frame instead of relying on the pointer taken before the
  // mesh changed.
  quad = canvas->drawList().Find("Quad");
  Engine::Rect b = quad->bounds;
  EXPECT_NEAR(quad->vertices[2].position.x, b.xMax(), 1e-3);
  EXPECT_NEAR(quad->vertices[2].position.y, b.yMax(), 1e-3);
  EXPECT_NEAR(quad->vertices[0].position.x, b.xMin(), 1e-3);
  // The pivot is first held to 0..1: 2 becomes 1, and (0.5 - 1) * 200 is -100. Unheld it would
  // give -300.
  EXPECT_EQ(RavikCommon::ModifyCanvasRendererQuad::GetPivotAdjust({2, -1}, {200, 100}).x, -100);
  // A sliced image's mesh is left alone, with the warning.
  Engine::LogCapture log;
  W<Engine::Image>("Quad")->SetType(Engine::ImageType::Sliced);
  W<Engine::Image>("Quad")->SetSprite("UI/Atlas/Common:Panel9");
  Frames(1);
  W<Engine::Image>("Quad")->SetColor({1, 0, 0, 1});  // rebuilt again: no second warning
  Frames(1);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
  EXPECT_GT(canvas->drawList().Find("Quad")->vertices.size(), 4u);
}

TEST_F(GameWidgetsTest, SpriteFramesRotationFadeClipsAndAtlasRequests) {
  auto* frames = W<RavikCommon::AutoSwitchSprite>("Frames");
  auto index = [&] { return frames->currentIndex; };
  struct Row {
    RavikCommon::AutoSwitchSprite::LoopType loop;
    std::vector<int> shown;
    bool stillRunning;
  };
  using L = RavikCommon::AutoSwitchSprite::LoopType;
  for (const Row& r : {Row{L::PingPong, {0, 1, 2, 1, 0, 1, 2}, true}, Row{L::Rewind, {0, 1, 2, 0, 1}, true},
                       Row{L::NONE, {0, 1, 2, 0}, false}}) {
    frames->loopType = r.loop;
    // PingPong turns this direction round at the ends, so each row sets it again before starting.
    frames->isIncrement = true;
    frames->Start();
    std::vector<int> seen{index()};
    // The steps are made by hand with no frame between them, so the component's own clock adds
    // none. A loop that stops too soon leaves the list short and fails the comparison.
    while (seen.size() < r.shown.size() && frames->isActivated) {
      frames->NextStep();
      seen.push_back(index());
    }
    EXPECT_EQ(seen, r.shown);
    EXPECT_EQ(frames->isActivated, r.stillRunning);
  }
  // On its own clock: a step every 0.1 s, none while the image is transparent.
  frames->loopType = L::Rewind;
  frames->Start();
  Wait(0.25f);
  EXPECT_EQ(index(), 2);
  EXPECT_EQ(W<Engine::Image>("Frames")->sprite(), "UI/Atlas/Common:Panel9");
  W<Engine::Image>("Frames")->SetAlpha(0);
  // Half a second would be five steps and lead from 2 to 1 in a cycle of three, so a clock that
  // kept running would be noticed.
  Wait(0.5f);
  EXPECT_EQ(index(), 2);

  // The gear turns 90 degrees a second on unscaled time, also while the game is paused.
  Engine::Time::SetTimeScale(0);
  float before = Find(widgets_, "Gear")->localEulerAngles().z;
  Wait(0.5f);
  // Adding 360 before the remainder keeps the difference positive when the angle passes from 360
  // to 0 during the wait.
  EXPECT_NEAR(std::fmod(Find(widgets_, "Gear")->localEulerAngles().z - before + 360, 360.0f), 45, 1.0f);

  auto* hint = Get<Engine::UIClipPlayer>(widgets_, "Hint");
  EXPECT_TRUE(RavikCommon::GameAnimation::PlayFadeAnim(hint, true, 4));
  EXPECT_EQ(hint->current(), "UI_Fade_In");
  EXPECT_EQ(hint->speed(), 4);
  // A number chooses the clip as well: -3 is the downward fade, while 5 below has no clip and
  // returns false with a warning.
  EXPECT_TRUE(RavikCommon::GameAnimation::PlayFadeAnim(hint, -3, -1));
  EXPECT_EQ(hint->current(), "UI_Fade_Down");
  EXPECT_FLOAT_EQ(hint->time(), 0.3f);  // backwards from the end
  Engine::LogCapture log;
  EXPECT_FALSE(RavikCommon::GameAnimation::PlayFadeAnim(hint, 5, 1));
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);

  // The pop-in stops a running pop-out and starts again from 0.
  auto* t = Find(widgets_, "Resource");
  RavikCommon::GameAnimation::ScaleOut(t, {});
  Wait(0.1f);
  int popped = 0;
  RavikCommon::GameAnimation::ScaleIn(t, [&] { ++popped; });
  // The scale is 0 before any frame has passed. The time scale is also still 0 from the gear
  // check, so the pop can finish only on unscaled time.
  EXPECT_EQ(t->localScale().x, 0);
  Wait(0.3f);
  EXPECT_NEAR(t->localScale().x, 1, 1e-4);
  EXPECT_EQ(popped, 1);

  // The rebinder listens while enabled and answers nothing.
  auto* rebind = Get<RavikCommon::AtlasRebind>(widgets_, "Atlas");
  EXPECT_TRUE(rebind->listening());
  EXPECT_FALSE(Engine::SpriteAtlasManager::RequestAtlas("UI/Atlas/Missing"));
  rebind->SetEnabled(false);
  EXPECT_FALSE(rebind->listening());

  // A breathing value rises, holds and falls, again and again; no callback, no sequence.
  std::vector<float> values;
  auto seq = RavikCommon::AnimationCommon::CreateBreathSequence(0, 1, [&](float v) { values.push_back(v); }, 0.2f, 0.1f,
                                                                0, 0.1f);
  // The time scale is still 0 here; without unscaled updates the sequence would stand still.
  seq.SetUpdate(true);
  Wait(0.2f);
  EXPECT_NEAR(values.back(), 1, 0.05f);
  Wait(0.3f);
  EXPECT_NEAR(values.back(), 0, 0.1f);
  Wait(0.4f);
  EXPECT_GT(values.back(), 0.2f);
  EXPECT_FALSE(RavikCommon::AnimationCommon::CreateBreathSequence(0, 1, {}, 1, 1, 1, 1).IsActive());
}

TEST_F(GameWidgetsTest, ColourAndSpriteConfigurations) {
  const ColorConfig& colors = ColorConfig::Get();
  // The table sizes are pinned so that a colour added or lost in the asset is noticed here.
  EXPECT_EQ(colors.gradeColor.size(), 6u);
  EXPECT_EQ(colors.textRarityColor.size(), 5u);
  EXPECT_EQ(colors.itemRarityGradient.size(), 6u);  // one per display tier
  EXPECT_EQ(RuntimeAccountSource().TextRarityColor().size(), 5u);
  EXPECT_EQ(SpriteConfig::Get().stone, "UI/Atlas/Common:Star");
  // Two colours span 0 to 1, so the middle is 0.5 grey, and a position of 7 is held to the last
  // colour.
  ColorGradient g{{Engine::Color(0, 0, 0, 1), Engine::Color(1, 1, 1, 1)}};
  EXPECT_NEAR(g.Evaluate(0.5f).r, 0.5f, 1e-5);
  EXPECT_NEAR(g.Evaluate(7).r, 1, 1e-5);
}

}  // namespace
