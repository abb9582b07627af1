/*
 * Opens the login bonus calendar popup under view ids 70 and 71 and checks its day cells against
 * the rewards and current day passed in. The fixture decodes the first event in the shipped list,
 * opens the popup and reads back which cells carry a stamp. One test moves the current day within,
 * below and past the seven days; the other builds its own reward list, whose first day is a
 * bundle.
 */
#include <gtest/gtest.h>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Data/LoginEventData.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/ViewController/Mission/LoginEvent_View.h"
#include "tests/ui/missions/MissionsFixture.h"

using namespace Game;
using RavikCommon::ViewController;

namespace {

class LoginCalendarTest : public Korvane::Testing::MissionsTest {
 protected:
  Data::LoginEventDataPtr ShippedEvent() {
    Engine::JSONNode list = Engine::JSONNode::Parse(Korvane::Testing::ReadContentText("server/login_events.json"));
    auto event = Data::LoginEventData::DecodeFromJson(list[0]);
    EXPECT_TRUE(event);
    return event;
  }
  // A function that returns a value can't use ASSERT, so a failed cast is only recorded here and
  // each test asserts the pointer again before using it.
  LoginEvent_View* Open(int viewID, LoginEvent_View::Param p) {
    auto* v = dynamic_cast<LoginEvent_View*>(ViewController::ShowPopupView(viewID, std::move(p), false));
    EXPECT_TRUE(v);
    Frames(1);
    return v;
  }
  // Days are returned counting from 1, so the list compares directly with currDay: stamped cells
  // 0, 1 and 2 give {1, 2, 3}.
  static std::vector<int> Stamped(LoginEvent_View* v) {
    std::vector<int> out;
    for (size_t i = 0; i < v->units.size(); ++i)
      if (v->units[i]->stamped()) out.push_back(static_cast<int>(i) + 1);
    return out;
  }
};

// Every day up to the current one carries the stamp; only the current one lands when asked.
TEST_F(LoginCalendarTest, StampsFollowTheCurrentDay) {
  const auto event = ShippedEvent();
  ASSERT_EQ(event->itemList.size(), 7u);
  struct Case {
    const char* what;
    int view, currDay;
    bool anim;
    std::vector<int> stamped;
    int animating;  // the day whose stamp plays, 0 for none
  } cases[] = {
      {"day 3 of 7, collecting", 70, 3, true, {1, 2, 3}, 3},
      {"day 3 of 7, shown again", 70, 3, false, {1, 2, 3}, 0},
      {"day 0 stamps nothing", 71, 0, true, {}, 0},
      {"past the last day stamps all", 71, 9, true, {1, 2, 3, 4, 5, 6, 7}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoginEvent_View::Param p;
    p.rewards = event->itemList;
    p.currDay = c.currDay;
    p.showCollectAnim = c.anim;
    p.eventName = event->GetTranslatedName();
    LoginEvent_View* v = Open(c.view, p);
    ASSERT_TRUE(v);
    ASSERT_EQ(v->units.size(), 7u);
    EXPECT_EQ(Stamped(v), c.stamped);
    // An animating value of 0 matches no day, so those cases require that no cell plays its stamp.
    for (size_t i = 0; i < v->units.size(); ++i)
      EXPECT_EQ(v->units[i]->animating(), static_cast<int>(i) + 1 == c.animating) << "day " << i + 1;
    EXPECT_EQ(v->units[1]->dayLabel->text(), "Day 2");
    EXPECT_EQ(v->titleLabel->text(), "First Week Login Bonus");
    EXPECT_FALSE(v->remainTimeLabel->gameObject()->activeSelf()) << "no end time";
    if (c.animating) {
      auto* cell = v->units[static_cast<size_t>(c.animating - 1)].get();
      // Only one frame has run since opening, so the cover is still at its starting pose; these
      // checks must come before the wait.
      EXPECT_FLOAT_EQ(cell->collectedCoverCanvasGroup->alpha, 0.0f);
      EXPECT_NEAR(cell->collectedCoverImageRoot->localScale().x, 1.8f, 1e-4);
      Wait(0.8f);
      EXPECT_FLOAT_EQ(cell->collectedCoverCanvasGroup->alpha, 1.0f);
      EXPECT_NEAR(cell->collectedCoverImageRoot->localScale().x, 1.0f, 1e-4);
      EXPECT_NEAR(cell->collectedCoverImageRoot->localEulerAngles().z, 10.0f, 1e-3);
    }
    ViewController::ClosePopupView(v);
    Frames(30);
  }
}

// A day of several rewards shows the first; a tap lists them all.
TEST_F(LoginCalendarTest, ADayOfSeveralRewardsShowsTheFirst) {
  const auto event = ShippedEvent();
  LoginEvent_View::Param p;
  p.rewards = {{std::make_shared<Data::ItemData>(GameEnum::ItemType::Gold, 0, 500, 1),
                std::make_shared<Data::ItemData>(GameEnum::ItemType::Stone, 0, 20, 1)},
               event->itemList[1]};
  // The collect animation and event name keep their defaults, as this test reads only the cells.
  p.currDay = 1;
  LoginEvent_View* v = Open(70, p);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->units.size(), 2u);
  ItemIcon_Korvane* icon = v->units[0]->itemIcon.get();
  ASSERT_TRUE(icon);
  // The first item's own quantity is expected, not the bundle's sum of 520.
  EXPECT_EQ(icon->quantityLabel->text(), "500");
  icon->button->InvokeClick();
  Frames(2);
  EXPECT_TRUE(ViewController::IsPopupViewExist(42)) << "the bundle's contents";
}

}  // namespace
