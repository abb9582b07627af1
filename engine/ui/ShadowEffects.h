#pragma once
#include "engine/ui/Graphic.h"

namespace Engine {

// A drop shadow: a copy of the graphic's main mesh drawn beneath it, moved by
// `effectDistance` (canvas units, y up) and tinted with `effectColor` (its alpha times the
// vertex alpha when `useGraphicAlpha`). A text's inline sprites keep no shadow.
class Shadow : public MeshEffect {
 public:
  using Extends = Engine::Extends<Shadow, MeshEffect>;
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
  bool useGraphicAlpha = true;
  template <class V>
  void VisitFields(V& v) {
    MeshEffect::VisitFields(v);
    v("effectColor", effectColor);
    v("effectDistance", effectDistance);
    v("useGraphicAlpha", useGraphicAlpha);
  }
  void ModifyMesh(VertexHelper& vh, const Rect& rect) override;
  // Changing a field from code: the graphic builds its mesh again.
  void Refresh();

 protected:
  // Puts copies of the main part, one per offset, beneath it (first offset lowest).
  void AddCopies(VertexHelper& vh, const Vector2* offsets, int count) const;
};

// An outline: four shadow copies, at (+x, +y), (+x, -y), (-x, +y) and (-x, -y) of the distance.
class Outline : public Shadow {
 public:
  using Extends = Engine::Extends<Outline, Shadow>;
  void ModifyMesh(VertexHelper& vh, const Rect& rect) override;
};

void RegisterShadowEffectClasses();

}  // namespace Engine
