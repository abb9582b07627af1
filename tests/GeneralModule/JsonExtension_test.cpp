/*
 * Covers both directions of JsonExtension: reading nodes into typed lists, and building nodes from
 * C++ values. The two readers treat bad input differently: the list readers keep one result per
 * element and fall back to a default, while SplitStringBy drops pieces that do not parse. On the
 * building side CreateJsonNodeByObject picks the node by the value's exact type, and lists and
 * CreateJsonClass build on the same conversion but leave out values that are empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GeneralModule/Scripts/JsonExtension.h"
#include "engine/json/JSONNode.h"

using Engine::JSONNode;
using RavikCommon::JsonExtension;
using RavikCommon::JsonValue;
using RavikCommon::JsonValueList;
using RavikCommon::StringSplitOptions;

namespace {

using Strings = std::vector<std::string>;

// Being available does not mean having elements: "list" and "text" pass the availability check,
// yet each gives empty lists below, because "[]" holds nothing and a plain string is not a
// container.
TEST(JsonExtensionTest, AvailabilityAndEmptyLists) {
  JSONNode root = JSONNode::Parse(R"({"empty":"","list":[],"null":null,"text":"x","obj":{}})");
  EXPECT_FALSE(JsonExtension::IsJSONNodeAvailable(root["missing"]));
  EXPECT_FALSE(JsonExtension::IsJSONNodeAvailable(root["empty"]));
  EXPECT_FALSE(JsonExtension::IsJSONNodeAvailable(root["null"]));
  EXPECT_TRUE(JsonExtension::IsJSONNodeAvailable(root["list"]));  // "[]" is not empty
  EXPECT_TRUE(JsonExtension::IsJSONNodeAvailable(root["text"]));
  EXPECT_TRUE(JsonExtension::IsJSONNodeAvailable(root["obj"]));

  for (const char* key : {"missing", "empty", "list", "null", "text"}) {
    EXPECT_TRUE(JsonExtension::ToIntList(root[key]).empty()) << key;
    EXPECT_TRUE(JsonExtension::ToFloatArray(root[key]).empty()) << key;
    EXPECT_TRUE(JsonExtension::ToBoolList(root[key]).empty()) << key;
    EXPECT_TRUE(JsonExtension::ToStringArray(root[key]).empty()) << key;
  }
}

TEST(JsonExtensionTest, ElementsReadByTheNodeRules) {
  // Nine elements give nine results in each list, so positions still match the source. As int, the
  // number 1.5 is cut to 1, but the text "2.5" is no whole number and gives 0, as does true. As
  // text, null is empty and containers give their JSON.
  JSONNode list = JSONNode::Parse(R"([1,"2","x",1.5,"2.5",true,null,[7],{"k":1}])");
  EXPECT_EQ(JsonExtension::ToIntList(list), (std::vector<int>{1, 2, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(JsonExtension::ToFloatList(list), (std::vector<float>{1, 2, 0, 1.5f, 2.5f, 0, 0, 0, 0}));
  EXPECT_EQ(JsonExtension::ToBoolList(list),
            (std::vector<bool>{true, true, true, true, true, true, false, true, true}));
  EXPECT_EQ(JsonExtension::ToStringList(list), (Strings{"1", "2", "x", "1.5", "2.5", "true", "", "[7]", R"({"k":1})"}));
  // Case is ignored, and the number 0 reads as true: of these, just "false" and the empty text are
  // false.
  EXPECT_EQ(JsonExtension::ToBoolArray(JSONNode::Parse(R"(["TRUE","false","",0])")),
            (std::vector<bool>{true, false, false, true}));
  // An object's member values count as its elements.
  EXPECT_EQ(JsonExtension::ToIntArray(JSONNode::Parse(R"({"a":4,"b":"5"})")), (std::vector<int>{4, 5}));
}

TEST(JsonExtensionTest, SplitStringBy) {
  JSONNode root = JSONNode::Parse(R"({"t":"a,,b,","ints":"1,x,3","floats":"1.5, 2,x,1e1","n":12.5,"m":"a--b--"})");
  EXPECT_EQ(JsonExtension::SplitStringBy(root["t"], ",", StringSplitOptions::None), (Strings{"a", "", "b", ""}));
  EXPECT_EQ(JsonExtension::SplitStringBy(root["t"], ",", StringSplitOptions::RemoveEmptyEntries),
            (Strings{"a", "b"}));
  EXPECT_EQ(JsonExtension::SplitStringBy(root["m"], "--", StringSplitOptions::None), (Strings{"a", "b", ""}));
  // A number node is split by its text, here "12.5".
  EXPECT_EQ(JsonExtension::SplitStringBy(root["n"], ".", StringSplitOptions::None), (Strings{"12", "5"}));
  EXPECT_EQ(JsonExtension::SplitStringBy(root["t"], "", StringSplitOptions::None), (Strings{"a,,b,"}));
  // The absent node's text is empty: one empty piece, or none.
  EXPECT_EQ(JsonExtension::SplitStringBy(root["missing"], ",", StringSplitOptions::None), (Strings{""}));
  EXPECT_TRUE(JsonExtension::SplitStringBy(root["missing"], ",", StringSplitOptions::RemoveEmptyEntries).empty());

  // "x" is dropped rather than turned into 0, so positions in the result need not match the
  // pieces.
  EXPECT_EQ(JsonExtension::SplitStringBy<int>(root["ints"], ",", StringSplitOptions::None),
            (std::vector<int>{1, 3}));
  EXPECT_EQ(JsonExtension::SplitStringBy<float>(root["floats"], ",", StringSplitOptions::None),
            (std::vector<float>{1.5f, 2.0f, 10.0f}));
  EXPECT_EQ(JsonExtension::SplitStringBy<int>(root["floats"], ",", StringSplitOptions::None),
            (std::vector<int>{2}));  // " 2" parses, "1.5" does not
  // 9007199254740993 is 2^53+1, which a double cannot hold; a detour through floating point would
  // give ...992.
  EXPECT_EQ(JsonExtension::SplitStringBy<std::int64_t>(JSONNode("9007199254740993,-1"), ",",
                                                       StringSplitOptions::None),
            (std::vector<std::int64_t>{9007199254740993, -1}));
  // 200 is beyond the int8 maximum of 127 and is dropped, not wrapped round to -56.
  EXPECT_EQ(JsonExtension::SplitStringBy<std::int8_t>(JSONNode("100,200,-128"), ",", StringSplitOptions::None),
            (std::vector<std::int8_t>{100, -128}));
  // Text and bool are not supported as target types, and asking for them gives an empty list even
  // where the pieces would fit.
  EXPECT_TRUE(JsonExtension::SplitStringBy<std::string>(root["ints"], ",", StringSplitOptions::None).empty());
  EXPECT_TRUE(JsonExtension::SplitStringBy<bool>(JSONNode("true"), ",", StringSplitOptions::None).empty());
}

TEST(JsonExtensionTest, CreateJsonNodeByObjectByExactType) {
  // Exists() tells a missing node apart from a node holding an empty string, which prints as two
  // quotes.
  auto text = [](const JSONNode& n) { return n.Exists() ? n.ToString() : std::string("<nothing>"); };
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(JsonValue())), R"("")");
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(nullptr)), R"("")");
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(std::optional<int>())), R"("")");
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(std::int32_t{-3})), "-3");
  // A float is written with its own shortest digits; widened to double first, it would show as
  // 0.10000000149011612.
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(0.1f)), "0.1");
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(2.5)), "2.5");
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(true)), "true");
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(std::string("hi"))), R"("hi")");
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject("lit")), R"("lit")");
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(std::int64_t{9007199254740993})), "9007199254740993");
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(JsonValue(std::int64_t{-5}))), "-5");
  // Types outside the table give nothing.
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(std::int16_t{5})), "<nothing>");
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(5u)), "<nothing>");
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(std::map<std::string, int>{{"a", 1}})), "<nothing>");
  // Nodes holding plain text or a number give nothing, unlike object and array nodes, which are
  // passed through.
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(JSONNode("text node"))), "<nothing>");
  EXPECT_EQ(text(JsonExtension::CreateJsonNodeByObject(JSONNode(4))), "<nothing>");
}

// An empty value would become "" on its own, but inside a list it vanishes, at nested levels too,
// and later elements move up. False is a value and stays.
TEST(JsonExtensionTest, ListsDropEmptyElements) {
  JsonValueList list{1, JsonValue(), "x", nullptr, JsonValueList{2.5, JsonValue(), false}};
  JSONNode node = JsonExtension::CreateJsonNodeByObject(list);
  EXPECT_EQ(node.ToString(), R"([1,"x",[2.5,false]])");
  EXPECT_EQ(JsonExtension::CreateJsonNodeByObject(std::vector<int>{1, 2}).ToString(), "[1,2]");
  EXPECT_EQ(JsonExtension::CreateJsonNodeByObject(std::vector<bool>{true, false}).ToString(), "[true,false]");
  EXPECT_EQ(JsonExtension::CreateJsonNodeByObject(std::vector<std::optional<std::string>>{"a", std::nullopt, "b"})
                .ToString(),
            R"(["a","b"])");
  // An element of an unsupported type is dropped like an empty one, while the list itself still
  // becomes an array.
  EXPECT_EQ(JsonExtension::CreateJsonNodeByObject(std::vector<std::int16_t>{1}).ToString(), "[]");
}

TEST(JsonExtensionTest, JsonNodesAreTakenAsTheyAre) {
  JSONNode obj = JSONNode::Object();
  JSONNode same = JsonExtension::CreateJsonNodeByObject(obj);
  // Writing through the returned node changes obj as well, so obj already holds "k" when it is put
  // in the list below.
  same["k"] = 1;
  EXPECT_EQ(obj.ToString(), R"({"k":1})");  // the node itself, not a copy
  JSONNode arr = JSONNode::Parse("[1]");
  EXPECT_EQ(JsonExtension::CreateJsonNodeByObject(JsonValueList{arr, obj}).ToString(), R"([[1],{"k":1}])");
}

// Keys come out in the order given, with "zeta" before "alpha", and a key with an empty value is
// left out altogether. The id is 2^40, too large for 32 bits, so the shift has to start from an
// int64.
TEST(JsonExtensionTest, CreateJsonClassKeepsOrderAndSkipsEmptyValues) {
  JSONNode extra = JSONNode::Parse(R"({"deep":true})");
  JSONNode body = JsonExtension::CreateJsonClass({{"zeta", 1},
                                                  {"skipped", JsonValue()},
                                                  {"alpha", "text"},
                                                  {"id", std::int64_t{1} << 40},
                                                  {"list", JsonValueList{1, JsonValue(), 2}},
                                                  {"extra", extra},
                                                  {"rate", 0.25f}});
  EXPECT_EQ(body.ToString(),
            R"({"zeta":1,"alpha":"text","id":1099511627776,"list":[1,2],"extra":{"deep":true},"rate":0.25})");

  // A std::map hands over its keys sorted, so "b" comes before "c" whatever the order of
  // insertion.
  std::map<std::string, std::optional<int>> dict{{"b", 2}, {"a", std::nullopt}, {"c", 3}};
  EXPECT_EQ(JsonExtension::CreateJsonClass(dict).ToString(), R"({"b":2,"c":3})");
  EXPECT_EQ(JsonExtension::CreateJsonClass(RavikCommon::JsonPairDict{}).ToString(), "{}");
}

}  // namespace
