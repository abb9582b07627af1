/*
 * Checks JSONNode from the outside: text goes in through Parse or TryParse, or a tree is built by
 * writing through handles, and the results are compared as values or as printed text. The reading
 * tests walk a table of documents, paths and expected texts; the writing and sharing tests follow
 * which handle names which place in which tree. The malformed-input tests fix what an error node
 * reports and how it reads. The parsing tests turn both the engine's tree and nlohmann's into a
 * typed text and compare the two, so nlohmann's parser serves as the reference for results and
 * fault positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"
#include "engine/json/NumberText.h"

using Engine::JSONNode;

namespace {

// Names the accessor that Read calls, so that a table row can hold it as data. A failing row
// prints this as a number, counted from Int as #0 to AsObject as #8.
enum class ReadAs { Int, Long, Float, Double, Bool, Text, Count, Exists, AsObject };

// One row of the table: parse json, walk path, read the node as `as`, and compare the result as
// text. Keeping every expected value as text lets one table cover integers, floats, booleans and
// whole objects.
struct ReadCase {
  const char* json;
  const char* path;  // "a", "a/b", "list/0"
  ReadAs as;
  const char* expected;
};

// Follows a path through the const (read-only) accessors.
JSONNode At(const JSONNode& root, std::string_view path) {
  // n is a local handle that the loop re-points step by step. Assigning to a named handle does not
  // write to the tree, so root stays as it was.
  JSONNode n = root;
  // Takes one part per turn. For "list/1/id" it looks up the key "list", then index 1, then the
  // key "id". An empty path skips the loop and gives root itself.
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // A part made only of digits is an index, also on an object, where "o/1" picks the second
    // member. A member whose key is all digits therefore can't be reached by name here.
    bool index = !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    // n itself is not const, so indexing it directly would choose the overload meant for writing.
    // Going through a const reference selects the read-only one this helper is meant to test.
    const JSONNode& cn = n;
    n = index ? cn[std::stoi(std::string(part))] : cn[part];
    // Without a further slash the path becomes empty, which ends the loop after this part.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return n;
}

// Turns the value read into text for comparison with the table. Floats and doubles go through the
// engine's own formatters because std::to_string would print 0.1 as "0.100000".
std::string Read(const JSONNode& n, ReadAs as) {
  switch (as) {
    case ReadAs::Int: return std::to_string(n.AsInt());
    case ReadAs::Long: return std::to_string(n.AsLong());
    case ReadAs::Float: return Engine::FormatFloat(n.AsFloat());
    case ReadAs::Double: return Engine::FormatDouble(n.AsDouble());
    case ReadAs::Bool: return n.AsBool() ? "true" : "false";
    case ReadAs::Text: return n.Value();
    case ReadAs::Count: return std::to_string(n.Count());
    case ReadAs::Exists: return n.Exists() ? "true" : "false";
    case ReadAs::AsObject: return n.AsObject().ToString();
  }
  // Every enumerator returns above, so this is reached only by a value outside the enum. Leaving
  // out a default case lets compilers warn when a new enumerator isn't handled.
  return {};
}

using R = ReadAs;

// The reading rules every record reader relies on.
const ReadCase kReadCases[] = {
    // absent members
    {R"({})", "a", R::Int, "0"},
    {R"({})", "a", R::Long, "0"},
    {R"({})", "a", R::Float, "0"},
    {R"({})", "a", R::Double, "0"},
    {R"({})", "a", R::Bool, "false"},
    {R"({})", "a", R::Text, ""},
    {R"({})", "a", R::Count, "0"},
    {R"({})", "a", R::Exists, "false"},
    {R"({})", "a", R::AsObject, "{}"},
    {R"({})", "a/b/c", R::Int, "0"},
    {R"({"a":5})", "a/b", R::Exists, "false"},
    {R"({"a":[1]})", "a/1", R::Int, "0"},
    {R"({"a":[1]})", "a/x", R::Exists, "false"},
    // null reads like absent but exists
    {R"({"a":null})", "a", R::Exists, "true"},
    {R"({"a":null})", "a", R::Int, "0"},
    {R"({"a":null})", "a", R::Bool, "false"},
    {R"({"a":null})", "a", R::Text, ""},
    // integers from numbers and from text
    {R"({"a":5})", "a", R::Int, "5"},
    {R"({"a":-5})", "a", R::Int, "-5"},
    {R"({"a":"5"})", "a", R::Int, "5"},
    {R"({"a":" 7 "})", "a", R::Int, "7"},
    {R"({"a":"+7"})", "a", R::Int, "7"},
    {R"({"a":"-7"})", "a", R::Int, "-7"},
    {R"({"a":"007"})", "a", R::Int, "7"},
    {R"({"a":"1.5"})", "a", R::Int, "0"},
    {R"({"a":"1.5"})", "a", R::Long, "0"},
    {R"({"a":"1e3"})", "a", R::Int, "0"},
    {R"({"a":"12abc"})", "a", R::Int, "0"},
    {R"({"a":"abc"})", "a", R::Int, "0"},
    {R"({"a":""})", "a", R::Int, "0"},
    {R"({"a":"+-1"})", "a", R::Int, "0"},
    {R"({"a":"0x10"})", "a", R::Int, "0"},
    // a JSON number with a fraction read as an integer truncates toward zero
    {R"({"a":1.5})", "a", R::Int, "1"},
    {R"({"a":1.9})", "a", R::Long, "1"},
    {R"({"a":-1.9})", "a", R::Int, "-1"},
    {R"({"a":1e3})", "a", R::Int, "1000"},
    // out of range reads 0
    {R"({"a":3000000000})", "a", R::Int, "0"},
    {R"({"a":"3000000000"})", "a", R::Int, "0"},
    {R"({"a":3e10})", "a", R::Int, "0"},
    {R"({"a":2147483647})", "a", R::Int, "2147483647"},
    {R"({"a":"-2147483648"})", "a", R::Int, "-2147483648"},
    // 64-bit integers, exact beyond a double's 53 bits
    {R"({"a":3000000000})", "a", R::Long, "3000000000"},
    {R"({"a":"3000000000"})", "a", R::Long, "3000000000"},
    {R"({"a":9007199254740993})", "a", R::Long, "9007199254740993"},
    {R"({"a":"9007199254740993"})", "a", R::Long, "9007199254740993"},
    {R"({"a":9223372036854775807})", "a", R::Long, "9223372036854775807"},
    {R"({"a":-9223372036854775808})", "a", R::Long, "-9223372036854775808"},
    {R"({"a":"9223372036854775808"})", "a", R::Long, "0"},
    {R"({"a":18446744073709551615})", "a", R::Long, "0"},
    {R"({"a":9007199254740993})", "a", R::Text, "9007199254740993"},
    // floats from numbers and from text, "." as the decimal point
    {R"({"a":1.5})", "a", R::Float, "1.5"},
    {R"({"a":"1.5"})", "a", R::Float, "1.5"},
    {R"({"a":" -2.25 "})", "a", R::Double, "-2.25"},
    {R"({"a":".5"})", "a", R::Double, "0.5"},
    {R"({"a":"1e3"})", "a", R::Double, "1000"},
    {R"({"a":7})", "a", R::Float, "7"},
    {R"({"a":"1,5"})", "a", R::Float, "0"},
    {R"({"a":"nan"})", "a", R::Double, "0"},
    {R"({"a":"inf"})", "a", R::Float, "0"},
    {R"({"a":"1e400"})", "a", R::Double, "0"},
    {R"({"a":1e300})", "a", R::Float, "0"},
    {R"({"a":0.1})", "a", R::Float, "0.1"},
    // booleans, numbers, objects and arrays do not parse as numbers
    {R"({"a":true})", "a", R::Int, "0"},
    {R"({"a":true})", "a", R::Float, "0"},
    {R"({"a":{"b":1}})", "a", R::Int, "0"},
    {R"({"a":[1]})", "a", R::Int, "0"},
    // booleans: the words in any letter case, else non-empty text is true
    {R"({"a":true})", "a", R::Bool, "true"},
    {R"({"a":false})", "a", R::Bool, "false"},
    {R"({"a":"TRUE"})", "a", R::Bool, "true"},
    {R"({"a":"False"})", "a", R::Bool, "false"},
    {R"({"a":"fAlSe"})", "a", R::Bool, "false"},
    {R"({"a":" false "})", "a", R::Bool, "false"},
    {R"({"a":"yes"})", "a", R::Bool, "true"},
    {R"({"a":"0"})", "a", R::Bool, "true"},
    {R"({"a":0})", "a", R::Bool, "true"},
    {R"({"a":""})", "a", R::Bool, "false"},
    {R"({"a":{}})", "a", R::Bool, "true"},
    {R"({"a":[]})", "a", R::Bool, "true"},
    // texts
    {R"({"a":"x y"})", "a", R::Text, "x y"},
    {R"({"a":5})", "a", R::Text, "5"},
    {R"({"a":-1.5})", "a", R::Text, "-1.5"},
    {R"({"a":100.0})", "a", R::Text, "100"},
    {R"({"a":true})", "a", R::Text, "true"},
    {R"({"a":{"z":1,"b":[1,"x"]}})", "a", R::Text, R"({"z":1,"b":[1,"x"]})"},
    {R"({"a":[1,"x",null]})", "a", R::Text, R"([1,"x",null])"},
    {R"({"a":"{\"k\":2}"})", "a", R::Text, R"({"k":2})"},
    // counts and objects
    {R"({"a":{"x":1,"y":2}})", "a", R::Count, "2"},
    {R"({"a":[1,2,3]})", "a", R::Count, "3"},
    {R"({"a":"abc"})", "a", R::Count, "0"},
    {R"({"a":5})", "a", R::AsObject, "{}"},
    {R"({"a":{"x":1}})", "a", R::AsObject, R"({"x":1})"},
    // paths
    {R"({"a":{"b":{"c":"42"}}})", "a/b/c", R::Int, "42"},
    {R"({"list":[{"id":3},{"id":4}]})", "list/1/id", R::Int, "4"},
    {R"({"o":{"first":10,"second":20}})", "o/1", R::Int, "20"},
    {R"([5,6])", "1", R::Int, "6"},
};

TEST(JsonReading, RulesTable) {
  for (const ReadCase& c : kReadCases) {
    JSONNode root = JSONNode::Parse(c.json);
    // Stops at a row that doesn't parse. An error node reads as 0, false or empty text, so the
    // rows that expect those values would otherwise pass for the wrong reason.
    ASSERT_FALSE(root.IsError()) << c.json << ": " << root.Error();
    EXPECT_EQ(Read(At(root, c.path), c.as), c.expected)
        << c.json << " at " << c.path << " read as #" << static_cast<int>(c.as);
  }
}

TEST(JsonReading, ParsesLikeNlohmann) {
  // Repeated keys keep their first place and take the last value, in small and large objects.
  std::string big = "{";
  // The keys run from k0 to k59 and then repeat: i from 60 to 99 writes k0 to k39 again. So k5
  // ends as 65 in its first place, while k45 keeps 45.
  for (int i = 0; i < 100; ++i) big += "\"k" + std::to_string(i % 60) + "\":" + std::to_string(i) + ",";
  // Gives k3 a third value of another kind, an object after the numbers 3 and 63, so that a later
  // value must replace the earlier one entirely.
  big += "\"k3\":{\"x\":[1,{\"y\":null}]}}";
  const std::string texts[] = {R"({"a":1,"b":2,"a":3})", R"([{"a":{"a":{"a":[]}}},"s",-0.0,1e-400,true])", big,
                               R"("just text")", "42"};
  for (const std::string& text : texts) {
    JSONNode n = JSONNode::Parse(text);
    ASSERT_FALSE(n.IsError()) << text;
    // ordered_json keeps members in insertion order, so equal dumps show that the order matches as
    // well as the values.
    EXPECT_EQ(n.ToString(), nlohmann::ordered_json::parse(text).dump()) << text;
  }
  EXPECT_EQ(JSONNode::Parse(big)["k3"]["x"][1].ToString(), R"({"y":null})");
  // The text holds 101 pairs, but only 60 different keys remain.
  EXPECT_EQ(JSONNode::Parse(big).Count(), 60);
}

TEST(JsonReading, ReadingDoesNotChangeTheTree) {
  JSONNode root = JSONNode::Parse(R"({"a":{"b":1}})");
  // root is not const here, so these lookups could also be the start of a write. Naming a missing
  // place, even three levels deep, must create nothing until something is assigned.
  EXPECT_EQ(root["x"]["y"]["z"].AsInt(), 0);
  EXPECT_FALSE(root["a"]["c"][3].Exists());
  EXPECT_EQ(root["x"].AsObject().Count(), 0);
  // An absent member gives an empty range, so the body must never run; if it does, it reports the
  // key it met.
  for (auto m : root["missing"]) ADD_FAILURE() << m.key;
  EXPECT_EQ(root.ToString(), R"({"a":{"b":1}})");
}

TEST(JsonReading, KindsOfNodes) {
  JSONNode root = JSONNode::Parse(R"({"o":{},"a":[],"s":"","n":0,"b":false,"z":null})");
  EXPECT_TRUE(root["o"].IsObject());
  EXPECT_TRUE(root["a"].IsArray());
  EXPECT_TRUE(root["s"].IsString());
  EXPECT_TRUE(root["n"].IsNumber());
  EXPECT_TRUE(root["b"].IsBool());
  EXPECT_TRUE(root["z"].IsNull());
  EXPECT_TRUE(root["z"].Exists());
  // A missing member and a stored null both answer IsNull. Exists tells them apart, and so does
  // ToString, which gives "null" for one and empty text for the other.
  EXPECT_TRUE(root["none"].IsNull());
  EXPECT_FALSE(root["none"].Exists());
  EXPECT_EQ(root["z"].ToString(), "null");
  EXPECT_EQ(root["none"].ToString(), "");
  EXPECT_FALSE(JSONNode().Exists());
  EXPECT_EQ(JSONNode().AsInt(), 0);
}

TEST(JsonReading, MembersInDocumentOrder) {
  JSONNode root = JSONNode::Parse(R"({"z":1,"a":2,"m":{"k":3}})");
  std::vector<std::string> keys;
  std::vector<int> values;
  // Iterating an object yields key and value pairs in the order the document wrote them, not
  // sorted by key.
  for (auto [key, value] : root) {
    keys.push_back(key);
    values.push_back(value.AsInt());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
  // The last value is 0 because "m" holds an object, which does not read as an integer.
  EXPECT_EQ(values, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(root.Keys(), keys);
  EXPECT_TRUE(root.HasKey("m"));
  // HasKey looks at direct members only: "k" exists, but inside "m".
  EXPECT_FALSE(root.HasKey("k"));

  JSONNode list = JSONNode::Parse(R"([3,"4",[5]])");
  std::vector<std::string> texts;
  // Value gives a string without its quotes, and an array as its JSON text, so the three elements
  // read as 3, 4 and [5].
  for (const JSONNode& e : list.Children()) texts.push_back(e.Value());
  EXPECT_EQ(texts, (std::vector<std::string>{"3", "4", "[5]"}));
  // Array elements go through the same pair iteration, with an empty key.
  for (auto [key, value] : list) EXPECT_EQ(key, "");
}

// Under a locale whose decimal mark is a comma, numbers read and write as in the C locale. CI
// installs one (scripts/deps): there a missing one fails the test, elsewhere it is skipped.
TEST(JsonReading, NumbersIgnoreTheProcessLocale) {
  // Locale names are spelled differently between systems, so several spellings and languages are
  // tried in turn.
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8"};
  // Puts the numeric locale back when the test ends. A destructor is needed because FAIL,
  // GTEST_SKIP and a failed ASSERT each return early, and the locale is shared by the whole
  // process.
  struct Restore {
    // Passing nullptr only asks for the current name. It is copied into a string because a later
    // setlocale call may overwrite the text the pointer refers to.
    std::string old = std::setlocale(LC_NUMERIC, nullptr);
    ~Restore() { std::setlocale(LC_NUMERIC, old.c_str()); }
  } restore;
  const char* set = nullptr;
  for (const char* name : names) {
    // setlocale returns null for a locale that isn't installed and leaves the current one in
    // place, so the loop can simply go on to the next name.
    if ((set = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
  }
  if (set == nullptr) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true")
      FAIL() << "no locale with a decimal comma installed; scripts/deps generates de_DE.UTF-8";
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  char printed[16];
  // Proves that the comma is really in force before anything else is checked; otherwise the rest
  // could pass under a locale that writes a point. 2.25 is exact in binary, so rounding plays no
  // part.
  std::snprintf(printed, sizeof printed, "%.2f", 2.25);
  ASSERT_STREQ(printed, "2,25") << set << " writes a decimal comma";

  // Covers a JSON number, a number held in text, text with a comma, and an exponent, since each
  // could be converted in a way that depends on the locale.
  JSONNode root = JSONNode::Parse(R"({"n":1.5,"t":"2.25","c":"2,25","e":-1e-3})");
  EXPECT_EQ(root["n"].AsDouble(), 1.5);
  EXPECT_EQ(root["t"].AsFloat(), 2.25f);
  // The whole text must be a number, so "2,25" reads as 0 and not as the 2 before the comma.
  EXPECT_EQ(root["c"].AsFloat(), 0.0f) << "a comma is no decimal mark in JSON";
  EXPECT_EQ(root["e"].AsDouble(), -0.001);
  JSONNode written = JSONNode::Object();
  written["f"] = 0.5f;
  written["d"] = 2.25;
  // Writing must not follow the locale either: a comma inside a number would split it in two and
  // the output would no longer be JSON.
  EXPECT_EQ(written.ToString(), R"({"f":0.5,"d":2.25})");
  EXPECT_EQ(JSONNode::Parse(written.ToString())["d"].AsDouble(), 2.25);
}

TEST(JsonWriting, ValuesRoundTrip) {
  JSONNode root = JSONNode::Object();
  root["int"] = 42;
  root["neg"] = -7;
  // This is 2 to the power 53 plus 1, the first whole number a double can't hold. If it passed
  // through a double it would come back as 9007199254740992.
  root["long"] = std::int64_t{9007199254740993};
  root["max"] = std::numeric_limits<std::int64_t>::max();
  root["min"] = std::numeric_limits<std::int64_t>::min();
  // A float must print in the short form of a float. Widened to a double first, 0.1f would print
  // as 0.10000000149011612.
  root["float"] = 0.1f;
  root["double"] = 0.1;
  root["big"] = 1e20;
  root["yes"] = true;
  root["text"] = "a \"quoted\"\n line";
  // The first Add creates both the object "nested" and the array "list"; the calls after it find
  // the array already there and append to it.
  root["nested"]["list"].Add(1);
  root["nested"]["list"].Add("two");
  root["nested"]["list"].Add(JSONNode::Object());
  // JSON has no form for NaN, so it is written as null, as the end of the expected text shows.
  root["nan"] = std::numeric_limits<double>::quiet_NaN();
  const std::string expected =
      R"({"int":42,"neg":-7,"long":9007199254740993,"max":9223372036854775807,)"
      R"("min":-9223372036854775808,"float":0.1,"double":0.1,"big":1e+20,"yes":true,)"
      R"("text":"a \"quoted\"\n line","nested":{"list":[1,"two",{}]},"nan":null})";
  EXPECT_EQ(root.ToString(), expected);

  JSONNode back = JSONNode::Parse(root.ToString());
  // Parsing the output and printing it again must give the same text, so no value changes its form
  // on the way.
  EXPECT_EQ(back.ToString(), expected);
  EXPECT_EQ(back["long"].AsLong(), 9007199254740993);
  EXPECT_EQ(back["min"].AsLong(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(back["float"].AsFloat(), 0.1f);
  EXPECT_EQ(back["text"].Value(), "a \"quoted\"\n line");
  EXPECT_EQ(back["nested"]["list"][1].Value(), "two");

  // The argument is the number of spaces for each level. An empty object stays on one line as {}.
  std::string pretty = root["nested"].ToString(2);
  EXPECT_EQ(pretty, "{\n  \"list\": [\n    1,\n    \"two\",\n    {}\n  ]\n}");
}

TEST(JsonWriting, EveryFloatRoundTripsThroughText) {
  // A fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<std::uint32_t> bits;
  // Hand-picked edges come first: values without an exact decimal form, 2 to the power 24, the
  // smallest positive float, and the largest finite one. Random values then fill the list up to
  // 5000.
  std::vector<float> values = {0.1f, 1.0f / 3.0f, 16777216.0f, 1e-45f, std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::min(), 123456.789f};
  while (values.size() < 5000) {
    // Random bit patterns rather than random values reach every range of exponents, very small
    // numbers included. memcpy is the well-defined way to read the same bits as a float.
    std::uint32_t b = bits(rng);
    float f;
    std::memcpy(&f, &b, sizeof f);
    // Patterns for infinity and NaN are dropped because JSON can't write them as numbers.
    if (std::isfinite(f)) values.push_back(f);
  }
  for (float f : values) {
    JSONNode root = JSONNode::Array();
    root.Add(f);
    std::string text = root.ToString();
    float back = JSONNode::Parse(text)[0].AsFloat();
    // The comparison is exact on purpose: the text must carry enough digits to give back the same
    // float, not merely a close one.
    ASSERT_EQ(back, f) << text;
    ASSERT_EQ(JSONNode(f).Value(), Engine::FormatFloat(f)) << text;
  }
}

TEST(JsonWriting, NodeOverwritesAndArrayIndexes) {
  JSONNode root = JSONNode::Parse(R"({"a":{"x":1},"list":[1,2]})");
  // root["a"] is a temporary, so assigning to it writes into the tree and replaces the old object
  // entirely. The same assignment to a named handle would only re-point the handle.
  root["a"] = "now text";
  root["list"][0] = 10;
  root["list"][5] = 30;   // past the end: appended
  root["list"][-1] = 40;  // appended
  // Assigning null stores a member whose value is null; it does not remove the member.
  root["z"] = JSONNode::Null();
  // The list goes from [1,2] to [10,2], then [10,2,30], then [10,2,30,40]. Index 5 leaves no gap
  // filled with nulls.
  EXPECT_EQ(root.ToString(), R"({"a":"now text","list":[10,2,30,40],"z":null})");

  JSONNode arr = JSONNode::Array();
  // The array is empty, so index 7 names no element yet. The first write appends one at index 0
  // and ties slot to it; the second write must reach that same element and not append another.
  JSONNode slot = arr[7];  // names the element its first write appends
  slot["name"] = "first";
  slot["level"] = 2;
  EXPECT_EQ(arr.ToString(), R"([{"name":"first","level":2}])");
}

TEST(JsonWriting, WritesIntoScalarsAreIgnoredWithAWarning) {
  // The capture must exist before the writes below, or their warnings would not be counted.
  Engine::LogCapture log;
  JSONNode root = JSONNode::Parse(R"({"n":5,"s":"x"})");
  // A number or a text is not turned into an object or array to make room for a write. Only places
  // that are missing are created on the way.
  root["n"]["deep"] = 1;
  root["s"][0] = 1;
  root["s"].Add(2);
  EXPECT_EQ(root.ToString(), R"({"n":5,"s":"x"})");
  // The warnings are counted only where diagnostics are enabled, one for each ignored write. That
  // the tree stays unchanged is checked in either case.
  if (Engine::Log::DiagnosticsEnabled()) {
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 3);
  }
}

TEST(JsonWriting, RemoveAndAddWithKey) {
  JSONNode root = JSONNode::Parse(R"({"a":1,"b":{"c":2},"c":3,"list":[1,2,3]})");
  // Remove hands back what it took out, and the value stays readable after it has left the tree.
  JSONNode removed = root.Remove("b");
  EXPECT_EQ(removed.ToString(), R"({"c":2})");
  EXPECT_FALSE(root.Remove("missing").Exists());
  // Later elements move down, so [1,2,3] becomes [2,3]. The 4 added below then lands at index 2.
  EXPECT_EQ(root["list"].Remove(0).AsInt(), 1);
  root.Add("d", 4);
  // An array has no keys, so Add with a key appends the value and drops the key.
  root["list"].Add("ignored key", 4);
  EXPECT_EQ(root.ToString(), R"({"a":1,"c":3,"list":[2,3,4],"d":4})");
  EXPECT_EQ(root.Remove(0).AsInt(), 1);  // the first member of an object
  EXPECT_EQ(root.Keys(), (std::vector<std::string>{"c", "list", "d"}));
}

TEST(JsonNodeSharing, HandlesNameOnePlaceInOneTree) {
  JSONNode root = JSONNode::Object();
  // The handle remembers the place "a" without creating it. The write through it on the next line
  // creates "a" as an object together with its member "b".
  JSONNode a = root["a"];  // not there yet
  a["b"] = 1;
  EXPECT_EQ(root.ToString(), R"({"a":{"b":1}})");

  JSONNode copy = root;  // a second handle to the same tree
  copy["c"] = 2;
  EXPECT_EQ(root["c"].AsInt(), 2);

  // Re-pointing a named handle writes nothing.
  JSONNode h = root["a"];
  // h now holds a value of its own, 5, and no longer names root["a"].
  h = 5;
  EXPECT_EQ(root["a"]["b"].AsInt(), 1);
  EXPECT_EQ(h.AsInt(), 5);
  // Set writes.
  JSONNode h2 = root["a"];
  // Set is the way to write through a named handle, since plain assignment re-points it. It
  // replaces the whole object that stood at "a".
  h2.Set(6);
  EXPECT_EQ(root["a"].AsInt(), 6);

  // A default handle becomes a tree's root on its first write.
  JSONNode fresh;
  fresh["k"] = "v";
  EXPECT_EQ(fresh.ToString(), R"({"k":"v"})");
}

// Handles name a place in the tree rather than an address in memory. They must stay valid while
// containers grow and while the place is emptied and filled again.
TEST(JsonNodeSharing, HeldHandlesSurviveGrowthAndRemoval) {
  JSONNode root = JSONNode::Object();
  JSONNode first = root["first"];
  first["v"] = 1;
  JSONNode list = root["list"];
  list.Add(0);
  JSONNode element = list[0];
  // Enough members and elements are added to make the storage of both containers grow many times,
  // so a handle that kept a raw pointer would go stale.
  for (int i = 0; i < 2000; ++i) root["k" + std::to_string(i)] = i;  // members move in memory
  for (int i = 1; i < 2000; ++i) list.Add(i);
  first["w"] = 2;
  element.Set(-1);
  EXPECT_EQ(root["first"].ToString(), R"({"v":1,"w":2})");
  EXPECT_EQ(root["list"][0].AsInt(), -1);

  // After the removal the handle still names the key "first": it reads as absent, and it finds the
  // new value once something is written there again.
  root.Remove("first");
  EXPECT_FALSE(first.Exists());
  EXPECT_EQ(first["v"].AsInt(), 0);
  root["first"] = "back";
  EXPECT_EQ(first.Value(), "back");

  // An element handle stands for an index, not for one particular value. Once the -1 at index 0 is
  // removed, the same handle reads the 1 that moved into its place.
  list.Remove(0);
  EXPECT_EQ(element.AsInt(), 1);  // the element now at index 0

  root = JSONNode::Array();  // re-points root only; others still hold the old tree
  // The list received 2000 elements and lost one. It is still readable although root no longer
  // refers to the tree that holds it.
  EXPECT_EQ(list.Count(), 1999);
}

TEST(JsonNodeSharing, AStandaloneTreeJoinsTheTreeItIsWrittenInto) {
  JSONNode record = JSONNode::Object();
  JSONNode items = JSONNode::Array();
  // items is the root of its own tree, so this write joins it to record instead of copying it. The
  // handle then names the array at its new place, and adding through it changes record as well.
  record["items"] = items;
  JSONNode item = JSONNode::Object();
  items.Add(item);
  // item was already added to the array, so this later write must show up inside record too.
  item["id"] = 7;
  items.Add(8);
  EXPECT_EQ(record.ToString(), R"({"items":[{"id":7},8]})");
  EXPECT_EQ(items.ToString(), R"([{"id":7},8])");

  // A parsed document too; its handles keep reading it at the new place.
  JSONNode info = JSONNode::Parse(R"({"level":3})");
  // Taken before the document joins record, this handle must still read the right value
  // afterwards.
  JSONNode level = info["level"];
  record["info"] = info;
  EXPECT_EQ(level.AsInt(), 3);
  info["grade"] = 1;
  EXPECT_EQ(record["info"].ToString(), R"({"level":3,"grade":1})");

  // A node already in a tree is copied: the two places are independent.
  JSONNode other = JSONNode::Object();
  // items now lives inside record, so this write makes a copy. Adding 9 to that copy leaves two
  // elements in record and three in other.
  other["items"] = items;
  other["items"].Add(9);
  EXPECT_EQ(record["items"].Count(), 2);
  EXPECT_EQ(other["items"].Count(), 3);

  // Writing a tree into itself copies it.
  JSONNode self = JSONNode::Parse(R"({"a":1})");
  // The copy is of the tree as it was before the write, {"a":1}. Joining it instead would make the
  // tree contain itself without end.
  self["me"] = self;
  EXPECT_EQ(self.ToString(), R"({"a":1,"me":{"a":1}})");
  JSONNode arr = JSONNode::Parse("[1]");
  arr.Add(arr);
  EXPECT_EQ(arr.ToString(), "[1,[1]]");
  self["a"] = self["me"];
  // The line above copied {"a":1} from "me" into "a", so changing "me" afterwards must leave "a"
  // alone.
  self["me"]["a"] = 2;
  EXPECT_EQ(self.ToString(), R"({"a":{"a":1},"me":{"a":2}})");
}

TEST(JsonNodeSharing, CloneIsIndependent) {
  JSONNode root = JSONNode::Parse(R"({"a":{"b":1}})");
  // Clone is needed for a separate tree, because copying a JSONNode only gives a second handle to
  // the same place.
  JSONNode clone = root["a"].Clone();
  clone["b"] = 2;
  EXPECT_EQ(root["a"]["b"].AsInt(), 1);
  EXPECT_EQ(clone.ToString(), R"({"b":2})");
}

TEST(JsonMalformed, GivesAnErrorValue) {
  // Each text breaks a different rule, among them no value at all, input that ends early, a
  // missing colon, text after the value, a number out of range, a control character, invalid UTF-8
  // and a leading zero.
  const char* bad[] = {"",         "   ",       "{",        "{\"a\":}", "[1,]",       "{\"a\" 1}", "tru",
                       "\"open",   "{} extra",  "[1e400]",  "\x01",     "{\"a\":\"\xff\"}", "nul", "01"};
  for (const char* text : bad) {
    JSONNode n;
    EXPECT_FALSE(JSONNode::TryParse(text, n)) << text;
    EXPECT_TRUE(n.IsError()) << text;
    EXPECT_FALSE(n.Error().empty()) << text;
    // An error node behaves like an absent one for readers: integers read as 0, the count is 0 and
    // the printed text is empty.
    EXPECT_FALSE(n.Exists());
    EXPECT_EQ(n["a"].AsInt(), 0);
    EXPECT_EQ(n.Count(), 0);
    EXPECT_EQ(n.ToString(), "");
    // A default handle would become an object on this write. An error node must not, so a failed
    // parse can't turn into a document that looks valid.
    n["a"] = 1;  // ignored
    EXPECT_FALSE(n["a"].Exists());
  }
  JSONNode good = JSONNode::Parse("\xEF\xBB\xBF{\"a\":1}");  // a byte-order mark is allowed
  EXPECT_EQ(good["a"].AsInt(), 1);
  EXPECT_FALSE(good.IsError());
}

TEST(JsonMalformed, ParseLogsWhy) {
  Engine::LogCapture log;
  JSONNode n = JSONNode::Parse(R"({"a":)", "Settings");
  EXPECT_TRUE(n.IsError());
  EXPECT_NE(n.Error().find("parse error"), std::string::npos) << n.Error();
  // ParseFailure builds the same line that Parse logs, from the label and the stored error, so a
  // caller can report the failure in the same words.
  EXPECT_EQ(n.ParseFailure("Settings"), "Settings: malformed JSON: " + n.Error());
  if (Engine::Log::DiagnosticsEnabled()) {
    // The text {"a": is 5 bytes long and ends where a value should begin, so the fault is given at
    // its length, 5.
    EXPECT_TRUE(log.Contains("Settings: malformed JSON: parse error at byte 5"));
  }
}

// The text parsed may hold credentials: an error names where the fault is and what kind it is,
// never what was read.
TEST(JsonMalformed, ErrorsNameTheByteOffsetNeverTheText) {
  // In the row with tokenword, the t is byte 7 and could still begin "true"; the o at byte 8 rules
  // that out, so 8 is the offset. For 1e999 the offset is that of its last digit, byte 11.
  struct Case {
    std::string text;
    std::size_t offset;  // counted from 1
    const char* secret;  // must not appear in the error
  } cases[] = {
      {R"({"jwt":"eyJhbGciOi.s3cr3t)", 25, "s3cr3t"},       // cut off inside a string: its length
      {R"({"guessToken":"g-tok)", 20, "g-tok"},
      {R"({"k": tokenword})", 8, "tokenword"},              // a bare word: its second letter
      {R"({"k": 1e999, "t": "s3cr3t"})", 11, "1e999"},      // number out of range
      {"{\"k\": \"ab\\u12zz-s3cr3t\"}", 14, "s3cr3t"},  // a bad escape
      {"[\"s3cr3t\x01\"]", 9, "s3cr3t"},                  // a control character
      {"", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JSONNode n;
    ASSERT_FALSE(JSONNode::TryParse(c.text, n));
    // rfind with start position 0 can match only at the beginning, so this checks that the message
    // starts with the expected prefix.
    EXPECT_EQ(n.Error().rfind("parse error at byte " + std::to_string(c.offset) + ": ", 0), 0u) << n.Error();
    EXPECT_EQ(n.ErrorOffset(), c.offset);
    if (c.secret) EXPECT_EQ(n.Error().find(c.secret), std::string::npos) << n.Error();
    // nlohmann's own messages quote the input after the words "last read", so this catches its
    // message being passed on unchanged.
    EXPECT_EQ(n.Error().find("last read"), std::string::npos) << n.Error();
  }
  JSONNode good = JSONNode::Parse("[1]");
  // A good parse also has offset 0, just as the empty text does, so IsError has to tell the two
  // apart, not the offset.
  EXPECT_EQ(good.ErrorOffset(), 0u);
  EXPECT_EQ(good.Error(), "");
}

TEST(JsonMalformed, DeepNestingIsRefused) {
  // With this many open brackets, a parser that calls itself for each level could use up the
  // stack, so the depth must be limited and reported as an ordinary error.
  std::string deep(100000, '[');
  JSONNode n = JSONNode::Parse(deep + std::string(100000, ']'));
  EXPECT_TRUE(n.IsError());
  EXPECT_NE(n.Error().find("nested"), std::string::npos);
  EXPECT_EQ(n.ErrorOffset(), static_cast<std::size_t>(JSONNode::kMaxDepth) + 1);  // the first bracket too deep

  // Exactly kMaxDepth levels are still accepted; the limit refuses only the next one.
  std::string ok = std::string(JSONNode::kMaxDepth, '[') + std::string(JSONNode::kMaxDepth, ']');
  EXPECT_FALSE(JSONNode::Parse(ok).IsError());
  // Brackets inside strings do not count.
  EXPECT_FALSE(JSONNode::Parse("[\"" + std::string(1000, '[') + "\"]").IsError());
}

// The value with the kind nlohmann stores for it (an integer without a minus sign is unsigned), so
// two trees that print alike but hold different kinds of number still differ.
std::string Typed(const nlohmann::ordered_json& j) {
  using T = nlohmann::ordered_json::value_t;
  switch (j.type()) {
    case T::object: {
      std::string out = "{";
      // Keys are dumped as JSON strings, so quotes or control characters in a key can't blur the
      // output. The comma after the last member does no harm because both sides are printed by
      // this function.
      for (const auto& [k, v] : j.items()) out += nlohmann::ordered_json(k).dump() + ":" + Typed(v) + ",";
      return out + "}";
    }
    case T::array: {
      std::string out = "[";
      for (const auto& v : j) out += Typed(v) + ",";
      return out + "]";
    }
    // The prefix marks the kind of number: [7,-7,1.5] becomes "[u7,i-7,f1.5,]". Without it, trees
    // with the same digits but different kinds would look equal.
    case T::number_unsigned: return "u" + j.dump();
    case T::number_integer: return "i" + j.dump();
    case T::number_float: return "f" + j.dump();
    // Strings, booleans and null come here. The strict handler throws on invalid UTF-8 instead of
    // replacing it, so a bad string can't print like a good one.
    default: return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
  }
}

// What nlohmann's own parser makes of `text`: the typed tree, or "error at N" (N the faulty byte,
// or the text's length when it ended early).
std::string Reference(const std::string& text) {
  try {
    return Typed(nlohmann::ordered_json::parse(text));
  } catch (const nlohmann::ordered_json::parse_error& e) {
    // When the text ends early, nlohmann reports a byte past the end, and the minimum brings that
    // back to the text's length. This handler must come before the next, because parse_error
    // derives from exception.
    return "error at " + std::to_string(std::min<std::size_t>(e.byte, text.size()));
  } catch (const nlohmann::ordered_json::exception&) {
    // A number too large for a double, such as 1e400, raises a different exception that carries no
    // byte position, so only the failure itself can be compared.
    return "error";
  }
}

// The engine's side of the comparison. ToJson gives an nlohmann tree, so Typed can print both
// sides. A fault becomes plain "error" without its position, which callers must allow for.
std::string Ours(const std::string& text) {
  JSONNode n;
  if (JSONNode::TryParse(text, n)) return Typed(n.ToJson());
  return "error";
}

// Parse takes the common forms itself and leaves faults and rare forms to nlohmann: either way the
// tree (kinds of number included) is the one nlohmann builds, and a fault is found where nlohmann
// finds it.
TEST(JsonParsing, SameTreeAndSameFaultsAsNlohmann) {
  // The integer limits matter because the kind changes there: 18446744073709551615 still fits an
  // unsigned 64-bit integer, while the next number up can only be kept as a float.
  const std::string texts[] = {
      // numbers at the edges of their kinds
      "[0,-0,7,-7,0.0,-0.0,1.5,-1.5e3,2E+2,3e-2,1e308,4.9e-324,1e-400]",
      "[18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809]",
      "[123456789012345678901234567890,0.1,100.0,5e0]",
      // texts: escapes, code points, multi-byte forms at the edges of each range
      R"(["\"\\\/\b\f\n\r\t","\u0041\u00e9\u4E2D\uffff","\ud83d\ude00","a\u0000b",""])",
      "[\"\xC2\x80\xDF\xBF\",\"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\",\"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\",\"\x7F\"]",
      // structure, white space, repeated keys, a byte-order mark
      " \t\r\n{ \"a\" : [ ] , \"b\" : { } , \"c\" : [ [ ] , { \"d\" : null } ] } \n",
      R"({"k":1,"j":true,"k":false,"j":[1],"k":"last"})",
      "\xEF\xBB\xBF[1]", "true", "null", "\"alone\"", "-1",
      // faults in each form
      "[01]", "[1.]", "[.5]", "[-]", "[1e]", "[1e+]", "[+1]", "[0x10]", "[--1]", "[1.5.2]", "[1e400]", "[-1e400]",
      "[tru]", "[nulls]", "[True]", "[1 2]", "{\"a\":1,}", "{,}", "[,1]", "{1:2}", "{\"a\" 1}", "[1,]", "{\"a\":1",
      "[\"\\x\"]", "[\"\\u12\"]", "[\"\\u12G4\"]", "[\"\\udc00\"]", "[\"\\ud800\"]", "[\"\\ud800x\"]",
      "[\"\\ud800\\u0041\"]", "[\"tab\there\"]", "[\"\x01\"]", "[\"open",
      "[\"\xC0\x80\"]", "[\"\xC1\xBF\"]", "[\"\xE0\x80\x80\"]", "[\"\xED\xA0\x80\"]", "[\"\xF0\x80\x80\x80\"]",
      "[\"\xF4\x90\x80\x80\"]", "[\"\xF5\x80\x80\x80\"]", "[\"\x80\"]", "[\"\xE2\x82\"]", "[\"\xE2\x82x\"]",
      "\xEF\xBB[1]", "[1]\x00", "[1] [2]", "{}}", std::string("[1,\0]", 5),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string expected = Reference(text);
    JSONNode n;
    const bool ok = JSONNode::TryParse(text, n);
    // The printed form of a tree can't begin with "error": a string starts with a quote, a
    // container with its bracket, and numbers, booleans and null with other text.
    if (expected.rfind("error", 0) == 0) {
      EXPECT_FALSE(ok);
      // The position is compared only when the reference has one; a number out of range gives
      // plain "error".
      if (expected != "error") EXPECT_EQ("error at " + std::to_string(n.ErrorOffset()), expected) << n.Error();
    } else {
      ASSERT_TRUE(ok) << n.Error();
      EXPECT_EQ(Typed(n.ToJson()), expected);
    }
  }
}

// Every one-byte change (replaced, dropped or doubled) of small texts that use each form: the
// parse agrees with nlohmann on whether the text is JSON and on its tree.
TEST(JsonParsing, MutatedTextsAgreeWithNlohmann) {
  const std::string seeds[] = {
      R"({"id":"10_100001","itemType":10,"quantity":-3,"info":{"level":1.5e2,"tags":["a\n","\u00e9"]}})",
      "[true,false,null,0,-0.25,\"\xE4\xB8\xAD\xF0\x9F\x98\x80\",{}]",
  };
  // The list mixes the characters that give JSON its structure, parts of numbers and escapes, a
  // control character, and bytes that start, continue or can't occur in UTF-8 sequences.
  const char replacements[] = {'"', '\\', '{', '}', '[', ']', ',', ':', '0', '-', '.', 'e', 'u', ' ',
                               '\x01', '\x7F', '\x80', '\xBF', '\xC2', '\xE0', '\xED', '\xF0', '\xF4', '\xFF'};
  for (const std::string& seed : seeds) {
    for (std::size_t i = 0; i < seed.size(); ++i) {
      std::vector<std::string> variants;
      // Drops byte i: "[1]" with i = 1 becomes "[]".
      variants.push_back(seed.substr(0, i) + seed.substr(i + 1));
      // Doubles byte i, because both pieces include it: "[1]" with i = 1 becomes "[11]".
      variants.push_back(seed.substr(0, i + 1) + seed.substr(i));
      for (char r : replacements) {
        std::string v = seed;
        v[i] = r;
        variants.push_back(v);
      }
      for (const std::string& v : variants) {
        const std::string expected = Reference(v);
        // Ours gives no position, so any "error at N" from the reference is cut down to "error"
        // before comparing. Where the reference parses, the typed trees must match exactly.
        ASSERT_EQ(Ours(v), expected.rfind("error", 0) == 0 ? "error" : expected) << v;
      }
    }
  }
}

// The shipped content parses to the tree nlohmann builds from it.
TEST(JsonParsing, ShippedContentParsesAsNlohmannDoes) {
  // KORVANE_SOURCE_DIR has to be defined as a string when this is compiled; the path is built from
  // it, so the test doesn't depend on the working directory.
  const std::filesystem::path content = std::filesystem::path(KORVANE_SOURCE_DIR) / "content";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(content)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    // Binary mode keeps line ends as they are on disk, so both parsers see the file's real bytes.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    SCOPED_TRACE(entry.path().string());
    // A file with a syntax error fails here too: the reference gives "error at N" while Ours gives
    // plain "error", and the two differ.
    EXPECT_EQ(Ours(text.str()), Reference(text.str()));
    ++files;
  }
  // Without this check, a folder with no JSON files would let the test pass without comparing
  // anything.
  EXPECT_GT(files, 0) << "no JSON under " << content.string();
}

}  // namespace
