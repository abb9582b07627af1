/*
 * Checks the tables that hold sheet rows and the text conversions they rest on. A column title is
 * turned into a field name, a row's JSON text is decoded into the table's row class, and
 * DataToJson goes the other way. Rows pass through the untyped interface as RowObject, which As<>
 * turns back into the concrete class. Bad input such as a wrong index, a foreign row class or a
 * stored value that is no object is logged as a warning and skipped, so several tests count
 * warnings as well as rows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GoogleSheetTool/Scripts/DatabaseUtility.h"
#include "GoogleSheetTool/Scripts/GoogleSheetConnectSetting.h"
#include "GoogleSheetTool/Scripts/GoogleSheetLinkedDB.h"
#include "Programme/Database/TableAssets_Project.h"
#include "combat/Core/Scripts/Database/TableAssets.h"
#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"

namespace {

using GoogleSheetConnectTool::GoogleSheetLinkedDB;
using RavikCommon::DatabaseUtility;
using RavikCommon::StringSplitOptions;

TEST(TableAssetTest, ColumnNamesBecomeFieldNames) {
  struct Case {
    // Each case makes its own table, and the different table classes fit one signature because
    // they share the untyped GoogleSheetLinkedDB<> as a base.
    std::function<std::shared_ptr<GoogleSheetLinkedDB<>>()> make;
    std::string column;
    std::string field;
  };
  auto attack = [] { return std::make_shared<Data::AttackDataDB>(); };
  auto buff = [] { return std::make_shared<Data::BuffDataDB>(); };
  auto stage = [] { return std::make_shared<Data::StageDataDB>(); };
  // Without a mapping, blanks are removed and just the first letter is lowered, so "HP" becomes
  // "hP" and not "hp". A mapping in the table replaces that result: "Tag" is tagList for attacks
  // but remains tag for buffs, whose mapping has no entry for it.
  const std::vector<Case> cases = {
      {stage, "Max Hit Per Target", "maxHitPerTarget"},
      {stage, "Stagger Strength", "staggerStrength"},
      {stage, "HP", "hP"},
      {stage, "", ""},
      {stage, "   ", ""},
      {stage, "Tag", "tag"},  // no mapping in this table
      {attack, "Tag", "tagList"},
      {attack, "Stagger Strength", "staggerStrength"},
      {[] { return std::make_shared<Data::SkillDataDB>(); }, "Tag", "tagList"},
      {[] { return std::make_shared<Data::ProjectileDataDB>(); }, "Tag", "tagList"},
      {[] { return std::make_shared<Data::AttackDataExDB>(); }, "Tag", "tagList"},
      {[] { return std::make_shared<Data::ProjectileDataExDB>(); }, "Tag", "tagList"},
      {buff, "LifeTime", "lifeTimeFormula"},
      {buff, "TargetStat", "formulaEntry"},
      {buff, "Action", "actionCallbackKey"},
      {buff, "Tag", "tag"},
      {buff, "Max Stack Count", "maxStackCount"},
  };
  for (const Case& c : cases) {
    auto table = c.make();
    EXPECT_EQ(table->GetFieldName(c.column), c.field) << table->ClassName() << " column \"" << c.column << "\"";
  }
  // The three entries are the LifeTime, TargetStat and Action columns checked above.
  EXPECT_EQ(Data::BuffDataDB().SheetToLocalFieldNameMapping().size(), 3u);
  EXPECT_TRUE(Data::StageDataDB().SheetToLocalFieldNameMapping().empty());
}

TEST(TableAssetTest, ListAndVectorTexts) {
  using Strings = std::vector<std::string>;
  const auto drop = StringSplitOptions::RemoveEmptyEntries;
  // Text lists: split first, then trim, so a part of blanks is an empty entry.
  EXPECT_EQ(DatabaseUtility::SplitStringBy("a, ,b", ",", drop), (Strings{"a", "", "b"}));
  // The part after the last comma is truly empty and is dropped, unlike the single blank in the
  // line above, which is not yet empty when the text is split.
  EXPECT_EQ(DatabaseUtility::SplitStringBy(" Melee , Fire,", ",", drop), (Strings{"Melee", "Fire"}));
  EXPECT_EQ(DatabaseUtility::SplitStringBy("a,,b", ",", StringSplitOptions::None), (Strings{"a", "", "b"}));
  EXPECT_EQ(DatabaseUtility::SplitStringBy("", ",", drop), Strings{});
  // A missing JSON value gives no entries even with None, which would otherwise keep empty parts.
  EXPECT_EQ(DatabaseUtility::SplitStringBy(Engine::JSONNode(), ",", StringSplitOptions::None), Strings{});
  // Number lists: parts that do not parse are dropped.
  EXPECT_EQ(DatabaseUtility::SplitStringBy<int>("1,x,3", ",", drop), (std::vector<int>{1, 3}));
  // "1.5" is not cut down to 1 but dropped as a whole, so a number list can be shorter than its
  // text and positions may shift.
  EXPECT_EQ(DatabaseUtility::SplitStringBy<int>("101, 1.5,103", ",", drop), (std::vector<int>{101, 103}));
  EXPECT_EQ(DatabaseUtility::SplitStringBy<float>("0.2,abc, 0.5", ",", drop), (std::vector<float>{0.2f, 0.5f}));
  // bool is not a supported element type: the call compiles but returns an empty list.
  EXPECT_TRUE(DatabaseUtility::SplitStringBy<bool>("true,false", ",", drop).empty());
  EXPECT_TRUE(DatabaseUtility::SplitStringBy<int>(Engine::JSONNode(), ",", drop).empty());
  // A list cell read from a JSON number.
  EXPECT_EQ(DatabaseUtility::SplitStringBy<int>(Engine::JSONNode::Parse("{\"a\":7}")["a"], ",", drop),
            (std::vector<int>{7}));

  struct VectorCase {
    std::string text;
    Engine::Vector3 v;
  };
  // Missing components are 0 and a fourth is ignored. A part that does not parse keeps its place
  // as 0, so "a,2" puts 2 in y. Empty parts are removed before places are given out, so ",,4" puts
  // 4 in x and not in z.
  const std::vector<VectorCase> vectors = {
      {"1, 2.5", {1, 2.5f, 0}}, {"1,2,3,4", {1, 2, 3}}, {"a,2", {0, 2, 0}},
      {",,4", {4, 0, 0}},       {"", {0, 0, 0}},       {" -1 , 0.5 , 2 ", {-1, 0.5f, 2}},
  };
  for (const VectorCase& c : vectors) {
    Engine::Vector3 v = DatabaseUtility::DecodeJsonString_Vector3(c.text);
    EXPECT_EQ(v.x, c.v.x) << c.text;
    EXPECT_EQ(v.y, c.v.y) << c.text;
    EXPECT_EQ(v.z, c.v.z) << c.text;
  }
  EXPECT_EQ(DatabaseUtility::DecodeJsonString_Vector3(Engine::JSONNode()).x, 0.0f);

  // Numbers are written in short form without trailing zeros, so -1.0 becomes "-1". Braces are
  // added just in the list form, where commas alone could not show where one vector ends.
  EXPECT_EQ(DatabaseUtility::EncodeJsonString_Vector2({0.5f, -1.0f}), "0.5,-1");
  EXPECT_EQ(DatabaseUtility::EncodeJsonString_Vector3({0.1f, 2.0f, -3.25f}), "0.1,2,-3.25");
  EXPECT_EQ(DatabaseUtility::EncodeJsonString_Vector3List({{1, 2, 3}, {4, 5, 6}}), "{1,2,3},{4,5,6}");
  EXPECT_EQ(DatabaseUtility::EncodeJsonString_Vector3List({}), "");
  // Entries are trimmed when written, so blanks around a text do not survive a round trip.
  EXPECT_EQ(DatabaseUtility::EncodeJsonString_List(Strings{" a ", "b"}), "a,b");
  EXPECT_EQ(DatabaseUtility::EncodeJsonString_List(std::vector<int>{101, 103}), "101,103");
  EXPECT_EQ(DatabaseUtility::EncodeJsonString_List(std::vector<float>{0.2f, 1.0f}), "0.2,1");
  EXPECT_EQ(DatabaseUtility::EncodeJsonString_List(Strings{}), "");
  // What the writer makes, the reader reads back.
  Strings tags = {"Melee", "Fire", "Heavy"};
  EXPECT_EQ(DatabaseUtility::SplitStringBy(DatabaseUtility::EncodeJsonString_List(tags), ",", drop), tags);
}

TEST(TableAssetTest, RowsByIndexAndText) {
  Engine::LogCapture log;
  Data::SkillDataDB table;
  for (int id = 1; id <= 5; ++id) table.AddData("{\"id\":" + std::to_string(id) + ",\"key\":\"S" + std::to_string(id) + "\"}");
  ASSERT_EQ(table.RowCount(), 5);

  // With five rows the last valid index is 4. SetData replaces rows and does not append, so 5 and
  // -1 each give a warning and leave the table as it was.
  table.SetData(5, "{\"id\":99}");
  table.SetData(-1, "{\"id\":98}");
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2);
  EXPECT_TRUE(log.Contains("[LinkedDB] Index out of range!"));
  table.SetData(1, "{\"id\":20,\"key\":\"Twenty\",\"tagList\":\"A, B\"}");

  std::vector<int> ids;
  for (const auto& row : table.GetDataList()) ids.push_back(row.As<Data::SkillData>()->id);
  // Index 1 held id 2, so 20 takes its place, and neither 99 nor 98 got in.
  EXPECT_EQ(ids, (std::vector<int>{1, 20, 3, 4, 5}));

  // Writer and reader of the table's codec agree.
  std::string json = table.DataToJson(table.GetDataList()[1]);
  auto again = table.JsonToData(json).As<Data::SkillData>();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->key, "Twenty");
  EXPECT_EQ(again->tagList, (std::vector<std::string>{"A", "B"}));

  // A row of another class is refused; none is a row too.
  log.Clear();
  table.AddData(GoogleSheetConnectTool::RowObject(std::make_shared<Data::AttackData>()));
  EXPECT_EQ(table.RowCount(), 5);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
  // Unlike the foreign row above, an empty row is stored and counted. Code that walks the data
  // therefore has to expect null pointers.
  table.AddData(nullptr);
  EXPECT_EQ(table.RowCount(), 6);
  EXPECT_EQ(table.data.back(), nullptr);
  EXPECT_EQ(table.DataToJson(GoogleSheetConnectTool::RowObject()), "");

  // Clone returns the base type, hence the cast back. The table still ends with the null row at
  // this point, so cloning has to get past it. Rows are copied and not shared, which is why the
  // changed key stays in the copy.
  auto copy = std::static_pointer_cast<Data::SkillDataDB>(table.Clone());
  copy->data[0]->key = "Changed";
  EXPECT_EQ(table.data[0]->key, "S1");

  table.ClearData();
  EXPECT_EQ(table.RowCount(), 0);
}

// A row class without DecodeFromJson or EncodeToJson. A table of it still compiles, and the lack
// is reported when a conversion is called, with an empty result.
struct PlainRow {
  int id = 0;
};

TEST(TableAssetTest, RowClassWithoutCodec) {
  Engine::LogCapture log;
  GoogleSheetLinkedDB<PlainRow> table;
  EXPECT_TRUE(table.JsonToData("{\"id\":1}").IsNone());
  EXPECT_TRUE(log.Contains(
      "DecodeFromJson(string) is not declared in PlainRow! You can override JsonToData(string jsonStr) in GoogleSheetLinkedDB"));
  EXPECT_EQ(table.DataToJson(GoogleSheetConnectTool::RowObject(std::make_shared<PlainRow>())), "");
  EXPECT_TRUE(log.Contains(
      "EncodeToJson(PlainRow) is not declared in PlainRow! You can override DataToJson(object obj) in GoogleSheetLinkedDB"));

  // The untyped base holds nothing.
  GoogleSheetLinkedDB<> base;
  // The untyped base accepts the call but keeps no row, as storage comes with the typed tables.
  base.AddData("{\"id\":1}");
  EXPECT_TRUE(base.GetDataList().empty());
  EXPECT_TRUE(base.JsonToData("{}").IsNone());
  EXPECT_EQ(base.DataToJson(GoogleSheetConnectTool::RowObject()), "");
}

TEST(TableAssetTest, StoredRowsSkipWhatIsNotARow) {
  Engine::LogCapture log;
  Data::StageDataDB table;
  table.address = "StageDataDB";
  table.LoadRows(Engine::JSONNode::Parse(R"([{"id":1,"key":"A"}, 5, "text", {"id":2}])"));
  ASSERT_EQ(table.RowCount(), 2);
  // The row with id 2 is fourth in the stored array but second in the table, as the two entries
  // before it were skipped. The row number in the warning counts positions in the array, starting
  // at 0, and the address tells which table it was.
  EXPECT_EQ(table.data[1]->id, 2);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2);
  EXPECT_TRUE(log.Contains("\"StageDataDB\": row 1 is not a JSON object"));
}

TEST(TableAssetTest, CharacterTableWritesWhatItReads) {
  Data::CharacterDataDB table;
  // The "element" cell becomes the elementType enum, while postureResist looks like a list but is
  // kept as plain text.
  table.AddData(R"({"id":1001,"key":"Kaede","baseHP":1200,"aimRadius":6,"element":"Fire",
                    "postureResist":"1,0.8","baseAbilityList":"Dash, Parry"})");
  ASSERT_EQ(table.RowCount(), 1);
  std::string json = table.DataToJson(table.GetDataList()[0]);
  Engine::JSONNode written = Engine::JSONNode::Parse(json);
  // The ability list is written from its parsed entries, so the blank after the comma is gone.
  EXPECT_EQ(written["baseAbilityList"].Value(), "Dash,Parry");
  auto again = table.JsonToData(json).As<Data::CharacterData>();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, 1001);
  EXPECT_EQ(again->baseHP, 1200);
  EXPECT_EQ(again->aimRadius, 6.0f);
  EXPECT_EQ(again->elementType, Data::CharacterData::ElementType::Fire);
  EXPECT_EQ(again->postureResist, "1,0.8");
  EXPECT_EQ(again->baseAbilityList, (std::vector<std::string>{"Dash", "Parry"}));
}

TEST(TableAssetTest, ConnectSettingNeedsBothTokens) {
  struct Case {
    std::string access, refresh, apiKey;
    bool authorized, apiKeySet;
  };
  // Having one of the two tokens is not enough to be authorized. The API key is judged separately:
  // it neither helps nor is needed, as the last two cases show.
  const std::vector<Case> cases = {
      {"", "", "", false, false}, {"a", "", "", false, false}, {"", "r", "k", false, true}, {"a", "r", "", true, false}};
  for (const Case& c : cases) {
    GoogleSheetConnectTool::GoogleSheetConnectSetting setting;
    setting.accessToken = c.access;
    setting.refreshToken = c.refresh;
    setting.apiKey = c.apiKey;
    EXPECT_EQ(setting.IsAuthorized(), c.authorized) << c.access << "/" << c.refresh;
    EXPECT_EQ(setting.IsApiKeySet(), c.apiKeySet) << c.apiKey;
  }
}

}  // namespace
