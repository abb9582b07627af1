/*
 * Opens the item pop-ups with the sample account, works their buttons and checks what they show
 * and hand back, then checks where the item sources lead. Most tests go through Open, which shows
 * a view and runs a frame, and then read the view's fields directly. Openings and closings take
 * time, so waits stand between the steps: the result view cannot be closed until its opening has
 * ended. The route tests share ItemSourceUnit::destinations(), a static table of hooks that their
 * fixture empties before and after each test, and tell from the hooks called and the sample log
 * where a source went.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/SampleViews.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/Items/ItemSources.h"
#include "Programme/ViewController/Popup/GetItemResult_View.h"
#include "Programme/ViewController/Popup/ItemInfo_View.h"
#include "Programme/ViewController/Popup/SelectRedeemItem_View.h"
#include "Programme/ViewController/ViewPopUpPresenter.h"
#include "engine/core/Log.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using IT = GameEnum::ItemType;
using Type = ItemSource::Type;

namespace {

bool Shown(Engine::Component* c) { return c && c->gameObject()->activeSelf(); }

class ItemPopUpsTest : public Korvane::Testing::SampleAccountTest {
 protected:
  // V has to be the class registered for the id, otherwise the cast gives null. That is only
  // recorded as a failure here, since a function returning a value cannot use ASSERT, so callers
  // check the pointer before using it. The parameter travels in a std::any, which remembers its
  // exact type: a view finds it only if it asks for that same type.
  template <class V>
  V* Open(int id, std::any param) {
    auto* v = dynamic_cast<V*>(ViewController::ShowPopupView(id, std::move(param), false));
    EXPECT_TRUE(v) << id;
    Frames(1);
    return v;
  }
  // Each call makes a new object, so two golds never share an address and can only merge by what
  // they are.
  static Data::ItemDataPtr Item(IT type, int sub, int quantity) {
    return std::make_shared<Data::ItemData>(type, sub, quantity, 1);
  }
  // The quantities on the icons of the shown layout, in order.
  static std::vector<std::string> Amounts(GetItemResult_View* v) {
    std::vector<std::string> out;
    // rootIndex says which of the two layouts the view filled; the other one is switched off and
    // is not read.
    Engine::Transform* root = v->itemRoot[static_cast<size_t>(v->rootIndex)]->transform();
    for (int i = 0; i < root->childCount(); ++i)
      if (auto* icon = root->GetChild(i)->gameObject()->GetComponent<ItemIcon_Korvane>()) out.push_back(icon->quantityLabel->text());
    return out;
  }
};

// Merged or separate entries, and the layout the count picks.
TEST_F(ItemPopUpsTest, ResultEntriesMergeUnlessSeparateAndTheCountPicksTheLayout) {
  // The layout depends on the number of entries after merging: up to five use layout 0, six use
  // layout 1, and seven that shrink to three are back at 0. A merged entry keeps the place of its
  // first item: golds of 10, 20 and 30 around a material give "60", "2". In the seven-item row the
  // sums are 1+1+1 = 3, 2+2 = 4 and 5+5 = 10.
  struct Case {
    const char* what;
    std::vector<Data::ItemDataPtr> items;
    bool separate;
    int layout;
    std::vector<std::string> amounts;
  } cases[] = {
      {"three golds and a material merge", {Item(IT::Gold, 0, 10), Item(IT::ForgeMaterial, 1, 2), Item(IT::Gold, 0, 20), Item(IT::Gold, 0, 30)},
       false, 0, {"60", "2"}},
      {"shown separately", {Item(IT::Gold, 0, 10), Item(IT::ForgeMaterial, 1, 2), Item(IT::Gold, 0, 20), Item(IT::Gold, 0, 30)},
       true, 0, {"10", "2", "20", "30"}},
      {"five entries", {Item(IT::Gold, 0, 1), Item(IT::Stone, 0, 2), Item(IT::Ticket, 1, 3), Item(IT::Ticket, 2, 4), Item(IT::CharacterExp, 1, 5)},
       false, 0, {"1", "2", "3", "4", "5"}},
      {"six entries", {Item(IT::Gold, 0, 1), Item(IT::Stone, 0, 2), Item(IT::Ticket, 1, 3), Item(IT::Ticket, 2, 4), Item(IT::CharacterExp, 1, 5),
                       Item(IT::CharacterExp, 2, 6)},
       false, 1, {"1", "2", "3", "4", "5", "6"}},
      {"seven that merge to three", {Item(IT::Gold, 0, 1), Item(IT::Gold, 0, 1), Item(IT::Stone, 0, 2), Item(IT::Gold, 0, 1), Item(IT::Stone, 0, 2),
                                     Item(IT::Gem, 2, 5), Item(IT::Gem, 2, 5)},
       false, 0, {"3", "4", "10"}},
      {"nothing", {}, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Remembered before the view opens, because merging adds amounts up. If it added into the
    // caller's own items, the first gold would go from 10 to 60.
    const std::vector<int> before = [&] {
      std::vector<int> q;
      for (const auto& i : c.items) q.push_back(i->quantity);
      return q;
    }();
    GetItemResult_View::Param param;
    param.items = c.items;
    param.showItemSeperate = c.separate;
    auto* view = Open<GetItemResult_View>(ViewIdentifier::GetItemResult_View, param);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->rootIndex, c.layout);
    EXPECT_TRUE(view->scaleRoot[static_cast<size_t>(c.layout)]->gameObject()->activeSelf());
    // There are two layouts, so 1 - layout is the other one, which has to be off.
    EXPECT_FALSE(view->scaleRoot[static_cast<size_t>(1 - c.layout)]->gameObject()->activeSelf());
    EXPECT_EQ(Amounts(view), c.amounts);
    for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(c.items[i]->quantity, before[i]) << "the caller's list is untouched";
    // Close is locked during the opening, so the wait has to come first. The wait after Close lets
    // this view go before the next case opens the same id.
    Wait(0.7f);
    EXPECT_TRUE(view->closeButton->interactable) << "usable once the opening has ended";
    view->Close();
    Wait(0.5f);
  }
}

// The opening: close locked until the sequence ends, the frame grows to its full height; the
// close runs the caller's callback once.
TEST_F(ItemPopUpsTest, TheCloseButtonWaitsForTheOpeningAndCompletesOnce) {
  int completed = 0;
  GetItemResult_View::Param param;
  param.items = {Item(IT::Gold, 0, 100), Item(IT::ReinforceStone, 2, 3)};
  param.OnComplete = [&] { ++completed; };
  auto* view = Open<GetItemResult_View>(ViewIdentifier::GetItemResult_View, param);
  ASSERT_TRUE(view);
  // One frame after opening, the view is still locked and fully transparent.
  EXPECT_FALSE(view->closeButton->interactable);
  EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 0);
  // Both taps, one at the start and one 0.2 seconds later, fall within the opening. Neither may
  // close the view or run the callback.
  Tap(view->closeButton->transform());
  Wait(0.2f);
  Tap(view->closeButton->transform());
  EXPECT_TRUE(ViewController::IsPopupViewExist(ViewIdentifier::GetItemResult_View)) << "closing is locked during the opening";
  EXPECT_EQ(completed, 0);
  // Together with the earlier wait this makes 0.6 seconds, by which time the button is unlocked
  // and the fades, the scale and the frame's height have reached their end values.
  Wait(0.4f);
  EXPECT_TRUE(view->closeButton->interactable);
  EXPECT_FLOAT_EQ(view->selfCanvasGroup->alpha, 1);
  EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 1);
  EXPECT_FLOAT_EQ(view->itemRoot[0]->sizeDelta().y, view->contentSizeY);
  EXPECT_FLOAT_EQ(view->scaleRoot[0]->localScale().x, 1);
  // The tap may already have done away with the view, and a raw pointer could not tell. The Ref is
  // asked before the second Close, which must not run the callback again.
  Engine::Ref<GetItemResult_View> alive(view);
  Tap(view->closeButton->transform());
  if (alive) alive->Close();  // a second press while it closes
  Wait(0.5f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::GetItemResult_View));
}

// The main road: what the last server answer added opens through the game controller's queue.
TEST_F(ItemPopUpsTest, AddedItemsOpenThroughTheStackingQueue) {
  InstallViewPopUpPresenter();
  // Fills the inventory's list of last added items directly, in place of a server answer. It holds
  // three items, of which two may reach the view.
  RuntimeData::Inventory()->addedItemInFrame = {Item(IT::Gold, 0, 250), Item(IT::Stone, 0, 5), Item(IT::ForgeMaterial, 2, 1)};
  GameController::ShowLastAddedItem(true, {});
  // The controller hands no view back, so the frames have to pass before the pop-up is looked up
  // by its id.
  Frames(3);
  auto* view = ViewController::GetPopupView<GetItemResult_View>(ViewIdentifier::GetItemResult_View);
  ASSERT_TRUE(view);
  // Gold 250 and one forge material remain, in their original order; the 5 stone in between is
  // dropped.
  EXPECT_EQ(Amounts(view), (std::vector<std::string>{"250", "1"})) << "stone is left out";
}

// The item info: name, description and sources; a container offers its use button.
TEST_F(ItemPopUpsTest, ItemInfoShowsTheSourcesAndTheContainersUseButton) {
  // 9_2 is a forge material, as the name check shows. It is not a container, so no use button is
  // offered.
  auto* gold = Open<ItemInfo_View>(ViewIdentifier::ItemInfo_View, Owned("9_2"));
  ASSERT_TRUE(gold);
  EXPECT_FALSE(Shown(gold->useButton.get()));
  EXPECT_EQ(gold->nameLabel->text(), GameCommon::GetItemText(IT::ForgeMaterial, 2));
  EXPECT_EQ(gold->itemIcon->quantityLabel->text(), "");
  // A hold on an item icon opens this very pop-up, so the icon inside it must not have one.
  EXPECT_FALSE(gold->itemIcon->button->OnHold) << "no hold on the info's own icon";
  ASSERT_EQ(gold->itemSourceRoot->childCount(), 1);
  auto* row = gold->itemSourceRoot->GetChild(0)->gameObject()->GetComponent<ItemSourceUnit>();
  // The row's text is nested: the translated stage name is put into the translated "clear this
  // stage" sentence.
  EXPECT_EQ(row->label->text(), Translate::T("Item/ItemSource_ClearMaterialStage", Translate::T("Stage/Event/Materials/ForgeMaterials")));
  gold->closeButton->InvokeClick();
  Frames(2);

  auto* crate = Open<ItemInfo_View>(ViewIdentifier::ItemInfo_View, Owned("17_c01"));
  ASSERT_TRUE(crate);
  EXPECT_TRUE(Shown(crate->useButton.get()));
  EXPECT_FALSE(Shown(crate->howToGetPanel.get())) << "a container has no sources";
  crate->useButton->InvokeClick();
  Frames(2);
  auto* redeem = ViewController::GetPopupView<SelectRedeemItem_View>(ViewIdentifier::SelectRedeemItem_View);
  ASSERT_TRUE(redeem);
  // The container offers three choices. Nothing is picked yet, so the use button starts out
  // disabled.
  EXPECT_EQ(redeem->unitRoot->childCount(), 3);
  EXPECT_FALSE(redeem->useButton->interactable);
}

// Where each kind is obtained, in order, and what the rows read.
TEST(ItemSources, EachKindListsItsSources) {
  // Order counts, since vectors compare element by element. A source made from a string names a
  // stage folder; the others are just a type. For CharacterGrade the hundreds pick the element and
  // the rest the size: 403 is element 4, size 3, and leads to the earth stage. 104 has no such
  // size and 700 no such element, so both give an empty list. A gem of sub 0 is treated like sub
  // 2.
  struct Case {
    IT type;
    int sub;
    std::vector<ItemSource> sources;
  } cases[] = {
      {IT::Gem, 1, {ItemSource(Type::Shop)}},
      {IT::Gem, 2, {ItemSource(Type::Shop), ItemSource(Type::Mission)}},
      {IT::Gem, 0, {ItemSource(Type::Shop), ItemSource(Type::Mission)}},
      {IT::Gold, 0, {ItemSource(Type::Shop), ItemSource(std::string("Event/Materials/Money"))}},
      {IT::Stone, 0, {ItemSource(Type::Shop), ItemSource(Type::Ads)}},
      {IT::CharacterExp, 2, {ItemSource(Type::Shop), ItemSource(std::string("Event/Materials/Chara_Exp"))}},
      {IT::CharacterGrade, 101, {ItemSource(std::string("Event/Materials/FireMaterials"))}},
      {IT::CharacterGrade, 403, {ItemSource(std::string("Event/Materials/EarthMaterials"))}},
      {IT::CharacterGrade, 603, {ItemSource(std::string("Event/Materials/ChaosMaterials"))}},
      {IT::CharacterGrade, 104, {}},
      {IT::CharacterGrade, 700, {}},
      {IT::ReinforceStone, 1, {ItemSource(Type::Shop), ItemSource(std::string("Event/Materials/ForgeMaterials"))}},
      {IT::ForgeMaterial, 3, {ItemSource(std::string("Event/Materials/ForgeMaterials"))}},
      {IT::CharacterLimitBreak, 1001, {ItemSource(Type::Gacha)}},
      {IT::StaminaRecover, 1, {ItemSource(Type::Shop)}},
      {IT::EventItem, 1, {ItemSource(Type::Event)}},
      {IT::Trophy, 0, {ItemSource(Type::Event)}},
      {IT::EquipmentAsh, 0, {ItemSource(Type::SellEquipment)}},
      {IT::Stamina, 0, {}}, {IT::Ticket, 1, {}}, {IT::Equipment, 6101, {}}, {IT::Character, 1001, {}}, {IT::ItemContainer_Unique, 1, {}},
  };
  // The list is worked out from type and sub id alone by a static function, so this test needs
  // neither the account fixture nor an open view.
  for (const Case& c : cases)
    EXPECT_EQ(ItemInfo_View::GetItemSourceList(c.type, c.sub), c.sources) << static_cast<int>(c.type) << " " << c.sub;
}

// The redeem choice: one pick in a pick-one container, picks in order otherwise, the use
// button on while anything is picked, and the picks handed over when it is used.
TEST_F(ItemPopUpsTest, RedeemPicks) {
  auto container = Data::ItemData_Container::CastFromItemData(Owned("17_c01"));
  ASSERT_TRUE(container);
  // The first half relies on the sample container being pick-one, so this is made sure of before
  // the picks are judged.
  ASSERT_TRUE(container->pickOne);
  std::vector<Data::ItemDataPtr> confirmed;
  int confirms = 0;
  // The callback writes to locals by reference and is kept in param, which is used again for the
  // second pop-up; both locals have to live until the end of the test.
  SelectRedeemItem_View::Param param{container, [&](std::vector<Data::ItemDataPtr> picks) {
                                       confirmed = std::move(picks);
                                       ++confirms;
                                     }};
  auto* view = Open<SelectRedeemItem_View>(ViewIdentifier::SelectRedeemItem_View, param);
  ASSERT_TRUE(view);
  // Captures view by reference, so once view points to the second pop-up below, the same lambda
  // reads that one's icons.
  auto icon = [&](int i) { return view->unitRoot->GetChild(i)->gameObject()->GetComponent<SelectableItemIcon>(); };
  icon(0)->button->InvokeClick();
  EXPECT_TRUE(view->useButton->interactable);
  // In a pick-one container the second tap moves the pick: icon 0 loses its cover and
  // selectedIcons stays at one entry.
  icon(2)->button->InvokeClick();
  EXPECT_FALSE(icon(0)->IsSelected()) << "the new pick replaces the old";
  EXPECT_TRUE(icon(2)->IsSelected());
  ASSERT_EQ(view->selectedIcons.size(), 1u);
  icon(2)->selectedCover->InvokeClick();
  EXPECT_TRUE(view->selectedIcons.empty());
  EXPECT_FALSE(view->useButton->interactable) << "un-picking the last pick";
  // Icon 1 stands for the container's second item, which is why 8_2 is handed over.
  icon(1)->button->InvokeClick();
  view->useButton->InvokeClick();
  Frames(2);
  EXPECT_EQ(confirms, 1);
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(confirmed[0]->id, "8_2");
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::SelectRedeemItem_View));

  // Works on a copy, so that turning pickOne off does not change the container the account itself
  // holds.
  auto all = std::make_shared<Data::ItemData_Container>(*container);
  all->pickOne = false;
  param.itemContainer = all;
  view = Open<SelectRedeemItem_View>(ViewIdentifier::SelectRedeemItem_View, param);
  ASSERT_TRUE(view);
  // Icon 2 is tapped before icon 0, and the picks come back in that order: 9_3, then 6_3. Sorting
  // them by position would swap the two.
  icon(2)->button->InvokeClick();
  icon(0)->button->InvokeClick();
  view->useButton->InvokeClick();
  // No frame is run after the click, so the callback has to be called within the click itself. The
  // vector still held one item from the first half.
  ASSERT_EQ(confirmed.size(), 2u);
  EXPECT_EQ(confirmed[0]->id, "9_3");
  EXPECT_EQ(confirmed[1]->id, "6_3");
}

// A redeem popup opened with anything else lists nothing and can only be closed.
TEST_F(ItemPopUpsTest, RedeemWithoutItsParameterListsNothing) {
  // The std::any holds a string instead of the view's Param. The view still has to open, with no
  // entries and the use button off.
  auto* view = Open<SelectRedeemItem_View>(ViewIdentifier::SelectRedeemItem_View, std::string("nothing"));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->unitRoot->childCount(), 0);
  EXPECT_FALSE(view->useButton->interactable);
}

}  // namespace

namespace {

// Where the source rows lead: every kind closes the pop-ups and goes on to its screen, or to
// home (the navigation bar) where the screen is not there; events lead nowhere.
class ItemSourceRoutesTest : public ItemPopUpsTest {
 protected:
  // The order matters: the base set-up comes first, and the sample classes are registered before
  // view 102 is shown from its template. The log is cleared last, so lines written while the bar
  // opened do not count as trips home.
  void SetUp() override {
    ItemPopUpsTest::SetUp();
    Samples::RegisterSampleViewClasses();
    ViewController::TemplateMapping[102] = "Samples/Views/SampleNavigationBar";
    ViewController::ShowStaticView(102);
    Frames(2);
    ASSERT_TRUE(ViewController::GetStaticView(102));
    ItemSourceUnit::destinations() = {};
    Samples::SampleLog().clear();
  }
  // The hooks are lambdas that refer to a test's local variables, while the table outlives the
  // test. Left in place, they would point to variables that are gone.
  void TearDown() override {
    ItemSourceUnit::destinations() = {};
    ItemPopUpsTest::TearDown();
  }
  // Counts since the end of SetUp, so the expected numbers in the test keep growing and are not
  // per step.
  int Homes() {
    int n = 0;
    for (const auto& line : Samples::SampleLog()) n += line.find("ForceGoHome") != std::string::npos;
    return n;
  }
  // Opens an info pop-up (to be closed by the route) and follows the source.
  void Follow(const ItemSource& source, int& clicked) {
    // The pop-up opened here lets the caller see whether the route closes it. The callback counts
    // only the sources that are acted on.
    ASSERT_TRUE(Open<ItemInfo_View>(ViewIdentifier::ItemInfo_View, Owned("9_1")));
    ItemSourceUnit::OnClickHandle(source, [&] { ++clicked; });
    Frames(2);
  }
};

TEST_F(ItemSourceRoutesTest, EachSourceLeadsToItsScreen) {
  std::vector<std::string> reached;
  auto& to = ItemSourceUnit::destinations();
  to.showGeneralMissionPanel = [&] { reached.push_back("missions"); };
  to.goStageCatalog = [&] { reached.push_back("catalog"); };
  to.showStageCatalog = [&](const std::string& key) { reached.push_back("catalog at " + key); };
  // Runs what it is given at once. Had the route asked for sell mode by then, "sell" would be the
  // last entry when the SellEquipment step is checked, and not "inventory".
  to.goInventory = [&](std::function<void()> after) {
    reached.push_back("inventory");
    if (after) after();
  };
  to.openInventorySellMode = [&] { reached.push_back("sell"); };
  int clicked = 0;

  Follow(ItemSource(Type::Ads), clicked);
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(Homes(), 1);
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::ItemInfo_View)) << "the pop-ups close";

  // The navigation bar is sent home a second time, but the panel's hook must stay uncalled as long
  // as no home screen is the current page.
  Follow(ItemSource(Type::Mission), clicked);
  EXPECT_EQ(Homes(), 2);
  EXPECT_TRUE(reached.empty()) << "the mission panel waits for the home screen to be the page";

  Follow(ItemSource(std::string("Event/Materials/Money")), clicked);
  EXPECT_TRUE(reached.empty()) << "no theater list and no home screen: nowhere to go";
  // One entry is enough to open the way to the catalogue, even with a null value. The folder key
  // then arrives at the hook unchanged.
  RuntimeData::GetInstance().theaterDict.TryAdd("Daily_Ember", nullptr);
  Follow(ItemSource(std::string("Event/Materials/Money")), clicked);
  ASSERT_EQ(reached.size(), 1u);
  EXPECT_EQ(reached[0], "catalog at Event/Materials/Money") << "with the theaters, rank 5 opens the catalog at the folder";

  Engine::LogCapture log;
  Follow(ItemSource(Type::Gacha), clicked);
  // Just one more than after the mission step, so neither of the two catalogue attempts went home.
  EXPECT_EQ(Homes(), 3) << "no gacha page to open: home";
  EXPECT_TRUE(log.Contains("no gacha page"));
  // Set only now, because the step before needs the hook to be empty to show the way home as the
  // fallback.
  to.goGacha = [&] { reached.push_back("gacha"); };
  Follow(ItemSource(Type::Gacha), clicked);
  EXPECT_EQ(reached.back(), "gacha");

  Follow(ItemSource(Type::SellEquipment), clicked);
  EXPECT_EQ(reached.back(), "inventory") << "outside the inventory: the inventory opens";
  // One each for ads, mission and selling, two for the money stage and two for the gacha. The
  // money attempt that led nowhere counts as well.
  EXPECT_EQ(clicked, 7);

  const int before = clicked;
  // An event source and an empty one are not acted on at all: the counter stands still and the
  // info pop-up stays open, unlike on the other routes.
  Follow(ItemSource(Type::Event), clicked);
  Follow(ItemSource(), clicked);
  EXPECT_EQ(clicked, before) << "events and no source do nothing";
  EXPECT_TRUE(ViewController::IsPopupViewExist(ViewIdentifier::ItemInfo_View));
}

}  // namespace
