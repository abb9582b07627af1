/*
 * Checks the summon feature from the buttons to the result screens, with the sample account and
 * the shipped banners as data. The tests write tickets, draw counts and free times straight into
 * the runtime data, open a view, then move time on with Frames and Wait and compare what is shown.
 * A draw goes from the summon screen through a cost dialog to the result flow, where the machine
 * is pulled, cards are revealed and a summary closes the flow. The lucky draw and the pool pop-up
 * are tested as views of their own. Many waits come in pairs that stop just before and just after
 * an expected moment, so a change to an animation length shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/GachaMachine/GachaButtons.h"
#include "Programme/UI/GachaMachine/GachaMachine.h"
#include "Programme/ViewController/Gacha/GachaPool_View.h"
#include "Programme/ViewController/Gacha/GachaResultViews.h"
#include "Programme/ViewController/Gacha/Gacha_View.h"
#include "Programme/ViewController/Gacha/LuckyDrawController.h"
#include "Programme/ViewController/Popup/GetItemResult_View.h"
#include "Programme/ViewController/Popup/LargeView.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "GeneralModule/Scripts/Core/GameBase.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/services/Analytics.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using IT = GameEnum::ItemType;

namespace {

// Null counts as not shown, and an object under an inactive parent does too, because
// activeInHierarchy takes the parents into account.
bool Shown(Engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
bool Shown(Engine::GameObject* g) { return g && g->activeInHierarchy(); }

// The shipped banners, as the local server lists them.
std::vector<Data::GachaDataPtr> ShippedGachas() {
  Engine::JSONNode shop = Engine::JSONNode::Parse(Korvane::Testing::ReadContentText("server/shop.json"));
  std::vector<Data::GachaDataPtr> out;
  // An entry that fails to decode is left out of the list, so the result can be shorter than the
  // JSON array.
  for (const Engine::JSONNode& g : shop["gachas"].AsArray().Children())
    if (auto gacha = Data::GachaData::DecodeFromJson(g)) out.push_back(gacha);
  return out;
}

// The JSON is parsed again on each call, which lets tests change the id, weight or tickets of the
// banner they get. An unknown id records a failure and returns null.
Data::GachaDataPtr Shipped(const std::string& id) {
  for (auto& g : ShippedGachas())
    if (g->id == id) return g;
  ADD_FAILURE() << id;
  return nullptr;
}

Data::ItemDataPtr Item(IT type, int sub, int quantity = 1) { return std::make_shared<Data::ItemData>(type, sub, quantity, 1); }

// The entry's item has quantity 1; ratio is the chance in percent, as the pool pop-up prints it.
Data::GachaPoolEntryDataPtr Entry(IT type, int sub, float ratio, bool pickUp = false) {
  auto e = std::make_shared<Data::GachaPoolEntryData>();
  e->item = Item(type, sub);
  e->ratio = ratio;
  e->isPickUp = pickUp;
  return e;
}

class GachaTest : public Korvane::Testing::SampleAccountTest {
 protected:
  void SetUp() override {
    SampleAccountTest::SetUp();
    // Saved preferences outlive a test, and the lucky draw keeps its once-per-device marks there,
    // so they are wiped before each test.
    Engine::PlayerPrefs::DeleteAll();
  }
  template <class V>
  V* Open(int id, std::any param) {
    // The cast gives null when the id opens a view of another type; the failure is recorded and
    // the caller still has to check the pointer.
    auto* v = dynamic_cast<V*>(ViewController::ShowPopupView(id, std::move(param), false));
    EXPECT_TRUE(v) << id;
    Frames(1);
    return v;
  }
  Gacha_View* OpenGacha(std::vector<Data::GachaDataPtr> list) {
    Gacha_View::Param p;
    p.gachaDataList = std::move(list);
    ViewController::Show(ViewIdentifier::Gacha_View, p, true, false);
    Wait(0.5f);
    auto* v = ViewController::GetCurrentView<Gacha_View>();
    EXPECT_TRUE(v);
    return v;
  }
  // Changes the quantity of the held item in place, so the account must already have an entry for
  // that ticket. The assertion leaves just this helper, not the calling test.
  void SetTickets(int sub, int n) {
    auto held = Game::RuntimeData::Inventory()->GetInventoryItem(IT::Ticket, sub);
    ASSERT_TRUE(held);
    held->quantity = n;
  }
  // Creates the type and id entries when they are missing, and overwrites the count rather than
  // adding to it.
  void SetDraws(const std::string& type, const std::string& id, int n) { Game::RuntimeData::UserData()->gachaRecordDict[type][id] = n; }
};

// ---------------------------------------------------------------- buttons

TEST_F(GachaTest, ButtonsPayTicketsFirstThenTheCostAndRefuseAtTheLimit) {
  // The rows cover how the price is chosen. Ten draws with 10 of ticket 2 cost those tickets,
  // while 9 are too few and the price falls back to 3000 gems. Emberlight allows 3 draws a day, so
  // 1 draw leaves 2, and 5 draws still read as 0 left instead of -2. In the limit rows the cover
  // is up and the tap must not reach the callback.
  struct Case {
    const char* what;
    const char* gacha;
    int bundleIndex;
    int ticket1, ticket2, draws;
    std::vector<int> acceptTicket;  // empty: the shipped list
    int count;
    std::string countLabel, costLabel;
    IT costType;
    int costSub, costQuantity;
    bool extraShown;
    std::string extraLabel;
    bool cover, tapPasses;
  } cases[] = {
      {"one with a ticket held", "Emberlight", 0, 3, 10, 0, {}, 1, "Summon x1", "<sprite name=\"ticket_normal\"> 1", IT::Ticket, 2, 1,
       true, "3 left today", false, true},
      {"ten with ten tickets", "Emberlight", 1, 3, 10, 1, {}, 10, "Summon x10", "<sprite name=\"ticket_normal\"> 10", IT::Ticket, 2,
       10, true, "2 left today", false, true},
      {"ten with too few tickets: gems", "Emberlight", 1, 3, 9, 0, {}, 10, "Summon x10", "<sprite name=\"gem\"> 3000", IT::Gem, 1,
       3000, true, "3 left today", false, true},
      {"an index past the list: the last count", "Emberlight", 5, 3, 0, 0, {}, 10, "Summon x10", "<sprite name=\"gem\"> 3000", IT::Gem,
       1, 3000, true, "3 left today", false, true},
      {"first ticket short, the second held", "Emberlight", 1, 3, 10, 0, {1, 2}, 10, "Summon x10",
       "<sprite name=\"ticket_normal\"> 10", IT::Ticket, 2, 10, true, "3 left today", false, true},
      {"the limit reached", "Emberlight", 0, 0, 0, 3, {}, 1, "Summon x1", "<sprite name=\"gem\"> 300", IT::Gem, 1, 300, true,
       "0 left today", true, false},
      {"past the limit counts none left", "Emberlight", 0, 0, 0, 5, {}, 1, "Summon x1", "<sprite name=\"gem\"> 300", IT::Gem, 1, 300,
       true, "0 left today", true, false},
      {"no limit", "Ashfall", 1, 3, 10, 40, {}, 10, "Summon x10", "<sprite name=\"gem\"> 1500", IT::Gem, 1, 1500, false, "", false,
       true},
  };
  // An empty banner list is enough here, since the view is opened for its button template and its
  // button root.
  auto* view = OpenGacha({});
  ASSERT_TRUE(view && view->gachaButtonTemplate);
  for (const Case& c : cases) {
    SetTickets(1, c.ticket1);
    SetTickets(2, c.ticket2);
    auto gacha = Shipped(c.gacha);
    ASSERT_TRUE(gacha);
    // With {1, 2} the 3 held of ticket 1 can't pay for ten draws, so the choice moves on to ticket
    // 2, which has 10.
    if (!c.acceptTicket.empty()) gacha->acceptTicket = c.acceptTicket;
    // Tickets and draws have to be in place before Setup, which works out the price and the
    // remaining count from them.
    SetDraws(gacha->typeStr, gacha->id, c.draws);
    auto* button = RavikCommon::ResourcesController::Create<GachaButton>(view->gachaButtonTemplate->gameObject(), view->buttonRoot.get());
    ASSERT_TRUE(button);
    button->gameObject()->SetActive(true);
    int taps = 0;
    button->Setup(c.bundleIndex, gacha, [&](GachaButton*) { ++taps; });
    EXPECT_EQ(button->gachaCount, c.count) << c.what;
    EXPECT_EQ(button->gachaCountLabel->text(), c.countLabel) << c.what;
    EXPECT_EQ(button->costLabel->text(), c.costLabel) << c.what;
    ASSERT_TRUE(button->CostItemData()) << c.what;
    EXPECT_EQ(button->CostItemData()->ItemType(), c.costType) << c.what;
    EXPECT_EQ(button->CostItemData()->subID, c.costSub) << c.what;
    EXPECT_EQ(button->CostItemData()->quantity, c.costQuantity) << c.what;
    EXPECT_EQ(Shown(button->extraInfoRoot.get()), c.extraShown) << c.what;
    if (c.extraShown) EXPECT_EQ(button->extraInfoLabel->text(), c.extraLabel) << c.what;
    EXPECT_EQ(Shown(button->cover.get()), c.cover) << c.what;
    Frames(20);  // past the button's block time
    Tap(button->transform());
    EXPECT_EQ(taps, c.tapPasses ? 1 : 0) << c.what;
    // Removes the button before the next row, so that buttons of earlier rows don't pile up under
    // the shared root.
    Engine::Destroy(button->gameObject());
    Frames(1);
  }
}

// A free button waits for the server's next free time, counting down, and is free again after.
TEST_F(GachaTest, FreeButtonCountsDownToTheStoredTimeAndComesBack) {
  auto* view = OpenGacha({});
  ASSERT_TRUE(view);
  auto* host = RavikCommon::ResourcesController::Create<GachaButton>(view->gachaButtonTemplate->gameObject(), view->buttonRoot.get());
  host->gameObject()->SetActive(true);
  // The free button has no template of its own here: it is added to an ordinary button's object
  // and borrows that button's label, click target and cover.
  auto* free = host->gameObject()->AddComponent<GachaButton_Korvane>();
  free->costLabel = host->costLabel;
  free->button = host->button;
  free->cover = host->cover;
  auto gacha = Shipped("Ashfall");
  auto user = Game::RuntimeData::UserData();
  // The clock starts at the wall's time; labels count whole seconds, so start a third of the way
  // into one and no wait below crosses a second boundary by its frames' rounding.
  for (int i = 0; i < 120; ++i) {
    // Searches up to 120 frames for a moment between 0.2 and 0.4 of a second, which leaves room on
    // both sides before the whole-second value changes.
    const double fraction = Engine::Time::UnixTimeAsDouble() - std::floor(Engine::Time::UnixTimeAsDouble());
    if (fraction >= 0.2 && fraction < 0.4) break;
    Frames(1);
  }
  const std::int64_t start = Common::timestamp();
  // Stored as an absolute time in whole seconds, 30 s ahead, which is why the label starts at 30s.
  user->refreshTimeDict["gacha"]["Ashfall"] = static_cast<int>(start + 30);
  int taps = 0;
  free->Setup(0, gacha, [&](GachaButton_Korvane*) { ++taps; }, true);
  EXPECT_TRUE(Shown(free->cover.get()));
  EXPECT_FALSE(free->button->interactable);
  EXPECT_EQ(free->costLabel->text(), "30s");
  free->RefreshTimeLabel();  // the tick reads the stored time; without a scene root it runs by hand
  // 12 of the 30 seconds pass, so the label must read 18s.
  Wait(12.0f);
  free->RefreshTimeLabel();
  EXPECT_EQ(free->costLabel->text(), "18s");
  // 12 + 19 = 31 seconds, one past the stored time, so the cover goes and the button can be used
  // again.
  Wait(19.0f);
  free->RefreshTimeLabel();
  EXPECT_FALSE(Shown(free->cover.get()));
  EXPECT_TRUE(free->button->interactable);
  EXPECT_EQ(free->costLabel->text(), "<sprite name=\"NoAdsIcon\">Free");  // the sample account owns an ad-free pass
  // A draw answered by the server starts the wait again 2 s later, from its new free time.
  user->refreshTimeDict["gacha"]["Ashfall"] = static_cast<int>(Common::timestamp() + 3600);
  free->OnDrawAnswered();
  // The new free time is already stored, but the button keeps its free look until the 2 s delay
  // has run.
  EXPECT_FALSE(Shown(free->cover.get()));
  Wait(2.1f);
  EXPECT_TRUE(Shown(free->cover.get()));
  // 3600 s less the 2 whole seconds waited is 3598 s, or 59 minutes and 58 seconds.
  EXPECT_EQ(free->costLabel->text(), "59M 58s");
}

// ---------------------------------------------------------------- the machine

TEST(GachaMachineGeometry, AngleProgressAndCover) {
  // The angle is measured from the leftward direction, positive when the finger is below the
  // pivot. A finger 300 to the left and 300 down gives 45, the same distance up gives -45. With no
  // distance at all the answer is 0, so a finger on the pivot has a defined angle.
  struct Case {
    const char* what;
    Engine::Vector2 pivot, finger;
    float angle;
  } cases[] = {
      {"straight left at the pivot's height", {600, 800}, {300, 800}, 0},
      {"below the pivot", {600, 800}, {300, 500}, 45},
      {"above the pivot", {600, 800}, {300, 1100}, -45},
      {"straight down", {600, 800}, {600, 200}, 90},
      {"at the pivot", {600, 800}, {600, 800}, 0},
      {"straight right", {600, 800}, {900, 800}, 180},
  };
  for (const Case& c : cases) EXPECT_NEAR(GachaMachine::SignedAngle(c.pivot, c.finger), c.angle, 1e-3) << c.what;
  // The finger from the screen centre into the UI root's lower-left space by the device ratio.
  const Engine::Vector2 f = GachaMachine::FingerInUiSpace({-100, 50}, {1080, 1920}, {0.5f, 2});
  // Half the screen size is added before the ratio is applied: (-100 + 540) * 0.5 = 220 and (50 +
  // 960) * 2 = 2020.
  EXPECT_FLOAT_EQ(f.x, 220);
  EXPECT_FLOAT_EQ(f.y, 2020);
  // The handle's range of -30 to 30 maps to a progress of 0 to 1, and the cover drops from 500 to
  // 0 as progress grows. For 15 degrees: (15 + 30) / 60 = 0.75 and 500 * (1 - 0.75) = 125. Angles
  // beyond the range are clamped. 330 and 390 stand for -30 and 30, so Euler angles reported in
  // the 0 to 360 form must be brought back first.
  struct P {
    float angle, progress, cover;
  } progress[] = {{-30, 0, 500}, {0, 0.5f, 250}, {15, 0.75f, 125}, {30, 1, 0}, {-45, 0, 500}, {45, 1, 0}, {330, 0, 500}, {390, 1, 0}};
  for (const P& p : progress) {
    EXPECT_NEAR(GachaMachine::ProgressOfAngle(p.angle), p.progress, 1e-5) << p.angle;
    EXPECT_NEAR(GachaMachine::CoverYOf(GachaMachine::ProgressOfAngle(p.angle)), p.cover, 1e-3) << p.angle;
  }
  // A progress below 0 is clamped too, otherwise the cover would rise to 750.
  EXPECT_EQ(GachaMachine::CoverYOf(-0.5f), 500);
}

class GachaFlowTest : public GachaTest {
 protected:
  // With skipMachine the flow goes straight to the cards. The callback keeps the ended pointer, so
  // the counter must live as long as the flow; null means the test doesn't count endings.
  GachaControl_View* OpenControl(std::vector<Data::ItemDataPtr> items, std::vector<Data::GachaPoolEntryDataPtr> entries,
                                 bool skipMachine, int* ended) {
    GachaControl_View::Param p;
    p.itemList = std::move(items);
    p.gachaEntryList = std::move(entries);
    p.skipMachineView = skipMachine;
    p.OnGachaEnd = [ended] {
      if (ended) ++*ended;
    };
    return Open<GachaControl_View>(ViewIdentifier::GachaControl_View, p);
  }
  // The machine pulled to its end stop and released.
  void Pull(GachaMachine* m, float releaseAt) {
    // Setting the pressed flag by hand replaces the press on the handle, because movement and
    // release are tied to it. The progress is then recomputed from the new angle before OnEnd
    // decides whether the pull was long enough.
    m->isHandlePointerDowned = true;
    m->SetHandleEulerZ(releaseAt);
    m->SetProgress(m->GetProgress());
    m->OnEnd({});
  }
};

TEST_F(GachaFlowTest, MachinePullFollowsTheHandleAndAFullPullPlaysTheResult) {
  int ended = 0;
  auto* flow = OpenControl({Item(IT::Stone, 0, 20)}, {Entry(IT::Stone, 0, 27)}, false, &ended);
  ASSERT_TRUE(flow && flow->gachaMachine);
  GachaMachine* m = flow->gachaMachine.get();
  EXPECT_TRUE(Shown(m));
  EXPECT_FLOAT_EQ(m->HandleEulerZ(), -30);
  EXPECT_FLOAT_EQ(m->coverRoot->anchoredPosition().y, 500);
  // Dragging without pressing the handle moves nothing.
  m->OnDrag({200, 0}, true);
  EXPECT_FLOAT_EQ(m->HandleEulerZ(), -30);
  // Half way: bulbs dark, cover half way, depth layers half grown.
  m->isHandlePointerDowned = true;
  // Angle 0 is the middle of the range, so progress is 0.5 and the cover stands at 250.
  m->SetHandleEulerZ(0);
  m->SetProgress(m->GetProgress());
  EXPECT_FLOAT_EQ(m->coverRoot->anchoredPosition().y, 250);
  EXPECT_FLOAT_EQ(m->bulbGlassList[0]->alpha(), 0);
  EXPECT_NEAR(m->depth0->localScale().x, 1.0172f, 1e-4);
  EXPECT_NEAR(m->depth_2->localScale().x, 1.03765f, 1e-4);
  // Released at 27 degrees: short of the stop, the handle returns in 0.95 s.
  Pull(m, 27);
  // 27 is 3 degrees away from the stop at 30, outside the 2 degrees that count as a full pull.
  EXPECT_FALSE(m->isFinalResultStarted);
  Wait(0.5f);
  // Read in the middle of the return to show that the handle glides back instead of jumping.
  EXPECT_LT(m->HandleEulerZ(), 0);
  EXPECT_GT(m->HandleEulerZ(), -30);
  Wait(0.5f);
  EXPECT_NEAR(m->HandleEulerZ(), -30, 1e-3);
  // Released at 28.5: within 2 degrees of the stop, the result starts and the skip shows.
  Pull(m, 28.5f);
  EXPECT_TRUE(m->isFinalResultStarted);
  EXPECT_TRUE(Shown(m->gachaSkipButton.get()));
  Frames(1);
  EXPECT_TRUE(m->gachaAnimation->isPlaying());
  // OnComplete at the clip's length (6 s) less 0.6: the machine hides and the first card shows.
  Wait(5.3f);
  // The result completes 6 - 0.6 = 5.4 s in. At about 5.3 s the machine must still be visible, and
  // the next 0.2 s carry the test past that point.
  EXPECT_TRUE(Shown(m));
  Wait(0.2f);
  EXPECT_FALSE(Shown(m));
  ASSERT_EQ(flow->unitList.size(), 1u);
  EXPECT_TRUE(flow->unitList[0]->revealed());
  EXPECT_TRUE(Shown(flow->skipButton.get()));
}

TEST_F(GachaFlowTest, SkipRunsTheRestOfTheResultNinetyTimesFaster) {
  auto* flow = OpenControl({Item(IT::Stone, 0, 20)}, {Entry(IT::Character, 1001, 2, true)}, false, nullptr);
  ASSERT_TRUE(flow);
  GachaMachine* m = flow->gachaMachine.get();
  // The pick-up character among the entries sets this grade; the drawn item itself is a stone.
  EXPECT_EQ(m->currentRarity, GachaMachine::Rarity::GoldPlus);
  Pull(m, 30);
  Wait(1.0f);  // 4.4 s left until OnComplete
  m->SkipGacha();
  EXPECT_FALSE(m->gachaAnimation->isPlaying());
  // 4.4 s at ninety times the speed take about 0.05 s, and another 0.05 s is added as margin.
  Wait(4.4f / 90 + 0.05f);
  EXPECT_FALSE(Shown(m));
  EXPECT_TRUE(flow->unitList[0]->revealed());
}

// A drag anywhere moves the handle once pressed, clamped to the stop; the hint comes after 6 s
// unless the stop was reached; Gold smokes 4 s into the result.
TEST_F(GachaFlowTest, DragsClampTheHintWaitsAndGoldSmokesAtFourSeconds) {
  // Both rows leave the handle unpressed for the same time; they differ in whether the stop was
  // touched before, which is what holds the hint back.
  struct Case {
    const char* what;
    bool reachStop;
    bool hintAt6;
  } cases[] = {{"left alone", false, true}, {"pulled to the stop first", true, false}};
  for (const Case& c : cases) {
    auto* flow = OpenControl({Item(IT::Character, 1002)}, {Entry(IT::Character, 1002, 3)}, false, nullptr);
    ASSERT_TRUE(flow);
    GachaMachine* m = flow->gachaMachine.get();
    EXPECT_EQ(m->currentRarity, GachaMachine::Rarity::Gold);
    // Fingers about the pivot, reported from the screen centre as the input controller does.
    const Engine::Vector3 pivot = Game::GameBase::GetScreenPosition(m->handleRoot->position());
    const Engine::Vector2 ratio = Game::GameBase::GetDeviceScreenRatio();
    // Undoes FingerInUiSpace: it divides by the ratio and subtracts half of 1080 by 1920, so that
    // the offsets dx and dy from the pivot can be written in UI units.
    auto finger = [&](float dx, float dy) {
      return Engine::Vector2{(pivot.x + dx) / ratio.x - 540, (pivot.y + dy) / ratio.y - 960};
    };
    m->isHandlePointerDowned = true;
    m->OnDrag(finger(-300, 300), true);  // up-left: negative, clamped
    // 300 left and 300 up is -45 degrees, held at the lower end of the range.
    EXPECT_NEAR(m->HandleEulerZ(), -30, 1e-3) << c.what;
    EXPECT_TRUE(m->handle->isPressed);
    m->OnDrag(finger(-300, -100), true);  // down-left, inside the range
    // 100 down for 300 left: the arc tangent of 1/3 is 18.43 degrees, which needs no clamping.
    EXPECT_NEAR(m->HandleEulerZ(), 18.43f, 0.01f) << c.what;
    if (c.reachStop) {
      m->OnDrag(finger(-300, -300), true);  // down-left: positive, clamped to the stop
      EXPECT_NEAR(m->HandleEulerZ(), 30, 1e-3) << c.what;
    }
    // The flag is cleared directly instead of through OnEnd, since a release at the stop would
    // start the result and the hint could not be observed.
    m->isHandlePointerDowned = false;
    Wait(5.8f);
    EXPECT_FALSE(Shown(m->gachaTutorial.get())) << c.what;
    Wait(0.3f);
    // 5.8 + 0.3 = 6.1 s, just beyond the 6 s after which the hint is due.
    EXPECT_EQ(Shown(m->gachaTutorial.get()), c.hintAt6) << c.what;
    Pull(m, 30);
    // The two checks at 3.9 s and 4.1 s enclose the moment at 4 s when the smoke starts.
    Wait(3.9f);
    EXPECT_FALSE(m->smokeList[0]->isPlaying()) << c.what;
    Wait(0.2f);
    EXPECT_TRUE(m->smokeList[0]->isPlaying()) << c.what;
    // Closes this row's flow and gives it 30 frames to go away, so the next row starts with a new
    // machine and a new hint timer.
    ViewController::CloseAllPopUpView();
    Frames(30);
  }
}

TEST_F(GachaFlowTest, MachineGradeFollowsTheDrawnEntries) {
  // Characters decide the grade. The pick-up character stands behind an ordinary one in its row,
  // so taking the first character found would give Gold instead of GoldPlus. A pick-up flag on
  // equipment doesn't raise the grade.
  struct Case {
    const char* what;
    std::vector<Data::GachaPoolEntryDataPtr> entries;
    GachaMachine::Rarity grade;
  } cases[] = {
      {"equipment only", {Entry(IT::Equipment, 6101, 5), Entry(IT::Stone, 0, 50)}, GachaMachine::Rarity::White},
      {"a character", {Entry(IT::Stone, 0, 50), Entry(IT::Character, 1002, 3)}, GachaMachine::Rarity::Gold},
      {"a pick-up character", {Entry(IT::Character, 1002, 3), Entry(IT::Character, 1001, 2, true)}, GachaMachine::Rarity::GoldPlus},
      {"a pick-up equipment", {Entry(IT::Equipment, 6101, 5, true)}, GachaMachine::Rarity::White},
  };
  for (const Case& c : cases) EXPECT_EQ(GachaControl_View::GetGachaMachineRarityPresent(c.entries), c.grade) << c.what;
}

TEST_F(GachaFlowTest, CardsRevealOnTimeEndByThemselvesOnlyAtLowRarityAndTheSummaryCloses) {
  // Follows two cards from the first reveal to the closed summary: a low-rarity stone that ends by
  // itself and a character that waits for a tap.
  int ended = 0;
  std::vector<Data::ItemDataPtr> items = {Item(IT::Stone, 0, 30), Item(IT::Character, 1001)};
  auto* flow = OpenControl(items, {}, true, &ended);
  ASSERT_TRUE(flow);
  EXPECT_FALSE(Shown(flow->gachaMachine.get()));
  EXPECT_FALSE(Shown(flow->skipButton.get()));
  // The first card is due at about 1 s, so it must still be hidden here.
  Wait(0.95f);
  EXPECT_FALSE(flow->unitList[0]->revealed());
  GachaResultUnit* first = flow->unitList[0].get();
  // Steps frame by frame to the reveal, up to 30 frames, because the waits below are measured from
  // that very frame. The bound keeps the loop from hanging if the card never comes.
  int frames = 0;
  while (!first->revealed() && frames < 30) Frames(1), ++frames;
  ASSERT_TRUE(first->revealed());
  EXPECT_EQ(first->rarity, 0);  // stone has no settings: the placeholder, rarity 0
  // From the reveal: scaled in by 0.15 s; the art lit from 0.45 s to 0.6 s.
  Wait(0.1f);
  // 0.1 s in, the card is still larger than its final size and its art is still dark.
  EXPECT_GT(first->root->localScale().x, 1.01f);
  EXPECT_NEAR(first->largeView->Color().r, 0, 1e-3);
  Wait(0.1f);
  EXPECT_NEAR(first->root->localScale().x, 1, 1e-3);
  // Brings the time since the reveal to 0.65 s, just after the art is fully lit at 0.6 s.
  Wait(0.45f);
  EXPECT_NEAR(first->largeView->Color().r, 1, 1e-3);
  // Rarity 3 or below ends 5 s after it is lit: 5.6 s after the reveal started.
  Wait(4.85f);
  EXPECT_FALSE(first->ended());
  // The previous wait ended at 5.5 s; this one reaches 5.6 s, when the card ends without a tap.
  Wait(0.1f);
  EXPECT_TRUE(first->ended());
  GachaResultUnit* second = flow->unitList[1].get();
  // The end of one card reveals the next without any further input.
  EXPECT_TRUE(second->revealed());
  EXPECT_GT(second->rarity, 3);  // a character takes the top of the colour table
  // Well beyond the 5.6 s that ended the first card, so a timer on this one would have fired.
  Wait(8.0f);
  EXPECT_FALSE(second->ended());  // waits for the tap
  Tap(flow->screenButton->transform());
  EXPECT_TRUE(second->ended());
  Frames(2);
  auto* summary = ViewController::GetPopupView<GachaSummary_View>(ViewIdentifier::GachaSummary_View);
  ASSERT_TRUE(summary);
  ASSERT_EQ(summary->itemRoot->childCount(), 2);
  // The end callback belongs to the closing of the summary, not to the last card.
  EXPECT_EQ(ended, 0);
  Frames(20);
  Tap(summary->closeButton->transform());
  Frames(2);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::GachaSummary_View));
}

TEST_F(GachaFlowTest, SkipRevealsOnlyTheRemainingCharactersInOrder) {
  std::vector<Data::ItemDataPtr> items;
  // Ten items with characters at 5 and 8. The stones get different quantities, so that they remain
  // ten separate items.
  for (int i = 0; i < 10; ++i) items.push_back(i == 5 || i == 8 ? Item(IT::Character, i == 5 ? 1001 : 1002) : Item(IT::Stone, 0, i + 1));
  auto* flow = OpenControl(items, {}, true, nullptr);
  Wait(1.05f);
  ASSERT_TRUE(flow->unitList[0]->revealed());
  // Lets the card finish lighting up, which takes 0.6 s, before it is tapped.
  Wait(0.6f);
  Tap(flow->screenButton->transform());  // first card ended by a tap: the second shows
  ASSERT_TRUE(flow->unitList[1]->revealed());
  flow->SkipAllResult();
  // The list holds the positions of characters still to come. Skipping at card 1 ends that card at
  // once and moves to 5, leaving 8 for the next tap.
  EXPECT_EQ(flow->nonSkipItemIndexList, (std::vector<int>{5, 8}));
  EXPECT_TRUE(flow->unitList[1]->ended());
  EXPECT_TRUE(flow->unitList[5]->revealed());
  EXPECT_FALSE(flow->unitList[8]->revealed());
  EXPECT_FALSE(Shown(flow->skipButton.get()));
  Wait(0.6f);
  Tap(flow->screenButton->transform());
  EXPECT_TRUE(flow->unitList[8]->revealed());
  // The stones between the characters are passed over without a reveal, yet they still appear in
  // the summary.
  for (int i : {2, 3, 4, 6, 7, 9}) EXPECT_FALSE(flow->unitList[static_cast<size_t>(i)]->revealed()) << i;
  Wait(0.6f);
  Tap(flow->screenButton->transform());
  Frames(2);
  auto* summary = ViewController::GetPopupView<GachaSummary_View>(ViewIdentifier::GachaSummary_View);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->itemRoot->childCount(), 10);  // every item, in reveal order, none merged
}

TEST_F(GachaFlowTest, SkipWithNoCharacterLeftOpensTheSummaryAtOnce) {
  int callbacks = 0;
  auto* flow = OpenControl({Item(IT::Stone, 0, 1), Item(IT::Stone, 0, 2), Item(IT::Gold, 0, 3)}, {}, true, nullptr);
  Wait(1.05f);
  GachaResultUnit* card = flow->unitList[0].get();
  // Wraps the card's completion callback to count calls while still running the original, so the
  // flow behaves as before.
  card->OnComplete = [&callbacks, inner = card->OnComplete] {
    ++callbacks;
    if (inner) inner();
  };
  flow->SkipAllResult();
  EXPECT_TRUE(card->ended());
  // The skip ends the card without its completion callback. That callback would move the flow on
  // by itself, next to the skip that is already opening the summary.
  EXPECT_EQ(callbacks, 0);
  Frames(2);
  EXPECT_TRUE(ViewController::IsPopupViewExist(ViewIdentifier::GachaSummary_View));
}

// ---------------------------------------------------------------- the lucky draw

TEST_F(GachaTest, LuckyDrawCountsDownOpensTheChestAndEndsOnceAtTheResult) {
  Engine::Analytics::Initialize();
  // A negative skipAfter draws to the end, where the result opens by itself; otherwise the skip
  // button is tapped after that many draws.
  struct Case {
    const char* what;
    int items;
    bool epic;
    int skipAfter;  // -1: draw to the end
  } cases[] = {{"one item", 1, false, -1}, {"ten from the epic pool", 10, true, -1}, {"skip after three", 10, false, 3}};
  int firstShows = 0;
  for (const Case& c : cases) {
    LuckyDrawController::Param p;
    for (int i = 0; i < c.items; ++i) p.itemList.push_back(Item(IT::Stone, 0, 10 + i));
    p.isEpicPool = c.epic;
    int ends = 0;
    p.OnGachaEnd = [&] { ++ends; };
    auto* draw = Open<LuckyDrawController>(ViewIdentifier::LuckyDraw_View, p);
    ASSERT_TRUE(draw) << c.what;
    // Chest 1 belongs to the epic pool and chest 0 to the others, and the one not in use must stay
    // hidden.
    LuckyChest* chest = draw->luckyChests[c.epic ? 1 : 0].get();
    EXPECT_TRUE(Shown(chest)) << c.what;
    EXPECT_FALSE(Shown(draw->luckyChests[c.epic ? 0 : 1].get())) << c.what;
    EXPECT_EQ(draw->luckyDrawCountText->text(), std::to_string(c.items)) << c.what;
    EXPECT_FALSE(Shown(draw->continueButton.get()));
    Wait(1.05f);
    // The continue button is held back at the start and must be there after about a second.
    EXPECT_TRUE(Shown(draw->continueButton.get())) << c.what;
    // With a single item there is nothing to skip, so the button stays hidden.
    EXPECT_EQ(Shown(draw->skipButton.get()), c.items > 1) << c.what;
    std::vector<std::string> counts;
    const int draws = c.skipAfter < 0 ? c.items : c.skipAfter;
    for (int i = 0; i < draws; ++i) {
      draw->Next();
      counts.push_back(draw->luckyDrawCountText->text());
      // The count panel disappears with the last draw: for ten items it is still there at i = 8
      // and gone at i = 9.
      EXPECT_EQ(Shown(draw->drawCountPanel.get()), i + 1 < c.items) << c.what;
      Wait(0.35f);
    }
    EXPECT_EQ(chest->opens, 1) << c.what;
    // The first draw opens the chest and each later one kicks it, so ten draws give 1 open and 9
    // kicks. Three draws before a skip give 2 kicks and leave the count at 7.
    EXPECT_EQ(chest->kicks, draws - 1) << c.what;
    EXPECT_EQ(counts.back(), std::to_string(c.items - draws)) << c.what;
    if (c.skipAfter >= 0) {
      Tap(draw->skipButton->transform());
    } else {
      EXPECT_FALSE(Shown(draw->skipButton.get()));
      Wait(1.0f);
    }
    Frames(2);
    auto* result = ViewController::GetPopupView<GetItemResult_View>(ViewIdentifier::GetItemResult_View);
    ASSERT_TRUE(result) << c.what;
    // A skip must not lose items: after three of ten draws the result still lists ten.
    EXPECT_EQ(result->shownItems().size(), static_cast<size_t>(c.items)) << c.what;  // each on its own
    // The end is reported when the result closes, so it has to be 0 here and 1 after Close.
    EXPECT_EQ(ends, 0);
    result->Close();
    Frames(2);
    EXPECT_EQ(ends, 1) << c.what;
    EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::LuckyDraw_View)) << c.what;
    (void)firstShows;
  }
  // Each moment's event went out once on this device, whatever the number of draws.
  for (const char* moment : {"FirstShow", "FirstClickToContinue", "FirstTapToClose"})
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(std::string("GA_LuckyDrawView_") + moment, -1), 1) << moment;
}

TEST_F(GachaTest, LuckyDrawSendsEachMomentOncePerDevice) {
  Engine::Analytics::Initialize();
  // The event record may already hold entries from before this test, so counting starts at its
  // current size.
  const size_t before = Engine::Analytics::RecordedEvents().size();
  for (int i = 0; i < 3; ++i) LuckyDrawController::SendOnce("FirstShow");
  size_t shows = 0;
  for (size_t i = before; i < Engine::Analytics::RecordedEvents().size(); ++i)
    if (Engine::Analytics::RecordedEvents()[i].eventId == "LuckyDrawView_FirstShow") ++shows;
  EXPECT_EQ(shows, 1u);
  // The mark is saved under the event's id with GA_ in front. The default of -1 tells a missing
  // mark from a stored value.
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("GA_LuckyDrawView_FirstShow", -1), 1);
}

// ---------------------------------------------------------------- the pool pop-up

TEST_F(GachaTest, PoolRowsListCharactersFirstAndLowerChancesFirst) {
  auto gacha = std::make_shared<Data::GachaData>();
  // A key without a translation is shown as it is, which makes the title predictable.
  gacha->nameKey = "Gacha/Untranslated_Name";
  gacha->pool = {Entry(IT::Equipment, 6101, 10), Entry(IT::Equipment, 6201, 0.5f), Entry(IT::Character, 1001, 1),
                 Entry(IT::Stone, 0, 0), Entry(IT::Equipment, 6301, 2), Entry(IT::Gold, 0, 2)};
  auto* pool = Open<GachaPool_View>(ViewIdentifier::GachaPool_View, gacha);
  ASSERT_TRUE(pool);
  std::vector<std::string> numbers;
  std::vector<int> subs;
  for (const auto& row : pool->rows()) {
    numbers.push_back(row->numberLabel->text());
    subs.push_back(row->data->item->subID);
  }
  // Six entries give five rows because the stone with a chance of 0 is left out. The character
  // leads with 1.00% although an equipment has 0.50%; after it the chances rise.
  EXPECT_EQ(numbers, (std::vector<std::string>{"1.00%", "0.50%", "2.00%", "2.00%", "10.00%"}));
  EXPECT_EQ(subs, (std::vector<int>{1001, 6201, 6301, 0, 6101}));  // equal kind and chance keep the pool order
  EXPECT_EQ(pool->titleLabel->text(), "Gacha/Untranslated_Name\nSummon rates");
  EXPECT_TRUE(Shown(pool->rows()[1]->typeIcon.get()));   // equipment with settings
  EXPECT_FALSE(Shown(pool->rows()[0]->typeIcon.get()));  // a character
}

TEST_F(GachaTest, PoolWithoutAParameterClosesAtOnce) {
  // The empty parameter holds no gacha to list, so the view has to close itself within the next
  // frames.
  ViewController::ShowPopupView(ViewIdentifier::GachaPool_View, std::any{}, false);
  Frames(3);
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::GachaPool_View));
}

// ---------------------------------------------------------------- the summon screen

TEST_F(GachaTest, ScreenOrdersByWeightDropsReachedLimitsAndWrapsAround) {
  auto gachas = ShippedGachas();  // Ashfall weight 10, Emberlight weight 20
  auto* view = OpenGacha(gachas);
  ASSERT_TRUE(view);
  ASSERT_EQ(view->param.gachaDataList.size(), 2u);
  // The larger weight comes first, so Emberlight with 20 stands before Ashfall with 10.
  EXPECT_EQ(view->param.gachaDataList[0]->id, "Emberlight");
  EXPECT_EQ(view->canvasGroup->alpha, 1);
  EXPECT_TRUE(Shown(view->LeftArrow.get()));
  EXPECT_TRUE(Shown(view->gachaPromotionDict["Emberlight"].get()));
  EXPECT_FALSE(Shown(view->gachaPromotionDict["Ashfall"].get()));
  EXPECT_EQ(view->gachaPromotionDict["Ashfall"]->promoNameLabel->text(), "Ashfall Summon");  // the default promotion
  EXPECT_EQ(view->PanelGachaIds(), (std::vector<std::string>{"Emberlight", "Ashfall"}));
  // Going back from index 0 lands on the last banner, 1, and going forward from there returns to
  // 0.
  view->GoPreviousGacha();
  EXPECT_EQ(view->currentIndex, 1);
  view->GoNextGacha();
  EXPECT_EQ(view->currentIndex, 0);
  EXPECT_EQ(view->detailButton->Label()->text(), "Summon rates");
  // One button for a single draw and one for ten.
  EXPECT_EQ(view->gachaButtonList.size(), 2u);
  // A banner whose picture is missing has no panel; each panel keeps its own gacha.
  auto broken = Shipped("Ashfall");
  // The broken banner has the highest weight and would come first, so a panel's position can
  // differ from its gacha's position in the data list.
  broken->id = "Broken";
  broken->bannerPath = "UI/Gacha/Missing";
  broken->weight = 30;
  // Clears the open views, so that the next opening builds the screen from the new list.
  ViewController::ForceClearAllView();
  auto* again = OpenGacha({broken, Shipped("Ashfall"), Shipped("Emberlight")});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->PanelGachaIds(), (std::vector<std::string>{"Emberlight", "Ashfall"}));
  again->poolBannerScrollSnap->GoTo(1, false);
  Frames(2);
  // The second panel must lead to Ashfall. It is compared by id, because matching panel and data
  // positions directly would be off by the missing panel.
  EXPECT_EQ(again->param.gachaDataList[static_cast<size_t>(again->currentIndex)]->id, "Ashfall");
  // The limit reached at opening: not offered; a single gacha has no carousel.
  SetDraws("Epic", "Emberlight", 3);
  // The draws are recorded before the screen opens, since the list is filtered at that point.
  ViewController::ForceClearAllView();
  auto* one = OpenGacha(ShippedGachas());
  ASSERT_TRUE(one);
  ASSERT_EQ(one->param.gachaDataList.size(), 1u);
  EXPECT_EQ(one->param.gachaDataList[0]->id, "Ashfall");
  EXPECT_FALSE(Shown(one->LeftArrow.get()));
  EXPECT_FALSE(Shown(one->poolBannerScrollSnap.get()));
}

TEST_F(GachaTest, BannerNamesFollowThePickUps) {
  // Characters take precedence over equipment, and the number of pick-ups matters: two give the
  // pick-up key, while three, here two characters and one equipment, give the normal character
  // key. Without a pick-up the key is empty.
  struct Case {
    const char* what;
    std::vector<Data::GachaPoolEntryDataPtr> pool;
    std::string key;
  } cases[] = {
      {"two pick-up characters", {Entry(IT::Character, 1001, 1, true), Entry(IT::Character, 1002, 1, true)}, "Gacha/Short_PickUpCharacterGacha"},
      {"three pick-up characters",
       {Entry(IT::Character, 1001, 1, true), Entry(IT::Character, 1002, 1, true), Entry(IT::Equipment, 6101, 1, true)},
       "Gacha/Short_NormalCharacterGacha"},
      {"a pick-up equipment", {Entry(IT::Stone, 0, 9), Entry(IT::Equipment, 6101, 1, true)}, "Gacha/Short_PickUpEquipmentGacha"},
      {"no pick-up", {Entry(IT::Stone, 0, 9)}, ""},
  };
  for (const Case& c : cases) {
    Data::GachaData g;
    g.pool = c.pool;
    EXPECT_EQ(Gacha_View::BannerNameKey(g), c.key) << c.what;
  }
}

// A draw from the screen: the cost confirmed, the answer's items shown through the result flow,
// the buttons set up again.
TEST_F(GachaTest, ADrawFromTheScreenOpensTheResultFlow) {
  // Without this ticket the ten draws from Ashfall are priced in gems, which is what brings up the
  // dialog.
  SetTickets(2, 0);
  auto* view = OpenGacha({Shipped("Ashfall")});
  ASSERT_TRUE(view);
  int sent = 0;
  // Stands in for the server: it checks the request, raises the draw record and answers at once,
  // within the same call, with one pool entry and ten items.
  Gacha_View::SetDrawSender([&](const Data::GachaData& g, int count, auto answer) {
    ++sent;
    EXPECT_EQ(g.id, "Ashfall");
    EXPECT_EQ(count, 10);
    Game::RuntimeData::UserData()->gachaRecordDict["Normal"]["Ashfall"] += 1;
    answer({Entry(IT::Stone, 0, 27)}, std::vector<Data::ItemDataPtr>(10, Item(IT::Stone, 0, 20)));
  });
  // Enough for the 1500 gems that ten draws from this banner cost.
  Game::RuntimeData::UserData()->gem_Paid = 5000;
  // The button at index 1 is the one for ten draws.
  view->OnGachaButtonTap(view->gachaButtonList[1].get());
  Frames(2);
  // The spending of gems is confirmed in a dialog first.
  EXPECT_EQ(sent, 0);
  auto* dialogs = DialogSystem::DialogController::GetInstance();
  ASSERT_TRUE(dialogs && !dialogs->dialogList.empty());
  // The newest dialog is the last in the list, and its last button is the one that confirms.
  auto& confirm = dialogs->dialogList.back();
  ASSERT_FALSE(confirm->buttonList.empty());
  confirm->buttonList.back()->InvokeClick();
  Frames(30);
  // The sender is static and holds a reference to the local counter, so it is removed before the
  // test ends.
  Gacha_View::SetDrawSender({});
  EXPECT_EQ(sent, 1);
  auto* flow = ViewController::GetPopupView<GachaControl_View>(ViewIdentifier::GachaControl_View);
  ASSERT_TRUE(flow);
  // The ten items of the answer must reach both the result flow and the screen that started the
  // draw.
  EXPECT_EQ(flow->GachaItemList().size(), 10u);
  EXPECT_EQ(view->gachaItemList.size(), 10u);
}

}  // namespace
