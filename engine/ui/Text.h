#pragma once
#include <string>

#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextShaper.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace Engine {

template <>
struct EnumNames<TextOverflow> {
  static constexpr std::pair<TextOverflow, std::string_view> entries[] = {
      {TextOverflow::Overflow, "Overflow"}, {TextOverflow::Truncate, "Truncate"}, {TextOverflow::Ellipsis, "Ellipsis"}};
};

// A text label: shaped with HarfBuzz in a FreeType face found by family through fontconfig,
// with the rich-text tags, wrapping, truncation with an ellipsis and auto-size. Each glyph is one
// quad in the mesh; its preferred width is the unwrapped width, its preferred height the height
// wrapped at its current width.
class Text : public Graphic, public ILayoutElement {
 public:
  using Extends = Engine::Extends<Text, Graphic>;
  const std::string& text() const { return text_; }
  void SetText(std::string_view t);
  const std::string& font() const { return family_; }
  void SetFont(std::string family);
  float fontSize() const { return fontSize_; }
  void SetFontSize(float size);
  int alignment() const { return alignment_; }
  void SetAlignment(int a);
  bool wrap() const { return wrap_; }
  void SetWrap(bool w);
  TextOverflow overflow() const { return overflow_; }
  void SetOverflow(TextOverflow o);
  bool autoSize() const { return autoSize_; }
  void SetAutoSize(bool on, float minSize, float maxSize);
  bool richText() const { return richText_; }

  // The layout at the current rect (cached until text, settings or size change).
  const TextLayout& layout() const;
  // Size used after auto-size.
  float shownFontSize() const { return layout().fontSize; }

  const std::string& mainTexture() const override;

  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float preferredWidth() const override;
  float preferredHeight() const override;
  float minWidth() const override { return 0; }
  float minHeight() const override { return 0; }

  template <class V>
  void VisitFields(V& v) {
    Graphic::VisitFields(v);
    v("text", text_);
    v("font", family_);
    v("fontSize", fontSize_);
    v("alignment", alignment_);
    v("richText", richText_);
    v("wrap", wrap_);
    v("overflow", overflow_);
    v("autoSize", autoSize_);
    v("fontSizeMin", fontSizeMin_);
    v("fontSizeMax", fontSizeMax_);
    v("lineSpacing", lineSpacing_);
  }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  TextSettings Settings() const;
  void FillSettings(TextSettings& s) const;  // reuses s's storage
  void Changed();
  std::string text_;
  std::string family_ = "DejaVu Sans";
  float fontSize_ = 14;
  int alignment_ = 0;
  bool richText_ = true;
  bool wrap_ = true;
  TextOverflow overflow_ = TextOverflow::Overflow;
  bool autoSize_ = false;
  float fontSizeMin_ = 10, fontSizeMax_ = 40;
  float lineSpacing_ = 1;

  // What a layout was made from: the rect, the settings and the text.
  struct LayoutKey {
    float numbers[13] = {};
    int alignment = 0, overflow = 0;
    bool wrap = false, autoSize = false, richText = false, made = false;
  };
  struct Cache {
    LayoutKey key;
    std::string family, text;
    TextLayout layout;
  };
  mutable Cache at_, unbounded_, wrapped_;
  const TextLayout& Get(Cache& c, Rect r, bool wrap) const;
};

}  // namespace Engine
