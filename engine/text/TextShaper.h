#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace Engine {

// UTF-8 to code points; a malformed sequence reads U+FFFD and decoding goes on.
std::u32string DecodeUtf8(std::string_view text);
void DecodeUtf8(std::string_view text, std::u32string& out);  // reuses out's storage
std::string EncodeUtf8(std::u32string_view text);

// One font file opened with FreeType and HarfBuzz. Metrics are in font units; multiply by
// size / unitsPerEm for pixels.
class FontFace {
 public:
  ~FontFace();
  const std::string& family() const { return family_; }
  const std::string& file() const { return file_; }
  bool bold() const { return bold_; }
  float unitsPerEm() const { return upem_; }
  float ascender() const { return ascender_; }
  float descender() const { return descender_; }  // negative below the baseline
  float lineGap() const { return height_ - (ascender_ - descender_); }
  float height() const { return height_; }
  bool HasGlyph(char32_t c) const;

  struct GlyphBox {
    float bearingX = 0, bearingY = 0, width = 0, height = 0;  // font units
  };
  GlyphBox Box(std::uint32_t glyphIndex) const;

  struct Shaped {
    std::uint32_t glyph;
    std::uint32_t cluster;  // index in the shaped text
    float advance, offsetX, offsetY;  // font units
  };
  // HarfBuzz shaping of one run in this face.
  std::vector<Shaped> Shape(std::u32string_view text) const;
  void Shape(std::u32string_view text, std::vector<Shaped>& out) const;

  // The glyph's coverage at `pixelSize` (1..4096): rows from the top, one byte per pixel.
  struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;
  };
  bool Rasterize(std::uint32_t glyphIndex, int pixelSize, Bitmap& out) const;

  static std::shared_ptr<FontFace> Open(const std::string& file, std::string family, bool bold);

 private:
  FontFace() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string family_, file_;
  bool bold_ = false;
  float upem_ = 1000, ascender_ = 800, descender_ = -200, height_ = 1000;
};
using FontFacePtr = std::shared_ptr<FontFace>;

// A font asset: a face with the name it is listed under. Made from an operating-system family
// at run time (exact family only), or from the project's default fonts.
struct FontAsset {
  std::string name;  // the family as fontconfig names it
  std::string style = "Regular";
  float samplingPointSize = 48;
  FontFacePtr face;
  bool HasCharacter(char32_t c) const { return face && face->HasGlyph(c); }
};
// Null is an empty reference (an asset that is gone).
using FontAssetPtr = std::shared_ptr<FontAsset>;

// Fonts by family name through fontconfig, with one global, ordered fallback list of font assets
// for characters the requested family lacks (empty entries are skipped). A family fontconfig cannot
// find warns once and uses its nearest match.
namespace FontLibrary {
FontFacePtr Find(std::string_view family, bool bold = false);
// The face to draw `c` with: the primary when it has the glyph, else the first fallback that has.
FontFacePtr ForChar(const FontFacePtr& primary, char32_t c, bool bold);
// The global fallback list. At start: the default font ("DejaVu Sans") and "Droid Sans Fallback".
std::vector<FontAssetPtr>& fallbackFonts();
// The renderer's default font asset ("DejaVu Sans").
FontAssetPtr DefaultFont();
// A font asset from the system family `family` in `style`; null when the system has no such
// family (no nearest match) or its file cannot be opened.
FontAssetPtr CreateFromSystemFamily(std::string_view family, std::string_view style = "Regular", float pointSize = 48);
// Families the system has (fontconfig), for diagnostics.
std::vector<std::string> SystemFamilies();
void Clear();
}  // namespace FontLibrary

// Rich text: runs of style from the tags <color=#RRGGBB[AA]> (or a colour's name: black, blue,
// green, orange, purple, red, white, yellow), <size=N>, <b>, <indent=N> (pixels, or N% of the
// rect's width) and <sprite name="x">; an unknown or malformed tag is literal text.
struct TextStyle {
  Color color = Color::white();
  float size = 14;
  bool bold = false;
  float indent = 0;
  bool indentPercent = false;  // indent is a percentage of the rect's width
  bool colorSet = false;
};
struct TextRun {
  std::u32string text;
  TextStyle style;
  std::string sprite;  // a sprite in place of text when set
};
std::vector<TextRun> ParseRichText(std::string_view utf8, const TextStyle& base, bool richText);
// Parses into the first runs of `runs`, reusing their storage; returns how many it wrote (the
// rest are left as they were).
size_t ParseRichText(std::string_view utf8, const TextStyle& base, bool richText, std::vector<TextRun>& runs);

enum class TextOverflow { Overflow = 0, Truncate = 1, Ellipsis = 2 };

struct TextSettings {
  std::string family = "DejaVu Sans";
  float fontSize = 14;
  Color color = Color::white();
  bool richText = true;
  bool wrap = true;
  TextOverflow overflow = TextOverflow::Overflow;
  bool autoSize = false;
  float fontSizeMin = 10, fontSizeMax = 72;
  float lineSpacing = 1.0f;
  int alignment = 0;  // TextAnchor: 0 upper left .. 8 lower right
};

// A laid-out glyph: its quad in the text rect's space and what it shows.
struct PlacedGlyph {
  char32_t codepoint = 0;
  std::uint32_t glyph = 0;
  FontFace* face = nullptr;  // null for a sprite
  std::string sprite;
  Rect quad;
  float advance = 0;
  float size = 0;  // font size in pixels
  Color color = Color::white();
  int line = 0;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  int lineCount = 0;
  float width = 0, height = 0;  // the laid-out extent
  float fontSize = 0;           // after auto-size
  bool truncated = false;
  std::u32string visibleText;
};

// Shapes and lays out text in a rectangle (width <= 0: no wrapping limit; height <= 0: no
// height limit).
TextLayout LayoutText(std::string_view utf8, const TextSettings& settings, Rect rect);
// The same into `out`, reusing its storage.
void LayoutText(std::string_view utf8, const TextSettings& settings, Rect rect, TextLayout& out);

}  // namespace Engine
