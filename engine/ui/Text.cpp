/*
 * Keeps a label's text and settings, lays them out on demand and turns the result into quads.
 * Setters mark the mesh and the layout dirty but compute nothing; the work happens in Get when a
 * size, the layout or the mesh is asked for. Three caches hold the layout at the current rect, the
 * unwrapped one and the one used for the preferred height, so that these queries don't push each
 * other out.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/text/GlyphAtlas.h"
#include "engine/ui/Sprite.h"

namespace Engine {

void Text::Changed() {
  SetVerticesDirty();
  SetLayoutDirty();
}
void Text::SetText(std::string_view t) {
  if (t != text_) {
    text_.assign(t);  // keeps the storage: a counter's rewrite allocates nothing
    Changed();
  }
}
void Text::SetFont(std::string family) {
  if (family != family_) {
    family_ = std::move(family);
    Changed();
  }
}
void Text::SetFontSize(float size) {
  // A NaN would differ from itself in the test below and mark the label changed on every call, so
  // non-finite sizes become 0.
  size = std::isfinite(size) ? size : 0;
  if (size != fontSize_) {
    fontSize_ = size;
    Changed();
  }
}
void Text::SetAlignment(int a) {
  if (a != alignment_) {
    alignment_ = a;
    Changed();
  }
}
void Text::SetWrap(bool w) {
  if (w != wrap_) {
    wrap_ = w;
    Changed();
  }
}
void Text::SetOverflow(TextOverflow o) {
  if (o != overflow_) {
    overflow_ = o;
    Changed();
  }
}
void Text::SetAutoSize(bool on, float minSize, float maxSize) {
  autoSize_ = on;
  fontSizeMin_ = minSize;
  fontSizeMax_ = maxSize;
  // Marks the label dirty even when the values are the same; Get still reuses its layout if
  // nothing differs.
  Changed();
}

TextSettings Text::Settings() const {
  TextSettings s;
  FillSettings(s);
  return s;
}

void Text::FillSettings(TextSettings& s) const {
  s.family = family_;
  s.fontSize = fontSize_;
  s.color = color_;
  s.richText = richText_;
  s.wrap = wrap_;
  s.overflow = overflow_;
  s.autoSize = autoSize_;
  s.fontSizeMin = fontSizeMin_;
  s.fontSizeMax = fontSizeMax_;
  s.lineSpacing = lineSpacing_;
  s.alignment = alignment_;
}

const std::string& Text::mainTexture() const {
  static const std::string atlas = GlyphAtlas::kTextureName;
  return atlas;
}

// Returns the layout held in `c`, made again only if an input differs from the last call.
// Comparing the inputs themselves, not a dirty flag, also catches values written through
// VisitFields without a setter. The reference stays tied to the cache: a later call on the same
// cache with other inputs overwrites what it shows.
const TextLayout& Text::Get(Cache& c, Rect r, bool wrap) const {
  LayoutKey k;
  const float numbers[13] = {r.x,         r.y,          r.width,      r.height, fontSize_, fontSizeMin_, fontSizeMax_,
                             lineSpacing_, color_.r, color_.g, color_.b, color_.a, 0};
  std::copy(std::begin(numbers), std::end(numbers), k.numbers);
  k.alignment = alignment_;
  k.overflow = static_cast<int>(overflow_);
  k.wrap = wrap;
  k.autoSize = autoSize_;
  k.richText = richText_;
  // Marks the cache as filled; a cache that has not been used yet fails the comparison on this
  // flag.
  k.made = true;
  // Numbers compare by their bits: a NaN in the rect lays out once, not on every call.
  const bool same = c.key.made && std::memcmp(c.key.numbers, k.numbers, sizeof k.numbers) == 0 &&
                    c.key.alignment == k.alignment && c.key.overflow == k.overflow && c.key.wrap == k.wrap &&
                    c.key.autoSize == k.autoSize && c.key.richText == k.richText && c.family == family_ &&
                    c.text == text_;
  if (!same) {
    thread_local TextSettings s;
    FillSettings(s);
    // Must follow FillSettings, which sets the label's own wrap_; preferredWidth asks for no
    // wrapping whatever that is.
    s.wrap = wrap;
    LayoutText(text_, s, r, c.layout);
    c.key = k;
    c.family = family_;
    c.text = text_;  // keeps the storage: a counter's rewrite allocates nothing
  }
  return c.layout;
}

const TextLayout& Text::layout() const {
  RectTransform* rt = rectTransform();
  return Get(at_, rt ? rt->rect() : Rect(), wrap_);
}

float Text::preferredWidth() const {
  return Get(unbounded_, Rect(0, 0, 0, 0), false).width;
}

float Text::preferredHeight() const {
  RectTransform* rt = rectTransform();
  float w = rt ? rt->rect().width : 0;
  // With wrapping off the width is passed as 0, so a change of the rect's width leaves the key the
  // same and costs no new layout.
  return Get(wrapped_, Rect(0, 0, wrap_ ? w : 0, 0), wrap_).height;
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  const TextLayout& l = layout();
  // Glyphs sample their cells of the glyph texture.
  for (const PlacedGlyph& g : l.glyphs) {
    // Glyphs without a face or without width add no quad, so the vertex count can be lower than
    // four per glyph.
    if (!g.face || g.quad.width <= 0) continue;
    vh.AddQuad(g.quad, GlyphAtlas::Glyph(*g.face, g.glyph, g.size).uv, g.color);
  }
  // Inline sprites follow, each a part of its own with its sprite's texture, untinted (the
  // text's alpha applies). A missing sprite holds its place undrawn.
  for (const PlacedGlyph& g : l.glyphs) {
    if (g.sprite.empty()) continue;
    SpritePtr sprite = Sprites::Find(g.sprite);
    if (!sprite) continue;
    // Built before AddQuad, because the current counts are where the sprite's quad will start.
    // After three glyph quads the first sprite starts at vertex 12 and index 18. Sprites come
    // after all glyphs so that the glyphs form one unbroken main part, the range Shadow::AddCopies
    // relies on.
    SubMesh part{sprite->texture, sprite->name, vh.vertexCount(), 4, static_cast<int>(vh.indices.size()), 6};
    vh.AddQuad(g.quad, sprite->uv(), Color(1, 1, 1, g.color.a));
    vh.subMeshes.push_back(std::move(part));
  }
}

}  // namespace Engine
