#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/json/JSONNode.h"
#include "engine/json/NumberText.h"

namespace RavikCommon {

enum class StringSplitOptions { None = 0, RemoveEmptyEntries = 1 };

struct JsonValue;
using JsonValueList = std::vector<JsonValue>;
// Entries in insertion order.
using JsonPairDict = std::vector<std::pair<std::string, JsonValue>>;

// A plain value for CreateJsonNodeByObject: nothing, a 32-bit integer, a float, a double, a
// boolean, a text, a 64-bit integer, a list of such values or a JSON node. Only these types
// convert into it (a 16-bit integer or an unsigned one does not compile).
struct JsonValue {
  using Variant = std::variant<std::monostate, std::int32_t, float, double, bool, std::string, std::int64_t,
                               JsonValueList, Engine::JSONNode>;
  Variant value;

  JsonValue() = default;
  JsonValue(std::nullptr_t) {}
  template <class T>
    requires(std::same_as<T, std::int32_t> || std::same_as<T, float> || std::same_as<T, double> ||
             std::same_as<T, bool> || std::same_as<T, std::string> || std::same_as<T, JsonValueList> ||
             std::same_as<T, Engine::JSONNode>)
  JsonValue(T v) : value(std::move(v)) {}
  template <class T>
    requires(std::signed_integral<T> && sizeof(T) == 8)
  JsonValue(T v) : value(static_cast<std::int64_t>(v)) {}
  JsonValue(const char* v) : value(std::string(v ? v : "")) {}
  JsonValue(std::string_view v) : value(std::string(v)) {}

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(value); }
};

// Typed lists from JSON array nodes, splitting of a node's text, and JSON nodes from plain values.
class JsonExtension {
 public:
  // The node exists and its text is not empty (an empty array still counts: its text is "[]").
  static bool IsJSONNodeAvailable(const Engine::JSONNode& arrayData);

  // The elements read as integers, floats, booleans or texts (a nested array or object gives its
  // JSON text); empty when the node is not available.
  static std::vector<int> ToIntList(const Engine::JSONNode& arrayData);
  static std::vector<int> ToIntArray(const Engine::JSONNode& arrayData) { return ToIntList(arrayData); }
  static std::vector<float> ToFloatList(const Engine::JSONNode& arrayData);
  static std::vector<float> ToFloatArray(const Engine::JSONNode& arrayData) { return ToFloatList(arrayData); }
  static std::vector<bool> ToBoolList(const Engine::JSONNode& arrayData);
  static std::vector<bool> ToBoolArray(const Engine::JSONNode& arrayData) { return ToBoolList(arrayData); }
  static std::vector<std::string> ToStringList(const Engine::JSONNode& arrayData);
  static std::vector<std::string> ToStringArray(const Engine::JSONNode& arrayData) {
    return ToStringList(arrayData);
  }

  // The node's text split at every `separator` (an empty separator does not split). Empty pieces
  // stay unless RemoveEmptyEntries: an empty text gives one empty piece, or none.
  static std::vector<std::string> SplitStringBy(const Engine::JSONNode& node, std::string_view separator,
                                                StringSplitOptions splitOption = StringSplitOptions::None);
  static std::vector<std::string> SplitText(std::string_view text, std::string_view separator,
                                            StringSplitOptions splitOption);

  // The pieces that parse as T, in order: integers for an integer T, numbers ("." decimal point)
  // for a floating T; for any other T the list is empty.
  template <class T>
  static std::vector<T> SplitStringBy(const Engine::JSONNode& node, std::string_view separator,
                                      StringSplitOptions splitOption = StringSplitOptions::None) {
    std::vector<T> out;
    if constexpr (std::integral<T> && !std::same_as<T, bool>) {
      for (const std::string& piece : SplitStringBy(node, separator, splitOption)) {
        std::int64_t v = 0;
        if (!Engine::ParseInt64(piece, v)) continue;
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min())) continue;
        if (v >= 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
          continue;
        out.push_back(static_cast<T>(v));
      }
    } else if constexpr (std::same_as<T, float>) {
      for (const std::string& piece : SplitStringBy(node, separator, splitOption)) {
        float v = 0.0f;
        if (Engine::ParseFloat(piece, v)) out.push_back(v);
      }
    } else if constexpr (std::same_as<T, double>) {
      for (const std::string& piece : SplitStringBy(node, separator, splitOption)) {
        double v = 0.0;
        if (Engine::ParseDouble(piece, v)) out.push_back(v);
      }
    }
    return out;
  }

  // A node for a plain value, by its exact type:
  //   nothing (JsonValue(), nullptr, an empty optional) -> a text node with empty text;
  //   int32, float, double -> a number; bool -> a boolean; text -> a text; int64 -> a number;
  //   a list -> an array of its non-empty elements, in order; a JSON object or array node -> that
  //   node itself (not a copy); anything else (a 16-bit or unsigned integer, a dictionary, a JSON
  //   text or number node) -> nothing: an absent node (Exists() false).
  static Engine::JSONNode CreateJsonNodeByObject(const JsonValue& obj);
  template <class T>
  static Engine::JSONNode CreateJsonNodeByObject(const T& obj);

  // An object with one member per entry, in the entries' order; empty values are skipped.
  static Engine::JSONNode CreateJsonClass(const JsonPairDict& jsonPairDict);
  template <class Dict>
  static Engine::JSONNode CreateJsonClass(const Dict& jsonPairDict) {
    Engine::JSONNode node = Engine::JSONNode::Object();
    for (const auto& [key, value] : jsonPairDict) {
      if (IsEmptyValue(value)) continue;
      AddMember(node, key, CreateJsonNodeByObject(value));
    }
    return node;
  }

 private:
  template <class T>
  struct IsOptional : std::false_type {};
  template <class T>
  struct IsOptional<std::optional<T>> : std::true_type {};

  template <class T>
  static bool IsEmptyValue(const T& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::same_as<U, std::monostate> || std::same_as<U, std::nullptr_t>) {
      return true;
    } else if constexpr (std::same_as<U, JsonValue>) {
      return v.IsEmpty();
    } else if constexpr (IsOptional<U>::value) {
      return !v.has_value();
    } else if constexpr (std::same_as<U, Engine::JSONNode>) {
      return !v.Exists();
    } else {
      return false;
    }
  }

  static void AddMember(Engine::JSONNode& node, std::string_view key, const Engine::JSONNode& value);
  static bool AddElement(Engine::JSONNode& array, const Engine::JSONNode& value);
};

template <class T>
Engine::JSONNode JsonExtension::CreateJsonNodeByObject(const T& obj) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::same_as<U, JsonValue>) {
    return CreateJsonNodeByObject(static_cast<const JsonValue&>(obj));
  } else if constexpr (std::same_as<U, std::monostate> || std::same_as<U, std::nullptr_t>) {
    return Engine::JSONNode("");
  } else if constexpr (IsOptional<U>::value) {
    return obj.has_value() ? CreateJsonNodeByObject(*obj) : Engine::JSONNode("");
  } else if constexpr (std::same_as<U, std::int32_t> || std::same_as<U, float> || std::same_as<U, double> ||
                       std::same_as<U, bool>) {
    return Engine::JSONNode(obj);
  } else if constexpr (std::same_as<U, const char*> || std::same_as<U, char*>) {
    return Engine::JSONNode(obj != nullptr ? std::string_view(obj) : std::string_view());
  } else if constexpr (std::same_as<U, std::string> || std::same_as<U, std::string_view> ||
                       (std::is_array_v<U> && std::same_as<std::remove_cv_t<std::remove_extent_t<U>>, char>)) {
    return Engine::JSONNode(std::string_view(obj));
  } else if constexpr (std::signed_integral<U> && sizeof(U) == 8) {
    return Engine::JSONNode(static_cast<std::int64_t>(obj));
  } else if constexpr (std::same_as<U, Engine::JSONNode>) {
    return obj.IsObject() || obj.IsArray() ? obj : Engine::JSONNode();
  } else if constexpr (std::ranges::range<U> && !requires { typename U::mapped_type; }) {
    Engine::JSONNode array = Engine::JSONNode::Array();
    for (auto&& element : obj) {
      const std::ranges::range_value_t<U>& item = element;  // also unwraps vector<bool>'s proxies
      if (IsEmptyValue(item)) continue;
      AddElement(array, CreateJsonNodeByObject(item));
    }
    return array;
  } else {
    return Engine::JSONNode();
  }
}

}  // namespace RavikCommon
