#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Rect.h"

namespace Engine {

class FontFace;

// The glyphs text draws, rasterised with FreeType into one alpha texture shared by every label
// ("GlyphAtlas"): each glyph once per face and whole pixel size (sizes above kMaxPixelSize reuse
// that size's bitmap, scaled). Rows run from the bottom, as uvs do. When the texture is full a
// warning is written once and further glyphs get the blank cell (drawn empty), so memory stays
// bounded at kSize x kSize bytes.
namespace GlyphAtlas {

inline constexpr int kSize = 2048;
inline constexpr int kMaxPixelSize = 128;
inline constexpr const char* kTextureName = "GlyphAtlas";

struct Entry {
  Rect uv;              // 0..1 in the texture; empty for blank glyphs
  int width = 0, height = 0;  // the bitmap in pixels
};

// The glyph at a font size in pixels (rasterised on first use).
const Entry& Glyph(FontFace& face, std::uint32_t glyphIndex, float fontSize);
// Alpha per pixel, kSize * kSize, row 0 at the bottom.
const std::vector<std::uint8_t>& pixels();
int glyphCount();
void Clear();

}  // namespace GlyphAtlas
}  // namespace Engine
