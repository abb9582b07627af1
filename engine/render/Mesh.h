#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EnumNames.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace Engine {

// Built-in shapes, centred on the origin: a cube of side 1, a sphere of diameter 1, a capsule
// of diameter 1 and height 2 along Y.
enum class PrimitiveType { None, Cube, Sphere, Capsule };

template <>
struct EnumNames<PrimitiveType> {
  static constexpr std::pair<PrimitiveType, std::string_view> entries[] = {{PrimitiveType::None, "None"},
                                                                          {PrimitiveType::Cube, "Cube"},
                                                                          {PrimitiveType::Sphere, "Sphere"},
                                                                          {PrimitiveType::Capsule, "Capsule"}};
};

class Mesh;
using MeshPtr = std::shared_ptr<Mesh>;

// Geometry built at run time or loaded: vertex streams, triangle lists per sub-mesh and
// blend-shape names. A copy is an independent mesh. Streams whose length does not match the
// vertex count, and triangles that index past it, are refused with an error line.
class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string n) : name(std::move(n)) {}

  std::string name;

  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  const std::vector<Vector3>& vertices() const { return vertices_; }
  // New vertices; bounds are recalculated, streams of another length are dropped. Refused
  // when the triangles index past the new count.
  void SetVertices(std::vector<Vector3> vertices);

  // Copy-in forms of SetVertices, SetUVs, SetColors and SetTriangles: the values go into the
  // mesh's own buffers, so a rebuild of the same size allocates nothing. Same checks.
  void CopyVertices(std::span<const Vector3> vertices);
  void CopyUVs(int channel, std::span<const Vector2> uvs);
  void CopyColors(std::span<const Color> colors);
  void CopyTriangles(std::span<const int> triangles, int subMesh, bool calculateBounds = true);

  const std::vector<Vector3>& normals() const { return normals_; }
  void SetNormals(std::vector<Vector3> normals);
  const std::vector<Vector2>& uv() const { return uv_[0]; }
  void SetUV(std::vector<Vector2> uv) { SetUVs(0, std::move(uv)); }
  const std::vector<Vector2>& GetUVs(int channel) const;
  void SetUVs(int channel, std::vector<Vector2> uvs);  // channels 0..7
  const std::vector<Color>& colors() const { return colors_; }
  void SetColors(std::vector<Color> colors);

  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  void SetSubMeshCount(int count);
  // All sub-meshes' triangles in order.
  std::vector<int> triangles() const;
  // Replaces everything with one sub-mesh.
  void SetTriangles(std::vector<int> triangles);
  void SetTriangles(std::vector<int> triangles, int subMesh, bool calculateBounds = true);
  const std::vector<int>& GetTriangles(int subMesh) const;

  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& bounds) { bounds_ = bounds; }
  void RecalculateBounds();
  void RecalculateNormals();

  int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
  // Adds a shape by name (the frame deltas are the drawing front end's business); returns its index.
  int AddBlendShape(std::string shapeName);
  std::string GetBlendShapeName(int index) const;  // "" out of range
  int GetBlendShapeIndex(std::string_view shapeName) const;  // -1 when missing

  // One shared, read-only mesh per shape, made on first use; null for None.
  static MeshPtr Primitive(PrimitiveType shape);

  // Empties vertices, streams and triangles; keeps the sub-mesh count when keepVertexLayout.
  void Clear(bool keepVertexLayout = true);

 private:
  bool CheckStream(size_t size, const char* what) const;
  bool CheckVertices(size_t count) const;
  bool CheckTriangles(std::span<const int> triangles, int subMesh) const;
  void DropOtherStreams(size_t count);
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_[8];
  std::vector<Color> colors_;
  std::vector<std::vector<int>> subMeshes_{1};
  std::vector<std::string> blendShapes_;
  Bounds bounds_;
};


}  // namespace Engine
