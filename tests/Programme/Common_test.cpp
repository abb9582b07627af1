/*
 * Pins down the Common helpers group by group: version numbers, time and number texts, strings,
 * colours, random picks, lists, transforms, physics, layout and tweens. Pure functions run as
 * plain tests, often as tables of inputs and expected results, while helpers that need a clock or
 * game objects run in a fixture whose world starts at a fixed time. Bad input is often expected to
 * give a fallback together with a log line, so those cases read a log capture. Where a helper
 * destroys or animates something, frames are run before the result is checked.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Programme/Core/Scripts/Common_Project.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

using Game::Common;
using Engine::Vector2;
using Engine::Vector3;

namespace {

constexpr std::int64_t kNow = 1'700'000'000;

class CommonTest : public Korvane::Testing::WorldTest {
 protected:
  // Starting the world's clock at kNow makes time texts repeatable, and tests can write an end
  // time as kNow plus the seconds left.
  Engine::WorldOptions Options() const override {
    Engine::WorldOptions o;
    o.startUnixTime = static_cast<double>(kNow);
    return o;
  }
  // The object is created with a RectTransform as its transform, which is what makes the
  // static_cast valid.
  Engine::RectTransform* Rect(const std::string& name, Engine::Transform* parent = nullptr) {
    auto* go = world().CreateGameObject(name, parent, std::make_unique<Engine::RectTransform>());
    return static_cast<Engine::RectTransform*>(go->transform());
  }
};

TEST(CommonVersion, VersionNumbers) {
  // The parts are joined as text, those after the first padded to at least four digits: 1.2.3
  // becomes 1 0002 0003. A five-digit part is therefore not carried over: 1.12345.0 reads 1 12345
  // 0000. Missing parts count as 0000, and a fourth part is ignored.
  const std::vector<std::pair<std::string, int>> rows = {
      {"1.2.3", 100020003}, {"1.2", 100020000},    {"1", 100000000},          {"2.10.3", 200100003},
      {"1.2.3.4", 100020003}, {"0.0.1", 1},        {"21.4748.3647", 2147483647}, {"1.12345.0", 1123450000},
  };
  for (const auto& [text, expected] : rows) EXPECT_EQ(Common::GetVersionInt(text), expected) << text;
}

TEST(CommonVersion, BadVersionIsZeroWithAnErrorLine) {
  Engine::LogCapture log;
  // 300.0.0 and 21.4748.3648 are well formed but too large; the latter is one above the largest
  // 32-bit int, which the test before accepts.
  for (const char* text : {"", "1.a.3", "1..2", "-1.2.3", "1.2.x", "300.0.0", "21.4748.3648"}) {
    log.Clear();
    EXPECT_EQ(Common::GetVersionInt(text), 0) << text;
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1) << text;
  }
}

TEST(CommonPlatform, ReportsTheAndroidCodeTheServerExpects) {
  EXPECT_EQ(Common::GetPlatform(), Game::Platform::AN);
  // The number is pinned besides the name, as renumbering the enum would still pass the first
  // check.
  EXPECT_EQ(static_cast<int>(Common::GetPlatform()), 2);
}

TEST_F(CommonTest, TimestampFollowsTheWorldClock) {
  EXPECT_EQ(Common::timestamp(), kNow);
  world().Advance(2.5f, 0.5f);
  // The timestamp is in whole seconds, so 2.5 s of world time adds 2.
  EXPECT_EQ(Common::timestamp(), kNow + 2);
  // The conversion keeps the fraction that the timestamp cuts off.
  auto t = Common::UnixTimeStampToDateTime(1.5);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count(), 1500);
}

TEST(CommonDate, ShortDateInLocalTime) {
  const char* old = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(Common::DateText(0), "1/1/1970");
  EXPECT_EQ(Common::DateText(kNow), "11/14/2023");
  // A variable that was not set is removed again instead of being left empty. The checks above are
  // EXPECT, so a failure cannot skip this restore.
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST_F(CommonTest, RemainingTimeTexts) {
  constexpr std::int64_t m = 60, h = 3600, d = 86400;
  struct Row {
    std::int64_t left;
    const char* dhm;
    const char* two;
    const char* shortText;
  };
  // The three forms treat the same time differently. DHM leaves out zero parts, so 2 days and 5
  // minutes read 2d5m, and exactly 60 s still counts as <1m. Two prints the largest unit and the
  // next one even if that is zero, as in 2d 0h. Short prints the largest alone. An end time in the
  // past shows as negative seconds in the last two.
  const Row rows[] = {
      {-5, "<1m", "-5s", "-5 s"},
      {0, "<1m", "0s", "0 s"},
      {30, "<1m", "30s", "30 s"},
      {60, "<1m", "1m 0s", "1 m"},
      {61, "1m", "1m 1s", "1 m"},
      {59 * m + 59, "59m", "59m 59s", "59 m"},
      {90 * m, "1h30m", "1h 30m", "1 h"},
      {h, "1h", "1h 0m", "1 h"},
      {2 * d + 5 * m, "2d5m", "2d 0h", "2 d"},
      {2 * d + 5 * h + 10 * m + 7, "2d5h10m", "2d 5h", "2 d"},
  };
  for (const Row& r : rows) {
    const std::int64_t end = kNow + r.left;
    EXPECT_EQ(Common::RemainTime_DHM(end, "d", "h", "m"), r.dhm) << r.left;
    EXPECT_EQ(Common::RemainTime_Two(end, "d", "h", "m", "s"), r.two) << r.left;
    EXPECT_EQ(Common::RemainTime_Short(end, "d", "h", "m", "s"), r.shortText) << r.left;
  }
}

TEST(CommonClock, ClockTexts) {
  // The argument type picks the form: the integer 3725 is 1 x 3600 + 2 x 60 + 5 and shows its
  // hour, while the float 3725 further down does not.
  EXPECT_EQ(Common::TimeText(3725), "1:02:05");
  EXPECT_EQ(Common::TimeText(125), "02:05");
  EXPECT_EQ(Common::TimeText(90000), "1:00:00");  // 25 hours: days are not shown
  EXPECT_EQ(Common::TimeText(0), "00:00");
  EXPECT_EQ(Common::TimeText(125.4f), "02:05");
  EXPECT_EQ(Common::TimeText(3725.0f), "02:05");  // the float form shows no hours
  EXPECT_EQ(Common::TimeText(59.9996f), "01:00");  // rounded to whole milliseconds first
  // Hundredths are cut, not rounded, so 3.456 gives 45. Rounding to milliseconds comes first,
  // though, which is why 1.9996 becomes 2.000 and prints 02 and 00.
  EXPECT_EQ(Common::TimeText_S_Ms(3.456f), "03\"45");
  EXPECT_EQ(Common::TimeText_S_Ms(1.9996f), "02\"00");
  EXPECT_EQ(Common::TimeText_Min_S_Ms(65.456f), "1'05\"45");
  EXPECT_EQ(Common::TimeText_Min_S_Ms(0.0f), "0'00\"00");
}

TEST(CommonNumbers, NumberAndSizeTexts) {
  EXPECT_EQ(Common::NumberText(1234567), "1,234,567");
  EXPECT_EQ(Common::NumberText(-1234), "-1,234");
  EXPECT_EQ(Common::NumberText(std::int64_t{9876543210}), "9,876,543,210");
  // Floats keep up to two decimals without trailing zeros, so 0.125 gives 0.13 and 2.0 gives 2,
  // whereas a double is rounded to a whole number.
  EXPECT_EQ(Common::NumberText(1234.5f), "1,234.5");
  EXPECT_EQ(Common::NumberText(0.125f), "0.13");
  EXPECT_EQ(Common::NumberText(2.0f), "2");
  EXPECT_EQ(Common::NumberText(1234.56), "1,235");
  // Exactly 1024 x 1024 bytes still counts as KB, and one byte more switches to MB. There is no
  // larger unit, so 5 GB reads 5120.00MB.
  EXPECT_EQ(Common::ByteToKB_or_MB(1048576), "1024.00KB");
  EXPECT_EQ(Common::ByteToKB_or_MB(1048577), "1.00MB");
  EXPECT_EQ(Common::ByteToKB_or_MB(1536), "1.50KB");
  EXPECT_EQ(Common::ByteToKB_or_MB(0), "0.00KB");
  EXPECT_EQ(Common::ByteToKB_or_MB(5LL * 1024 * 1024 * 1024), "5120.00MB");
}

TEST(CommonText, Md5AndAlphanumeric) {
  EXPECT_EQ(Common::MD5String(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Common::MD5String("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Common::MD5String("\xc3\xa9"), "66ddcd97cfdeabb2f6fb8a999b4bc76f");  // UTF-8 bytes
  EXPECT_TRUE(Common::IsStringAlphanumeric(""));
  EXPECT_TRUE(Common::IsStringAlphanumeric("Abc123"));
  // A trailing newline has to be refused too, which a pattern ending in a plain end-of-line anchor
  // could let through; letters outside ASCII and the underscore also fail.
  for (const char* bad : {"ab c", "a-b", "abc\n", "\xc3\xa9", "_"}) EXPECT_FALSE(Common::IsStringAlphanumeric(bad)) << bad;
}

TEST(CommonText, SplitAndSeparate) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Common::SplitStringBy("a,,b", ","), (V{"a", "", "b"}));
  EXPECT_EQ(Common::SplitStringBy("a,,b,", ",", Common::StringSplitOptions::RemoveEmptyEntries), (V{"a", "b"}));
  // The separator is matched as a whole, so the single colon stays inside its piece.
  EXPECT_EQ(Common::SplitStringBy("a::b:c", "::"), (V{"a", "b:c"}));
  EXPECT_EQ(Common::SplitStringBy("", ","), (V{""}));
  EXPECT_EQ(Common::SplitStringBy("abc", ""), (V{"abc"}));
  // Pieces that are not a whole number or do not fit an int are dropped without a placeholder, so
  // positions in the result need not match those in the text. Leading spaces and a plus sign are
  // accepted.
  EXPECT_EQ(Common::SplitStringBy<int>("1, 2,x,4.5,+7,99999999999", ","), (std::vector<int>{1, 2, 7}));
  EXPECT_EQ(Common::SplitStringBy<float>("1.5,abc,2,-3e1", ","), (std::vector<float>{1.5f, 2.0f, -30.0f}));
  // For double an empty list is expected even though both pieces are valid numbers.
  EXPECT_TRUE(Common::SplitStringBy<double>("1,2", ",").empty());

  struct Row {
    const char* text;
    int length;
    V pieces;
  };
  // The number of pieces is characters / length + 1 in whole numbers. For abcdef by 3 that is 6 /
  // 3 + 1 = 3, which is where the empty last piece comes from; abcdefg also gives 3, the last
  // holding g.
  const Row rows[] = {
      {"abcdef", 3, {"abc", "def", ""}},
      {"abcdefg", 3, {"abc", "def", "g"}},
      {"ab", 5, {"ab"}},
      {"", 2, {""}},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, {"\xc3\xa9\xc3\xa9", "\xc3\xa9"}},  // by characters, not bytes
  };
  for (const Row& r : rows) EXPECT_EQ(Common::SeparateStringByLength(r.text, r.length), r.pieces) << r.text;
  Engine::LogCapture log;
  // A length of 0 could not move forward through the text, so it is refused with an empty list and
  // an error line.
  EXPECT_TRUE(Common::SeparateStringByLength("abc", 0).empty());
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
}

TEST(CommonText, JoiningAndLogging) {
  EXPECT_EQ(Common::JoinStringArray({"a", "b", "c"}, ','), "a,b,c");
  EXPECT_EQ(Common::JoinStringArray({}, ','), "");
  EXPECT_EQ(Common::JoinIntList({1, -2, 3}, ';'), "1;-2;3");
  EXPECT_EQ(Common::JoinList_ToString(std::vector<float>{0.5f, 2.0f, 0.1f}, ' '), "0.5 2 0.1");
  EXPECT_EQ(Common::ConcatStringWith(", ", "a", 1, true, 2.5), "a, 1, True, 2.5");
  // Unlike the joining helpers, this one writes its separator after the last item as well.
  EXPECT_EQ(Common::ArrayToString(std::vector<std::string>{"a", "b"}), "0:a | 1:b | ");

  Engine::LogCapture log;
  Common::LogParams("start", 1, false);
  Common::PrintList(std::vector<std::string>{"x", ""});
  Common::PrintDict(std::map<std::string, int>{{"k", 3}});
  // One line for LogParams, two for the list and one for the dictionary. It is an ASSERT because
  // the lines are indexed below.
  ASSERT_EQ(log.Lines().size(), 4u);
  EXPECT_EQ(log.Lines()[0].text, "start | 1 | False");
  EXPECT_EQ(log.Lines()[1].text, "0 : x");
  EXPECT_EQ(log.Lines()[2].text, "1 : ");
  EXPECT_EQ(log.Lines()[3].text, "k : 3");
}

TEST_F(CommonTest, HexColoursAndTheirCache) {
  // The last two digits are alpha: hex 80 is 128, so 128 / 255.
  Engine::Color c = Common::HexToColor("#FF000080");
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 0.0f);
  EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
  c = Common::HexToColor("#FF0000");
  EXPECT_FLOAT_EQ(c.a, 1.0f);
  // The key is the digits without the hash sign, and the planted value below has to use the same
  // key.
  EXPECT_TRUE(Common::cachedColor().count("FF0000"));
  Common::cachedColor()["FF0000"] = Engine::Color::blue();  // a second call reads the cache
  EXPECT_EQ(Common::HexToColor("#FF0000"), Engine::Color::blue());
  EXPECT_FLOAT_EQ(Common::HexToColor("#ff00001").a, 1.0f);  // seven digits: no alpha

  Engine::LogCapture log;
  const Engine::Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
  // These fail by length or by a character that is not a hex digit, the last one inside the alpha
  // pair. Each must return the caller's fallback with one warning.
  for (const char* bad : {"", "#", "#12", "#FF00", "#GG0000", "#FF00FF0Z"}) {
    log.Clear();
    EXPECT_EQ(Common::HexToColor(bad, fallback), fallback) << bad;
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1) << bad;
  }
  EXPECT_EQ(Common::HexToColor("#zz"), Engine::Color::white());
  // A rejected text must not be cached, or one caller's fallback would be handed to the next
  // caller as a real colour.
  EXPECT_FALSE(Common::cachedColor().count("GG0000"));
}

TEST(CommonColour, HexTextsAndTags) {
  EXPECT_EQ(Common::Color2Hex(Engine::Color32(255, 0, 16, 128), true), "#ff001080");
  // Each channel takes two lower-case digits, so 10 is written 0a and the text keeps its length.
  EXPECT_EQ(Common::Color2Hex(Engine::Color32(10, 11, 12, 255), false), "0a0b0cff");
  EXPECT_EQ(Common::Int2ColorString(255, 0, 171, 128), "#ff00ab80");
  EXPECT_EQ(Common::AddColorTag("hi {0}", "#ff0000"), "<color=#ff0000>hi {0}</color>");
  struct Row {
    const char* source;
    const char* noTags;
    const char* noColour;
  };
  // A tag needs its closing bracket on the same line, so a lone bracket and the one broken by a
  // newline stay. RemoveColorTag goes by names that start with color in any case, opening or
  // closing: colorful is taken out as well, while colour does not match and stays.
  const Row rows[] = {
      {"<b>bold</b> <color=#fff>x</color>", "bold x", "<b>bold</b> x"},
      {"<COLOR=red>x</Color>", "x", "x"},
      {"a < b", "a < b", "a < b"},
      {"a<b\n>c", "a<b\n>c", "a<b\n>c"},
      {"<color=#fff/>y", "y", "y"},
      {"<colorful>z", "z", "z"},
      {"<colour>z", "z", "<colour>z"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Common::RemoveTag(r.source), r.noTags) << r.source;
    EXPECT_EQ(Common::RemoveColorTag(r.source), r.noColour) << r.source;
  }
}

TEST(CommonRandom, WeightedPicksWithASeededSource) {
  struct Row {
    std::vector<float> weights;
    std::vector<double> share;  // expected share of each index
  };
  // The expected share is the weight over the total, so {1, 3} gives 1 / 4 and 3 / 4.
  const Row rows[] = {
      {{0, 1}, {0.0, 1.0}},
      {{1, 1}, {0.5, 0.5}},
      {{1, 3}, {0.25, 0.75}},
      {{2, 0, 2}, {0.5, 0.0, 0.5}},
  };
  constexpr int kDraws = 4000;
  for (const Row& r : rows) {
    // The fixed seed makes the counts repeatable. With 4000 draws the standard deviation of a half
    // share is about 0.008, so the tolerance of 0.03 leaves nearly four of them.
    Engine::RandomSource rng(1234);
    std::vector<int> counts(r.weights.size(), 0);
    for (int i = 0; i < kDraws; ++i) ++counts[static_cast<size_t>(Common::RandomWithWeight(r.weights, rng))];
    for (size_t i = 0; i < counts.size(); ++i)
      EXPECT_NEAR(counts[i] / double(kDraws), r.share[i], 0.03) << "weights " << r.weights.size() << " index " << i;
  }
  // The same seed gives the same picks.
  Engine::RandomSource a(7), b(7);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Common::RandomWithWeight({1, 2, 3}, a), Common::RandomWithWeight({1, 2, 3}, b));

  Engine::LogCapture log;
  // With nothing to pick the result is -1, which callers have to check before using it as an
  // index.
  EXPECT_EQ(Common::RandomWithWeight(std::vector<float>{}), -1);
  EXPECT_TRUE(log.Contains("Random is over total weight! Please check!"));
}

TEST(CommonRandom, WeightedPicksOverKeys) {
  Engine::RandomSource rng(99);
  const std::vector<std::pair<std::string, float>> entries = {{"never", 0}, {"always", 1}};
  // The entry with weight 0 comes first, where a comparison that accepts equality at zero could
  // pick it by mistake.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Common::RandomWithWeight(entries, rng), "always");
  const std::map<int, float> byKey = {{3, 1}, {5, 1}};
  int threes = 0;
  for (int i = 0; i < 1000; ++i) threes += Common::RandomWithWeight(byKey, rng) == 3;
  EXPECT_NEAR(threes, 500, 60);
  Engine::LogCapture log;
  // The keyed form has no -1 to give, so it answers with an empty key and the same log line.
  EXPECT_EQ(Common::RandomWithWeight(std::map<std::string, float>{}, rng), "");
  EXPECT_TRUE(log.Contains("Random is over total weight! Please check!"));
}

TEST(CommonLists, MoveSwapAndCopy) {
  using V = std::vector<int>;
  const V list = {1, 2, 3, 4};
  struct Row {
    int from, to;
    V expected;
  };
  // The target is the index in the finished list. For 0 to 2, taking out the 1 leaves 2, 3, 4, and
  // inserting at index 2 gives 2, 3, 1, 4.
  const Row rows[] = {
      {0, 2, {2, 3, 1, 4}}, {3, 1, {1, 4, 2, 3}}, {1, 3, {1, 3, 4, 2}}, {0, 3, {2, 3, 4, 1}}, {2, 2, {1, 2, 3, 4}},
  };
  for (const Row& r : rows) EXPECT_EQ(Common::MoveTo(list, r.from, r.to), r.expected) << r.from << "->" << r.to;
  Engine::LogCapture log;
  // Index 4 is one past the end of four items; it is refused with an error line, as is -1.
  EXPECT_EQ(Common::MoveTo(list, 0, 4), list);  // nothing is lost
  EXPECT_EQ(Common::MoveTo(list, -1, 0), list);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2);

  V swapped = list;
  // Comparing addresses shows that Swap changes the given list and returns it, while MoveTo leaves
  // its input alone and returns another.
  EXPECT_EQ(&Common::Swap(swapped, 0, 3), &swapped);
  EXPECT_EQ(swapped, (V{4, 2, 3, 1}));
  EXPECT_EQ(Common::ToList(std::array<int, 3>{7, 8, 9}), (V{7, 8, 9}));
}

TEST(CommonNumbers, DigitsRoundingAndScaling) {
  // Gives that many decimals as a whole number and drops the sign: two decimals of 3.14159 are 14.
  EXPECT_EQ(Common::GetDigit(3.14159f, 2), 14);
  EXPECT_EQ(Common::GetDigit(-2.5f, 1), 5);
  EXPECT_EQ(Common::GetDigit(7.0f, 3), 0);
  struct Row {
    float value;
    int digits;
    float expected;
  };
  // Rounding goes down towards minus infinity, not to the nearest value: 1.239 x 100 = 123.9
  // becomes 123, and -123.1 becomes -124.
  const Row rows[] = {{1.239f, 2, 1.23f}, {-1.231f, 2, -1.24f}, {2.5f, 0, 2.0f}, {-2.5f, 0, -3.0f}, {12.0f, 1, 12.0f}};
  for (const Row& r : rows) EXPECT_FLOAT_EQ(Common::Round(r.value, r.digits), r.expected) << r.value;
  // 10 + 0.25 x (20 - 10) = 12.5; progress outside 0 to 1 is held at the nearer end.
  EXPECT_FLOAT_EQ(Common::ValueChange(0.25f, 10, 20), 12.5f);
  EXPECT_FLOAT_EQ(Common::ValueChange(1.5f, 10, 20), 20.0f);
  EXPECT_FLOAT_EQ(Common::ValueChange(-1.0f, 10, 20), 10.0f);
  // The maximum comes before the minimum in the arguments: (15 - 10) / (20 - 10) = 0.5 in the next
  // line.
  EXPECT_FLOAT_EQ(Common::GetNormalizedValue(5, 10, 0), 0.5f);
  EXPECT_FLOAT_EQ(Common::GetNormalizedValue(15, 20, 10), 0.5f);
  EXPECT_EQ(Common::BooleanToInt(true), 1);
  EXPECT_EQ(Common::BooleanToInt(false), 0);
  EXPECT_TRUE(Common::IntToBoolean(1));
  // Unlike the C++ conversion, 2 does not count as true.
  EXPECT_FALSE(Common::IntToBoolean(2));
  EXPECT_FALSE(Common::IntToBoolean(0));
}

class Marker : public Engine::Component {};

TEST_F(CommonTest, ChildrenComeAfterTheirDescendants) {
  auto* root = world().CreateGameObject("root")->transform();
  auto* a = world().CreateGameObject("A", root)->transform();
  auto* a1 = world().CreateGameObject("A1", a)->transform();
  auto* a2 = world().CreateGameObject("A2", a)->transform();
  auto* b = world().CreateGameObject("B", root)->transform();
  using TV = std::vector<Engine::Transform*>;
  EXPECT_EQ(Common::GetAllChilds(root, false), (TV{a, b}));
  // Descendants are listed before their parent, so A1 and A2 precede A. The root itself is not in
  // the list.
  EXPECT_EQ(Common::GetAllChilds(root, true), (TV{a1, a2, a, b}));
  Marker* ma2 = a2->gameObject()->AddComponent<Marker>();
  Marker* mb = b->gameObject()->AddComponent<Marker>();
  EXPECT_EQ(Common::GetAllChilds<Marker>(root, true), (std::vector<Marker*>{ma2, mb}));
  // A2 carries a marker too but is a grandchild, so the non-recursive call leaves it out.
  EXPECT_EQ(Common::GetAllChilds<Marker>(root, false), (std::vector<Marker*>{mb}));

  a->SetLocalPosition({1, 2, 3});
  a->SetLocalScale({2, 2, 2});
  a->SetLocalEulerAngles({0, 45, 0});
  Common::InitSceneObject(a->gameObject());
  EXPECT_EQ(a->localPosition(), Vector3::zero());
  EXPECT_EQ(a->localScale(), Vector3::one());
  EXPECT_NEAR(a->localEulerAngles().y, 0, 1e-4);

  // The raw pointers dangle once the objects are destroyed, while a Ref turns false. A1 is tracked
  // to see that grandchildren go as well.
  Engine::Ref<Engine::GameObject> refA(a->gameObject()), refA1(a1->gameObject()), refB(b->gameObject());
  Common::RemoveAllChilds(root->gameObject());
  EXPECT_TRUE(refA);  // removed at the end of the frame
  Frames(1);
  EXPECT_FALSE(refA);
  EXPECT_FALSE(refA1);
  EXPECT_FALSE(refB);
  EXPECT_EQ(root->childCount(), 0);
}

// A component with one visited field, so that a copy can be told to carry its data: VisitFields is
// what exposes the tag, and it passes the base fields on first.
class Tagged : public Engine::Component {
 public:
  using Extends = Engine::Extends<Tagged, Engine::Component>;
  int tag = 0;
  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("tag", tag);
  }
};

TEST_F(CommonTest, InstantiateAtCopiesUnderTheParentWithAResetPose) {
  Engine::ClassRegistry::Register<Tagged>("Test.Common.Tagged");
  auto* parent = world().CreateGameObject("parent")->transform();
  // Away from the origin, so that a copy reset in local space stands at (5, 0, 0) and one reset in
  // world space would be caught.
  parent->SetLocalPosition({5, 0, 0});
  Engine::GameObject* original = world().CreateGameObject("item");
  original->transform()->SetLocalPosition({1, 2, 3});
  original->transform()->SetLocalScale({2, 2, 2});
  original->transform()->SetLocalEulerAngles({0, 90, 0});
  world().CreateGameObject("child", original->transform());
  Tagged* tagged = original->AddComponent<Tagged>();
  tagged->tag = 7;

  // The ASSERT inside returns from this lambda alone, so the test carries on with the next copy
  // after a failure.
  const auto expectReset = [&](Engine::GameObject* copy) {
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->transform()->parent(), parent);
    EXPECT_EQ(copy->transform()->localPosition(), Vector3::zero());
    EXPECT_EQ(copy->transform()->localScale(), Vector3::one());
    EXPECT_NEAR(copy->transform()->localEulerAngles().y, 0, 1e-4);
    EXPECT_EQ(copy->transform()->position(), (Vector3{5, 0, 0}));
    EXPECT_EQ(copy->transform()->childCount(), 1);
  };
  expectReset(Common::InstantiateAt(original, parent));
  // Given a component, the helper copies the whole object and returns the matching component on
  // the copy.
  Tagged* byComponent = Common::InstantiateAt(tagged, parent);
  ASSERT_NE(byComponent, nullptr);
  EXPECT_NE(byComponent, tagged);
  EXPECT_EQ(byComponent->tag, 7);
  expectReset(byComponent->gameObject());
  Tagged* byType = Common::InstantiateAt<Tagged>(original, parent);
  ASSERT_NE(byType, nullptr);
  EXPECT_EQ(byType->tag, 7);
  expectReset(byType->gameObject());
  expectReset(Common::InstantiateAt(Engine::Templates::FromObject(*original), parent));
  // One copy from each of the four calls above; the null calls below must leave the number
  // unchanged.
  EXPECT_EQ(parent->childCount(), 4);
  EXPECT_EQ(original->transform()->localPosition(), (Vector3{1, 2, 3}));  // the original stays

  Engine::LogCapture log;
  // The casts choose the overload, which a bare nullptr would leave ambiguous.
  EXPECT_EQ(Common::InstantiateAt(static_cast<const Engine::GameObject*>(nullptr), parent), nullptr);
  EXPECT_EQ(Common::InstantiateAt(static_cast<const Tagged*>(nullptr), parent), nullptr);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2);
  EXPECT_EQ(parent->childCount(), 4);
}

TEST_F(CommonTest, QuitSetsTheProcessFlagUntilReset) {
  EXPECT_FALSE(Common::QuitRequested());
  Engine::LogCapture log;
  Common::Quit();
  Common::Quit();
  EXPECT_TRUE(Common::QuitRequested());
  // The second Quit finds the flag set and is expected to log nothing.
  EXPECT_EQ(log.Count(Engine::LogLevel::Info), 1);
  Engine::Singletons::ResetAll();
  EXPECT_FALSE(Common::QuitRequested());
}

TEST_F(CommonTest, RendererMeshTextureAndColliderHelpers) {
  auto* go = world().CreateGameObject("mesh");
  auto* renderer = go->AddComponent<Engine::MeshRenderer>();
  Common::OptimizeMeshRenderer(renderer);
  EXPECT_FALSE(renderer->castShadows);
  EXPECT_FALSE(renderer->receiveShadows);

  auto shared = std::make_shared<Engine::Mesh>();
  shared->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  auto* filter = go->AddComponent<Engine::MeshFilter>();
  filter->SetSharedMesh(shared);
  Common::SetMeshVerticesColor(go, Engine::Color::red());
  ASSERT_EQ(filter->mesh()->colors().size(), 3u);
  EXPECT_EQ(filter->mesh()->colors()[2], Engine::Color::red());
  EXPECT_TRUE(shared->colors().empty());  // the filter's own instance changes, not the shared mesh
  Common::SetMeshVerticesColor(world().CreateGameObject("bare"), Engine::Color::red());  // no filter: nothing

  auto texture = Common::CreateColorTexture(Engine::Color::green());
  EXPECT_EQ(texture->width, 2);
  EXPECT_EQ(texture->height, 2);
  EXPECT_EQ(texture->format(), Engine::TextureFormat::RGBA32);
  EXPECT_FALSE(texture->mipChain());
  EXPECT_EQ(texture->GetPixel(1, 1), Engine::Color::green());
  // The four pixels are written first and then applied once, not pixel by pixel.
  EXPECT_EQ(texture->applyCount(), 1);

  auto* box = world().CreateGameObject("box")->AddComponent<Engine::BoxCollider>();
  // Sets the size along with the centre, which goes to half the width and minus half the height:
  // (4, 2) gives (2, -1), so the box's top left corner lies at the origin.
  Common::SetColliderCenter(box, {4, 2});
  EXPECT_EQ(box->size(), Vector3(4, 2, 0));
  EXPECT_EQ(box->center(), Vector3(2, -1, 0));
}

TEST_F(CommonTest, GroundPositionFindsTheFloorOrZero) {
  Frames(1);
  EXPECT_EQ(Common::GroundPosition({3, 5, 3}), Vector3::zero());  // empty space: zero, not the input
  auto* floor = world().CreateGameObject("floor");
  // The box is 2 high and centred at -1, which puts its top at y 0.
  floor->transform()->SetPosition({3, -1, 3});
  floor->AddComponent<Engine::BoxCollider>()->SetSize({10, 2, 10});
  Frames(1);
  Vector3 p = Common::GroundPosition({3, 5, 3});
  EXPECT_NEAR(p.y, 0.0f, 1e-3);
  // The floor's top has the same y as the zero returned on a miss, so x is what tells a hit from a
  // miss.
  EXPECT_NEAR(p.x, 3.0f, 1e-3);
  EXPECT_EQ(Common::GroundPosition({3, 60, 3}), Vector3::zero());  // floor beyond the 60-unit ray
}

TEST_F(CommonTest, LayoutArithmetic) {
  Engine::Texture2D texture(200, 100);
  // The height of 40 is kept and the width follows the 200 x 100 texture: 40 x 2 = 80. The given
  // width of 50 plays no part.
  EXPECT_EQ(Common::GetImageSizeFitInHeight({50, 40}, &texture), Vector2(80, 40));

  auto* parent = Rect("parent");
  parent->SetSizeDelta({400, 300});
  // 400 / 100 = 4 and 300 / 100 = 3; with the last argument true, both axes take the smaller one.
  EXPECT_EQ(Common::GetScaleFitInRectTransform({100, 100}, parent, false), Vector2(4, 3));
  EXPECT_EQ(Common::GetScaleFitInRectTransform({100, 100}, parent, true), Vector2(3, 3));

  auto* target = Rect("target", parent);
  target->SetAnchoredPosition({0, 0});
  // Without centring, positions run from 0 to 1 starting at the lower left corner, so the middle
  // is 0.5 and (200, -150) in a 400 x 300 parent is the lower right, (1, 0).
  EXPECT_EQ(Common::GetRelatedPosition(parent, target, false), Vector2(0.5f, 0.5f));
  EXPECT_EQ(Common::GetRelatedPosition(parent, target, true), Vector2(0, 0));
  target->SetLocalPosition({200, -150, 0});
  EXPECT_EQ(Common::GetRelatedPosition(parent, target, false), Vector2(1, 0));

  auto* pivoted = Rect("pivoted", parent);
  pivoted->SetSizeDelta({100, 50});
  pivoted->SetPivot({0, 0});
  pivoted->SetLocalPosition({10, 20, 3});
  // With the pivot in the lower left corner, half the size comes off the local position: 10 - 50 =
  // -40 and 20 - 25 = -5. z is kept.
  EXPECT_EQ(Common::GetAnchoredLocalPosition(pivoted), Vector3(-40, -5, 3));

  Common::FitSizeToParent(pivoted);
  EXPECT_EQ(pivoted->anchorMin(), Vector2(0, 0));
  EXPECT_EQ(pivoted->anchorMax(), Vector2(1, 1));
  EXPECT_NEAR(pivoted->rect().width, 400, 1e-3);
  EXPECT_NEAR(pivoted->rect().height, 300, 1e-3);

  auto* card = Rect("card", parent);
  card->SetSizeDelta({200, 50});
  // 400 / 200 = 2 and 300 / 50 = 6, so the smaller factor is used for both axes; the z scale
  // becomes 0.
  Common::FitScaleToParet(card, parent);
  EXPECT_EQ(card->localScale(), Vector3(2, 2, 0));
  auto* plain = world().CreateGameObject("plain")->transform();
  card->SetLocalScale({1, 1, 1});
  Common::FitScaleToParet(card, plain);  // not a rectangle: nothing
  EXPECT_EQ(card->localScale(), Vector3(1, 1, 1));
}

TEST_F(CommonTest, PingPongOnceGoesThereAndBack) {
  auto* owner = world().CreateGameObject("owner");
  std::vector<float> values;
  bool done = false;
  Common::TweenPingPongOnce(owner, 1.0f, 10, 20, [&](float v) { values.push_back(v); }, [&] { done = true; });
  float atHalf = 0;
  int doneAt = 0;  // frames of 0.025 s
  for (int i = 1; i <= 60 && !done; ++i) {
    world().Tick(0.025f);
    // 20 ticks of 0.025 s make 0.5 s, the turning point of the 1 s round trip.
    if (i == 20) atHalf = values.back();
    if (done) doneAt = i;
  }
  ASSERT_FALSE(values.empty());
  EXPECT_TRUE(done);
  EXPECT_GE(doneAt, 40) << "1 s: not done at 0.975 s";
  EXPECT_LE(doneAt, 41) << "1 s: done by 1.025 s";
  // One tick moves the value by 0.5, so a tolerance of 0.6 allows the tween to be one tick early
  // or late.
  EXPECT_NEAR(values.front(), 10, 0.6f);
  EXPECT_NEAR(atHalf, 20, 0.6f);
  EXPECT_NEAR(values.back(), 10, 1e-3);
  for (float v : values) {
    EXPECT_GE(v, 10 - 1e-3);
    EXPECT_LE(v, 20 + 1e-3);
  }
}

TEST_F(CommonTest, ValueTweensLoopAndDieWithTheirOwner) {
  auto* owner = world().CreateGameObject("owner");
  std::vector<float> values;
  Common::TweenValueChange(owner, 0.5f, 0.0f, 0, 1, Common::ValueLoopType::PingPong, Engine::Ease::Linear,
                           [&](float v) { values.push_back(v); });
  // 0.75 s is one and a half passes of 0.5 s: up to 1, then half way down to 0.5. One step of 0.05
  // s changes the value by 0.1, which the tolerance below covers.
  world().Advance(0.75f, 0.05f);  // half way back on the second pass
  ASSERT_FALSE(values.empty());
  EXPECT_NEAR(values.back(), 0.5f, 0.11f);
  const size_t count = values.size();
  world().Destroy(owner);
  world().Advance(1.0f, 0.05f);
  // A tween still running would have added about 20 values in this second. One is allowed because
  // a destroyed object can live to the end of its frame.
  EXPECT_LE(values.size(), count + 1);

  bool completed = false;
  float last = -1;
  Common::TweenValueChange(world().CreateGameObject("o2"), 0.2f, [&](float v) { last = v; }, [&] { completed = true; });
  world().Advance(0.5f, 0.05f);
  EXPECT_TRUE(completed);
  // The short form runs from 0 to 1 and must deliver exactly 1 at the end, although the last step
  // overshoots or just meets the 0.2 s.
  EXPECT_FLOAT_EQ(last, 1.0f);
}

}  // namespace
