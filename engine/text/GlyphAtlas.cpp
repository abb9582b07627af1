/*
 * Packs glyph bitmaps into one square alpha texture, shelf by shelf, and remembers where each one
 * went. Glyph first looks up face, index and whole pixel size; on a miss it rasterises, asks Place
 * for room, copies the rows and stores the entry, blank or not, so the same request is not
 * rasterised again. All state sits in the one Atlas that The returns. Clear replaces it, which
 * ends the life of the references Glyph handed out.
 */
#include "engine/text/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/text/TextShaper.h"

namespace Engine::GlyphAtlas {

namespace {

constexpr int kPad = 1;

struct Atlas {
  std::vector<std::uint8_t> pixels;
  std::map<std::tuple<const FontFace*, std::uint32_t, int>, Entry> glyphs;
  int shelfX = kPad, shelfY = kPad, shelfHeight = 0;
  bool full = false;
  Entry blank;
};

Atlas& The() {
  static Atlas a;
  return a;
}

const bool g_reset = [] {
  Singletons::Register([] { Clear(); });
  return true;
}();

// A place for a w x h bitmap on the shelves; false when the texture is full.
bool Place(Atlas& a, int w, int h, int& x, int& y) {
  if (w + 2 * kPad > kSize || h + 2 * kPad > kSize) return false;
  // With x at 2020 a bitmap 30 wide would end at 2051, past 2048, so a new shelf starts above the
  // tallest bitmap of this one.
  if (a.shelfX + w + kPad > kSize) {
    a.shelfY += a.shelfHeight + kPad;
    a.shelfX = kPad;
    a.shelfHeight = 0;
  }
  if (a.shelfY + h + kPad > kSize) return false;
  x = a.shelfX;
  y = a.shelfY;
  a.shelfX += w + kPad;
  a.shelfHeight = std::max(a.shelfHeight, h);
  return true;
}

}  // namespace

const Entry& Glyph(FontFace& face, std::uint32_t glyphIndex, float fontSize) {
  Atlas& a = The();
  int px = std::isfinite(fontSize) ? static_cast<int>(std::lround(std::clamp(fontSize, 1.0f, 4096.0f))) : 1;
  px = std::min(px, kMaxPixelSize);
  auto key = std::make_tuple(static_cast<const FontFace*>(&face), glyphIndex, px);
  if (auto it = a.glyphs.find(key); it != a.glyphs.end()) return it->second;
  FontFace::Bitmap bm;
  Entry e;
  if (face.Rasterize(glyphIndex, px, bm) && bm.width > 0 && bm.height > 0) {
    int x = 0, y = 0;
    if (!a.full && Place(a, bm.width, bm.height, x, y)) {
      // Allocated with the first placed glyph, so pixels() is empty until then.
      if (a.pixels.empty()) a.pixels.assign(static_cast<size_t>(kSize) * kSize, 0);
      // Bitmap rows run from the top; the texture's from the bottom.
      for (int r = 0; r < bm.height; ++r) {
        const std::uint8_t* src = bm.alpha.data() + static_cast<size_t>(r) * bm.width;
        std::uint8_t* dst = a.pixels.data() + static_cast<size_t>(y + bm.height - 1 - r) * kSize + x;
        std::copy(src, src + bm.width, dst);
      }
      e.uv = Rect(static_cast<float>(x) / kSize, static_cast<float>(y) / kSize, static_cast<float>(bm.width) / kSize,
                  static_cast<float>(bm.height) / kSize);
      e.width = bm.width;
      e.height = bm.height;
    } else if (!a.full) {
      // From here on even a small glyph is not tried, until Clear.
      a.full = true;
      Log::Warning("GlyphAtlas: the glyph texture is full; further glyphs draw blank");
    }
  }
  return a.glyphs.emplace(key, e).first->second;
}

const std::vector<std::uint8_t>& pixels() { return The().pixels; }
int glyphCount() { return static_cast<int>(The().glyphs.size()); }
void Clear() { The() = Atlas{}; }

}  // namespace Engine::GlyphAtlas
