#pragma once
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// A font asset record; glyphs are the drawing front end's business.
struct Font {
  std::string name;
  std::vector<std::string> fontNames;  // fallbacks of an OS font
  int fontSize = 0;                    // 0 for a dynamic font
  bool dynamic = true;

  Font() = default;
  explicit Font(std::string n) : name(std::move(n)) {}
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace Engine
