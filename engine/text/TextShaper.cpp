/*
 * Turns UTF-8 text with optional markup into placed glyph quads, and finds, opens and shapes the
 * fonts for it. LayoutText lets ParseRichText cut the text into styled runs; Build then makes
 * items of them (Itemize), lines of the items (BreakLines, Measure) and quads inside the rect.
 * Itemize asks FontLibrary for a face per character and scales the shaped results from font units.
 * Faces, fallbacks and issued warnings are shared by the whole process, while layout buffers
 * belong to a thread and are overwritten by its next layout.
 */
#include "engine/text/TextShaper.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

#include <span>

#include "engine/core/Log.h"
#include "engine/text/GlyphAtlas.h"

namespace Engine {

// ---- UTF-8

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  DecodeUtf8(s, out);
  return out;
}

// A malformed byte gives one U+FFFD and the scan resumes at the very next byte, so a broken
// sequence cannot swallow valid text behind it: E2 28 A1 gives U+FFFD, "(", U+FFFD. The reserve
// suffices because no byte yields more than one code point.
void DecodeUtf8(std::string_view s, std::u32string& out) {
  out.clear();
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The leading one bits give the length: 0xE2 is 1110 0010, so c >> 4 is 14 and len is 3. Zero
    // marks a byte that cannot start a sequence, such as a lone continuation byte.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The lead byte gives its low bits and each continuation byte adds six more: E2 82 AC runs
    // through 0x2, 0x82 and 0x20AC.
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest value each length may carry. C0 80 decodes to 0, below 0x80, and is refused as
    // overlong; the test below also refuses surrogates and values past U+10FFFF.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
}

// The reverse of DecodeUtf8: U+20AC takes the three-byte branch and gives E2 82 AC. Values are not
// checked here, so callers pass real code points, such as those DecodeUtf8 yields.
std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// ---- faces

namespace {
// FreeType starts on the first call. A failure is logged once and stays null, which makes every
// FontFace::Open return null.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) Log::Error("FontLibrary: FreeType did not start");
    return l;
  }();
  return lib;
}
}  // namespace

struct FontFace::Impl {
  FT_Face face = nullptr;
  hb_font_t* font = nullptr;
  // Results in font units, so one entry serves every size. Shaped runs sit in slots made once
  // with their storage (a run takes the slot of its hash, a longer run is not kept), so a label
  // rewritten every frame allocates nothing; boxes are bounded by the face's glyph count.
  static constexpr size_t kRunSlots = 512, kSlotChars = 48;
  // The text is stored beside its result because different texts can share a slot; the hash alone
  // does not prove a match.
  struct RunSlot {
    std::u32string text;
    std::vector<Shaped> shaped;
    bool used = false;
  };
  // Box and Rasterize load into the face's single glyph slot, and Box and Shape change the caches,
  // so each takes this lock first.
  std::mutex mutex;
  std::vector<RunSlot> runs;
  std::unordered_map<std::uint32_t, GlyphBox> boxes;
  // The HarfBuzz font goes first, as it was built over the FreeType face. The null checks let a
  // half-built Impl be dropped when Open returns early.
  ~Impl() {
    if (font) hb_font_destroy(font);
    if (face) FT_Done_Face(face);
  }
};

// Defined here, where Impl is a complete type and can be destroyed.
FontFace::~FontFace() = default;

// Opens the first face of the file (index 0), or returns null. The handles belong to impl as soon
// as they exist, so an early return releases them.
std::shared_ptr<FontFace> FontFace::Open(const std::string& file, std::string family, bool bold) {
  FT_Library lib = Library();
  if (!lib) return nullptr;
  auto impl = std::make_unique<Impl>();
  if (FT_New_Face(lib, file.c_str(), 0, &impl->face) != 0 || !impl->face) return nullptr;
  // HarfBuzz's own font functions over the face: advances in font units at scale = units per em.
  hb_face_t* hbFace = hb_ft_face_create_referenced(impl->face);
  impl->font = hb_font_create(hbFace);
  // The font holds its own reference to hbFace, so this one can be given up.
  hb_face_destroy(hbFace);
  auto f = std::shared_ptr<FontFace>(new FontFace());
  FT_Face face = impl->face;
  // Layout divides by this value, so a face that reports no units per em gets 1000 instead of 0.
  f->upem_ = face->units_per_EM > 0 ? static_cast<float>(face->units_per_EM) : 1000.0f;
  hb_font_set_scale(impl->font, static_cast<int>(f->upem_), static_cast<int>(f->upem_));
  f->ascender_ = face->ascender;
  f->descender_ = face->descender;
  // The descender is normally negative, so the subtraction adds the two parts: 800 - (-200) =
  // 1000.
  f->height_ = face->height > 0 ? face->height : f->ascender_ - f->descender_;
  f->impl_ = std::move(impl);
  f->family_ = std::move(family);
  f->file_ = file;
  f->bold_ = bold;
  return f;
}

// Index 0 is the font's missing-glyph shape, so it counts as not having the character.
bool FontFace::HasGlyph(char32_t c) const { return FT_Get_Char_Index(impl_->face, c) != 0; }

// The metrics are loaded unscaled, in font units, and Itemize's scale turns them into pixels. A
// glyph that fails to load gives a default box, which is not cached.
FontFace::GlyphBox FontFace::Box(std::uint32_t glyphIndex) const {
  std::lock_guard lock(impl_->mutex);
  if (auto it = impl_->boxes.find(glyphIndex); it != impl_->boxes.end()) return it->second;
  GlyphBox b;
  if (FT_Load_Glyph(impl_->face, glyphIndex, FT_LOAD_NO_SCALE) != 0) return b;
  const FT_Glyph_Metrics& m = impl_->face->glyph->metrics;
  b.bearingX = static_cast<float>(m.horiBearingX);
  b.bearingY = static_cast<float>(m.horiBearingY);
  b.width = static_cast<float>(m.width);
  b.height = static_cast<float>(m.height);
  // An index past the face's glyph count is answered but not stored, which keeps the map bounded.
  if (glyphIndex < static_cast<std::uint32_t>(std::max<FT_Long>(impl_->face->num_glyphs, 0))) impl_->boxes.emplace(glyphIndex, b);
  return b;
}

// `out` is emptied first, so a failure leaves no old bitmap behind. The pixel size set here stays
// on the face; that does not disturb Box, which loads unscaled, nor shaping, which has its own
// scale.
bool FontFace::Rasterize(std::uint32_t glyphIndex, int pixelSize, Bitmap& out) const {
  out = {};
  if (pixelSize < 1 || pixelSize > 4096) return false;
  std::lock_guard lock(impl_->mutex);
  FT_Face face = impl_->face;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
  if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) return false;
  const FT_Bitmap& bm = face->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.alpha.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    // The rows in FreeType's buffer are `pitch` bytes apart, which can differ from the width,
    // while `alpha` is packed tightly.
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    std::copy(row, row + out.width, out.alpha.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
  }
  return true;
}

std::vector<FontFace::Shaped> FontFace::Shape(std::u32string_view text) const {
  std::vector<Shaped> out;
  Shape(text, out);
  return out;
}

// Looks in the run's cache slot first and calls HarfBuzz only on a miss. Results are in font
// units, in the order HarfBuzz gives them; an empty text gives an empty result.
void FontFace::Shape(std::u32string_view text, std::vector<Shaped>& out) const {
  out.clear();
  if (text.empty()) return;
  std::lock_guard lock(impl_->mutex);
  if (impl_->runs.empty()) {
    impl_->runs.resize(Impl::kRunSlots);
    for (Impl::RunSlot& slot : impl_->runs) {
      slot.text.reserve(Impl::kSlotChars);
      slot.shaped.reserve(Impl::kSlotChars);
    }
  }
  Impl::RunSlot& slot = impl_->runs[std::hash<std::u32string_view>{}(text) % Impl::kRunSlots];
  if (slot.used && slot.text == text) {
    out.assign(slot.shaped.begin(), slot.shaped.end());
    return;
  }
  hb_buffer_t* buf = hb_buffer_create();
  // HarfBuzz numbers clusters by position in this array, so a cluster is an index into `text`.
  // Itemize relies on this to find a glyph's character.
  hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                      static_cast<int>(text.size()));
  hb_buffer_guess_segment_properties(buf);
  hb_shape(impl_->font, buf, nullptr, 0);
  unsigned int n = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  out.reserve(n);
  for (unsigned int i = 0; i < n; ++i)
    out.push_back({info[i].codepoint, info[i].cluster, static_cast<float>(pos[i].x_advance),
                   static_cast<float>(pos[i].x_offset), static_cast<float>(pos[i].y_offset)});
  hb_buffer_destroy(buf);
  // A new run replaces whatever held the slot. Both lengths are checked because shaping can give
  // more glyphs than characters; within the limit the reserved storage is enough and nothing is
  // allocated.
  if (text.size() <= Impl::kSlotChars && out.size() <= Impl::kSlotChars) {
    slot.text.assign(text);
    slot.shaped.assign(out.begin(), out.end());
    slot.used = true;
  }
}

// ---- library

namespace {
struct Library_ {
  std::map<std::string, FontFacePtr> faces;  // "family|bold"
  bool fallbacksMade = false;
  std::vector<FontAssetPtr> fallbacks;
  FontAssetPtr defaultFont;
  std::set<std::string> warned;
};
Library_& Lib() {
  static Library_ l;
  return l;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool StartFontconfig() {
  // fontconfig's configuration lives until the process ends; it is released then.
  static bool started = [] {
    if (FcInit() != FcTrue) return false;
    std::atexit(FcFini);
    return true;
  }();
  return started;
}

// The best system font for `family` (its file and family), or nothing.
bool MatchFile(const std::string& family, bool bold, const std::string& style, std::string& file, std::string& foundFamily) {
  // fontconfig answers with its nearest font even when the family is not installed, so true does
  // not mean the family was found: callers compare foundFamily. On failure neither output is
  // touched.
  if (!StartFontconfig()) return false;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!style.empty()) FcPatternAddString(pat, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  // FcFontMatch expects both steps to be done: the configuration's rules and aliases, then
  // defaults for the fields still unset.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  FcChar8* f = nullptr;
  FcChar8* found = nullptr;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f;
  // These strings belong to `match`, so they are copied before it is destroyed.
  if (ok) {
    file = reinterpret_cast<const char*>(f);
    foundFamily.clear();
    if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch && found)
      foundFamily = reinterpret_cast<const char*>(found);
  }
  FcPatternDestroy(match);
  return ok;
}

// The face carries the requested family name even when a substitute was loaded. insert succeeds
// only for a name not yet in the set, so the warning comes once per family, for both weights
// together, until Clear.
FontFacePtr Match(const std::string& family, bool bold) {
  std::string file, foundFamily;
  if (!MatchFile(family, bold, "", file, foundFamily)) return nullptr;
  if (Lower(foundFamily) != Lower(family) && Lib().warned.insert(family).second)
    Log::Warning("FontLibrary: no font family \"" + family + "\"; using \"" + foundFamily + "\"");
  return FontFace::Open(file, family, bold);
}

FontAssetPtr AssetOf(const std::string& family) {
  FontFacePtr face = FontLibrary::Find(family, false);
  if (!face) return nullptr;
  auto asset = std::make_shared<FontAsset>();
  asset->name = family;
  asset->face = std::move(face);
  return asset;
}
}  // namespace

namespace FontLibrary {

// A failed match is stored as null too, so a family that cannot be opened is not searched for
// again until Clear. The weights are separate entries: bold "DejaVu Sans" has the key "DejaVu
// Sans|b".
FontFacePtr Find(std::string_view family, bool bold) {
  // Kept per thread, so a lookup that hits need not allocate once the buffer has grown.
  thread_local std::string key;
  key.assign(family);
  key += bold ? "|b" : "|r";
  auto& faces = Lib().faces;
  if (auto it = faces.find(key); it != faces.end()) return it->second;
  FontFacePtr face = Match(std::string(family), bold);
  faces[key] = face;
  return face;
}

// Filled on first use, in the order ForChar tries them; a family that yields no face is left out.
// The flag, not an empty list, marks this as done. The list returned is the live one, so changes
// to it affect later ForChar calls.
std::vector<FontAssetPtr>& fallbackFonts() {
  Library_& l = Lib();
  if (!l.fallbacksMade) {
    l.fallbacksMade = true;
    for (const char* family : {"DejaVu Sans", "Droid Sans Fallback"})
      if (FontAssetPtr a = AssetOf(family)) l.fallbacks.push_back(std::move(a));
  }
  return l.fallbacks;
}

FontAssetPtr DefaultFont() {
  FontAssetPtr& font = Lib().defaultFont;
  // A null result is tried again on the next call, but Find remembers the failure, so that costs
  // only a lookup.
  if (!font) font = AssetOf("DejaVu Sans");
  return font;
}

// The primary face wins if it has the character, then the first fallback that has it. For bold
// text that fallback's bold face is used only if it has the character as well, otherwise its
// regular one. When nothing fits, the primary comes back, possibly null, and draws its
// missing-glyph shape.
FontFacePtr ForChar(const FontFacePtr& primary, char32_t c, bool bold) {
  if (primary && primary->HasGlyph(c)) return primary;
  for (const FontAssetPtr& f : fallbackFonts()) {
    if (!f || !f->face || !f->face->HasGlyph(c)) continue;
    if (!bold) return f->face;
    if (FontFacePtr b = Find(f->name, true); b && b->HasGlyph(c)) return b;
    return f->face;
  }
  return primary;
}

FontAssetPtr CreateFromSystemFamily(std::string_view family, std::string_view style, float pointSize) {
  std::string file, foundFamily;
  const std::string name(family);
  // Unlike Find, this takes no substitute: when fontconfig offers another family the result is
  // null. Case is ignored in the comparison. The face is opened anew and does not enter the shared
  // cache.
  if (name.empty() || !MatchFile(name, false, std::string(style), file, foundFamily) || Lower(foundFamily) != Lower(name))
    return nullptr;
  FontFacePtr face = FontFace::Open(file, name, false);
  if (!face) return nullptr;
  auto asset = std::make_shared<FontAsset>();
  asset->name = foundFamily;
  asset->style = std::string(style);
  asset->samplingPointSize = pointSize;
  asset->face = std::move(face);
  return asset;
}

std::vector<std::string> SystemFamilies() {
  std::vector<std::string> out;
  if (!StartFontconfig()) return out;
  FcPattern* pat = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  std::set<std::string> seen;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* family = nullptr;
    // insert tells whether the name is new, so a family with many files is listed once, where it
    // was first met. Only the first family name of each font is read.
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family &&
        seen.insert(reinterpret_cast<const char*>(family)).second)
      out.emplace_back(reinterpret_cast<const char*>(family));
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return out;
}

// The atlas has to go together with the faces: a face opened later may get the address of a freed
// one and would then find its old cells. Resetting fallbacksMade lets fallbackFonts build its list
// again.
void Clear() {
  GlyphAtlas::Clear();  // its cells are keyed by face
  Lib().faces.clear();
  Lib().warned.clear();
  Lib().fallbacks.clear();
  Lib().fallbacksMade = false;
  Lib().defaultFont.reset();
}

}  // namespace FontLibrary

// ---- rich text

namespace {

bool ParseHexColor(std::string_view v, Color& out) {
  if (!v.empty() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"black", "#000000"},  {"blue", "#0000FF"},   {"green", "#00FF00"}, {"orange", "#FFA500"},
      {"purple", "#A020F0"}, {"red", "#FF0000"},    {"white", "#FFFFFF"}, {"yellow", "#FFFF00"}};
  // A name is parsed again as its hex text. The recursion ends there, since no name starts with
  // "#".
  for (const auto& [name, hex] : kNamed)
    if (v == name) return ParseHexColor(hex, out);
  // Six digits leave alpha at 255, eight set it. "#FF8000" gives 255, 128, 0, 255 and so the color
  // 1, 0.502, 0, 1. `out` is written only when every digit is valid.
  if (v.size() != 7 && v.size() != 9) return false;
  if (v[0] != '#') return false;
  unsigned vals[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < (v.size() - 1) / 2; ++i) {
    unsigned x = 0;
    for (int k = 0; k < 2; ++k) {
      char c = v[1 + i * 2 + k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      x = x * 16 + static_cast<unsigned>(d);
    }
    vals[i] = x;
  }
  out = Color(vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f);
  return true;
}

// The whole text must be a finite number: "12" passes, "12px" fails because strtof stops before
// the end. The copy gives strtof its terminating zero. `out` is left alone on failure.
bool ParseNumber(std::string_view v, float& out) {
  if (!v.empty() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
  if (v.empty() || v.size() > 16) return false;
  std::string s(v);
  char* end = nullptr;
  float f = std::strtof(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(f)) return false;
  out = f;
  return true;
}

// Strips quotes only when both ends carry the same one, so a lone quote stays part of the value.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view utf8, const TextStyle& base, bool richText) {
  std::vector<TextRun> runs;
  // The call fills `runs` first and returns the number in use; the resize then cuts a spare entry,
  // such as one left by a sprite tag with an empty name.
  runs.resize(ParseRichText(utf8, base, richText, runs));
  return runs;
}

// Returns the number of runs in use; entries past it are leftovers that callers must not read. A
// tag that is not understood stays as text: its "<" is emitted and the scan goes on one character
// later, so "<<b>x" gives a plain "<" and then a bold "x".
size_t ParseRichText(std::string_view utf8, const TextStyle& base, bool richText, std::vector<TextRun>& runs) {
  // Buffers and runs past the count are kept, so steady relayouts reuse their storage.
  thread_local std::u32string text;
  thread_local std::vector<TextStyle> stack;
  DecodeUtf8(utf8, text);
  stack.assign(1, base);
  size_t count = 0;
  // Takes the next run, reusing an old entry if there is one. Text, style and sprite are all reset
  // because that entry still holds an earlier parse.
  auto push = [&](const TextStyle& style, std::string_view sprite) -> TextRun& {
    if (count == runs.size()) runs.emplace_back();
    TextRun& r = runs[count++];
    r.text.clear();
    r.style = style;
    r.sprite.assign(sprite);
    return r;
  };
  // Appends to the last run while the style is the same, and starts a new one when it differs or
  // when the last run is a sprite, which must stay free of text.
  auto emit = [&](char32_t c) {
    const TextRun* last = count ? &runs[count - 1] : nullptr;
    if (!last || !last->sprite.empty() || last->style.color != stack.back().color ||
        last->style.size != stack.back().size || last->style.bold != stack.back().bold ||
        last->style.indent != stack.back().indent || last->style.indentPercent != stack.back().indentPercent)
      push(stack.back(), {});
    runs[count - 1].text.push_back(c);
  };
  size_t i = 0;
  while (i < text.size()) {
    char32_t c = text[i];
    if (c != U'<' || !richText) {
      emit(c);
      ++i;
      continue;
    }
    size_t close = text.find(U'>', i + 1);
    // Without a ">" at most 128 characters further on, the "<" is ordinary text.
    if (close == std::u32string::npos || close - i > 128) {
      emit(c);
      ++i;
      continue;
    }
    std::string tag = EncodeUtf8(std::u32string_view(text).substr(i + 1, close - i - 1));
    std::string_view t = tag;
    auto value = [&](std::string_view prefix) -> std::optional<std::string_view> {
      if (t.substr(0, prefix.size()) != prefix) return std::nullopt;
      return t.substr(prefix.size());
    };
    bool ok = true;
    TextStyle s = stack.back();
    if (t == "b") {
      s.bold = true;
      stack.push_back(s);
    } else if (t == "/b" || t == "/color" || t == "/size") {
      // These closing tags share one stack and each pops its top. The base style at the bottom
      // stays, so stack.back() is valid even after surplus closing tags.
      if (stack.size() > 1) stack.pop_back();
    } else if (auto v = value("color=")) {
      ok = ParseHexColor(*v, s.color);
      s.colorSet = true;
      if (ok) stack.push_back(s);
    } else if (auto v2 = value("size=")) {
      float f;
      ok = ParseNumber(*v2, f) && f >= 0 && f <= 4096;
      s.size = f;
      if (ok) stack.push_back(s);
    } else if (auto v3 = value("indent=")) {
      float f;
      std::string_view n = Unquote(*v3);
      const bool percent = !n.empty() && n.back() == '%';
      if (percent) n.remove_suffix(1);
      ok = ParseNumber(n, f) && (percent ? f >= 0 && f <= 100 : std::abs(f) <= 100000);
      // Indent is written to every level, not pushed, so closing a tag opened before it does not
      // undo it. Only "/indent" sets it back to 0.
      if (ok)
        for (auto& st : stack) st.indent = f, st.indentPercent = percent;
    } else if (t == "/indent") {
      for (auto& st : stack) st.indent = 0, st.indentPercent = false;
    } else if (auto v4 = value("sprite name=")) {
      // The run is pushed first and its name tested afterwards. With an empty name the count steps
      // back, so the entry is free again and the tag is shown as text.
      ok = !push(stack.back(), Unquote(*v4)).sprite.empty();
      if (!ok) --count;
    } else {
      ok = false;
    }
    if (!ok) {
      emit(c);
      ++i;
      continue;
    }
    i = close + 1;
  }
  return count;
}

// ---- layout

namespace {

// One shaped glyph, sprite or newline, with its metrics already scaled to pixels; `box` alone
// stays in font units and needs `scale`. `face` is a bare pointer, kept alive by the `keep` list
// during the layout.
struct Item {
  char32_t cp = 0;
  std::uint32_t glyph = 0;
  FontFace* face = nullptr;
  std::string sprite;
  float advance = 0, offX = 0, offY = 0;
  float size = 0;
  float ascent = 0, lineHeight = 0;
  float indent = 0;
  Color color;
  FontFace::GlyphBox box;
  float scale = 0;
};

struct Line {
  // A half-open range: a newline item lies between two lines and belongs to neither, so it is
  // never placed.
  size_t begin, end;  // items
  float width = 0, ascent = 0, height = 0;
};

// A no-break space (U+00A0) is not listed, so it gives no place to wrap.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }
// BreakLines may break before and after these, as Chinese and Japanese are written without spaces.
// U+FFFD is excluded so that a replacement character does not open a break.
bool IsWide(char32_t c) { return c >= 0x2E80 && c <= 0xFFEF && c != 0xFFFD; }

// Storage kept between layouts: a steady relayout (a clock, a counter) allocates nothing.
struct LayoutScratch {
  std::vector<TextRun> runs;
  std::vector<FontFace::Shaped> shaped;
  std::vector<Item> items, dots;
  std::vector<FontFacePtr> keep;
  std::vector<Line> lines;
  TextLayout trial;
};

LayoutScratch& Scratch() {
  thread_local LayoutScratch s;
  return s;
}

// `width`: the rect's width, for indents given in percent.
void Itemize(std::span<const TextRun> runs, const TextSettings& st, float sizeScale, float width,
             std::vector<Item>& out, std::vector<FontFacePtr>& keep) {
  // `out` and `keep` are appended to, not cleared, which lets Build add the ellipsis face to the
  // same `keep`. `shaped` is shared scratch that each Shape call overwrites.
  std::vector<FontFace::Shaped>& shaped = Scratch().shaped;
  for (const TextRun& run : runs) {
    float size = std::max(0.0f, run.style.size * sizeScale);
    // 25 percent in a rect 200 wide is 50 pixels. A plain indent is used as it is and does not
    // follow sizeScale.
    const float indent = run.style.indentPercent ? std::max(0.0f, width) * run.style.indent / 100 : run.style.indent;
    FontFacePtr primary = FontLibrary::Find(st.family, run.style.bold);
    if (!run.sprite.empty()) {
      Item it;
      it.sprite = run.sprite;
      it.size = size;
      it.advance = size;
      it.ascent = primary ? size * primary->ascender() / primary->unitsPerEm() : size;
      it.lineHeight = primary ? size * primary->height() / primary->unitsPerEm() : size;
      it.color = run.style.color;
      it.indent = indent;
      out.push_back(it);
      continue;
    }
    // Split the run where the face changes (fallback glyphs), then shape each piece.
    size_t start = 0;
    while (start < run.text.size()) {
      FontFacePtr face = FontLibrary::ForChar(primary, run.text[start], run.style.bold);
      size_t end = start + 1;
      // Testing both ends for a newline makes each newline a piece of its own, so it never reaches
      // HarfBuzz and BreakLines can find it.
      while (end < run.text.size() && run.text[end] != U'\n' && run.text[start] != U'\n' &&
             FontLibrary::ForChar(primary, run.text[end], run.style.bold) == face)
        ++end;
      std::u32string_view piece = std::u32string_view(run.text).substr(start, end - start);
      // Newlines, and text with no face at all, become items without advance or glyph. They still
      // carry their character, and with a face also the line metrics.
      if (piece == U"\n" || !face) {
        for (char32_t c : piece) {
          Item it;
          it.cp = c;
          it.size = size;
          it.color = run.style.color;
          it.indent = indent;
          if (face) {
            it.ascent = size * face->ascender() / face->unitsPerEm();
            it.lineHeight = size * face->height() / face->unitsPerEm();
          }
          out.push_back(it);
        }
      } else {
        keep.push_back(face);
        float scale = size / face->unitsPerEm();
        face->Shape(piece, shaped);
        for (const auto& g : shaped) {
          Item it;
          // When one glyph stands for several characters, the cluster points to the first of them,
          // and that one is kept.
          it.cp = g.cluster < piece.size() ? piece[g.cluster] : 0;
          it.glyph = g.glyph;
          it.face = face.get();
          it.size = size;
          it.scale = scale;
          it.advance = g.advance * scale;
          it.offX = g.offsetX * scale;
          it.offY = g.offsetY * scale;
          it.ascent = face->ascender() * scale;
          it.lineHeight = face->height() * scale;
          it.color = run.style.color;
          it.indent = indent;
          it.box = face->Box(g.glyph);
          out.push_back(it);
        }
      }
      start = end;
    }
  }
}

// Breaks items into lines no wider than `width` (<= 0: only at newlines).
void BreakLines(const std::vector<Item>& items, float width, bool wrap, std::vector<Line>& lines) {
  lines.clear();
  size_t begin = 0;
  // `<=` lets an empty text through once, giving one empty line that Measure can give a height.
  while (begin <= items.size()) {
    float x = begin < items.size() ? items[begin].indent : 0;
    size_t i = begin, lastBreak = std::string::npos;
    bool newline = false;
    for (; i < items.size(); ++i) {
      const Item& it = items[i];
      if (it.cp == U'\n') {
        newline = true;
        break;
      }
      // Spaces never force a wrap; they hang past the edge. `i > begin` keeps at least one item
      // per line, so a glyph wider than the rect cannot stall the loop. The 0.01 absorbs float
      // rounding. With 12 per item and width 100, "aaaa bbbb" overflows at its last b (108), so i
      // goes back to 5, just behind the space.
      if (wrap && width > 0 && !IsSpace(it.cp) && x + it.advance > width + 0.01f && i > begin) {
        if (lastBreak != std::string::npos && lastBreak > begin) i = lastBreak;
        break;
      }
      x += it.advance;
      // lastBreak is the index of the item that would start the next line, hence the + 1.
      if (IsSpace(it.cp)) lastBreak = i + 1;
      if (IsWide(it.cp)) lastBreak = i + 1;
      if (i + 1 < items.size() && IsWide(items[i + 1].cp)) lastBreak = i + 1;
    }
    Line line{begin, i};
    lines.push_back(line);
    if (i >= items.size()) break;
    begin = newline ? i + 1 : i;
    // Spaces at a wrap do not start the next line.
    if (!newline)
      while (begin < items.size() && IsSpace(items[begin].cp)) ++begin;
    // A newline at the very end still opens a last, empty line: "a\n" has two lines.
    if (newline && begin == items.size()) {
      lines.push_back({begin, begin});
      break;
    }
  }
}

// The width includes the first item's indent but not the spaces at the end, so aligned text is
// placed by its visible part. "aaaa " with 12 per item is 48 wide, not 60.
void Measure(const std::vector<Item>& items, Line& line, float baseSize, const FontFacePtr& base, float spacing) {
  float x = line.begin < items.size() ? items[line.begin].indent : 0, trailing = 0;
  line.ascent = 0;
  line.height = 0;
  for (size_t i = line.begin; i < line.end; ++i) {
    x += items[i].advance;
    trailing = IsSpace(items[i].cp) ? trailing + items[i].advance : 0;
    line.ascent = std::max(line.ascent, items[i].ascent);
    line.height = std::max(line.height, items[i].lineHeight);
  }
  // A line without measured height, such as an empty one, takes the base font's metrics, so blank
  // lines still use up space.
  if (line.height == 0 && base) {
    line.ascent = baseSize * base->ascender() / base->unitsPerEm();
    line.height = baseSize * base->height() / base->unitsPerEm();
  }
  line.width = x - trailing;
  // Only the height is multiplied, not the ascent, so the added space falls below the baseline.
  line.height *= spacing;
}

void Build(std::span<const TextRun> runs, const TextSettings& st, Rect rect, float size, TextLayout& out) {
  LayoutScratch& scratch = Scratch();
  out.glyphs.clear();
  out.visibleText.clear();
  out.lineCount = 0;
  out.width = out.height = 0;
  out.truncated = false;
  out.fontSize = size;
  // Sizes set by tags shrink and grow with the text: with a base of 20 tried at 10 the scale is
  // 0.5, and a run of size 30 becomes 15. A base size of 0 gives scale 0 and avoids the division.
  float scale = st.fontSize > 0 ? size / st.fontSize : 0;
  std::vector<Item>& items = scratch.items;
  std::vector<FontFacePtr>& keep = scratch.keep;
  items.clear();
  keep.clear();
  Itemize(runs, st, scale, rect.width, items, keep);
  FontFacePtr base = FontLibrary::Find(st.family, false);
  float spacing = std::isfinite(st.lineSpacing) && st.lineSpacing > 0 ? st.lineSpacing : 1.0f;
  std::vector<Line>& lines = scratch.lines;
  BreakLines(items, rect.width, st.wrap, lines);
  for (Line& l : lines) Measure(items, l, size, base, spacing);
  // Lines past the bottom are cut (truncate, ellipsis).
  if (st.overflow != TextOverflow::Overflow && rect.height > 0) {
    float h = 0;
    size_t keepLines = 0;
    for (const Line& l : lines) {
      // `keepLines > 0` keeps the first line even when it alone is taller than the rect.
      if (h + l.height > rect.height + 0.01f && keepLines > 0) break;
      h += l.height;
      ++keepLines;
    }
    if (keepLines < lines.size()) {
      out.truncated = true;
      lines.resize(keepLines);
      if (st.overflow == TextOverflow::Ellipsis && !lines.empty()) {
        Line& last = lines.back();
        // The ellipsis takes size and color from the last item shown. That size is already scaled
        // and Itemize will scale again, so it is divided by `scale` first.
        const Item* style = last.end > last.begin ? &items[last.end - 1] : (items.empty() ? nullptr : &items[0]);
        TextRun dots{U"\u2026", TextStyle{}, {}};
        dots.style.size = style ? style->size / (scale > 0 ? scale : 1) : st.fontSize;
        dots.style.color = style ? style->color : st.color;
        std::vector<Item>& e = scratch.dots;
        e.clear();
        Itemize(std::span<const TextRun>(&dots, 1), st, scale, rect.width, e, keep);
        float ew = 0;
        for (auto& it : e) ew += it.advance;
        // Items go one by one until line and ellipsis fit together: with width 100 and an ellipsis
        // of 12, the line must come down to 88. Spaces now at its end go too, so the dots follow
        // the last word directly.
        while (last.end > last.begin && rect.width > 0 && last.width + ew > rect.width + 0.01f) {
          --last.end;
          Measure(items, last, size, base, spacing);
        }
        while (last.end > last.begin && IsSpace(items[last.end - 1].cp)) --last.end;
        // Inserting shifts only items behind this line. No other line refers to them, as the later
        // lines were already cut off.
        items.insert(items.begin() + static_cast<long>(last.end), e.begin(), e.end());
        last.end += e.size();
        Measure(items, last, size, base, spacing);
      }
    }
  }
  float total = 0, widest = 0;
  for (const Line& l : lines) {
    total += l.height;
    widest = std::max(widest, l.width);
  }
  out.width = widest;
  out.height = total;
  out.lineCount = static_cast<int>(lines.size());
  // Column and row come from one number: 7 gives 7 % 3 = 1, the horizontal middle, and 7 / 3 = 2,
  // the bottom.
  int a = std::clamp(st.alignment, 0, 8);
  float hAlign = (a % 3) * 0.5f, vAlign = (a / 3) * 0.5f;
  // y runs downward from the rect's top edge, yMax. With height 100, text 40 high and vAlign 1,
  // the first line starts 60 below it. Without a height the text hangs from yMax.
  float y = rect.yMax() - (rect.height > 0 ? (rect.height - total) * vAlign : 0);
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    float baseline = y - l.ascent;
    float x = rect.xMin() + (rect.width > 0 ? (rect.width - l.width) * hAlign : 0);
    if (l.begin < items.size()) x += items[l.begin].indent;
    for (size_t i = l.begin; i < l.end; ++i) {
      const Item& it = items[i];
      PlacedGlyph g;
      g.codepoint = it.cp;
      g.glyph = it.glyph;
      g.face = it.face;
      g.sprite = it.sprite;
      g.advance = it.advance;
      g.size = it.size;
      g.color = it.color;
      g.line = static_cast<int>(li);
      // A quad starts at its lower left corner. For a glyph that is the top bearing minus the
      // height: 1400 - 1500 at scale 0.01 is 1 pixel below the baseline. A sprite is a square sunk
      // by a fifth of its size.
      if (!it.sprite.empty())
        g.quad = Rect(x, baseline - it.size * 0.2f, it.size, it.size);
      else
        g.quad = Rect(x + it.offX + it.box.bearingX * it.scale, baseline + it.offY + (it.box.bearingY - it.box.height) * it.scale,
                      it.box.width * it.scale, it.box.height * it.scale);
      x += it.advance;
      // U+FFFC stands in for a sprite, giving each placed glyph one character. The line breaks
      // added below, at wraps as well as newlines, have no glyph.
      out.visibleText.push_back(it.sprite.empty() ? it.cp : U'\uFFFC');
      out.glyphs.push_back(std::move(g));
    }
    if (li + 1 < lines.size()) out.visibleText.push_back(U'\n');
    y -= l.height;
  }
  keep.clear();
}

// A side of 0 sets no limit. The tolerance matches the one used for breaking and cutting lines, so
// text those steps accept is not refused here.
bool Fits(const TextLayout& l, const TextSettings& st, Rect rect) {
  if (l.truncated) return false;
  if (rect.height > 0 && l.height > rect.height + 0.01f) return false;
  if (rect.width > 0 && l.width > rect.width + 0.01f) return false;
  return true;
}

}  // namespace

TextLayout LayoutText(std::string_view utf8, const TextSettings& settings, Rect rect) {
  TextLayout out;
  LayoutText(utf8, settings, rect, out);
  return out;
}

void LayoutText(std::string_view utf8, const TextSettings& settings, Rect rect, TextLayout& out) {
  thread_local TextSettings st;
  st = settings;
  auto clampSize = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 4096.0f) : 0.0f; };
  st.fontSize = clampSize(st.fontSize);
  // NaN, infinite and negative sides become 0, which the layout treats as no limit.
  if (!std::isfinite(rect.width) || rect.width < 0) rect.width = 0;
  if (!std::isfinite(rect.height) || rect.height < 0) rect.height = 0;
  TextStyle base;
  base.color = st.color;
  base.size = st.fontSize;
  LayoutScratch& scratch = Scratch();
  const size_t count = ParseRichText(utf8, base, st.richText, scratch.runs);
  const std::span<const TextRun> runs(scratch.runs.data(), count);
  if (!st.autoSize) return Build(runs, st, rect, st.fontSize, out);
  // The largest whole size in [min, max] that fits; the minimum when none does.
  int lo = static_cast<int>(std::floor(clampSize(st.fontSizeMin)));
  int hi = static_cast<int>(std::floor(clampSize(st.fontSizeMax)));
  if (hi < lo) std::swap(lo, hi);
  thread_local TextSettings fit;
  fit = st;
  // Trials must not cut lines, or a text too tall would report a height that fits. They go to
  // scratch.trial, and `runs` stays valid because Build does not touch scratch.runs.
  fit.overflow = TextOverflow::Overflow;
  int best = lo;
  // Binary search, which counts on larger sizes not fitting once a smaller one fails. With 10 to
  // 20 and 13 the largest that fits, it tries 15, 12, 13 and 14 and keeps 13.
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    Build(runs, fit, rect, static_cast<float>(mid), scratch.trial);
    if (Fits(scratch.trial, fit, rect)) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  // Needed even after a trial at this size: the trials ignored the caller's overflow mode, and the
  // last one may have been a size that did not fit.
  Build(runs, st, rect, static_cast<float>(best), out);
}

}  // namespace Engine
