#pragma once
#include <concepts>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "GeneralModule/Scripts/JsonExtension.h"
#include "engine/json/JSONNode.h"
#include "engine/json/NumberText.h"
#include "engine/math/Vector.h"

namespace RavikCommon {

// Text forms of the list and vector cells of the design tables. Numbers are written and read
// with "." as the decimal point.
class DatabaseUtility {
 public:
  DatabaseUtility() = delete;

  // "x,y" and "x,y,z".
  static std::string EncodeJsonString_Vector2(const Engine::Vector2& v);
  static std::string EncodeJsonString_Vector3(const Engine::Vector3& v);
  // Blanks removed, split at "," (empty parts dropped); parts 1 to 3 into x, y, z. A part that
  // does not parse and a missing part give 0; further parts are ignored.
  static Engine::Vector3 DecodeJsonString_Vector3(std::string_view text);
  static Engine::Vector3 DecodeJsonString_Vector3(const std::string& text) {
    return DecodeJsonString_Vector3(std::string_view(text));
  }
  static Engine::Vector3 DecodeJsonString_Vector3(const char* text) {
    return DecodeJsonString_Vector3(std::string_view(text ? text : ""));
  }
  static Engine::Vector3 DecodeJsonString_Vector3(const Engine::JSONNode& node) {
    return DecodeJsonString_Vector3(std::string_view(node.Value()));
  }
  // "{x,y,z},{x,y,z}"; "" for an empty list.
  static std::string EncodeJsonString_Vector3List(const std::vector<Engine::Vector3>& list);

  // Each element's text, trimmed, joined with ","; "" for an empty list.
  template <class T>
  static std::string EncodeJsonString_List(const std::vector<T>& list) {
    std::string out;
    bool first = true;
    for (const auto& element : list) {
      if (!first) out += ',';
      first = false;
      out += Engine::TrimSpace(TextOf(element));
    }
    return out;
  }

  // `content` split at `separator`, then every part trimmed (so with RemoveEmptyEntries a part
  // made of blanks still gives an empty entry). An absent node gives an empty list.
  static std::vector<std::string> SplitStringBy(std::string_view content, std::string_view separator,
                                                StringSplitOptions splitOption);
  static std::vector<std::string> SplitStringBy(const Engine::JSONNode& content, std::string_view separator,
                                                StringSplitOptions splitOption);
  static std::vector<std::string> SplitStringBy(const std::string& content, std::string_view separator,
                                                StringSplitOptions splitOption) {
    return SplitStringBy(std::string_view(content), separator, splitOption);
  }
  static std::vector<std::string> SplitStringBy(const char* content, std::string_view separator,
                                                StringSplitOptions splitOption) {
    if (!content) return {};
    return SplitStringBy(std::string_view(content), separator, splitOption);
  }

  // The parts that parse as T (integers for an integer T, numbers for a floating T), untrimmed
  // apart from what the number reader allows; other parts are dropped. Any other T: empty.
  template <class T>
  static std::vector<T> SplitStringBy(std::string_view content, std::string_view separator,
                                      StringSplitOptions splitOption) {
    std::vector<T> out;
    if constexpr (std::integral<T> && !std::same_as<T, bool>) {
      for (const std::string& part : JsonExtension::SplitText(content, separator, splitOption)) {
        std::int64_t v = 0;
        if (!Engine::ParseInt64(part, v)) continue;
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min())) continue;
        if (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
          continue;
        out.push_back(static_cast<T>(v));
      }
    } else if constexpr (std::same_as<T, float>) {
      for (const std::string& part : JsonExtension::SplitText(content, separator, splitOption)) {
        float v = 0.0f;
        if (Engine::ParseFloat(part, v)) out.push_back(v);
      }
    } else if constexpr (std::same_as<T, double>) {
      for (const std::string& part : JsonExtension::SplitText(content, separator, splitOption)) {
        double v = 0.0;
        if (Engine::ParseDouble(part, v)) out.push_back(v);
      }
    }
    return out;
  }
  template <class T>
  static std::vector<T> SplitStringBy(const Engine::JSONNode& content, std::string_view separator,
                                      StringSplitOptions splitOption) {
    if (content.IsNull()) return {};
    return SplitStringBy<T>(std::string_view(content.Value()), separator, splitOption);
  }
  template <class T>
  static std::vector<T> SplitStringBy(const std::string& content, std::string_view separator,
                                      StringSplitOptions splitOption) {
    return SplitStringBy<T>(std::string_view(content), separator, splitOption);
  }
  template <class T>
  static std::vector<T> SplitStringBy(const char* content, std::string_view separator,
                                      StringSplitOptions splitOption) {
    if (!content) return {};
    return SplitStringBy<T>(std::string_view(content), separator, splitOption);
  }
  // The readers' form: split at "," with empty parts dropped.
  static std::vector<std::string> SplitCommaList(const Engine::JSONNode& content) {
    return SplitStringBy(content, ",", StringSplitOptions::RemoveEmptyEntries);
  }

  // The text form of one list element: texts as they are, numbers in their shortest form,
  // booleans "True"/"False".
  template <class T>
  static std::string TextOf(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_convertible_v<const U&, std::string_view>) {
      return std::string(std::string_view(value));
    } else if constexpr (std::same_as<U, bool>) {
      return value ? "True" : "False";
    } else if constexpr (std::same_as<U, float>) {
      return Engine::FormatFloat(value);
    } else if constexpr (std::same_as<U, double>) {
      return Engine::FormatDouble(value);
    } else if constexpr (std::integral<U>) {
      return std::to_string(value);
    } else if constexpr (std::is_enum_v<U>) {
      return std::to_string(static_cast<std::underlying_type_t<U>>(value));
    } else if constexpr (requires { value.ToString(); }) {
      return value.ToString();
    } else {
      std::ostringstream out;
      out << value;
      return out.str();
    }
  }
};

}  // namespace RavikCommon
