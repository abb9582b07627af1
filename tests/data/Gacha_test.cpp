/*
 * Checks that a gacha banner survives decoding and encoding, that absent keys leave usable
 * defaults, and that the draw limit follows the recorded counts. The counts come from a record
 * source that the limit test installs before it asks a banner anything; the banner looks itself up
 * there by its type key and id.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "Programme/Data/GachaData.h"
#include "tests/support/TestWorld.h"

using Data::GachaData;
using Data::GachaPoolEntryData;

namespace {

// Draw counts by type key and banner id.
class Draws : public Data::GachaRecordSource {
 public:
  std::map<std::string, std::map<std::string, int>> counts;
  // Uses find at both levels because operator[] would insert and cannot be called from a const
  // method; an unknown type or banner counts as 0.
  int GachaCount(std::string_view typeStr, std::string_view gachaID) const override {
    auto type = counts.find(std::string(typeStr));
    if (type == counts.end()) return 0;
    auto it = type->second.find(std::string(gachaID));
    return it == type->second.end() ? 0 : it->second;
  }
};

// Mixes cell forms on purpose for the decoder: isPickUp once as the text "True" and once as a
// bool, ratio as a number and as text, limitedCount as text.
constexpr const char* kBanner = R"({"id": "G_01", "nameKey": "Gacha/G_01",
  "pool": [{"item": {"id": "11_2001", "itemType": 11, "subID": 2001, "quantity": 1}, "isPickUp": "True", "ratio": 1.5},
           {"item": {"id": "9_1", "itemType": 9, "subID": 1, "quantity": 3}, "isPickUp": false, "ratio": "98.5"}],
  "cost": {"id": "1_2", "itemType": 1, "subID": 2, "quantity": 300},
  "gachaBundle": [1, 10], "limitedCount": "20", "typeStr": "Character", "type": 1, "weight": 7,
  "startTime": 100, "endTime": 200, "acceptTicket": [1], "minGuarantee": 90,
  "promoPath": "Promo/G_01", "promoTextKey_1": "Gacha/G_01_Promo", "bannerPath": "Banner/G_01"})";

class GachaTest : public Korvane::Testing::WorldTest {};

TEST_F(GachaTest, ReadsBannerAndRoundTrips) {
  auto banner = GachaData::DecodeFromJson(kBanner);
  ASSERT_EQ(banner->pool.size(), 2u);
  EXPECT_TRUE(banner->pool[0]->isPickUp);
  EXPECT_EQ(banner->pool[0]->item->subID, 2001);
  EXPECT_FLOAT_EQ(banner->pool[1]->ratio, 98.5f);
  EXPECT_EQ(banner->cost->quantity, 300);
  EXPECT_EQ(banner->gachaBundle, (std::vector<int>{1, 10}));
  EXPECT_EQ(banner->limitedCount, 20);
  EXPECT_EQ(banner->weight, 7);
  EXPECT_EQ(banner->acceptTicket, (std::vector<int>{1}));
  EXPECT_EQ(banner->bannerPath, "Banner/G_01");

  const std::string written = GachaData::EncodeToJson(*banner).ToString();
  auto again = GachaData::DecodeFromJson(written);
  EXPECT_EQ(GachaData::EncodeToJson(*again).ToString(), written);
  EXPECT_EQ(again->weight, 7);
  // The flag came in as text but is written as a real bool, so the written form differs from the
  // input and only later trips are stable.
  EXPECT_TRUE(GachaData::EncodeToJson(*banner)["pool"][0]["isPickUp"].IsBool());

  const std::string entry = GachaPoolEntryData::EncodeToJson(*banner->pool[1]).ToString();
  EXPECT_EQ(GachaPoolEntryData::EncodeToJson(*GachaPoolEntryData::DecodeFromJson(entry)).ToString(), entry);
}

TEST_F(GachaTest, MissingKeysKeepDefaults) {
  auto banner = GachaData::DecodeFromJson(R"({"id": "G_02", "pool": []})");
  EXPECT_TRUE(banner->bannerPath.empty());
  EXPECT_EQ(banner->weight, 0);
  EXPECT_TRUE(banner->gachaBundle.empty());
  // A missing cost still gives an item with its own defaults rather than null, so it can be read
  // without a check.
  ASSERT_TRUE(banner->cost);
  EXPECT_EQ(banner->cost->rarity, 1);
  EXPECT_EQ(banner->limitedCount, 0);
}

TEST_F(GachaTest, DrawCountsAndLimit) {
  auto draws = std::make_shared<Draws>();
  draws->counts["Character"]["G_01"] = 3;
  // Stored under another type, so a lookup that ignored the type key would be noticed.
  draws->counts["Equipment"]["G_09"] = 50;
  Data::GachaRecordSource::Set(draws);
  struct Case {
    const char* id;
    const char* typeStr;
    int limitedCount, count;
    bool limitReached;
  } cases[] = {
      {"G_01", "Character", 0, 3, false},  // 0: unlimited, whatever the count
      {"G_01", "Character", -1, 3, false}, {"G_01", "Character", 3, 3, true},
      {"G_01", "Character", 4, 3, false},  {"G_01", "Weapon", 1, 0, false},  // no record of the type
      {"G_02", "Character", 1, 0, false},  {"G_09", "Equipment", 10, 50, true},
  };
  for (const Case& c : cases) {
    GachaData banner;
    banner.id = c.id;
    banner.typeStr = c.typeStr;
    banner.limitedCount = c.limitedCount;
    EXPECT_EQ(banner.GachaedCount(), c.count) << c.id << " " << c.typeStr;
    // The limit is reached at count >= limit, provided the limit is above 0: 3 of 3 and 50 of 10
    // are reached, 3 of 4 is not.
    EXPECT_EQ(banner.GachaCountLimitReached(), c.limitReached) << c.id << " " << c.limitedCount;
  }
}

}  // namespace
