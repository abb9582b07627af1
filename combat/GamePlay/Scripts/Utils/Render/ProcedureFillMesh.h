#pragma once
#include <array>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace Ravik::GamePlay {

// A flat rectangle on the object's horizontal plane, filled like a pie up to `angle` degrees:
// the fill starts at the middle of one side and sweeps about the centre in 45-degree segments
// that end on the border. Target and danger indicators rebuild it when their angle changes and
// colour it through its vertex colours (not reapplied by a rebuild).
class ProcedureFillMesh : public Engine::Component {
 public:
  using Extends = Engine::Extends<ProcedureFillMesh, Engine::Component>;
  enum class StartDirection { Left = 0, Top = 1, Right = 2, Bottom = 3 };
  // At most: a partial fill uses ten points.
  static constexpr int kMaxVertices = 10;

  Engine::Ref<Engine::MeshFilter> _meshFilter;
  Engine::Ref<Engine::MeshRenderer> _meshRenderer;
  Engine::Vector2 meshSize{1, 1};  // width along local X, depth along local Z
  Engine::MeshPtr mesh;
  float angle = 0;  // fill angle, 0 to 360
  StartDirection startDirection = StartDirection::Left;
  float angleOffset = 0;  // Left 0, Top 90, Right 180, Bottom 270
  bool clockwise = true;
  int vCount = 0;
  Engine::Color vertexColor = Engine::Color::white();
  Engine::Vector2 lastMeshSize;
  float lastAngle = 0;
  StartDirection lastStartDirection = StartDirection::Left;
  bool lastClockwise = true;
  Engine::Color lastVertexColor;

  Engine::MeshFilter* MeshFilter();
  Engine::MeshRenderer* MeshRenderer();

  // Rebuilds the mesh from the settings. An angle outside [0, 360] is clamped and NaN counts
  // as 0, with a warning; 0 leaves no mesh.
  void UpdateMesh();
  // Every vertex of the current mesh; nothing without a mesh.
  void SetVertexColor(const Engine::Color& color);
  // SetVertexColor(vertexColor) unless it equals the last colour set.
  void UpdateVertexColor();

  // 0 for 0, 4 for 360, else ceil(angle / 45) + 2; the angle clamped to [0, 360], NaN as 0.
  static int GetTotalVerticesCount(float angle);
  // A unit-square point on the mesh: turned by angleOffset, mirrored for a counter-clockwise
  // fill unless skipped; uv is the point's place in the rectangle.
  Engine::Vector3 ToMeshSize(float x, float y, const Engine::Vector2& size, Engine::Vector2& uv,
                             bool skipClockwiseAdjust) const;
  // tan of the angle clamped to [0, 45] degrees.
  static float GetNormalizedTriangleOpposite(float angle);
  static Engine::Vector2 RotateV2(const Engine::Vector2& v, float deltaAngle);
  // The angle a rebuild uses, with the warning for one out of range.
  static float ClampAngle(float angle, bool warn);

  void Awake() override;
  void OnDestroy() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("_meshFilter", _meshFilter);
    v("_meshRenderer", _meshRenderer);
    v("meshSize", meshSize);
    v("angle", angle);
    v("startDirection", startDirection);
    v("clockwise", clockwise);
    v("vertexColor", vertexColor);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  // Reused by every rebuild.
  std::array<Engine::Vector3, kMaxVertices> vertices_{};
  std::array<Engine::Vector2, kMaxVertices> uvs_{};
  std::array<int, 3 * (kMaxVertices - 2)> triangles_{};
  std::vector<Engine::Color> colors_;
};

// Replaces a renderer's local bounds at start with a configured centre and size, which culling
// and sorting then use.
class RendererBoundsAdjust : public Engine::Component {
 public:
  using Extends = Engine::Extends<RendererBoundsAdjust, Engine::Component>;
  Engine::Ref<Engine::Renderer> myRenderer;  // the renderer on the same object when not set
  bool visualizeBoundsInEditor = true;
  bool overrideDistance = true;
  float centerDistance = 0;  // the centre becomes (0, 0, centerDistance) locally
  bool overrideSize = false;
  Engine::Vector3 overrideSizeValue;  // the full size

  void ModifyBounds();
  // Back to the renderer's automatic local bounds.
  void ResetBounds();

  void Start() override { ModifyBounds(); }

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("myRenderer", myRenderer);
    v("visualizeBoundsInEditor", visualizeBoundsInEditor);
    v("overrideDistance", overrideDistance);
    v("centerDistance", centerDistance);
    v("overrideSize", overrideSize);
    v("overrideSizeValue", overrideSizeValue);
  }

 private:
  Engine::Renderer* Target();
};

}  // namespace Ravik::GamePlay

namespace Engine {
template <>
struct EnumNames<Ravik::GamePlay::ProcedureFillMesh::StartDirection> {
  using E = Ravik::GamePlay::ProcedureFillMesh::StartDirection;
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::Left, "Left"}, {E::Top, "Top"}, {E::Right, "Right"}, {E::Bottom, "Bottom"}};
};
}  // namespace Engine
