#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <ranges>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "GeneralModule/Scripts/FormulaParser.h"
#include "engine/core/EnumNames.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/templates/Templates.h"
#include "engine/text/Format.h"
#include "engine/tween/Tween.h"

namespace Engine {
class BoxCollider;
class MeshFilter;
class RectTransform;
class Renderer;
class Texture;
class Texture2D;
}  // namespace Engine

namespace Game {

// The platform code sent to the server.
enum class Platform : std::int32_t { OTHER = 0, IOS = 1, AN = 2, PC = 3 };

// Project-wide helpers: device and version queries, texts of times, numbers and colours,
// weighted random picks, small list operations, scene-object and layout arithmetic, value tweens.
// Texts built from numbers use the en-US format.
class Common {
 public:
  Common() = delete;

  enum class StringSplitOptions { None, RemoveEmptyEntries };
  // Loop kinds of the value tweens; Loop and PingPong repeat until the tween is killed.
  enum class ValueLoopType { None, Loop, PingPong };

  // ---- Device, version and platform

  // Less than 7000 MB of system memory.
  static bool IsLowEndDevice();
  // "1.2.3" -> 100020003: the first part, then the second and third as at least four digits
  // ("0000" when missing); later parts ignored. 0 (with an error line) when a part is not a
  // non-negative integer or the number does not fit an int.
  static int GetVersionInt(std::string_view version);
  // The platform code the server expects from this client: AN (the game ships as the Android
  // client), whatever the host the build runs on.
  static Platform GetPlatform() { return Platform::AN; }
  // Seconds since 1970-01-01 UTC by the world's clock.
  static std::int64_t timestamp();
  static std::chrono::system_clock::time_point UnixTimeStampToDateTime(double seconds);
  // The timestamp in local time, short date ("M/d/yyyy").
  static std::string DateText(std::int64_t timestamp);

  // ---- Remaining time until `endTime` (Unix seconds); the unit texts come from the caller.

  // "<1" + minuteText at 60 s or less; else the day, hour and minute parts above 0, each
  // followed by its unit ("2d5m").
  static std::string RemainTime_DHM(std::int64_t endTime, std::string_view dayText, std::string_view hourText,
                                    std::string_view minuteText);
  // The two largest units: "30s", "59m 59s", "5h 10m", "2d 5h".
  static std::string RemainTime_Two(std::int64_t endTime, std::string_view dayText, std::string_view hourText,
                                    std::string_view minuteText, std::string_view secondText);
  // One unit, number and unit text with a space: "1 h".
  static std::string RemainTime_Short(std::int64_t endTime, std::string_view dayText, std::string_view hourText,
                                      std::string_view minuteText, std::string_view secondText);

  // ---- Clock texts (float times are rounded to whole milliseconds first)

  // "02:05", or "1:02:05" with an hours part; days are not shown.
  static std::string TimeText(int seconds);
  // "MM:SS".
  static std::string TimeText(float seconds);
  // M'SS"hh (hundredths).
  static std::string TimeText_Min_S_Ms(float seconds);
  // SS"hh.
  static std::string TimeText_S_Ms(float seconds);

  // ---- Numbers and sizes

  static std::string NumberText(int value);           // "#,##0"
  static std::string NumberText(std::int64_t value);  // "#,##0"
  static std::string NumberText(double value);        // "#,##0"
  static std::string NumberText(float value);         // "#,##0.##"
  // "1024.00KB" up to 1024 KB, else "1.00MB".
  static std::string ByteToKB_or_MB(std::int64_t bytes);
  // MD5 of the UTF-8 bytes, 32 lower-case hex digits.
  static std::string MD5String(std::string_view text);
  // Only ASCII letters and digits (the empty text too).
  static bool IsStringAlphanumeric(std::string_view text);

  // ---- Joining, splitting and logging

  static std::string JoinStringArray(const std::vector<std::string>& array, char separator);
  static std::string JoinIntArray(const std::vector<int>& array, char separator);
  static std::string JoinIntList(const std::vector<int>& list, char separator) { return JoinIntArray(list, separator); }
  template <class T>
  static std::string JoinList_ToString(const std::vector<T>& list, char separator) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
      if (i > 0) out.push_back(separator);
      out += TextOf(list[i]);
    }
    return out;
  }
  template <class... Items>
  static std::string ConcatStringWith(std::string_view separator, const Items&... items) {
    std::string out;
    bool first = true;
    ((out += (first ? "" : std::string(separator)) + TextOf(items), first = false), ...);
    return out;
  }

  // At every occurrence of `separator` (an empty separator splits nothing).
  static std::vector<std::string> SplitStringBy(std::string_view content, std::string_view separator,
                                                StringSplitOptions splitOption = StringSplitOptions::None);
  // The pieces that parse as T (int or float); empty for any other T.
  template <class T>
  static std::vector<T> SplitStringBy(std::string_view content, std::string_view separator,
                                      StringSplitOptions splitOption = StringSplitOptions::None) {
    std::vector<T> out;
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float>) {
      for (const auto& piece : SplitStringBy(content, separator, splitOption)) {
        T value{};
        if (TryParse(piece, value)) out.push_back(value);
      }
    }
    return out;
  }
  // Pieces of `length` characters and the rest last: length(text) / length + 1 pieces (so an
  // exact multiple ends with an empty piece). Empty, with an error line, for length <= 0.
  static std::vector<std::string> SeparateStringByLength(std::string_view originStr, int length);

  // One engine log line: s, then " | " and each parameter.
  template <class S, class... Params>
  static void LogParams(const S& s, const Params&... parameters) {
    std::string line = TextOf(s);
    ((line += " | " + TextOf(parameters)), ...);
    Engine::Log::Info(line);
  }
  // One engine log line per element: "index : text".
  template <class T>
  static void PrintList(const std::vector<T>& list) {
    for (size_t i = 0; i < list.size(); ++i) Engine::Log::Info(std::to_string(i) + " : " + TextOf(list[i]));
  }
  template <class T>
  static void PrintArray(const std::vector<T>& array) { PrintList(array); }
  // One engine log line per entry: "key : value".
  template <class Map>
  static void PrintDict(const Map& dictionary) {
    for (const auto& [key, value] : dictionary) Engine::Log::Info(TextOf(key) + " : " + TextOf(value));
  }
  // "0:a | 1:b | ".
  template <class T>
  static std::string ArrayToString(const std::vector<T>& array) {
    std::string out;
    for (size_t i = 0; i < array.size(); ++i) out += std::to_string(i) + ":" + TextOf(array[i]) + " | ";
    return out;
  }

  // ---- Colours and rich text

  // "#RRGGBB" or "#RRGGBBAA" (the first character is skipped, whatever it is); cached by the
  // text after it. A short or malformed text gives `fallback` and a warning (not cached).
  static Engine::Color HexToColor(std::string_view text, Engine::Color fallback = Engine::Color::white());
  static std::unordered_map<std::string, Engine::Color>& cachedColor();
  // "#rrggbbaa", or without the "#".
  static std::string Color2Hex(Engine::Color32 color, bool withSharp = true);
  static std::string Int2ColorString(int r, int g, int b, int a);
  static std::string AddColorTag(std::string_view source, std::string_view colorString);
  // Every "<...>" tag removed.
  static std::string RemoveTag(std::string_view source);
  // Opening and closing colour tags removed, any letter case.
  static std::string RemoveColorTag(std::string_view source);

  // ---- Random picks

  // The first index whose running sum of weights reaches a draw from [0, total]. With nothing
  // to pick (an empty list): an error line and count - 1.
  static int RandomWithWeight(const std::vector<float>& weightList);
  static int RandomWithWeight(const std::vector<float>& weightList, Engine::RandomSource& random);
  // The same over (key, weight) entries in their enumeration order; T{} when none qualifies.
  template <class Map>
    requires requires(const Map& m) { std::begin(m)->first; std::begin(m)->second; }
  static auto RandomWithWeight(const Map& dict) {
    return RandomWithWeight(dict, Engine::Random::Shared());
  }
  template <class Map>
    requires requires(const Map& m) { std::begin(m)->first; std::begin(m)->second; }
  static auto RandomWithWeight(const Map& dict, Engine::RandomSource& random) {
    using Key = std::remove_cvref_t<decltype(std::begin(dict)->first)>;
    float total = 0;
    for (const auto& [key, weight] : dict) total += static_cast<float>(weight);
    const float r = random.Range(0.0f, total);
    float running = 0;
    for (const auto& [key, weight] : dict) {
      running += static_cast<float>(weight);
      if (running >= r) return Key(key);
    }
    Engine::Log::Error("Random is over total weight! Please check!");
    return Key{};
  }

  // ---- Lists

  template <std::ranges::input_range R>
  static auto ToList(const R& array) {
    using T = std::ranges::range_value_t<R>;
    return std::vector<T>(std::ranges::begin(array), std::ranges::end(array));
  }
  // A copy with the element at `from` moved to `toIndex`, the others in order. Indices outside
  // the list: an error line and an unchanged copy.
  template <class T>
  static std::vector<T> MoveTo(const std::vector<T>& list, int from, int toIndex) {
    std::vector<T> out(list);
    const int count = static_cast<int>(list.size());
    if (from < 0 || from >= count || toIndex < 0 || toIndex >= count) {
      Engine::Log::Error("MoveTo: index outside the list (from " + std::to_string(from) + ", to " +
                         std::to_string(toIndex) + ", count " + std::to_string(count) + ")");
      return out;
    }
    if (from == toIndex) return out;
    T moved = std::move(out[static_cast<size_t>(from)]);
    out.erase(out.begin() + from);
    out.insert(out.begin() + toIndex, std::move(moved));
    return out;
  }
  // Exchanges two elements in place; indices outside the list change nothing (error line).
  template <class T>
  static std::vector<T>& Swap(std::vector<T>& list, int indexA, int indexB) {
    const int count = static_cast<int>(list.size());
    if (indexA < 0 || indexA >= count || indexB < 0 || indexB >= count) {
      Engine::Log::Error("Swap: index outside the list");
      return list;
    }
    std::swap(list[static_cast<size_t>(indexA)], list[static_cast<size_t>(indexB)]);
    return list;
  }

  // ---- Numbers

  // The first `digit` digits after the decimal point of |f|: GetDigit(3.14159, 2) is 14.
  static int GetDigit(float f, int digit);
  // Floored to `digits` decimals: 1.239 -> 1.23, -1.231 -> -1.24.
  static float Round(float value, int digits);
  static float ValueChange(float offset, float start, float end);
  static float GetNormalizedValue(float current, float max, float min = 0.0f);
  static int BooleanToInt(bool b) { return b ? 1 : 0; }
  static bool IntToBoolean(int i) { return i == 1; }

  // ---- Scene objects

  static void InitSceneObject(Engine::GameObject* go);
  // A copy of `original` (a live object tree or an object template) under `parent`, its local
  // position, scale and rotation reset as InitSceneObject does. Null (with an error line) for
  // no original.
  static Engine::GameObject* InstantiateAt(const Engine::GameObject* original, Engine::Transform* parent);
  static Engine::GameObject* InstantiateAt(const std::shared_ptr<const Engine::ObjectTemplate>& objectTemplate,
                                           Engine::Transform* parent);
  // The copy's component matching `component`.
  template <class T>
    requires std::is_base_of_v<Engine::Component, T>
  static T* InstantiateAt(const T* component, Engine::Transform* parent) {
    if (!component) {
      Engine::Log::Error("InstantiateAt: no template");
      return nullptr;
    }
    T* copy = Engine::Instantiate(component, parent, false);
    if (copy) InitSceneObject(copy->gameObject());
    return copy;
  }
  // The copy's first component of type T; null when it has none.
  template <class T>
    requires std::is_base_of_v<Engine::Component, T>
  static T* InstantiateAt(const Engine::GameObject* original, Engine::Transform* parent) {
    Engine::GameObject* copy = InstantiateAt(original, parent);
    return copy ? copy->GetComponent<T>() : nullptr;
  }
  static std::vector<Engine::Transform*> GetAllChilds(Engine::Transform* parent, bool recursion);
  // The T of each direct child in order, each after (with recursion) the results of its own children.
  template <class T>
  static std::vector<T*> GetAllChilds(Engine::Transform* parent, bool recursion) {
    std::vector<T*> out;
    if (!parent) return out;
    for (int i = 0; i < parent->childCount(); ++i) {
      Engine::Transform* child = parent->GetChild(i);
      if (recursion) {
        auto below = GetAllChilds<T>(child, true);
        out.insert(out.end(), below.begin(), below.end());
      }
      if constexpr (std::is_same_v<T, Engine::Transform>) {
        out.push_back(child);
      } else if (T* c = child->gameObject()->GetComponent<T>()) {
        out.push_back(c);
      }
    }
    return out;
  }
  // Destroys every direct child's object (at the end of the frame).
  static void RemoveAllChilds(Engine::Transform* t);
  static void RemoveAllChilds(Engine::GameObject* go);

  // ---- Application

  // Asks the application to end: sets the process-wide flag the app's main loop reads after
  // each frame (the engine has no quit call of its own). Logged once per request.
  static void Quit();
  static bool QuitRequested();

  // ---- Rendering, meshes and colliders

  // No shadow casting or receiving.
  static void OptimizeMeshRenderer(Engine::Renderer* renderer);
  // Every vertex colour of the filter's own mesh instance; nothing without a mesh filter.
  static void SetMeshVerticesColor(Engine::GameObject* go, Engine::Color color);
  static void SetMeshVerticesColor(Engine::MeshFilter* meshFilter, Engine::Color color);
  // 2 x 2, RGBA32, no mip levels, every pixel `color`.
  static std::shared_ptr<Engine::Texture2D> CreateColorTexture(Engine::Color color);
  // Where a ray straight down from 10 units above `from`, at most 60 long, meets a collider;
  // the zero vector when it meets none.
  static Engine::Vector3 GroundPosition(Engine::Vector3 from);
  // (size.x / 2, -size.y / 2, 0): the box extends right and down from the origin.
  static Engine::Vector3 GetColliderCenter(const Engine::BoxCollider* box);
  static void SetColliderCenter(Engine::BoxCollider* box, Engine::Vector2 size);

  // ---- Layout

  // The texture scaled to the target height, aspect kept.
  static Engine::Vector2 GetImageSizeFitInHeight(Engine::Vector2 targetSize, const Engine::Texture* texture);
  static Engine::Vector2 GetScaleFitInRectTransform(Engine::Vector2 originSize, const Engine::RectTransform* parent,
                                                    bool keepAspect);
  // The target's position in the parent's rectangle as fractions of its size; (0.5, 0.5) added
  // unless isCenterZero.
  static Engine::Vector2 GetRelatedPosition(const Engine::RectTransform* parent, const Engine::Transform* target,
                                            bool isCenterZero);
  // The local position moved from the pivot to the rectangle's centre.
  static Engine::Vector3 GetAnchoredLocalPosition(const Engine::RectTransform* target);
  // Covers the parent: anchors (0, 0) and (1, 1), offsets zero.
  static void FitSizeToParent(Engine::RectTransform* t);
  // Local scale (s, s, 0) fitting the rectangle into a rectangle parent; nothing otherwise.
  static void FitScaleToParet(Engine::RectTransform* t, Engine::Transform* parent);

  // ---- Value tweens, owned by `owner` (killed with it)

  static Engine::Tweener TweenValueChange(Engine::GameObject* owner, float duration, std::function<void(float)> onUpdate,
                                          std::function<void()> onComplete = {});
  static Engine::Tweener TweenValueChange(Engine::GameObject* owner, float duration, float delay, float from, float to,
                                          ValueLoopType loopType, std::function<void(float)> onUpdate,
                                          std::function<void()> onComplete = {});
  static Engine::Tweener TweenValueChange(Engine::GameObject* owner, float duration, float delay, float from, float to,
                                          ValueLoopType loopType, Engine::Ease easeType,
                                          std::function<void(float)> onUpdate, std::function<void()> onComplete = {});
  // `from` to `to` and back once, evenly over `duration`.
  static Engine::Tweener TweenPingPongOnce(Engine::GameObject* owner, float duration, float from, float to,
                                           std::function<void(float)> action, std::function<void()> onComplete = {});

  // The text form of a value: texts as they are, numbers and booleans as C# writes them
  // ("0.1", "True"), enums by name, ToString() where there is one, null pointers as "".
  template <class T>
  static std::string TextOf(const T& v) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(v));
    } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T>) {
      return Engine::ToText(Engine::FormatArg(v));
    } else if constexpr (std::is_enum_v<T>) {
      if constexpr (Engine::NamedEnum<T>) {
        std::string_view name = Engine::EnumName(v);
        if (!name.empty()) return std::string(name);
      }
      return std::to_string(static_cast<long long>(v));
    } else if constexpr (requires { v.ToString(); }) {
      return v.ToString();
    } else if constexpr (requires { v == nullptr; *v; }) {
      return v == nullptr ? std::string() : TextOf(*v);
    } else {
      std::ostringstream out;
      out << v;
      return out.str();
    }
  }

 private:
  static bool TryParse(std::string_view text, int& value);
  static bool TryParse(std::string_view text, float& value) {
    return Ravik::Tool::FormulaParser::TryReadNumber(text, value);
  }
};

}  // namespace Game
