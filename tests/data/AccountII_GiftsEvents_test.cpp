/*
 * Reads login events, gifts and timed events from JSON, checks the records they become and writes
 * them out again. The days of a login event are keyed by name in the JSON but become a list by
 * position, so order and gaps need care there. Gift items turn into different classes depending on
 * their item type. Round trips compare the text of a second write with that of the first, which
 * shows that the written form no longer changes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/EventData.h"
#include "Programme/Data/GiftData.h"
#include "Programme/Data/LoginEventData.h"
#include "tests/data/AccountII_Fixtures.h"

namespace {

using namespace Data;
using Engine::JSONNode;
using Korvane::Testing::AccountII::AccountTest;

class AccountIIGiftsEvents : public AccountTest {};

// A login event whose day d rewards d gold, for each day name given.
LoginEventDataPtr EventWithDays(const std::vector<std::string>& dayNames) {
  JSONNode json = JSONNode::Object();
  json["id"] = "ev";
  JSONNode items = JSONNode::Object();
  for (const std::string& name : dayNames) {
    JSONNode item = JSONNode::Object();
    item["id"] = "2_0";
    item["itemType"] = 2;
    // The day name doubles as the quantity, so each day can be recognised later by its number.
    item["quantity"] = name;
    JSONNode list = JSONNode::Array();
    list.Add(item);
    items[name] = list;
  }
  json["items"] = items;
  return LoginEventData::DecodeFromJson(json);
}

// Gold of each day entry; -1 for a day without rewards.
std::vector<int> DayQuantities(const LoginEventData& event) {
  std::vector<int> out;
  // Looking at the first item is enough, as the test events hold one item per day.
  for (const auto& day : event.itemList) out.push_back(day.empty() ? -1 : day[0]->quantity);
  return out;
}

TEST_F(AccountIIGiftsEvents, LoginEventDaysInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> days;
    std::vector<int> quantities;
  };
  // The list starts at the lowest day given, not at day 1, so days 3 and 4 give two entries. Days
  // 1 and 3 get an empty day between them, shown as -1. Days 1 and 999999999 would need almost a
  // billion empty entries, so they stand side by side, and there the position no longer tells the
  // day.
  const std::vector<Case> cases = {
      {"shuffled days", {"2", "1", "3"}, {1, 2, 3}},
      {"starting at day 3", {"3", "4"}, {3, 4}},
      {"a gap gets an empty day", {"1", "3"}, {1, -1, 3}},
      {"no days", {}, {}},
      {"a name that is no day is skipped", {"x", "2", "1"}, {1, 2}},
      {"an absurd span is not padded", {"1", "999999999"}, {1, 999999999}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::LogCapture log;
    LoginEventDataPtr event = EventWithDays(c.days);
    EXPECT_EQ(DayQuantities(*event), c.quantities);
  }
}

TEST_F(AccountIIGiftsEvents, LoginEventWriterWritesWhatTheReaderReads) {
  LoginEventDataPtr event = LoginEventData::DecodeFromJson(
      R"({"id":"spring","firstDate":"f","lastDate":"l","startTime":5,"endTime":6,
          "items":{"4":[{"id":"2_0","itemType":2,"quantity":4}],"3":[{"id":"2_0","itemType":2,"quantity":3}]}})");
  JSONNode written = LoginEventData::EncodeToJson(event);
  // The days must be written as an object keyed by day name, the form the reader takes.
  EXPECT_TRUE(written["items"].IsObject());
  LoginEventDataPtr again = LoginEventData::DecodeFromJson(written.ToString());
  ASSERT_NE(again, nullptr);
  // The input lists day 4 before day 3, so this also shows that the order was put right on
  // reading.
  EXPECT_EQ(DayQuantities(*again), (std::vector<int>{3, 4}));
  EXPECT_EQ(again->id, "spring");
  EXPECT_EQ(again->endTime, 6);
  EXPECT_EQ(LoginEventData::EncodeToJson(again).ToString(), written.ToString());
  EXPECT_EQ(again->GetTranslatedName(), "LoginEvent/Name_spring");
}

TEST_F(AccountIIGiftsEvents, GiftItemsAndDefaults) {
  GiftDataPtr gift = GiftData::DecodeFromJson(
      R"({"id":"g1","des":"d","expire":"77","item":[{"id":"10_x","itemType":10,"subID":3001,"quantity":1,
          "info":{"level":4,"rarity":5}},{"id":"2_0","itemType":2,"quantity":10}]})");
  ASSERT_NE(gift, nullptr);
  EXPECT_EQ(gift->nameKey, "");
  EXPECT_EQ(gift->expire, 77);
  ASSERT_EQ(gift->itemList.size(), 2u);
  // Item type 10 becomes an equipment record, with level and rarity taken from the nested info
  // object. Type 2 becomes something else, so the same cast on the second item gives null.
  auto equipment = std::dynamic_pointer_cast<EquipmentServerData>(gift->itemList[0]);
  ASSERT_NE(equipment, nullptr);
  EXPECT_EQ(equipment->Level, 4);
  EXPECT_EQ(equipment->Rarity, 5);
  EXPECT_EQ(std::dynamic_pointer_cast<EquipmentServerData>(gift->itemList[1]), nullptr);

  GiftDataPtr bare = GiftData::DecodeFromJson(R"({"id":"g2"})");
  EXPECT_TRUE(bare->itemList.empty());
  // The exact text pins the order of the keys and shows that defaults are written and not left
  // out.
  EXPECT_EQ(GiftData::EncodeToJson(bare).ToString(), R"({"id":"g2","des":"","nameKey":"","item":[],"expire":0})");
  // Broken JSON gives a null pointer and not an empty gift, so callers have to check the result.
  EXPECT_EQ(GiftData::DecodeFromJson("[1,"), nullptr);
}

TEST_F(AccountIIGiftsEvents, EventTimesBeyond32Bits) {
  EventDataPtr event = EventData::DecodeFromJson(
      R"({"id":"e","eventIndex":3,"startTime":2147483648,"endTime":"4102444800","folderTextColor":"#FF0000"})");
  ASSERT_NE(event, nullptr);
  // 2147483648 is one more than the largest signed 32-bit value, so a narrower field would lose
  // it. The end time checks the same for a number given as text.
  EXPECT_EQ(event->startTime, std::int64_t{2147483648});
  EXPECT_EQ(event->endTime, std::int64_t{4102444800});
  EXPECT_EQ(event->nameKey, "");
  // In "#FF0000" the red part FF is 255 of 255, which gives 1.0, and the green part 00 gives 0.
  EXPECT_FLOAT_EQ(event->FolderTextColor().r, 1.0f);
  EXPECT_FLOAT_EQ(event->FolderTextColor().g, 0.0f);
  EventDataPtr again = EventData::DecodeFromJson(EventData::EncodeToJson(event).ToString());
  EXPECT_EQ(again->startTime, std::int64_t{2147483648});
  EXPECT_EQ(again->endTime, std::int64_t{4102444800});
  EXPECT_EQ(EventData::EncodeToJson(again).ToString(), EventData::EncodeToJson(event).ToString());
}

}  // namespace
