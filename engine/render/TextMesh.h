/*
 * Holds the settings of a piece of 3D text as plain public fields and lists them by name for
 * visitors. There is no layout or drawing code in it: whoever draws the text reads the fields, and
 * a change to one takes effect when it is next read.
 */
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/math/Color.h"
#include "engine/render/Font.h"

namespace Engine {

enum class TextAlignment { Left, Center, Right };
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// 3D text drawn by the MeshRenderer on the same object (whose shared material is the
// font's material).
class TextMesh : public Component {
 public:
  using Extends = Engine::Extends<TextMesh, Component>;
  std::string text;
  Color color = Color::white();
  TextAlignment alignment = TextAlignment::Left;
  TextAnchor anchor = TextAnchor::UpperLeft;
  float characterSize = 1.0f;
  FontPtr font;
  int fontSize = 0;
  FontStyle fontStyle = FontStyle::Normal;
  bool richText = true;
  float tabSize = 4.0f;
  float lineSpacing = 1.0f;
  float offsetZ = 0.0f;

  // Each name passed here is the key a visitor knows the field by, so renaming one changes what
  // visitors see. The font pointer is not among the visited fields.
  template <class V>
  void VisitFields(V& v) {
    // The base class's fields are visited first, so they precede the text's own.
    Component::VisitFields(v);
    v("text", text);
    v("color", color);
    v("alignment", alignment);
    v("anchor", anchor);
    v("characterSize", characterSize);
    v("fontSize", fontSize);
    v("fontStyle", fontStyle);
    v("richText", richText);
    v("tabSize", tabSize);
    v("lineSpacing", lineSpacing);
    v("offsetZ", offsetZ);
  }
};

}  // namespace Engine
