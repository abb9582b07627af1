/*
 * Tests an inventory from the outside: items go in as JSON text or as ItemData built on the spot,
 * and are read back from inventoryDict, from lookups by id or type, and from addedItemInFrame, the
 * list of recent gains. The inventory belongs to the fixture's source object, which also supplies
 * the settings and records the pop-ups. Several tests pick rows of kItemCases by index, so a row
 * inserted before index 12 changes what they read. The later tests cover clean-up by frame,
 * pop-ups, the login payload, bad input and the printed log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/ItemData_Container.h"
#include "engine/core/Log.h"
#include "tests/data/AccountTestSupport.h"

namespace {

using Data::CharacterServerData;
using Data::EquipmentServerData;
using Data::InventoryData;
using Data::ItemData;
using Data::ItemData_Container;
using Data::ItemDataPtr;
using IT = Game::GameEnum::ItemType;
using Korvane::Testing::AccountTest;

class AccountItems : public AccountTest {};

// Names what a second, equal gain does. A Stack adds up, a Unique is replaced by the newer object,
// a Character stays as it is and yields limit-break items instead, and a Refused item is not
// stored even the first time.
enum class Kind { Stack, Unique, Character, Refused };

// heldID is listed apart from the JSON because the JSON may lack an id: type 6 with subID 2 is
// filed as 6_2. Refused rows leave it empty, since the test moves on before using it.
struct ItemCase {
  const char* name;
  const char* json;
  Kind kind;
  const char* heldID;  // the id it is filed under
};

// One item of every kind the inventory holds, read from JSON as the server sends them.
const ItemCase kItemCases[] = {
    {"Ticket, quantity as text", R"({"id":"5_1","itemType":5,"subID":1,"quantity":"3"})", Kind::Stack, "5_1"},
    {"CharacterExp, no id, no info", R"({"itemType":6,"subID":2,"quantity":4})", Kind::Stack, "6_2"},
    {"CharacterGrade", R"({"id":"7_101","itemType":7,"subID":101,"quantity":2,"info":""})", Kind::Stack, "7_101"},
    {"ReinforceStone", R"({"id":"8_1","itemType":"8","subID":"1","quantity":5})", Kind::Stack, "8_1"},
    {"ForgeMaterial", R"({"id":"9_3","itemType":9,"subID":3,"quantity":1,"info":{}})", Kind::Stack, "9_3"},
    {"CharacterLimitBreak", R"({"id":"12_7","itemType":12,"subID":7,"quantity":6})", Kind::Stack, "12_7"},
    {"StaminaRecover", R"({"id":"13_0","itemType":13,"subID":0,"quantity":2})", Kind::Stack, "13_0"},
    {"EventItem", R"({"id":"14_9","itemType":14,"subID":9,"quantity":10})", Kind::Stack, "14_9"},
    {"EquipmentAsh", R"({"id":"15_0","itemType":15,"subID":0,"quantity":100})", Kind::Stack, "15_0"},
    {"Trophy", R"({"id":"16_2","itemType":16,"subID":2,"quantity":1})", Kind::Stack, "16_2"},
    {"Equipment", R"({"id":"10_a1","itemType":10,"subID":301,"quantity":1,"info":{"rarity":4,"level":3}})",
     Kind::Unique, "10_a1"},
    {"Character, info as text", R"({"id":"11_7","itemType":11,"subID":7,"quantity":1,"info":"{\"level\":5}"})",
     Kind::Character, "11_7"},
    {"Container",
     R"({"id":"17_x","itemType":17,"subID":1,"quantity":1,"info":{"pickOne":false,"item":[
        {"id":"5_1","itemType":5,"subID":1,"quantity":2},
        {"id":"10_b","itemType":10,"subID":301,"quantity":1,"info":{"rarity":2}}]}})",
     Kind::Unique, "17_x"},
    {"Stamina", R"({"itemType":4,"quantity":10})", Kind::Refused, ""},
    {"Equipment without id", R"({"itemType":10,"subID":301,"quantity":1})", Kind::Refused, ""},
    {"NONE", R"({"quantity":1})", Kind::Refused, ""},
};

// The record class each type is held as.
void ExpectRecordClass(const ItemDataPtr& held, IT type) {
  // A failed pointer cast gives null, so the three flags can be compared both ways: an Equipment
  // must be an EquipmentServerData, and a Ticket must be none of the three classes.
  const bool equipment = dynamic_cast<EquipmentServerData*>(held.get()) != nullptr;
  const bool character = dynamic_cast<CharacterServerData*>(held.get()) != nullptr;
  const bool container = dynamic_cast<ItemData_Container*>(held.get()) != nullptr;
  EXPECT_EQ(equipment, type == IT::Equipment);
  EXPECT_EQ(character, type == IT::Character);
  EXPECT_EQ(container, type == IT::ItemContainer_Unique);
}

// Takes one table row at a time through decoding, adding, adding again and spending more than is
// held. An ASSERT that fails leaves the function, so the rows after it are not run.
TEST_F(AccountItems, DecodeAddAndConsumeEveryItemType) {
  // A rate of 2 differs from the character row's quantity of 1, so the check on limit-break items
  // can tell which of the two numbers was used.
  source->setting->characterLimitBreakItemConvertRate = 2;
  for (const ItemCase& c : kItemCases) {
    SCOPED_TRACE(c.name);
    // A new inventory per row keeps ids and list sizes from carrying over. The reference is taken
    // after the swap, because one taken before would still refer to the replaced inventory.
    source->inventory = std::make_shared<InventoryData>();
    InventoryData& inv = inventory();
    const ItemDataPtr item = ItemData::DecodeFromJson(std::string_view(c.json));
    ASSERT_NE(item, nullptr);
    const IT type = item->ItemType();
    const int q = item->quantity;

    Engine::LogCapture log;
    const ItemDataPtr stored = inv.AddItem(item);
    if (c.kind == Kind::Refused) {
      EXPECT_EQ(stored, nullptr);
      EXPECT_TRUE(log.Contains("Invalid UnStackableItem is adding to Inventory!: "));
      EXPECT_TRUE(inv.addedItemInFrame.empty());
      EXPECT_TRUE(inv.inventoryDict[type].empty());
      continue;
    }
    const ItemDataPtr held = inv.GetInventoryItem(c.heldID);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held, stored);
    EXPECT_NE(held, item) << "the inventory keeps an object of its own";
    EXPECT_EQ(held->id, c.heldID);
    EXPECT_EQ(held->quantity, q);
    ExpectRecordClass(held, type);
    ASSERT_EQ(inv.addedItemInFrame.size(), 1u);
    EXPECT_EQ(inv.addedItemInFrame[0]->quantity, q);

    // The same gain again.
    inv.AddItem(ItemData::DecodeFromJson(std::string_view(c.json)));
    ASSERT_EQ(inv.addedItemInFrame.size(), 2u);
    if (c.kind == Kind::Stack) {
      // For the Ticket row the stack goes from 3 to 6 while both entries stay at 3. An entry
      // sharing its object with the stack would show 6.
      EXPECT_EQ(inv.GetInventoryItem(c.heldID)->quantity, 2 * q);
      EXPECT_EQ(inv.addedItemInFrame[0]->quantity, q) << "each entry shows its own gain";
      EXPECT_EQ(inv.addedItemInFrame[1]->quantity, q);
    } else if (c.kind == Kind::Unique) {
      // held still owns the first object, so its address cannot be reused and different pointers
      // do mean different objects.
      EXPECT_NE(inv.GetInventoryItem(c.heldID), held) << "replaced";
      EXPECT_EQ(inv.inventoryDict[type].size(), 1u);
    } else {
      // A duplicate character comes as limit-break items of it, whatever its quantity.
      EXPECT_EQ(inv.GetInventoryItem(c.heldID), held);
      const ItemDataPtr limitBreak = inv.GetInventoryItem(IT::CharacterLimitBreak, held->subID);
      ASSERT_NE(limitBreak, nullptr);
      EXPECT_EQ(limitBreak->quantity, 2);
      EXPECT_EQ(inv.addedItemInFrame[1]->ItemType(), IT::CharacterLimitBreak);
      // The duplicate asks for clean-up of the list by itself, as this AddItem call passed no such
      // request.
      EXPECT_TRUE(inv.cleanupAddedItemInFrameFlag);
    }

    // Spending: a unique item goes, a stack shrinks and may go below 0.
    auto spend = ItemData::Clone(item);
    spend->id = c.heldID;
    // One more than two gains together: with q at 3 the stack holds 6, the spend is 7 and -1 is
    // left.
    spend->quantity = 2 * q + 1;
    inv.ConsumeItem(spend);
    const ItemDataPtr after = inv.GetInventoryItem(c.heldID);
    if (c.kind == Kind::Unique) {
      EXPECT_EQ(after, nullptr);
    } else {
      ASSERT_NE(after, nullptr);
      // The duplicate did not raise the character's quantity, so it starts from q: 1 minus 3
      // leaves -2, and the record stays in the inventory.
      EXPECT_EQ(after->quantity, c.kind == Kind::Stack ? -1 : q - (2 * q + 1));
    }
  }
}

TEST_F(AccountItems, RecordsReadFromInfo) {
  auto container =
      ItemData_Container::CastFromItemData(ItemData::DecodeFromJson(std::string_view(kItemCases[12].json)));
  ASSERT_NE(container, nullptr);
  EXPECT_FALSE(container->pickOne);
  ASSERT_EQ(container->contentList.size(), 2u);
  EXPECT_EQ(container->contentList[0]->quantity, 2);
  // The contents are decoded into their own classes too: the second one, of type 10, is an
  // EquipmentServerData without having been added to an inventory.
  auto content = std::dynamic_pointer_cast<EquipmentServerData>(container->contentList[1]);
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->Rarity, 2);
  EXPECT_EQ(ItemData_Container::CastFromItemData(ItemData::DecodeFromJson(std::string_view(kItemCases[0].json))),
            nullptr);

  auto character = std::dynamic_pointer_cast<CharacterServerData>(
      inventory().AddItem(ItemData::DecodeFromJson(std::string_view(kItemCases[11].json))));
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(character->_level, 5);
  EXPECT_EQ(character->equipmentDict.size(), 13u);
  auto equipment = std::dynamic_pointer_cast<EquipmentServerData>(
      inventory().AddItem(ItemData::DecodeFromJson(std::string_view(kItemCases[10].json))));
  ASSERT_NE(equipment, nullptr);
  EXPECT_EQ(equipment->Rarity, 4);
  EXPECT_EQ(equipment->Level, 3);
}

// The missing items asked for here give null, except the event item, which comes back as a
// placeholder with quantity 0. None of the calls may leave anything behind in inventoryDict.
TEST_F(AccountItems, LookupsThatFindNothing) {
  InventoryData& inv = inventory();
  const ItemDataPtr event = inv.GetInventoryItem(IT::EventItem, 42);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->quantity, 0);
  EXPECT_EQ(event->id, "14_42");
  EXPECT_TRUE(inv.inventoryDict.empty()) << "an event item never owned is not added";
  EXPECT_EQ(inv.GetInventoryItem("14_42")->quantity, 0);
  EXPECT_EQ(inv.GetInventoryItem(IT::Ticket, 1), nullptr);
  EXPECT_EQ(inv.GetInventoryItem("10_missing"), nullptr);
  EXPECT_EQ(inv.GetStaminaRecoverItem(), nullptr);
  // Updating is not a way to add: for a stack that is not held it returns false and files nothing.
  EXPECT_FALSE(inv.UpdateItem(std::make_shared<ItemData>(IT::Ticket, 1, 5, 1)));
  inv.RemoveItem("5_1");
  inv.RemoveItem("nonsense");
  inv.ConsumeItem(std::make_shared<ItemData>(IT::Ticket, 1, 5, 1));
  EXPECT_TRUE(inv.inventoryDict.empty());
}

// An update that arrives as freshly decoded ItemData must still leave a CharacterServerData in the
// inventory. The level goes from 5, sent as text in row 11, to 9, sent inside an object here.
TEST_F(AccountItems, UpdateKeepsTheRecordClass) {
  InventoryData& inv = inventory();
  inv.AddItem(ItemData::DecodeFromJson(std::string_view(kItemCases[11].json)));
  auto plain = ItemData::DecodeFromJson(
      std::string_view(R"({"id":"11_7","itemType":11,"subID":7,"quantity":1,"info":{"level":9}})"));
  EXPECT_TRUE(inv.UpdateItem(plain));
  auto character = std::dynamic_pointer_cast<CharacterServerData>(inv.GetInventoryItem("11_7"));
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(character->_level, 9);
  EXPECT_EQ(inv.CharacterDict().size(), 1u);
}

TEST_F(AccountItems, AddedItemsAreCleanedUpOneFrameLater) {
  InventoryData& inv = inventory();
  inv.AddItem(std::make_shared<ItemData>(IT::Ticket, 1, 3, 1));
  Frames(2);
  EXPECT_EQ(inv.addedItemInFrame.size(), 1u) << "no clean-up asked";

  inv.AddItem(std::make_shared<ItemData>(IT::Ticket, 2, 1, 1), true);
  inv.AddItem(std::make_shared<ItemData>(IT::Ticket, 3, 1, 1), true);
  EXPECT_TRUE(inv.cleanupAddedItemInFrameFlag);
  EXPECT_EQ(inv.addedItemInFrame.size(), 3u);
  Frames(1);
  // The clean-up empties the list as a whole, including the first ticket, whose gain had not asked
  // for it.
  EXPECT_TRUE(inv.addedItemInFrame.empty());
  EXPECT_FALSE(inv.cleanupAddedItemInFrameFlag);
  EXPECT_EQ(inv.GetInventoryItem("5_1")->quantity, 3) << "only the list is emptied";

  // An inventory dropped before the frame is not touched by its routine.
  auto dropped = std::make_shared<InventoryData>();
  dropped->AddItem(std::make_shared<ItemData>(IT::Ticket, 1, 1, 1), true);
  dropped.reset();
  Frames(2);
}

// The list holds stone, ticket and gold in that order, and the pop-up gets ticket and gold in the
// same order.
TEST_F(AccountItems, ShowLastAddedItemQueuesThePopUpWithoutStone) {
  InventoryData& inv = inventory();
  inv.addedItemInFrame.push_back(std::make_shared<ItemData>(IT::Stone, 0, 10, 1));
  inv.AddItem(std::make_shared<ItemData>(IT::Ticket, 1, 3, 1));
  inv.addedItemInFrame.push_back(std::make_shared<ItemData>(IT::Gold, 0, 500, 1));
  bool closed = false;
  inv.ShowLastAddedItem(true, [&] { closed = true; });
  ASSERT_EQ(source->popUps.size(), 1u);
  EXPECT_EQ(source->popUps[0].viewId, InventoryData::kGetItemResultViewId);
  EXPECT_TRUE(source->popUps[0].waitAFrame);
  ASSERT_EQ(source->popUps[0].items.size(), 2u);
  EXPECT_EQ(source->popUps[0].items[0]->ItemType(), IT::Ticket);
  EXPECT_EQ(source->popUps[0].items[1]->ItemType(), IT::Gold);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(inv.addedItemInFrame.empty());

  // Only stone still shows the pop-up, empty; without popUp the list is just emptied.
  inv.addedItemInFrame.push_back(std::make_shared<ItemData>(IT::Stone, 0, 10, 1));
  inv.ShowLastAddedItem(true);
  ASSERT_EQ(source->popUps.size(), 2u);
  EXPECT_TRUE(source->popUps[1].items.empty());
  inv.AddItem(std::make_shared<ItemData>(IT::Ticket, 1, 3, 1));
  inv.ShowLastAddedItem(false);
  // The call before this one threw the ticket away, so the list is empty here and the count of
  // pop-ups stays at 2. An empty list shows nothing, whereas a list of stone shows an empty
  // pop-up.
  inv.ShowLastAddedItem(true);
  EXPECT_EQ(source->popUps.size(), 2u);
  EXPECT_TRUE(inv.addedItemInFrame.empty());
}

// Outer keys are item type numbers and inner keys are item ids. Character 11_7 wears the equipment
// 10_a, and the ticket's quantity comes as text.
const char* kInventoryJson = R"({
  "5": {"5_1": {"id":"5_1","itemType":5,"subID":1,"quantity":"7"}},
  "10": {"10_a": {"id":"10_a","itemType":10,"subID":301,"quantity":1,
                  "info":{"rarity":7,"level":12,"exp":40,"break":1,"grade":2,
                          "subAttribute":{"x":{"buffKey":"Atk","rolledValue":3}}}}},
  "11": {"11_7": {"id":"11_7","itemType":11,"subID":7,"quantity":1,
                  "info":{"level":20,"grade":1,"break":2,"exp":9,"equipment":{"1":"10_a"}}}},
  "17": {"17_x": {"id":"17_x","itemType":17,"subID":1,"quantity":1,"info":{"item":[]}}}
})";

TEST_F(AccountItems, InventoryFromTheLoginPayload) {
  auto inv = InventoryData::DecodeFromJson(kInventoryJson);
  ASSERT_NE(inv, nullptr);
  EXPECT_EQ(inv->GetInventoryItem("5_1")->quantity, 7);
  auto equipment = inv->EquipmentDict();
  ASSERT_EQ(equipment.size(), 1u);
  EXPECT_EQ(equipment["10_a"]->Level, 12);
  EXPECT_EQ(equipment["10_a"]->Rarity, 7);
  ASSERT_EQ(equipment["10_a"]->SubAttributes.size(), 1u);
  auto characters = inv->CharacterDict();
  ASSERT_EQ(characters.size(), 1u);
  EXPECT_EQ(characters["11_7"]->_level, 20);
  // Key 1 in the JSON is the Weapon slot, and its value is the id of the equipment, not a copy of
  // its record.
  EXPECT_EQ(characters["11_7"]->equipmentDict[Game::GameEnum::EquipmentType::Weapon], "10_a");
  EXPECT_EQ(dynamic_cast<ItemData_Container*>(inv->GetInventoryItem("17_x").get()), nullptr)
      << "containers read here stay plain items";

  // Written and read again, the inventory is the same.
  const std::string written = InventoryData::EncodeToJson(*inv).ToString();
  auto again = InventoryData::DecodeFromJson(written);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(InventoryData::EncodeToJson(*again).ToString(), written);
  EXPECT_EQ(again->CharacterDict()["11_7"]->ToString(), characters["11_7"]->ToString());
  EXPECT_EQ(again->EquipmentDict()["10_a"]->ToString(), equipment["10_a"]->ToString());
}

// Text that is broken as a whole gives null, while a bad entry in readable text is skipped and
// logged and the rest is kept.
TEST_F(AccountItems, BadInventoryInput) {
  Engine::LogCapture log;
  EXPECT_EQ(InventoryData::DecodeFromJson("{\"5\": {"), nullptr);
  EXPECT_TRUE(log.Contains("InventoryData: malformed JSON"));
  auto inv = InventoryData::DecodeFromJson(
      R"({"ticket": {"5_1": {}}, "5": {"5_2": {"quantity":1}}, "10": {"10_e": {}, "10_f": {"subID": 3}}})");
  ASSERT_NE(inv, nullptr);
  EXPECT_TRUE(log.Contains("skipped the entries of item type \"ticket\""));
  EXPECT_TRUE(log.Contains("skipped the empty entry 10_e"));
  EXPECT_EQ(inv->inventoryDict.size(), 2u);
  // 10_f counts although it carries just a subID, while 10_e is dropped because it is empty.
  EXPECT_EQ(inv->EquipmentDict().size(), 1u);
  EXPECT_EQ(InventoryData::DecodeFromJson("[]")->inventoryDict.size(), 0u);
}

TEST_F(AccountItems, PrintWritesOneLinePerTypeAndItem) {
  InventoryData& inv = inventory();
  inv.AddItem(std::make_shared<ItemData>(IT::Ticket, 1, 3, 1));
  inv.AddItem(std::make_shared<ItemData>(IT::Ticket, 2, 1, 1));
  // Started after the two gains, so the line count covers Print alone: one heading and two stacks.
  Engine::LogCapture log;
  inv.Print();
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0].text, "ItemType: Ticket");
  EXPECT_EQ(log.Lines()[1].text, R"(5_1: {"id":"5_1","itemType":5,"subID":1,"quantity":3,"info":""})");
}

}  // namespace
