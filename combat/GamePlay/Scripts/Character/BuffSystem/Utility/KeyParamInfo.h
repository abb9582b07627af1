#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Ravik::GamePlay::BuffSystem {

// A parameter as a condition receives it: the number it reads as, else its text.
using TypedParameter = std::variant<float, std::string>;

// One key-and-parameters reference of a buff row, "Name(a,b)": a condition or an action.
class KeyParamInfo {
 public:
  KeyParamInfo() = default;
  explicit KeyParamInfo(std::string_view str);

  // None without parameters; otherwise each parameter as a number where it reads as one,
  // else as its text. Made on the first read and kept.
  const std::vector<TypedParameter>* TypedParameters() const;

  // Same key and parameters; the typed cache is not copied.
  KeyParamInfo Clone() const;

  // "" for an empty key, else "Name(a,b)" ("Name()" without parameters).
  std::string ToKeyParamString() const;

  std::string key;
  std::vector<std::string> parameters;

 private:
  mutable std::optional<std::vector<TypedParameter>> typedParameters;
};

}  // namespace Ravik::GamePlay::BuffSystem
