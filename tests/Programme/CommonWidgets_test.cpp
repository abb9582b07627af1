/*
 * Exercises the shared UI widgets by creating them under the view layer and working them through
 * simulated touches and direct calls. Most checks compare what a widget shows, such as label,
 * sprite or active state, with what its set-up call asked for. Where a set-up is repeated, the
 * test looks for leftovers of the earlier one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Programme/UI/CommonWidgets.h"
#include "Programme/UI/GameConfigAssets.h"
#include "tests/Programme/ScreenFixture.h"

using namespace Game;

namespace {

class CommonWidgetsTest : public Korvane::Testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Frames(1);
  }
  Engine::Transform* Parent() { return Layer("ViewLayer"); }
};

TEST_F(CommonWidgetsTest, IconButtonsAndTheAdOrStonePair) {
  auto* icon = IconButton::CreateInstance(Parent());
  ASSERT_TRUE(icon);
  int taps = 0;
  icon->Setup("UI/Atlas/Common:Star", "Go", [&] { ++taps; });
  EXPECT_EQ(icon->button->Label()->text(), "Go");
  EXPECT_FALSE(icon->remainRoot->gameObject()->activeSelf());
  Frames(1);
  Tap(icon->button->transform());
  EXPECT_EQ(taps, 1);
  struct Row {
    int count;
    bool active;
    const char* text;
  };
  // A count of 0 keeps the remaining line visible but covers the icon and makes it inactive. That
  // row comes last because the tap below needs the greyed state.
  for (Row r : {Row{2, true, "2 left today"}, Row{0, false, "0 left today"}}) {
    icon->SetupRemain(r.count);
    EXPECT_TRUE(icon->remainRoot->gameObject()->activeSelf());
    EXPECT_EQ(icon->remainLabel->text(), r.text);
    EXPECT_EQ(icon->IsActive(), r.active);
    EXPECT_EQ(icon->cover->gameObject()->activeSelf(), !r.active);
  }
  // The pause makes sure the second tap is not ignored merely for following the first too closely.
  Wait(0.4f);
  Tap(icon->button->transform());
  EXPECT_EQ(taps, 1);  // greyed out

  auto* pair = AdOrStoneButton::CreateInstance(Parent());
  ASSERT_TRUE(pair);
  // The last argument says whether the other button is hidden: true hides the stone button here,
  // while false below leaves the ad button showing.
  pair->SetupAdOnly([] {}, "", true);
  EXPECT_TRUE(pair->adButton->gameObject()->activeSelf());
  EXPECT_FALSE(pair->stoneButton->gameObject()->activeSelf());
  EXPECT_EQ(pair->adButton->button->Label()->text(), "Watch ad");
  EXPECT_EQ(pair->adButton->image->sprite(), SpriteConfig::Get().watchAdSprite);
  pair->SetupStoneOnly([] {}, "", false);
  EXPECT_TRUE(pair->adButton->gameObject()->activeSelf());
  EXPECT_EQ(pair->stoneButton->button->Label()->text(), "Stone");
  EXPECT_EQ(pair->stoneButton->image->sprite(), "UI/Atlas/Common:Star");
  pair->SetupRemain(0);
  EXPECT_FALSE(pair->adButton->IsActive());
  EXPECT_FALSE(pair->stoneButton->IsActive());
  // A new Setup has to undo the spent state left by the count of 0: the ad button works again and
  // the remaining line goes away.
  pair->Setup({}, {}, "Ad", "Pay");
  EXPECT_TRUE(pair->adButton->IsActive());
  EXPECT_FALSE(pair->remainRoot->gameObject()->activeSelf());
}

TEST_F(CommonWidgetsTest, AmountSliderStaysInsideOneToMaximum) {
  auto* slider = ItemAmountSlider::CreateInstance(Parent());
  ASSERT_TRUE(slider);
  std::vector<int> seen;
  slider->Setup(10, [&](int v) { seen.push_back(v); });
  // Setup reports the starting amount by itself, before any input.
  EXPECT_EQ(seen, (std::vector<int>{1}));
  EXPECT_EQ(slider->amountLabel->text(), "1");
  // A second set-up replaces the first one's listener.
  std::vector<int> second;
  slider->Setup(10, [&](int v) { second.push_back(v); });
  // The second set-up starts from 1 again, so adding one reports 2 to the new listener, and seen
  // stays at its single entry.
  slider->AddAmount(1);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(second.back(), 2);
  Frames(1);
  auto tapWait = [&](Engine::Transform* t) {
    Tap(t);
    Wait(0.35f);
  };
  tapWait(slider->buttonMax->transform());
  EXPECT_EQ(slider->Amount(), 10);
  // At the maximum plus has no effect, and below minus has none at 1.
  tapWait(slider->buttonPlus->transform());
  EXPECT_EQ(slider->Amount(), 10);
  tapWait(slider->buttonMin->transform());
  EXPECT_EQ(slider->Amount(), 1);
  tapWait(slider->buttonMinus->transform());
  EXPECT_EQ(slider->Amount(), 1);
  slider->GetAmountLabelText = [](int n) { return "x" + std::to_string(n); };
  // Holding plus adds every frame after the hold time, up to the maximum.
  Engine::Time::SetTimeScale(0);
  // With the time scale at zero, the hold can only be measured in real time.
  Now().TouchDown(1, Centre(slider->buttonPlus->transform()));
  Wait(0.5f);
  int held = slider->Amount();
  // The press itself may count for one step from 1 to 2, but repeating must not have begun yet.
  EXPECT_LE(held, 2);
  Frames(4);
  EXPECT_GT(slider->Amount(), held);
  // Together with the 4 frames before, this is far more than the 9 steps from 1 to 10, so the
  // repeat has to stop at the maximum.
  Frames(20);
  EXPECT_EQ(slider->Amount(), 10);
  EXPECT_EQ(slider->amountLabel->text(), "x10");
  Now().TouchUp(1, Centre(slider->buttonPlus->transform()));
  Frames(1);
  EXPECT_EQ(slider->Amount(), 10);
}

TEST_F(CommonWidgetsTest, PointerReceiversTextFieldAndBanner) {
  auto* go = world().CreateGameObject("Receiver");
  auto* down = go->AddComponent<OnPointerDownRecevier>();
  auto* up = go->AddComponent<OnPointerUpRecevier>();
  Engine::PointerEventData e;
  down->OnPointerDown(e);  // no callback: ignored
  int downs = 0, ups = 0;
  down->Setup([&] { ++downs; });
  up->Setup([&] { ++ups; });
  down->OnPointerDown(e);
  up->OnPointerUp(e);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);

  auto* field = ScrollableTextField::CreateInstance(Parent());
  ASSERT_TRUE(field);
  // Scrolled away first, so that the 0 expected below can come from Setup and not from the
  // starting position.
  field->contentRoot->SetAnchoredPosition({0, 250});
  field->Setup("Line one\nLine two");
  EXPECT_EQ(field->label->text(), "Line one\nLine two");
  EXPECT_EQ(field->contentRoot->anchoredPosition().y, 0);

  auto* banner = ScrollRectBannerUnit::CreateInstance(Parent());
  ASSERT_TRUE(banner);
  banner->Setup("UI/Atlas/Common:Panel9", "Spring Festival");
  EXPECT_EQ(banner->label->text(), "Spring Festival");
  EXPECT_EQ(banner->bannerImage->sprite(), "UI/Atlas/Common:Panel9");
}

}  // namespace
