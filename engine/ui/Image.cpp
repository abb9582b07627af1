/*
 * Turns an image's settings into quads, or into a fan for a radial fill, in the graphic's rect
 * space. OnPopulateMesh resolves the sprite, chooses a layout by type and gathers position and uv
 * pairs in a local list, which is clipped where a linear fill applies and then appended to the
 * helper. The sprite is looked up by name when first needed and cached until the name changes.
 * UIGradient works later, on the vertices already built.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"

namespace Engine {

namespace {

struct Quad {
  Rect pos, uv;
};

constexpr int kMaxTiles = 4096;

// The part of each quad inside `keep`, with its uv cut to match.
void ClipQuads(std::vector<Quad>& quads, const Rect& keep) {
  std::vector<Quad> out;
  for (const Quad& q : quads) {
    float x0 = std::max(q.pos.xMin(), keep.xMin()), x1 = std::min(q.pos.xMax(), keep.xMax());
    float y0 = std::max(q.pos.yMin(), keep.yMin()), y1 = std::min(q.pos.yMax(), keep.yMax());
    // Quads outside `keep`, or only touching its edge, are dropped, so no empty quads reach the
    // mesh.
    if (x1 <= x0 || y1 <= y0) continue;
    // Maps a position inside the quad to its uv in proportion: a quad from x 0 to 100 with u from
    // 0 to 1, cut at x 25, gets u 0.25 there.
    auto u = [&](float x) {
      return q.pos.width > 0 ? q.uv.xMin() + (x - q.pos.xMin()) / q.pos.width * q.uv.width : q.uv.xMin();
    };
    auto v = [&](float y) {
      return q.pos.height > 0 ? q.uv.yMin() + (y - q.pos.yMin()) / q.pos.height * q.uv.height : q.uv.yMin();
    };
    out.push_back({Rect::MinMaxRect(x0, y0, x1, y1), Rect::MinMaxRect(u(x0), v(y0), u(x1), v(y1))});
  }
  quads = std::move(out);
}

Rect FillRect(const Rect& r, FillMethod method, int origin, float amount) {
  // Any method but Vertical cuts along the width. An amount of 0.25 on a rect 200 wide keeps 50
  // units, at the left for origin 0 and at the right for origin 1.
  if (method == FillMethod::Vertical) {
    float h = r.height * amount;
    return origin == 1 ? Rect(r.x, r.yMax() - h, r.width, h) : Rect(r.x, r.y, r.width, h);
  }
  float w = r.width * amount;
  return origin == 1 ? Rect(r.xMax() - w, r.y, w, r.height) : Rect(r.x, r.y, w, r.height);
}

// Nine quads of a sliced sprite over `r` with borders (canvas units) and uv borders.
void Sliced(std::vector<Quad>& quads, const Rect& r, const Rect& uv, Vector4 border, Vector4 uvBorder, bool center) {
  // Borders wider than the rect shrink in proportion.
  float sx = border.x + border.z > r.width && border.x + border.z > 0 ? r.width / (border.x + border.z) : 1.0f;
  // Bottom and top borders of 30 each in a rect 40 high scale by 40/60 to 20 each, which leaves
  // the middle row with no height.
  float sy = border.y + border.w > r.height && border.y + border.w > 0 ? r.height / (border.y + border.w) : 1.0f;
  float xs[4] = {r.xMin(), r.xMin() + border.x * sx, r.xMax() - border.z * sx, r.xMax()};
  float ys[4] = {r.yMin(), r.yMin() + border.y * sy, r.yMax() - border.w * sy, r.yMax()};
  // The uv borders are not scaled along with the positions, so a shrunken border still shows its
  // whole strip of the sprite.
  float us[4] = {uv.xMin(), uv.xMin() + uvBorder.x, uv.xMax() - uvBorder.z, uv.xMax()};
  float vs[4] = {uv.yMin(), uv.yMin() + uvBorder.y, uv.yMax() - uvBorder.w, uv.yMax()};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      if (!center && x == 1 && y == 1) continue;
      // A border of zero, or a middle squeezed out by the scaling above, gives an empty cell.
      if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
      quads.push_back({Rect::MinMaxRect(xs[x], ys[y], xs[x + 1], ys[y + 1]),
                       Rect::MinMaxRect(us[x], vs[y], us[x + 1], vs[y + 1])});
    }
}

// The point where the ray from the centre at `angle` (radians, 0 = up, clockwise) leaves `r`.
Vector2 RayToEdge(const Rect& r, float angle) {
  Vector2 c = r.center();
  float dx = std::sin(angle), dy = std::cos(angle);
  float hx = r.width * 0.5f, hy = r.height * 0.5f;
  // Distances along the ray to the vertical and the horizontal sides; the smaller one is where it
  // leaves the rect. A ray parallel to a pair of sides gets a huge distance, so the other pair
  // decides: in a 200 by 100 rect an angle of 90 degrees gives 100, the middle of the right side.
  float tx = std::abs(dx) > 1e-6f ? hx / std::abs(dx) : 1e30f;
  float ty = std::abs(dy) > 1e-6f ? hy / std::abs(dy) : 1e30f;
  float t = std::min(tx, ty);
  return {c.x + dx * t, c.y + dy * t};
}

}  // namespace

void Image::SetSprite(std::string fullName) {
  if (fullName == spriteName_) return;
  spriteName_ = std::move(fullName);
  SetVerticesDirty();
  SetLayoutDirty();
}

SpritePtr Image::spriteAsset() const {
  // Compares names, not the pointer, so a lookup that found nothing is not repeated on each call,
  // and a name written without SetSprite is still noticed.
  if (loadedName_ != spriteName_) {
    loadedName_ = spriteName_;
    loaded_ = Sprites::Find(spriteName_);
  }
  return loaded_;
}

void Image::SetType(ImageType t) {
  if (t != type_) {
    type_ = t;
    SetVerticesDirty();
  }
}
void Image::SetFillMethod(FillMethod m) {
  if (m != fillMethod_) {
    fillMethod_ = m;
    SetVerticesDirty();
  }
}
void Image::SetFillAmount(float v) {
  // NaN would pass through clamp and then compare unequal to itself, marking the mesh dirty at
  // each call. Infinity reads 0 too, not 1.
  v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  if (v != fillAmount_) {
    fillAmount_ = v;
    SetVerticesDirty();
  }
}
void Image::SetFillOrigin(int o) {
  if (o != fillOrigin_) {
    fillOrigin_ = o;
    SetVerticesDirty();
  }
}
void Image::SetPreserveAspect(bool v) {
  if (v != preserveAspect_) {
    preserveAspect_ = v;
    SetVerticesDirty();
  }
}

const std::string& Image::mainTexture() const {
  static const std::string none;
  // The sprite is kept by the image, so its texture name outlives the call.
  SpritePtr s = spriteAsset();
  return s ? s->texture : none;
}

Vector2 Image::NativeSize() const {
  SpritePtr s = spriteAsset();
  if (!s) return Vector2::zero();
  // At 100 pixels per unit one sprite pixel is one canvas unit; at 200 a sprite 64 pixels wide
  // measures 32.
  float k = 100.0f / s->pixelsPerUnit;
  return s->size() * k;
}

void Image::SetNativeSize() {
  // Without a sprite NativeSize is zero, which would collapse the rect, so the size is left alone.
  if (RectTransform* rt = rectTransform(); rt && spriteAsset()) {
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, NativeSize().x);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, NativeSize().y);
  }
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  SpritePtr s = spriteAsset();
  Rect uv = s ? s->uv() : Rect(0, 0, 1, 1);
  // Checked again here because VisitFields hands out the field itself, so a value can arrive
  // without passing SetFillAmount.
  float fill = std::isfinite(fillAmount_) ? std::clamp(fillAmount_, 0.0f, 1.0f) : 0.0f;
  float ppuScale = 100.0f / (s ? s->pixelsPerUnit : 100.0f);
  float mult = std::isfinite(ppuMultiplier_) && ppuMultiplier_ > 0 ? ppuMultiplier_ : 1.0f;
  std::vector<Quad> quads;

  ImageType type = type_;
  bool hasBorder = s && (s->border.x > 0 || s->border.y > 0 || s->border.z > 0 || s->border.w > 0);
  // The fallback to one quad also guarantees that the sliced cases below have a sprite to read.
  if ((type == ImageType::Sliced || type == ImageType::SlicedFilled) && !hasBorder) type = ImageType::Simple;

  switch (type) {
    case ImageType::Simple: {
      Rect pos = r;
      if (preserveAspect_ && s && s->size().x > 0 && s->size().y > 0) {
        float aspect = s->size().x / s->size().y;
        // A rect wider than the sprite keeps its height and narrows. A square sprite in a 300 by
        // 100 rect is drawn 100 wide, and the spare 200 is split by the pivot: 100 on each side at
        // 0.5.
        if (r.width / std::max(r.height, 1e-6f) > aspect) {
          float w = r.height * aspect;
          pos = Rect(r.x + (r.width - w) * rt->pivot().x, r.y, w, r.height);
        } else {
          float h = r.width / aspect;
          pos = Rect(r.x, r.y + (r.height - h) * rt->pivot().y, r.width, h);
        }
      }
      quads.push_back({pos, uv});
      break;
    }
    case ImageType::Sliced:
    case ImageType::SlicedFilled: {
      // The multiplier divides, so 2 draws the borders at half their size.
      Vector4 b = s->border * (ppuScale / mult);
      Vector2 ts = s->textureSize;
      // Borders as fractions of the whole texture, since Sliced adds them to the edges of the
      // sprite's uv rectangle.
      Vector4 ub{s->border.x / ts.x, s->border.y / ts.y, s->border.z / ts.x, s->border.w / ts.y};
      Sliced(quads, r, uv, b, ub, fillCenter_);
      // Cutting after slicing uncovers the finished shape bit by bit; slicing a smaller rect would
      // move the far border along with the fill.
      if (type == ImageType::SlicedFilled) ClipQuads(quads, FillRect(r, fillMethod_, fillOrigin_, fill));
      break;
    }
    case ImageType::Tiled: {
      Vector2 tile = s ? s->size() * (ppuScale / mult) : r.size();
      // A tile without size would make the counts below infinite and keep the loops from
      // advancing.
      if (tile.x <= 0 || tile.y <= 0) break;
      // Very small tiles over a large rect grow so the mesh stays bounded.
      while (std::ceil(r.width / tile.x) * std::ceil(r.height / tile.y) > kMaxTiles) tile = tile * 2.0f;
      // The small margin keeps rounding in the running sum from adding a sliver of a tile at the
      // far edge.
      for (float y = r.yMin(); y < r.yMax() - 1e-4f; y += tile.y)
        for (float x = r.xMin(); x < r.xMax() - 1e-4f; x += tile.x) {
          // The last tile of a row or column is cut, and its uv by the same share: tiles of 100
          // over a width of 250 are 100, 100 and 50 wide, the last showing half the sprite.
          float w = std::min(tile.x, r.xMax() - x), h = std::min(tile.y, r.yMax() - y);
          quads.push_back({Rect(x, y, w, h), Rect(uv.x, uv.y, uv.width * w / tile.x, uv.height * h / tile.y)});
        }
      break;
    }
    case ImageType::Filled: {
      if (fill <= 0) break;
      if (fillMethod_ != FillMethod::Radial360) {
        quads.push_back({r, uv});
        ClipQuads(quads, FillRect(r, fillMethod_, fillOrigin_, fill));
        break;
      }
      // A fan from the centre, starting at the bottom (origin 0) or top, swept by the fill.
      const float pi = 3.14159265358979f;
      float start = fillOrigin_ == 1 ? 0.0f : pi;
      float sweep = fill * 2 * pi * (fillClockwise_ ? 1.0f : -1.0f);
      // Steps span at most a sixteenth of pi: a full circle takes 32, a quarter 8, and a tiny fill
      // still gets one.
      int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (pi / 16))));
      auto toUV = [&](Vector2 p) {
        return Vector2(uv.x + (r.width > 0 ? (p.x - r.x) / r.width : 0) * uv.width,
                       uv.y + (r.height > 0 ? (p.y - r.y) / r.height : 0) * uv.height);
      };
      Vector2 c = r.center();
      int ci = vh.vertexCount();
      vh.AddVert({c.x, c.y, 0}, color_, toUV(c));
      for (int i = 0; i <= steps; ++i) {
        Vector2 p = RayToEdge(r, start + sweep * static_cast<float>(i) / steps);
        vh.AddVert({p.x, p.y, 0}, color_, toUV(p));
        // Rim point i sits at index ci + i + 1 because the centre comes first, so each triangle
        // joins the centre, the previous rim point and the new one.
        if (i > 0) vh.AddTriangle(ci, ci + i, ci + i + 1);
      }
      return;
    }
  }
  for (const Quad& q : quads) vh.AddQuad(q.pos, q.uv, color_);
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  if (RectTransform* rt = rectTransform()) vh.AddQuad(rt->rect(), uvRect, color_);
}

void UIGradient::ModifyMesh(VertexHelper& vh, const Rect& rect) {
  // Multiplies the existing colour, so the graphic's own tint and alpha stay in effect. A white
  // vertex a quarter of the way from white to black becomes 0.75 grey. Vertices outside the rect
  // take the nearest end colour, and a rect without extent takes colorFrom.
  for (UIVertex& v : vh.vertices) {
    float t = vertical ? (rect.height > 0 ? (v.position.y - rect.yMin()) / rect.height : 0)
                       : (rect.width > 0 ? (v.position.x - rect.xMin()) / rect.width : 0);
    t = std::clamp(t, 0.0f, 1.0f);
    Color g = Color::Lerp(colorFrom, colorTo, t);
    v.color = Color(v.color.r * g.r, v.color.g * g.g, v.color.b * g.b, v.color.a * g.a);
  }
}

}  // namespace Engine
