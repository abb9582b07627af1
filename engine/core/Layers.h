#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

// Layer numbers 0..31 with their names (the built-in ones plus what the game sets).
class LayerMask {
 public:
  static int NameToLayer(std::string_view name);  // -1 when unnamed
  static std::string LayerToName(int layer);      // "" when unnamed
  static void SetLayerName(int layer, std::string name);
  static int GetMask(std::initializer_list<std::string_view> names);
  static void ResetNames();  // back to the built-in names
};

}  // namespace Engine
