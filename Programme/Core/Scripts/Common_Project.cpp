/*
 * Static helpers that turn times, numbers, colours and lists into text and back, pick by weight,
 * and set up scene objects, layout and tweens. The public methods lean on small local functions:
 * remaining times start from SecondsLeft, float clocks split what Milliseconds has rounded, the
 * tag removers share TagEnd, and the value tweens are built by OwnedValueTween. Three things
 * outlive a call: the colour cache, the quit flag and the vertex colour scratch list, the first
 * two with a reset registered in Singletons. Bad input usually gives a fallback value, often with
 * a log line.
 */
#include "Programme/Core/Scripts/Common_Project.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cctype>
#include <cmath>
#include <ctime>
#include <limits>

#include "Programme/Core/Scripts/IntRange.h"
#include "engine/core/Platform.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace Game {

namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

std::int64_t SecondsLeft(std::int64_t endTime) {
  return Game::IntRange::Subtract64(endTime, Common::timestamp(), "RemainTime");
}

std::string Num(std::int64_t v) { return std::to_string(v); }

// Whole milliseconds of a float time, rounded to the nearest.
std::int64_t Milliseconds(float seconds) {
  // Rounding before the split into fields lets a carry reach the minutes: 59.9996 s becomes 60000
  // ms and shows as "01:00", not "00:59". It also absorbs float error, so 0.29f gives 290 ms
  // rather than 289.
  const double ms = static_cast<double>(seconds) * 1000.0;
  // llround has no defined result for values outside its range, so infinities, NaN and huge times
  // become 0 first. Up to 9e15 a double still holds every whole number exactly.
  if (!std::isfinite(ms) || std::fabs(ms) > 9e15) return 0;
  return std::llround(ms);
}

// Byte offsets of each code point's start, plus the end.
std::vector<size_t> CodePointStarts(std::string_view s) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte character alone
  // gives {0, 2}. The extra end entry lets a caller take any run of characters as starts[to] -
  // starts[from]; an empty text gives {0}.
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(s.size());
  return starts;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads two characters without a bounds check, so the caller must make sure that at + 1 lies
// inside s. On a bad digit `out` keeps its value. "80" gives 128 / 255, about 0.5.
bool HexByte(std::string_view s, size_t at, float& out) {
  int hi = HexDigit(s[at]);
  int lo = HexDigit(s[at + 1]);
  if (hi < 0 || lo < 0) return false;
  out = static_cast<float>(hi * 16 + lo) / 255.0f;
  return true;
}

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte characters pass
// through intact.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Index of the first '>' at or after `from` with no line feed before it, or npos.
size_t TagEnd(std::string_view s, size_t from) {
  for (size_t j = from; j < s.size(); ++j) {
    if (s[j] == '\n') return std::string_view::npos;
    if (s[j] == '>') return j;
  }
  return std::string_view::npos;
}

Engine::Tweener OwnedValueTween(Engine::GameObject* owner, float from, float to, float duration,
                                std::function<void(float)> onUpdate, std::function<void()> onComplete) {
  // The wrapper lets callers pass an empty onUpdate, since calling an empty std::function would
  // throw.
  auto tween = Engine::Tween::Value(from, to, duration, [onUpdate = std::move(onUpdate)](float v) {
    if (onUpdate) onUpdate(v);
  });
  // The target is what ties the tween to its owner. With a null owner the tween has no target and
  // runs independently of any object.
  if (owner) tween.SetTarget(static_cast<const Engine::Object*>(owner));
  if (onComplete) tween.OnComplete(std::move(onComplete));
  return tween;
}

}  // namespace

// ---- Device, version and platform

bool Common::IsLowEndDevice() {
  const std::uint64_t bytes = Engine::Platform::SystemMemoryBytes();
  if (bytes == 0) return false;  // unknown
  // Megabytes here are 1024 x 1024 bytes, so 6 GB is 6144 and counts as low-end, while 8 GB is
  // 8192 and does not.
  return static_cast<double>(bytes) / (1024.0 * 1024.0) < 7000.0;
}

// Packs a version into one comparable number. Larger versions give larger numbers as long as the
// second and third parts stay below 10000, because each then fills exactly four digits.
int Common::GetVersionInt(std::string_view version) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = version.find('.', start);
    parts.push_back(version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // Parts that are absent stay 0, so "1.2" is joined from "1", "0002" and "0000" to 100020000.
  std::int64_t numbers[3] = {0, 0, 0};
  for (size_t i = 0; i < 3 && i < parts.size(); ++i) {
    std::string_view p = parts[i];
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
    // from_chars stops at the first character it can't use and accepts a minus sign, so the end
    // position and the sign are both tested. "1..2", "1.2b" and "1.-2" are all rejected.
    if (p.empty() || ec != std::errc() || end != p.data() + p.size() || v < 0) {
      Engine::Log::Error("GetVersionInt: not a version: \"" + std::string(version) + "\"");
      return 0;
    }
    numbers[i] = v;
  }
  const std::string digits = std::to_string(numbers[0]) + Engine::FormatNumber(numbers[1], "0000") +
                             Engine::FormatNumber(numbers[2], "0000");
  std::int64_t joined = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), joined);
  // Read as 64 bits so that a value too large for int can be recognised. The largest version that
  // fits is "21.4748.3647"; a digit string too long even for 64 bits shows up in ec.
  if (ec != std::errc() || joined > std::numeric_limits<int>::max()) {
    Engine::Log::Error("GetVersionInt: version too large: \"" + std::string(version) + "\"");
    return 0;
  }
  return static_cast<int>(joined);
}

std::int64_t Common::timestamp() { return Engine::Time::UnixTime(); }

std::chrono::system_clock::time_point Common::UnixTimeStampToDateTime(double seconds) {
  using namespace std::chrono;
  // Goes through a double duration, so a fraction survives down to the clock's tick: 1.5 is one
  // and a half seconds after the epoch.
  return system_clock::time_point(duration_cast<system_clock::duration>(duration<double>(seconds)));
}

std::string Common::DateText(std::int64_t ts) {
  std::time_t t = static_cast<std::time_t>(ts);
  std::tm local{};
  if (!::localtime_r(&t, &local)) return {};
  // tm_mon counts from 0 and tm_year from 1900, hence the additions. A time that can't be
  // converted has already returned an empty text.
  return Num(local.tm_mon + 1) + "/" + Num(local.tm_mday) + "/" + Num(local.tm_year + 1900);
}

// ---- Remaining time

std::string Common::RemainTime_DHM(std::int64_t endTime, std::string_view dayText, std::string_view hourText,
                                   std::string_view minuteText) {
  const std::int64_t span = SecondsLeft(endTime);
  // Includes exactly 60 s and times already past. From 61 s on at least one part below is above 0,
  // so the result is never empty.
  if (span <= kMinute) return "<1" + std::string(minuteText);
  std::string out;
  if (std::int64_t d = span / kDay; d > 0) out += Num(d) + std::string(dayText);
  // The remainder removes what the larger unit already shows. For 173100 s that is 2 days, 48 % 24
  // = 0 hours and 2885 % 60 = 5 minutes; the zero hours are left out, giving "2d5m".
  if (std::int64_t h = span / kHour % 24; h > 0) out += Num(h) + std::string(hourText);
  if (std::int64_t m = span / kMinute % 60; m > 0) out += Num(m) + std::string(minuteText);
  return out;
}

std::string Common::RemainTime_Two(std::int64_t endTime, std::string_view dayText, std::string_view hourText,
                                   std::string_view minuteText, std::string_view secondText) {
  const std::int64_t span = SecondsLeft(endTime);
  // Each limit picks the larger unit, and the smaller one is printed even when it is 0: 18600 s
  // gives "5h 10m" and 3600 s gives "1h 0m".
  if (span < kMinute) return Num(span) + std::string(secondText);
  if (span < kHour)
    return Num(span / kMinute % 60) + std::string(minuteText) + " " + Num(span % 60) + std::string(secondText);
  if (span < kDay)
    return Num(span / kHour % 24) + std::string(hourText) + " " + Num(span / kMinute % 60) + std::string(minuteText);
  return Num(span / kDay) + std::string(dayText) + " " + Num(span / kHour % 24) + std::string(hourText);
}

std::string Common::RemainTime_Short(std::int64_t endTime, std::string_view dayText, std::string_view hourText,
                                     std::string_view minuteText, std::string_view secondText) {
  const std::int64_t span = SecondsLeft(endTime);
  // Division drops the rest, so the text never overstates the time: 7199 s is still "1 h".
  if (span < kMinute) return Num(span) + " " + std::string(secondText);
  if (span < kHour) return Num(span / kMinute) + " " + std::string(minuteText);
  if (span < kDay) return Num(span / kHour) + " " + std::string(hourText);
  return Num(span / kDay) + " " + std::string(dayText);
}

// ---- Clock texts

std::string Common::TimeText(int seconds) {
  const std::int64_t s = seconds;
  // Hours wrap at 24, so 90000 s (25 hours) gives "1:00:00". An hour count of 0 after wrapping
  // selects the short form.
  const std::int64_t h = s / kHour % 24, m = s / kMinute % 60, sec = s % 60;
  if (h == 0) return Engine::Format("{0:00}:{1:00}", m, sec);
  return Engine::Format("{0}:{1:00}:{2:00}", h, m, sec);
}

std::string Common::TimeText(float seconds) {
  const std::int64_t ms = Milliseconds(seconds);
  // There is no hours part and minutes wrap at 60, so 3725 s reads "02:05" here but "1:02:05" from
  // the int overload.
  return Engine::Format("{0:00}:{1:00}", ms / 60000 % 60, ms / 1000 % 60);
}

std::string Common::TimeText_Min_S_Ms(float seconds) {
  const std::int64_t ms = Milliseconds(seconds);
  // Hundredths are cut from the rounded milliseconds, not rounded again, so they can't reach 100.
  // 83.456 s is 83456 ms and gives 1'23"45.
  return Engine::Format("{0}'{1:00}", ms / 60000 % 60, ms / 1000 % 60) + "\"" +
         Engine::Format("{0:00}", ms % 1000 / 10);
}

std::string Common::TimeText_S_Ms(float seconds) {
  const std::int64_t ms = Milliseconds(seconds);
  return Engine::Format("{0:00}", ms / 1000 % 60) + "\"" + Engine::Format("{0:00}", ms % 1000 / 10);
}

// ---- Numbers and sizes

std::string Common::NumberText(int value) { return Engine::FormatNumber(value, "#,##0"); }
std::string Common::NumberText(std::int64_t value) { return Engine::FormatNumber(value, "#,##0"); }
std::string Common::NumberText(double value) { return Engine::FormatNumber(value, "#,##0"); }
// Only this overload keeps decimals. A literal such as 1234.5 without the f suffix picks the
// double overload and loses them.
std::string Common::NumberText(float value) { return Engine::FormatNumber(value, "#,##0.##"); }

std::string Common::ByteToKB_or_MB(std::int64_t bytes) {
  const float k = static_cast<float>(bytes) / 1024.0f;
  // Exactly 1024 KB stays in KB. 1572864 bytes are 1536 KB, which goes on to "1.50MB".
  if (k <= 1024.0f) return Engine::FormatNumber(k, "0.00") + "KB";
  return Engine::FormatNumber(k / 1024.0f, "0.00") + "MB";
}

std::string Common::MD5String(std::string_view text) {
  // Sized for the largest digest the library supports; EVP_Digest reports the bytes actually
  // written in `length`, which is 16 for MD5.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    Engine::Log::Error("MD5String: digest failed");
    return {};
  }
  static const char* const hex = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first, and each byte gives two characters, so leading zeros are kept: 0x0a becomes
    // "0a".
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 0xF]);
  }
  return out;
}

bool Common::IsStringAlphanumeric(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// ---- Joining and splitting

std::string Common::JoinStringArray(const std::vector<std::string>& array, char separator) {
  return JoinList_ToString(array, separator);
}

std::string Common::JoinIntArray(const std::vector<int>& array, char separator) {
  return JoinList_ToString(array, separator);
}

std::vector<std::string> Common::SplitStringBy(std::string_view content, std::string_view separator,
                                               StringSplitOptions splitOption) {
  std::vector<std::string> out;
  auto add = [&](std::string_view piece) {
    if (piece.empty() && splitOption == StringSplitOptions::RemoveEmptyEntries) return;
    out.emplace_back(piece);
  };
  // find() with an empty separator matches at `start` itself and would never advance, so the loop
  // below would not end.
  if (separator.empty()) {
    add(content);
    return out;
  }
  size_t start = 0;
  for (;;) {
    size_t at = content.find(separator, start);
    // The rest after the last separator is a piece too. "a,b," gives "a", "b" and an empty piece,
    // unless empty entries are being removed.
    if (at == std::string_view::npos) {
      add(content.substr(start));
      break;
    }
    add(content.substr(start, at - start));
    start = at + separator.size();
  }
  return out;
}

// Strips what from_chars does not accept, namely surrounding spaces and a leading plus, so " +7 "
// gives 7. The casts keep isspace defined for bytes above 127.
bool Common::TryParse(std::string_view text, int& value) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12a" fails. `value` may have been written by then, so it
  // counts only when this returns true.
  return ec == std::errc() && end == text.data() + text.size();
}

std::vector<std::string> Common::SeparateStringByLength(std::string_view originStr, int length) {
  std::vector<std::string> out;
  if (length <= 0) {
    Engine::Log::Error("SeparateStringByLength: length must be positive, was " + std::to_string(length));
    return out;
  }
  // Cutting at code point starts keeps multi-byte characters whole; `length` counts characters,
  // not bytes.
  const std::vector<size_t> starts = CodePointStarts(originStr);
  const size_t count = starts.size() - 1;
  const size_t len = static_cast<size_t>(length);
  // Six characters by 4 give 6 / 4 + 1 = 2 pieces of 4 and 2. Four characters by 2 give 3 pieces,
  // the last running from count to count and so empty.
  const size_t pieces = count / len + 1;
  for (size_t i = 0; i < pieces; ++i) {
    const size_t from = std::min(i * len, count);
    const size_t to = i + 1 == pieces ? count : std::min((i + 1) * len, count);
    out.emplace_back(originStr.substr(starts[from], starts[to] - starts[from]));
  }
  return out;
}

// ---- Colours and rich text

std::unordered_map<std::string, Engine::Color>& Common::cachedColor() {
  static std::unordered_map<std::string, Engine::Color> cache = [] {
    // Registered once, when the cache is first used. The callback calls cachedColor() itself, so
    // it must not run before this initialisation has finished. It empties the map rather than
    // replacing it, which keeps references to the map valid.
    Engine::Singletons::Register([] { cachedColor().clear(); });
    return std::unordered_map<std::string, Engine::Color>();
  }();
  return cache;
}

Engine::Color Common::HexToColor(std::string_view text, Engine::Color fallback) {
  // Seven is the leading character plus six digits. This also guarantees that the reads at
  // positions 0 to 5 of the key stay in bounds.
  if (text.size() < 7) {
    Engine::Log::Warning("HexToColor: too short for a colour: \"" + std::string(text) + "\"");
    return fallback;
  }
  const std::string key(text.substr(1));
  auto& cache = cachedColor();
  // Keys keep their letter case, so "#ff0000" and "#FF0000" are parsed and stored separately with
  // equal results.
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  Engine::Color c(0, 0, 0, 1);
  bool ok = HexByte(key, 0, c.r) && HexByte(key, 2, c.g) && HexByte(key, 4, c.b);
  // Alpha is read only when the key has exactly eight characters and otherwise stays 1.
  // "#FF000080" gives red with alpha 128 / 255.
  if (ok && key.size() == 8) ok = HexByte(key, 6, c.a);
  if (!ok) {
    Engine::Log::Warning("HexToColor: not a hex colour: \"" + std::string(text) + "\"");
    return fallback;
  }
  // Stored only after a full parse. A fallback belongs to one caller, and caching it would hand it
  // to others asking for the same text.
  cache.emplace(key, c);
  return c;
}

std::string Common::Color2Hex(Engine::Color32 color, bool withSharp) {
  // All four channels are written, alpha included: (255, 128, 0, 255) gives "#ff8000ff".
  std::string hex = Lower(Engine::Format("{0:X2}{1:X2}{2:X2}{3:X2}", color.r, color.g, color.b, color.a));
  return withSharp ? "#" + hex : hex;
}

// Channels must be within 0 to 255. Two is a minimum width, so 256 would print as "100" and push
// the following digits along.
std::string Common::Int2ColorString(int r, int g, int b, int a) {
  return Lower(Engine::Format("#{0:X2}{1:X2}{2:X2}{3:X2}", r, g, b, a));
}

std::string Common::AddColorTag(std::string_view source, std::string_view colorString) {
  return "<color=" + std::string(colorString) + ">" + std::string(source) + "</color>";
}

std::string Common::RemoveTag(std::string_view source) {
  std::string out;
  out.reserve(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '<') {
      size_t end = TagEnd(source, i + 1);
      if (end != std::string_view::npos) {
        // Lands on the '>' and the loop's own step moves past it. "a<b>x</b>" gives "ax", while "1
        // < 2" has no closing bracket and stays as it is.
        i = end;
        continue;
      }
    }
    out.push_back(source[i]);
  }
  return out;
}

std::string Common::RemoveColorTag(std::string_view source) {
  std::string out;
  out.reserve(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '<') {
      size_t k = i + 1;
      if (k < source.size() && source[k] == '/') ++k;
      // The length test comes first so that five characters exist to compare. Other tags are kept:
      // "<size=20><color=red>Hi</color></size>" becomes "<size=20>Hi</size>".
      if (k + 5 <= source.size() && Lower(std::string(source.substr(k, 5))) == "color") {
        size_t end = TagEnd(source, k + 5);
        if (end != std::string_view::npos) {
          i = end;
          continue;
        }
      }
    }
    out.push_back(source[i]);
  }
  return out;
}

// ---- Random picks

int Common::RandomWithWeight(const std::vector<float>& weightList) {
  return RandomWithWeight(weightList, Engine::Random::Shared());
}

int Common::RandomWithWeight(const std::vector<float>& weightList, Engine::RandomSource& random) {
  float total = 0;
  for (float w : weightList) total += w;
  // Each weight covers a stretch of the line from 0 to total. With weights {1, 3}, a draw of 0.5
  // gives index 0 and 2.5 gives index 1. Weights need not add up to 1.
  const float r = random.Range(0.0f, total);
  float running = 0;
  for (size_t i = 0; i < weightList.size(); ++i) {
    // Added in the same order as the total, so the last running sum meets the same rounding and
    // reaches even a draw equal to the total.
    running += weightList[i];
    if (running >= r) return static_cast<int>(i);
  }
  Engine::Log::Error("Random is over total weight! Please check!");
  // An empty list returns -1 here, so a caller must check for that before using the result as an
  // index.
  return static_cast<int>(weightList.size()) - 1;
}

// ---- Numbers

int Common::GetDigit(float f, int digit) {
  const float a = std::fabs(f);
  const float p = std::pow(10.0f, static_cast<float>(digit));
  // Shifts the wanted digits before the point and subtracts the shifted whole part: 3.14159 with 2
  // is 314.159 - 300, floored to 14. Leading zeros are lost, so 3.0625 with 2 gives 6.
  return Game::IntRange::Saturate(static_cast<double>(std::floor(a * p - p * std::trunc(a))), "GetDigit");
}

float Common::Round(float value, int digits) {
  if (std::isnan(value)) {
    Engine::Log::Warning("Round: not a number; left as it is");
    return value;
  }
  // Negative `digits` drop places before the point: with -2, 1234 becomes about 1200. A very
  // negative count makes p zero, which the test below keeps out of the division.
  const float p = std::pow(10.0f, static_cast<float>(digits));
  const float scaled = value * p;
  // Beyond the float range the value has no digits left to drop.
  if (!std::isfinite(scaled) || p == 0.0f) return value;
  return std::floor(scaled) / p;
}

float Common::ValueChange(float offset, float start, float end) {
  // Clamping keeps the result between the two ends, and `end` may be below `start`: offset 0.25
  // from 10 to 2 gives 8.
  return start + (end - start) * Engine::Mathf::Clamp01(offset);
}

float Common::GetNormalizedValue(float current, float max, float min) {
  if (min == 0.0f) return current / max;
  // 30 between 10 and 50 gives 20 / 40 = 0.5. The result is not clamped, so values outside the
  // range fall below 0 or above 1, and max must differ from min.
  return (current - min) / (max - min);
}

// ---- Scene objects

void Common::InitSceneObject(Engine::GameObject* go) {
  if (!go) return;
  Engine::Transform* t = go->transform();
  t->SetLocalPosition(Engine::Vector3::zero());
  t->SetLocalScale(Engine::Vector3::one());
  t->SetLocalEulerAngles(Engine::Vector3::zero());
}

Engine::GameObject* Common::InstantiateAt(const Engine::GameObject* original, Engine::Transform* parent) {
  if (!original) {
    Engine::Log::Error("InstantiateAt: no template");
    return nullptr;
  }
  Engine::GameObject* copy = Engine::Instantiate(original, parent, false);
  // Replaces whatever placement the original had, so the copy sits at the parent's origin.
  // InitSceneObject ignores a null copy.
  InitSceneObject(copy);
  return copy;
}

Engine::GameObject* Common::InstantiateAt(const std::shared_ptr<const Engine::ObjectTemplate>& objectTemplate,
                                          Engine::Transform* parent) {
  if (!objectTemplate) {
    Engine::Log::Error("InstantiateAt: no template");
    return nullptr;
  }
  Engine::GameObject* copy = Engine::Templates::Instantiate(objectTemplate, parent, false);
  InitSceneObject(copy);
  return copy;
}

std::vector<Engine::Transform*> Common::GetAllChilds(Engine::Transform* parent, bool recursion) {
  return GetAllChilds<Engine::Transform>(parent, recursion);
}

void Common::RemoveAllChilds(Engine::Transform* t) {
  if (!t) return;
  std::vector<Engine::GameObject*> children;
  // The children are collected first, so the index loop does not depend on what Destroy does to
  // the child list.
  for (int i = 0; i < t->childCount(); ++i) children.push_back(t->GetChild(i)->gameObject());
  for (Engine::GameObject* child : children) child->world().Destroy(child);
}

void Common::RemoveAllChilds(Engine::GameObject* go) {
  if (go) RemoveAllChilds(go->transform());
}

// ---- Application

namespace {

// One process-wide flag, created on first use together with its reset, so a reset of the
// singletons clears an earlier request. It is atomic, so Quit and QuitRequested may run on
// different threads.
std::atomic<bool>& QuitFlag() {
  static std::atomic<bool>& flag = *[] {
    static std::atomic<bool> value{false};
    Engine::Singletons::Register([] { value.store(false); });
    return &value;
  }();
  return flag;
}

}  // namespace

void Common::Quit() {
  // exchange returns the previous value, so repeated requests log nothing until the flag has been
  // reset.
  if (!QuitFlag().exchange(true)) Engine::Log::Info("Quit requested");
}

bool Common::QuitRequested() { return QuitFlag().load(); }

// ---- Rendering, meshes and colliders

void Common::OptimizeMeshRenderer(Engine::Renderer* renderer) {
  if (!renderer) return;
  renderer->castShadows = false;
  renderer->receiveShadows = false;
}

void Common::SetMeshVerticesColor(Engine::GameObject* go, Engine::Color color) {
  if (go) SetMeshVerticesColor(go->GetComponent<Engine::MeshFilter>(), color);
}

void Common::SetMeshVerticesColor(Engine::MeshFilter* meshFilter, Engine::Color color) {
  if (!meshFilter) return;
  Engine::MeshPtr mesh = meshFilter->mesh();
  if (!mesh) return;
  // One scratch list for every call: fades set colours every frame and allocate nothing.
  static std::vector<Engine::Color> scratch;
  // assign sets both length and contents, so nothing remains from the previous mesh, and memory
  // grows only for a larger mesh than before. The list is shared, so calls must not overlap on
  // different threads.
  scratch.assign(static_cast<size_t>(mesh->vertexCount()), color);
  mesh->CopyColors(scratch);
}

std::shared_ptr<Engine::Texture2D> Common::CreateColorTexture(Engine::Color color) {
  auto texture = std::make_shared<Engine::Texture2D>(2, 2, Engine::TextureFormat::RGBA32, false);
  // Four entries for the 2 x 2 pixels; change the two sizes together.
  texture->SetPixels(std::vector<Engine::Color>(4, color));
  texture->Apply();
  return texture;
}

Engine::Vector3 Common::GroundPosition(Engine::Vector3 from) {
  Engine::RaycastHit hit;
  // Starting 10 above finds ground slightly higher than the point. With `from` at height 3 the ray
  // runs from 13 down to -47.
  if (Engine::Physics::Raycast(from + Engine::Vector3(0, 10, 0), Engine::Vector3::down(), hit, 60.0f,
                               Engine::Physics::AllLayers))
    return hit.point;
  return Engine::Vector3::zero();
}

Engine::Vector3 Common::GetColliderCenter(const Engine::BoxCollider* box) {
  if (!box) return Engine::Vector3::zero();
  const Engine::Vector3 size = box->size();
  return {size.x * 0.5f, -size.y * 0.5f, 0.0f};
}

void Common::SetColliderCenter(Engine::BoxCollider* box, Engine::Vector2 size) {
  if (!box) return;
  box->SetSize({size.x, size.y, 0.0f});
  // GetColliderCenter reads the size back from the box, so the size has to be set first. A size of
  // (4, 2) puts the centre at (2, -1, 0).
  box->SetCenter(GetColliderCenter(box));
}

// ---- Layout

Engine::Vector2 Common::GetImageSizeFitInHeight(Engine::Vector2 targetSize, const Engine::Texture* texture) {
  // A height of 0 would be divided by below, so the target size is returned unchanged.
  if (!texture || texture->height <= 0) {
    Engine::Log::Warning("GetImageSizeFitInHeight: no texture size to fit");
    return targetSize;
  }
  const float w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
  // Only the target height counts; its width is ignored. A 200 x 100 texture at height 50 becomes
  // 100 x 50.
  return {targetSize.y / h * w, targetSize.y};
}

Engine::Vector2 Common::GetScaleFitInRectTransform(Engine::Vector2 originSize, const Engine::RectTransform* parent,
                                                   bool keepAspect) {
  if (!parent) return Engine::Vector2::one();
  const Engine::Rect r = parent->rect();
  Engine::Vector2 scale(r.width / originSize.x, r.height / originSize.y);
  if (keepAspect) {
    // The smaller factor fits both directions: 100 x 100 in a 300 x 200 parent gives factors 3 and
    // 2, so 2 is used for both. Neither side of originSize may be 0.
    const float s = std::min(scale.x, scale.y);
    scale = {s, s};
  }
  return scale;
}

Engine::Vector2 Common::GetRelatedPosition(const Engine::RectTransform* parent, const Engine::Transform* target,
                                           bool isCenterZero) {
  if (!parent || !target) return Engine::Vector2::zero();
  // In the parent's local space, so its own position, rotation and scale drop out. With a centred
  // pivot and width 200, a target on the right edge has local x 100, giving 0.5, or 1 once the
  // half is added.
  const Engine::Vector3 local = parent->InverseTransformPoint(target->position());
  const Engine::Rect r = parent->rect();
  Engine::Vector2 p(local.x / r.width, local.y / r.height);
  if (!isCenterZero) p = p + Engine::Vector2(0.5f, 0.5f);
  return p;
}

Engine::Vector3 Common::GetAnchoredLocalPosition(const Engine::RectTransform* target) {
  if (!target) return Engine::Vector3::zero();
  const Engine::Vector3 p = target->localPosition();
  const Engine::Vector2 pivot = target->pivot();
  const Engine::Rect r = target->rect();
  return {p.x + (pivot.x - 0.5f) * r.width, p.y + (pivot.y - 0.5f) * r.height, p.z};
}

void Common::FitSizeToParent(Engine::RectTransform* t) {
  if (!t) return;
  t->SetAnchorMin({0, 0});
  t->SetAnchorMax({1, 1});
  // With the anchors on the parent's corners, sizeDelta is the difference from the parent's size,
  // so zero makes them equal and keeps them equal when the parent is resized.
  t->SetSizeDelta({0, 0});
  t->SetAnchoredPosition({0, 0});
}

void Common::FitScaleToParet(Engine::RectTransform* t, Engine::Transform* parent) {
  if (!t || !parent || !parent->IsRectTransform()) return;
  // The cast checks nothing itself; the IsRectTransform test above is what makes it valid.
  const auto* parentRect = static_cast<const Engine::RectTransform*>(parent);
  // With keepAspect both components are the same, so x alone is enough.
  const float s = GetScaleFitInRectTransform(t->rect().size(), parentRect, true).x;
  t->SetLocalScale({s, s, 0.0f});
}

// ---- Value tweens

Engine::Tweener Common::TweenValueChange(Engine::GameObject* owner, float duration, std::function<void(float)> onUpdate,
                                         std::function<void()> onComplete) {
  // Runs from 0 to 1, so onUpdate receives the progress itself.
  return OwnedValueTween(owner, 0.0f, 1.0f, duration, std::move(onUpdate), std::move(onComplete));
}

Engine::Tweener Common::TweenValueChange(Engine::GameObject* owner, float duration, float delay, float from, float to,
                                         ValueLoopType loopType, std::function<void(float)> onUpdate,
                                         std::function<void()> onComplete) {
  Engine::Tweener tween = OwnedValueTween(owner, from, to, duration, std::move(onUpdate), std::move(onComplete));
  tween.SetDelay(delay);
  // -1 repeats without end. Restart jumps from `to` back to `from` on each round, while Yoyo walks
  // back; with None the tween plays once.
  if (loopType == ValueLoopType::Loop) tween.SetLoops(-1, Engine::LoopType::Restart);
  if (loopType == ValueLoopType::PingPong) tween.SetLoops(-1, Engine::LoopType::Yoyo);
  return tween;
}

Engine::Tweener Common::TweenValueChange(Engine::GameObject* owner, float duration, float delay, float from, float to,
                                         ValueLoopType loopType, Engine::Ease easeType,
                                         std::function<void(float)> onUpdate, std::function<void()> onComplete) {
  Engine::Tweener tween =
      TweenValueChange(owner, duration, delay, from, to, loopType, std::move(onUpdate), std::move(onComplete));
  tween.SetEase(easeType);
  return tween;
}

Engine::Tweener Common::TweenPingPongOnce(Engine::GameObject* owner, float duration, float from, float to,
                                          std::function<void(float)> action, std::function<void()> onComplete) {
  // Folds a run from 0 to 2 into a rise and a fall. With 10 to 20, v = 0.5 and v = 1.5 both give
  // 15, and v = 2 ends on `from` again.
  auto step = [from, to, action = std::move(action)](float v) {
    float back = v <= 1.0f ? v : 2.0f - v;
    back = Engine::Mathf::Clamp01(back);
    if (action) action(from + back * (to - from));
  };
  Engine::Tweener tween = OwnedValueTween(owner, 0.0f, 2.0f, duration, std::move(step), std::move(onComplete));
  // An ease would bend the whole 0 to 2 run rather than each half, so linear is what keeps the way
  // out and the way back equally long.
  tween.SetEase(Engine::Ease::Linear);
  return tween;
}

}  // namespace Game
