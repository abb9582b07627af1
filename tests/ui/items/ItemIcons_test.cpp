/*
 * Builds item cards under the pop-up layer, fills them through Setup from the sample account's
 * items or from a bare kind and amount, and reads sprites, labels, colours and active flags
 * straight off the card. Expected frame colours come from the shipped colour config, so a new
 * palette passes while a wrong tier fails. The hold and tap tests call the button handlers
 * directly, run some frames so a pop-up can appear, and then ask ViewController or the log what
 * happened. Open pop-ups are state shared between the steps of a test, so some steps close them
 * and wait before the next check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/ViewController/Equipment/EquipmentViews.h"
#include "Programme/ViewController/Popup/ItemBundleContent_View.h"
#include "Programme/ViewController/Popup/ItemInfo_View.h"
#include "engine/core/Log.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using IT = GameEnum::ItemType;

namespace {

// The first colour key of each rarity gradient, read from the shipped asset itself.
Engine::Color GradientStart(int tier) {
  // The asset is parsed anew on each call, so the helper keeps no state. The tier indexes the
  // itemRarityGradient array from 0.
  Engine::JSONNode config =
      Engine::JSONNode::Parse(Korvane::Testing::ReadContentText("resources/GameConfig/ColorConfig.json"));
  // Only the first of the gradient's keys is compared, so two tiers that began with the same
  // colour could not be told apart here.
  Engine::JSONNode key = config["itemRarityGradient"][tier]["colorKeys"][0];
  return Engine::Color(key[0].AsFloat(), key[1].AsFloat(), key[2].AsFloat(), key[3].AsFloat());
}

// Null counts as hidden. A check that a part is hidden therefore also holds when the card has no
// such part, while a check that it is shown needs both the part and its active flag.
bool Shown(Engine::Component* c) { return c && c->gameObject()->activeSelf(); }
// Some card parts are held as components and others as game objects; with both overloads the tests
// can pass either kind the same way.
bool Shown(Engine::GameObject* go) { return go && go->activeSelf(); }

class ItemIconsTest : public Korvane::Testing::SampleAccountTest {
 protected:
  Engine::Transform* Parent() { return PopUpLayer(); }
};

// Every kind the sample account holds, currencies included, on the common card: sprite, frame
// tier, Roman sub-rarity, amount and equipment-type mark.
TEST_F(ItemIconsTest, TheSampleAccountsItemsOnTheCommonCard) {
  // Sprites are compared as "atlas path:sprite name". The default icon is what a card falls back
  // to, so it turns up below as the sprite of items without an icon and, for 10_e11, as the
  // equipment-type mark too.
  const std::string items = "UI/Atlas/Items:", def = "UI/Atlas/Items:itemIconDefault";
  // With an id set, type, sub and quantity are ignored and the account's own record decides. An
  // empty amount, numeral or mark means that part must be hidden, not merely blank. For example,
  // 10_e05 expects no amount, frame tier 4 and the numeral III, the same pair that rarity 10 gives
  // in the step table of the inventory card test.
  struct Row {
    std::string id;  // an owned item, or empty for a currency made from the fields below
    int type, sub, quantity;
    std::string sprite, amount;
    int tier;
    std::string numeral, mark;  // "" hidden
  } rows[] = {
      {"", 1, 1, 360, items + "gem_Free", "360", 0, "", ""},  // paid gems share the gem sprite
      {"", 1, 2, 1250, items + "gem_Free", "1250", 0, "", ""},
      {"", 2, 0, 24800, items + "gold", "24800", 0, "", ""},
      {"", 2, 0, 1, items + "gold", "1", 0, "", ""},  // a gold reward of 1 shows its amount
      {"", 3, 0, 45, "UI/Atlas/Common:Star", "45", 0, "", ""},
      {"", 4, 0, 60, items + "stamina", "60", 0, "", ""},
      {"5_1", 0, 0, 0, items + "ticket_Premium", "3", 0, "", ""},
      {"5_2", 0, 0, 0, items + "ticket_Normal", "10", 0, "", ""},
      {"6_1", 0, 0, 0, items + "characterExp_S", "20", 0, "", ""},
      {"6_3", 0, 0, 0, items + "characterExp_L", "2", 0, "", ""},
      {"7_101", 0, 0, 0, items + "characterGrade_Fire_S", "15", 0, "", ""},
      {"7_202", 0, 0, 0, items + "characterGrade_Water_M", "4", 0, "", ""},
      {"8_2", 0, 0, 0, items + "ReinforceStone_M", "5", 0, "", ""},
      {"9_3", 0, 0, 0, items + "ForgeMaterial_L", "1", 0, "", ""},
      {"10_e01", 0, 0, 0, items + "Equip_Kazekiri", "", 0, "", items + "EquipType_Katana"},
      {"10_e02", 0, 0, 0, items + "Equip_Kazekiri", "", 3, "I", items + "EquipType_Katana"},
      {"10_e03", 0, 0, 0, items + "Equip_Raikou", "", 4, "", items + "EquipType_Katana"},
      {"10_e04", 0, 0, 0, items + "Equip_IronCoat", "", 1, "", items + "EquipType_Armor"},
      {"10_e05", 0, 0, 0, items + "Equip_IronCoat", "", 4, "III", items + "EquipType_Armor"},
      {"10_e06", 0, 0, 0, items + "Equip_MoonPendant", "", 2, "", items + "EquipType_Necklace"},
      {"10_e07", 0, 0, 0, items + "Equip_StormSash", "", 3, "", items + "EquipType_Belt"},
      {"10_e08", 0, 0, 0, items + "Equip_EmberRing", "", 3, "II", items + "EquipType_Ring"},
      {"10_e09", 0, 0, 0, items + "Equip_FrostRing", "", 5, "", items + "EquipType_Ring"},
      {"10_e10", 0, 0, 0, def, "", 5, "I", items + "EquipType_Skill"},  // no icon of its own
      {"10_e11", 0, 0, 0, def, "", 0, "", def},                         // an old type (1): default mark
      {"11_1001", 0, 0, 0, def, "1", 0, "", ""},
      {"12_1001", 0, 0, 0, def, "3", 0, "", ""},
      {"13_1", 0, 0, 0, items + "staminaRecover", "2", 0, "", ""},
      {"14_1", 0, 0, 0, def, "50", 0, "", ""},
      {"15_0", 0, 0, 0, items + "equipmentAsh", "120", 0, "", ""},
      {"17_c01", 0, 0, 0, def, "1", 0, "", ""},
  };
  // One capture spans the whole table, because the warnings for the old equipment type are counted
  // over all rows after the loop.
  Engine::LogCapture log;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id.empty() ? "type " + std::to_string(r.type) : r.id);
    // A row without an id gets an item made in memory: {"", 1, 2, 1250} becomes type 1, sub 2,
    // quantity 1250. A row with an id uses the item the account holds.
    Data::ItemDataPtr item = r.id.empty() ? std::make_shared<Data::ItemData>(static_cast<IT>(r.type), r.sub, r.quantity, 1)
                                          : Owned(r.id);
    // A failed ASSERT ends the whole test, not just this row; the trace above says which row it
    // was. The EXPECTs further down let the remaining rows run.
    ASSERT_TRUE(item);
    ItemIcon_Korvane* icon = ItemIcon_Korvane::CreateInstance(Parent());
    ASSERT_TRUE(icon);
    icon->Setup(item);
    EXPECT_EQ(icon->iconImage->sprite(), r.sprite);
    // Visibility follows from the expected text, which is why equipment rows leave the amount
    // empty: their quantity part has to be off.
    EXPECT_EQ(Shown(icon->quantityRoot.get()), !r.amount.empty());
    EXPECT_EQ(icon->quantityLabel->text(), r.amount);
    EXPECT_EQ(icon->bgImage->colorFrom, GradientStart(r.tier));
    EXPECT_EQ(Shown(icon->subRarityLabel.get()), !r.numeral.empty());
    // The numeral's text matters here only while it is shown. What a hidden label still holds is
    // left open for this card.
    if (!r.numeral.empty()) EXPECT_EQ(icon->subRarityLabelText->text(), r.numeral);
    EXPECT_EQ(Shown(icon->equipmentTypeObject.get()), !r.mark.empty());
    if (!r.mark.empty()) EXPECT_EQ(icon->equipmentTypeIcon->sprite(), r.mark);
    EXPECT_TRUE(icon->gameObject()->activeSelf()) << "a set-up leaves the icon shown";
  }
  int oldTypeWarnings = 0;
  // The comparison gives a bool, so a log line adds 1 if it has the warning and 0 if not.
  for (const auto& line : log.Lines()) oldTypeWarnings += line.text.find("Equipment type 1 has no entry") != std::string::npos;
  EXPECT_EQ(oldTypeWarnings, 1) << "one warning for the old type, however often it is shown";
}

// The inventory card: level (salmon at the maximum), limit-break stars, fading, and the
// rarity steps across the display tiers.
TEST_F(ItemIconsTest, TheInventoryCardShowsLevelStarsAndTheRarityStep) {
  ItemIcon* icon = ItemIcon::CreateInstace(Parent());
  ASSERT_TRUE(icon);
  // The cast is needed to reach Level and MaxLevelClamped, which are read below to work out the
  // expected label colour.
  auto levelled = std::dynamic_pointer_cast<Data::EquipmentServerData>(Owned("10_e02"));
  ASSERT_TRUE(levelled);
  // Converting back to a plain ItemDataPtr picks the general overload, so the card itself has to
  // find out that the item has a level to show.
  icon->Setup(Data::ItemDataPtr(levelled));
  EXPECT_TRUE(Shown(icon->lvRoot.get()));
  EXPECT_EQ(icon->lvLabel->text(), "12");
  // The expected colour is worked out from the record, so the check holds on either side of the
  // maximum: white below it, salmon from it upwards.
  EXPECT_EQ(icon->lvLabel->color(), levelled->Level < levelled->MaxLevelClamped() ? Engine::Color::white()
                                                                                  : Engine::Color(1, 0.4117647f, 0.37254903f, 1));
  EXPECT_FALSE(Shown(icon->starPanel.get()));
  // Level 30 of 30 is at the maximum whatever the sample record says, so the salmon colour is
  // checked for certain here.
  icon->SetupLevel(30, 30);
  EXPECT_EQ(icon->lvLabel->color(), Engine::Color(1, 0.4117647f, 0.37254903f, 1));
  // One break reached out of three possible: the panel holds three stars, the first on and the
  // second off.
  icon->SetupLimitBreak(1, 3);
  ASSERT_TRUE(Shown(icon->starPanel.get()));
  ASSERT_EQ(icon->starPanel->starList.size(), 3u);
  EXPECT_TRUE(icon->starPanel->starList[0]->IsOn);
  EXPECT_FALSE(icon->starPanel->starList[1]->IsOn);
  icon->SetIconFade();
  EXPECT_FLOAT_EQ(icon->iconImage->alpha(), 0.65f);
  EXPECT_TRUE(Shown(icon->fadeCover.get()));
  // A later plain set-up undoes the level, stars and fade.
  icon->Setup(IT::Gold, 0, 5);
  EXPECT_FALSE(Shown(icon->lvRoot.get()));
  EXPECT_FALSE(Shown(icon->starPanel.get()));
  EXPECT_FLOAT_EQ(icon->iconImage->alpha(), 1.0f);
  EXPECT_FALSE(Shown(icon->fadeCover.get()));

  // Rarities 4, 5 and 6 share tier 3 and differ only in the numeral: none, I, II. Tier 4 starts at
  // 7, so 10 is three steps up and reads III; tier 5 starts at 11, so 12 reads I. Both 0 and 1
  // land on tier 0 without a numeral.
  struct Step {
    int rarity, tier;
    const char* numeral;
  } steps[] = {{0, 0, ""}, {1, 0, ""}, {4, 3, ""}, {5, 3, "I"}, {6, 3, "II"}, {7, 4, ""}, {10, 4, "III"}, {11, 5, ""}, {12, 5, "I"}};
  // The steps run on one and the same card, so each also has to undo the one before: 6 leaves "II"
  // behind, and 7 must hide the label and empty its text.
  for (const Step& s : steps) {
    icon->SetupRarity(s.rarity);
    EXPECT_EQ(icon->bgImage->colorFrom, GradientStart(s.tier)) << s.rarity;
    // An empty numeral starts with the terminating zero, so this expects the label to be hidden
    // exactly when the text is "".
    EXPECT_EQ(Shown(icon->subRarityLabel.get()), *s.numeral != 0) << s.rarity;
    EXPECT_EQ(icon->subRarityLabelText->text(), s.numeral) << s.rarity;
  }
}

// Required against owned amounts, on both cards.
TEST_F(ItemIconsTest, OwnedAgainstRequiredAmounts) {
  // The required amount is 5 throughout. Only fewer than 5 turns the label red; exactly 5 is
  // enough. An owned amount of -1 means there is none to compare, and the label reads "x5" with no
  // slash.
  struct Case {
    int owned;
    const char* text;
    bool red;
  } cases[] = {{3, "3/5", true}, {7, "7/5", false}, {5, "5/5", false}, {-1, "x5", false}};
  for (const Case& c : cases) {
    ItemIcon* icon = ItemIcon::CreateInstace(Parent());
    ItemIcon_Korvane* korvane = ItemIcon_Korvane::CreateInstance(Parent());
    // Read before the first set-up, while the label still has the template's colour. The common
    // card's label is held to the same colour, so the two templates have to agree on it.
    const Engine::Color normal = icon->quantityLabel->color();
    icon->Setup(IT::ReinforceStone, 1, 5, c.owned);
    korvane->Setup(IT::ReinforceStone, 1, 5, c.owned);
    for (Engine::Text* label : {icon->quantityLabel.get(), korvane->quantityLabel.get()}) {
      EXPECT_EQ(label->text(), c.text);
      EXPECT_EQ(label->color(), c.red ? Engine::Color(1, 0, 0, 1) : normal) << c.owned;
    }
    // The next set-up brings the template's colour back.
    icon->Setup(IT::ReinforceStone, 1, 5);
    EXPECT_EQ(icon->quantityLabel->color(), normal);
  }
  ItemIcon* empty = ItemIcon::CreateInstace(Parent());
  // Required 0, owned 12: the label drops the "/0" and shows only what is owned.
  empty->Setup(IT::Gold, 0, 0, 12);
  EXPECT_EQ(empty->quantityLabel->text(), "12") << "no required amount: the owned amount alone";
  Engine::LogCapture log;
  // SetupOwnedAmount takes the required amount from the label's current text. "many" is not a
  // number, so the call must log that and leave the text as it was.
  empty->quantityLabel->SetText("many");
  empty->SetupOwnedAmount(3);
  EXPECT_TRUE(log.Contains("quantityLabel cannot parse to int"));
  EXPECT_EQ(empty->quantityLabel->text(), "many");
}

// The shop bundle card: gem amounts by their own tiers, stone as days.
TEST_F(ItemIconsTest, BundleCardFramesGemsByAmountAndShowsStoneDays) {
  // The frame follows the amount here, not the item's rarity. 2499 and 2500 sit on either side of
  // the step from tier 2 to 3, and 79 and 80 share tier 0. From 14000 up to 99999 the tier stays
  // at 5, so large amounts do not run past the last gradient.
  struct Gem {
    int quantity, tier;
  } gems[] = {{79, 0}, {80, 0}, {500, 1}, {2499, 2}, {2500, 3}, {14000, 5}, {99999, 5}};
  for (const Gem& g : gems) {
    ItemIcon_BundleReward* card = ItemIcon_BundleReward::CreateInstace(Parent());
    ASSERT_TRUE(card);
    card->Setup(std::make_shared<Data::ItemData>(IT::Gem, 1, g.quantity, 1));
    EXPECT_EQ(card->bgImage->colorFrom, GradientStart(g.tier)) << g.quantity;
    EXPECT_EQ(card->quantityLabel->text(), "X" + std::to_string(g.quantity));
  }
  // The amount is read as days. -1 stands for no end and gives "Forever"; 0 is still a value to
  // show, so the label stays visible with "0D" instead of being hidden as empty.
  struct Stone {
    int amount;
    const char* text;
  } stones[] = {{-1, "Forever"}, {30, "30D"}, {0, "0D"}};
  for (const Stone& s : stones) {
    ItemIcon_BundleReward* card = ItemIcon_BundleReward::CreateInstace(Parent());
    card->Setup(IT::Stone, 0, s.amount);
    EXPECT_TRUE(Shown(card->quantityRoot.get()));
    EXPECT_EQ(card->quantityLabel->text(), s.text);
  }
  ItemIcon_BundleReward* sword = ItemIcon_BundleReward::CreateInstace(Parent());
  // Equipment takes its frame from its own rarity, not from the gem steps: 10_e09 has tier 5 on
  // the common card too.
  sword->Setup(Owned("10_e09"));
  EXPECT_EQ(sword->bgImage->colorFrom, GradientStart(5));
  EXPECT_TRUE(Shown(sword->equipmentTypeObject.get()));
  EXPECT_FALSE(Shown(sword->quantityRoot.get())) << "one piece of equipment shows no amount";
  sword->SetupExtraInfo(true, true);
  EXPECT_EQ(sword->extraInfoLabel->text(), Translate::T("ShopRelated/DailyGet"));
  EXPECT_TRUE(Shown(sword->extraInfoObject.get()));
}

// Holds: equipment to its detail (view 30), a character to its level-up screen (view 18),
// other items to the info pop-up (view 41) with the item; unknown records open nothing.
TEST_F(ItemIconsTest, HoldsOpenTheDetailOfTheItemsKind) {
  // Calls the handler itself, so no press has to be timed. An ASSERT inside a lambda leaves only
  // the lambda: if the handler is unset, the failure is recorded and the test goes on to its next
  // check.
  auto hold = [&](ItemIcon* icon) {
    ASSERT_TRUE(icon->button->OnHold);
    icon->button->OnHold();
    Frames(2);
  };
  Engine::LogCapture log;
  ItemIcon* icon = ItemIcon::CreateInstace(Parent());
  icon->Setup(IT::Equipment, 6101, 1);
  hold(icon);
  EXPECT_TRUE(RavikCommon::ViewController::IsPopupViewExist(30)) << "the equipment detail is asked for";
  log.Clear();
  icon = ItemIcon::CreateInstace(Parent());
  icon->Setup(IT::Character, 1002, 1);
  hold(icon);
  EXPECT_TRUE(ViewController::IsPopupViewExist(ViewIdentifier::CharacterLevelUp_View)) << "the character screen opens";
  // The character screen is closed and given 30 frames to go before the log is cleared, so nothing
  // left over from it is taken for a result of the holds that follow.
  ViewController::CloseAllPopUpView();
  Frames(30);
  log.Clear();
  // Both sub ids are unknown to the account. The log was cleared just before, so a "view for" line
  // could only come from these two holds.
  for (auto [type, sub] : {std::pair{IT::Equipment, 9999}, std::pair{IT::Character, 4242}}) {
    icon = ItemIcon::CreateInstace(Parent());
    icon->Setup(type, sub, 1);
    hold(icon);
  }
  EXPECT_FALSE(log.Contains("view for")) << "records the account does not know open nothing";

  icon = ItemIcon::CreateInstace(Parent());
  icon->Setup(IT::ReinforceStone, 2, 5);
  hold(icon);
  auto* info = ViewController::GetPopupView<ItemInfo_View>(ViewIdentifier::ItemInfo_View);
  ASSERT_TRUE(info);
  ASSERT_TRUE(info->currItem);
  EXPECT_EQ(info->currItem->ItemType(), IT::ReinforceStone);
  EXPECT_EQ(info->currItem->subID, 2);
  EXPECT_EQ(info->currItem->quantity, 5);
  // The account's 8_2 is also five of sub 2, so the values above cannot tell the two apart. Shared
  // pointers compare by address, which shows that the pop-up got an item of its own.
  EXPECT_NE(info->currItem, Owned("8_2")) << "a new item, not the owned stack";
}

// A card reused for another item leads its default hold to the new item; a hold the caller
// set stays.
TEST_F(ItemIconsTest, AReusedCardHoldsForItsNewItem) {
  ItemIcon* icon = ItemIcon::CreateInstace(Parent());
  // The first set-up already installs a default hold that leads to gold. The second must replace
  // it, or the pop-up would show gold for a card that displays forge material.
  icon->Setup(IT::Gold, 0, 10);
  icon->Setup(IT::ForgeMaterial, 3, 1);
  icon->button->OnHold();
  Frames(2);
  auto* info = ViewController::GetPopupView<ItemInfo_View>(ViewIdentifier::ItemInfo_View);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->currItem->ItemType(), IT::ForgeMaterial);

  int held = 0;
  ItemIcon_Korvane* korvane = ItemIcon_Korvane::CreateInstance(Parent());
  // Set before Setup on purpose of order: if the set-up put its default hold over the caller's,
  // the counter would stay at 0.
  korvane->SetupOnHoldEvent([&] { ++held; });
  korvane->Setup(IT::Gold, 0, 10);
  korvane->button->OnHold();
  EXPECT_EQ(held, 1);
}

// The common card's equipment hold opens the equipment info (view 221) with the record; a
// plain equipment item is read again at hold time.
TEST_F(ItemIconsTest, TheCommonCardOpensEquipmentInfoWithTheRecord) {
  Engine::LogCapture log;
  ItemIcon_Korvane* icon = ItemIcon_Korvane::CreateInstance(Parent());
  // The owned item is an equipment record, so the card can pass it on to the view; the id check
  // below shows it is the right one.
  icon->Setup(Owned("10_e05"));
  icon->button->OnHold();
  Frames(2);
  auto* card = ViewController::GetPopupView<EquipmentDetailInfoOnly_View_Korvane>(ViewIdentifier::EquipmentDetailInfoOnly_View_Korvane);
  ASSERT_TRUE(card) << "the equipment card (221)";
  ASSERT_TRUE(card->param.equipmentServerData);
  EXPECT_EQ(card->param.equipmentServerData->id, "10_e05");
  ViewController::CloseAllPopUpView();
  Frames(30);
  log.Clear();
  icon = ItemIcon_Korvane::CreateInstance(Parent());
  // Built from kind 6101 alone, with no record behind it. The inventory card asks for its detail
  // view for the same kind, while this card must do nothing.
  icon->Setup(IT::Equipment, 6101, 1);
  icon->button->OnHold();
  Frames(2);
  EXPECT_FALSE(log.Contains("view for")) << "equipment by kind alone opens nothing on this card";
}

// A bundle's first item with +N; a tap lists all of them, growing out of the tapped card.
TEST_F(ItemIconsTest, ABundleShowsItsCountAndListsEveryItem) {
  // The card shows the first item and counts the rest: three items give "+2" and the sprite of
  // 9_1.
  std::vector<Data::ItemDataPtr> three = {Owned("9_1"), Owned("10_e08"), Owned("13_1")};
  ItemIcon* icon = ItemIcon::CreateInstace(Parent());
  icon->Setup(three);
  EXPECT_TRUE(Shown(icon->andMoreRoot.get()));
  EXPECT_EQ(icon->andMoreLabel->text(), "+2");
  EXPECT_EQ(icon->iconImage->sprite(), "UI/Atlas/Items:ForgeMaterial_S");
  icon->button->InvokeClick();
  Frames(2);
  auto* bundle = ViewController::GetPopupView<ItemBundleContent_View>(ViewIdentifier::ItemBundleContent_View);
  ASSERT_TRUE(bundle);
  // The vectors compare shared pointers, so the pop-up has to hold the very same items in the same
  // order, not copies of them.
  EXPECT_EQ(bundle->ItemDataList(), three);
  EXPECT_EQ(bundle->MasterRoot(), icon->transform());
  EXPECT_EQ(bundle->layoutGroupContentRoot->childCount(), 3);
  // The scale centre sits on the tapped card in x and y, which makes the list seem to grow out of
  // it.
  EXPECT_EQ(bundle->scaleCenterRoot->position().x, icon->transform()->position().x);
  EXPECT_EQ(bundle->scaleCenterRoot->position().y, icon->transform()->position().y);
  // The opening scale runs over time; after 0.3 seconds it must have reached full size. Closing
  // gets the same wait before the pop-up is expected to be gone.
  Wait(0.3f);
  EXPECT_FLOAT_EQ(bundle->scaleCenterRoot->localScale().x, 1.0f);
  bundle->closeButton->InvokeClick();
  Wait(0.3f);
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::ItemBundleContent_View));

  ItemIcon* single = ItemIcon::CreateInstace(Parent());
  single->Setup(std::vector<Data::ItemDataPtr>{Owned("9_1")});
  EXPECT_FALSE(Shown(single->andMoreRoot.get()));
  // Called directly, past the button: even then a bundle of one item must not open a list. The
  // earlier pop-up is already closed, so finding one here would mean this call opened it.
  single->ShowItemBundleContent();
  Frames(2);
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::ItemBundleContent_View));
}

// Without the tapped card the bundle scales about the template's own centre.
TEST_F(ItemIconsTest, ABundleOpenedWithoutItsCardScalesAboutTheTemplateCentre) {
  ItemBundleContent_View::Param param;
  // Only the item list is filled in. With no card to grow from, the scale centre and the panel
  // both have to stay at (0, 0).
  param.itemDatalist = {Owned("6_1"), Owned("6_2")};
  auto* bundle = dynamic_cast<ItemBundleContent_View*>(ViewController::ShowPopupView(ViewIdentifier::ItemBundleContent_View, param, false));
  ASSERT_TRUE(bundle);
  Frames(1);
  EXPECT_EQ(bundle->scaleCenterRoot->anchoredPosition(), Engine::Vector2(0, 0));
  EXPECT_EQ(bundle->panelRoot->anchoredPosition(), Engine::Vector2(0, 0));
}

// The pickable card: a tap shows its cover and reports; a tap on the cover takes it back; a
// hold on a picked card shows the same details.
TEST_F(ItemIconsTest, APickableCardTogglesItsCover) {
  SelectableItemIcon* icon = SelectableItemIcon::CreateInstace(Parent());
  ASSERT_TRUE(icon);
  icon->Setup(Owned("8_1"));
  int picked = 0, cancelled = 0;
  icon->SetupOnTapEvent([&] { ++picked; });
  icon->SetupCancelSelectEvent([&] { ++cancelled; });
  icon->button->InvokeClick();
  EXPECT_TRUE(icon->IsSelected());
  EXPECT_EQ(picked, 1);
  // The cover takes over the taps while the card is picked, so it needs a hold handler of its own
  // for the details to stay within reach.
  ASSERT_TRUE(icon->selectedCover->OnHold);
  icon->selectedCover->InvokeClick();
  EXPECT_FALSE(icon->IsSelected());
  EXPECT_EQ(cancelled, 1);
  // The tap handler still runs on an unpickable card, taking the count from 1 to 2, but the cover
  // stays off.
  icon->SetSelectable(false);
  icon->button->InvokeClick();
  EXPECT_FALSE(icon->IsSelected()) << "an unpickable card only reports";
  EXPECT_EQ(picked, 2);

  auto ring = std::dynamic_pointer_cast<Data::EquipmentServerData>(Owned("10_e08"));
  icon->SetupRedDot(ring.get());
  // The dot needs both conditions: the ring can still be broken further, and there is at least one
  // item to do it with. Both are asked of the record, so the check follows the sample data.
  EXPECT_EQ(Shown(icon->upgradableRedDot.get()), !ring->MaxBreakLevelReached() && !ring->GetSelectableBreakLimitItemList().empty());
  // A null record is allowed and turns the dot off, which matters when a card is reused for
  // something that is not equipment.
  icon->SetupRedDot(nullptr);
  EXPECT_FALSE(Shown(icon->upgradableRedDot.get()));
}

}  // namespace
