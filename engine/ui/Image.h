#pragma once
#include <string>

#include "engine/core/EnumNames.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace Engine {

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3, SlicedFilled = 4 };
template <>
struct EnumNames<ImageType> {
  static constexpr std::pair<ImageType, std::string_view> entries[] = {{ImageType::Simple, "Simple"},
                                                                       {ImageType::Sliced, "Sliced"},
                                                                       {ImageType::Tiled, "Tiled"},
                                                                       {ImageType::Filled, "Filled"},
                                                                       {ImageType::SlicedFilled, "SlicedFilled"}};
};
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };
template <>
struct EnumNames<FillMethod> {
  static constexpr std::pair<FillMethod, std::string_view> entries[] = {
      {FillMethod::Horizontal, "Horizontal"}, {FillMethod::Vertical, "Vertical"}, {FillMethod::Radial360, "Radial360"}};
};

// A sprite drawn simple, 9-sliced, tiled, filled (horizontal, vertical, radial) or sliced and
// filled. `sprite` names "atlasAddress:spriteName"; without one the image is plain colour.
// Fill origin: 0 from the left / bottom (radial: from the bottom), 1 from the right / top.
class Image : public Graphic {
 public:
  using Extends = Engine::Extends<Image, Graphic>;
  const std::string& sprite() const { return spriteName_; }
  void SetSprite(std::string fullName);
  SpritePtr spriteAsset() const;
  ImageType type() const { return type_; }
  void SetType(ImageType t);
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m);
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);  // clamped to 0..1, NaN reads 0
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int o);
  bool fillClockwise() const { return fillClockwise_; }
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool v);
  bool fillCenter() const { return fillCenter_; }
  float pixelsPerUnitMultiplier() const { return ppuMultiplier_; }

  const std::string& mainTexture() const override;
  const std::string& spriteName() const override { return spriteName_; }
  // The sprite's size in canvas units (layout uses it as the preferred size).
  Vector2 NativeSize() const;
  void SetNativeSize();

  template <class V>
  void VisitFields(V& v) {
    Graphic::VisitFields(v);
    v("sprite", spriteName_);
    v("type", type_);
    v("fillMethod", fillMethod_);
    v("fillAmount", fillAmount_);
    v("fillOrigin", fillOrigin_);
    v("fillClockwise", fillClockwise_);
    v("preserveAspect", preserveAspect_);
    v("fillCenter", fillCenter_);
    v("pixelsPerUnitMultiplier", ppuMultiplier_);
  }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  std::string spriteName_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  float fillAmount_ = 1.0f;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  bool preserveAspect_ = false;
  bool fillCenter_ = true;
  float ppuMultiplier_ = 1.0f;
  mutable std::string loadedName_;
  mutable SpritePtr loaded_;
};

// A texture drawn over the rect with a uv rectangle.
class RawImage : public Graphic {
 public:
  using Extends = Engine::Extends<RawImage, Graphic>;
  std::string texture;
  Rect uvRect{0, 0, 1, 1};
  template <class V>
  void VisitFields(V& v) {
    Graphic::VisitFields(v);
    v("texture", texture);
    v("uvRect", uvRect);
  }
  const std::string& mainTexture() const override { return texture; }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
};

// Tints a graphic's vertices from one colour to another across its rect (vertical: bottom to
// top; horizontal: left to right).
class UIGradient : public MeshEffect {
 public:
  using Extends = Engine::Extends<UIGradient, MeshEffect>;
  Color colorFrom = Color::white();
  Color colorTo = Color::black();
  bool vertical = true;
  template <class V>
  void VisitFields(V& v) {
    MeshEffect::VisitFields(v);
    v("colorFrom", colorFrom);
    v("colorTo", colorTo);
    v("vertical", vertical);
  }
  void ModifyMesh(VertexHelper& vh, const Rect& rect) override;
};

}  // namespace Engine
