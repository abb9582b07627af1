/*
 * Stores mesh geometry as parallel vertex streams and per-sub-mesh index lists, and builds the
 * primitive shapes. Vertices come first: the other streams and the triangles are checked against
 * the current vertex count, and a refused call logs an error and leaves the stored stream or list
 * as it was. New vertices drop streams of another length and refresh the bounds. The Set methods
 * move their argument in, while the Copy methods assign into existing storage. The primitives are
 * made through these same setters, once, and then shared.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace Engine {
namespace {
// Empty results for bad sub-mesh or channel numbers, so the getters can return references without
// a dangling temporary.
const std::vector<int> kNoTriangles;
const std::vector<Vector2> kNoUVs;
}  // namespace

// An empty stream always passes, which is how a caller removes one; otherwise it needs exactly one
// entry per vertex.
bool Mesh::CheckStream(size_t size, const char* what) const {
  if (size == 0 || size == vertices_.size()) return true;
  Log::Error("Mesh '" + name + "': " + what + " has " + std::to_string(size) + " entries for " +
             std::to_string(vertices_.size()) + " vertices");
  return false;
}

// Tests the proposed count before anything is replaced. With triangles that use index 3, a count
// of 4 passes and 3 is refused.
bool Mesh::CheckVertices(size_t count) const {
  for (auto& s : subMeshes_)
    for (int i : s)
      if (i >= static_cast<int>(count)) {
        Log::Error("Mesh '" + name + "': " + std::to_string(count) +
                   " vertices are fewer than the triangles use; clear the mesh first");
        return false;
      }
  return true;
}

// Streams whose length still matches are kept, so moving the vertices of a mesh doesn't cost it
// its colours or uvs.
void Mesh::DropOtherStreams(size_t n) {
  // Streams of another length no longer describe these vertices.
  if (normals_.size() != n) normals_.clear();
  for (auto& u : uv_)
    if (u.size() != n) u.clear();
  if (colors_.size() != n) colors_.clear();
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
  if (!CheckVertices(vertices.size())) return;
  // Read before the move, after which the argument's size can't be relied on.
  const size_t n = vertices.size();
  vertices_ = std::move(vertices);
  DropOtherStreams(n);
  RecalculateBounds();
}

// The span must not point into this mesh's own vertices, since a vector can't be assigned from a
// range of itself.
void Mesh::CopyVertices(std::span<const Vector3> vertices) {
  if (!CheckVertices(vertices.size())) return;
  vertices_.assign(vertices.begin(), vertices.end());
  DropOtherStreams(vertices.size());
  RecalculateBounds();
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
  if (CheckStream(normals.size(), "normals")) normals_ = std::move(normals);
}

// A channel outside 0..7 reads as empty without a log, whereas setting one logs an error.
const std::vector<Vector2>& Mesh::GetUVs(int channel) const {
  if (channel < 0 || channel >= 8) return kNoUVs;
  return uv_[channel];
}

void Mesh::SetUVs(int channel, std::vector<Vector2> uvs) {
  if (channel < 0 || channel >= 8) {
    Log::Error("Mesh '" + name + "': uv channel " + std::to_string(channel) + " out of range 0..7");
    return;
  }
  if (CheckStream(uvs.size(), "uv")) uv_[channel] = std::move(uvs);
}

void Mesh::SetColors(std::vector<Color> colors) {
  if (CheckStream(colors.size(), "colors")) colors_ = std::move(colors);
}

void Mesh::CopyUVs(int channel, std::span<const Vector2> uvs) {
  if (channel < 0 || channel >= 8) {
    Log::Error("Mesh '" + name + "': uv channel " + std::to_string(channel) + " out of range 0..7");
    return;
  }
  if (CheckStream(uvs.size(), "uv")) uv_[channel].assign(uvs.begin(), uvs.end());
}

void Mesh::CopyColors(std::span<const Color> colors) {
  if (CheckStream(colors.size(), "colors")) colors_.assign(colors.begin(), colors.end());
}

// Surviving sub-meshes keep their triangles, added ones start empty, and those past the new count
// are dropped.
void Mesh::SetSubMeshCount(int count) {
  if (count < 0) {
    Log::Error("Mesh '" + name + "': negative sub-mesh count");
    return;
  }
  subMeshes_.resize(static_cast<size_t>(count));
}

// Joins the lists in sub-mesh order; the result no longer shows where one ends and the next
// begins.
std::vector<int> Mesh::triangles() const {
  std::vector<int> out;
  for (auto& s : subMeshes_) out.insert(out.end(), s.begin(), s.end());
  return out;
}

// Makes the mesh a single sub-mesh first, so that index 0 is in range even if the count was 0.
void Mesh::SetTriangles(std::vector<int> triangles) {
  subMeshes_.resize(1);
  SetTriangles(std::move(triangles), 0);
}

// An empty list passes. RecalculateNormals indexes the vertices without a check of its own, so it
// depends on this test and on CheckVertices to keep stored indices in range.
bool Mesh::CheckTriangles(std::span<const int> triangles, int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    Log::Error("Mesh '" + name + "': sub-mesh " + std::to_string(subMesh) + " out of range (count " +
               std::to_string(subMeshCount()) + ")");
    return false;
  }
  if (triangles.size() % 3 != 0) {
    Log::Error("Mesh '" + name + "': triangle list length " + std::to_string(triangles.size()) +
               " is not a multiple of 3");
    return false;
  }
  for (int i : triangles) {
    if (i < 0 || i >= vertexCount()) {
      Log::Error("Mesh '" + name + "': triangle index " + std::to_string(i) + " out of range (" +
                 std::to_string(vertexCount()) + " vertices)");
      return false;
    }
  }
  return true;
}

void Mesh::SetTriangles(std::vector<int> triangles, int subMesh, bool calculateBounds) {
  if (!CheckTriangles(triangles, subMesh)) return;
  subMeshes_[static_cast<size_t>(subMesh)] = std::move(triangles);
  if (calculateBounds) RecalculateBounds();
}

void Mesh::CopyTriangles(std::span<const int> triangles, int subMesh, bool calculateBounds) {
  if (!CheckTriangles(triangles, subMesh)) return;
  subMeshes_[static_cast<size_t>(subMesh)].assign(triangles.begin(), triangles.end());
  if (calculateBounds) RecalculateBounds();
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount()) return kNoTriangles;
  return subMeshes_[static_cast<size_t>(subMesh)];
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Starts from a real vertex; starting from zero would pull the origin into the bounds of a mesh
  // that lies away from it. Vertices that no triangle uses count as well.
  Vector3 lo = vertices_[0], hi = vertices_[0];
  for (const Vector3& v : vertices_) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size());
  for (auto& s : subMeshes_) {
    for (size_t t = 0; t + 2 < s.size(); t += 3) {
      const Vector3& a = vertices_[static_cast<size_t>(s[t])];
      const Vector3& b = vertices_[static_cast<size_t>(s[t + 1])];
      const Vector3& c = vertices_[static_cast<size_t>(s[t + 2])];
      // Clockwise winding seen from the front in a left-handed space.
      Vector3 face = Vector3::Cross(b - a, c - a);
      // The face vector isn't normalised, so its length, twice the triangle's area, acts as a
      // weight. A right triangle with legs 1 and 2 adds a vector of length 2, one with legs 1 and
      // 1 adds length 1.
      for (size_t k = 0; k < 3; ++k) n[static_cast<size_t>(s[t + k])] += face;
    }
  }
  for (auto& v : n) v.Normalize();
  normals_ = std::move(n);
}

// Names aren't checked for duplicates; GetBlendShapeIndex finds the first of equal ones.
int Mesh::AddBlendShape(std::string shapeName) {
  blendShapes_.push_back(std::move(shapeName));
  return blendShapeCount() - 1;
}

std::string Mesh::GetBlendShapeName(int index) const {
  if (index < 0 || index >= blendShapeCount()) return {};
  return blendShapes_[static_cast<size_t>(index)];
}

int Mesh::GetBlendShapeIndex(std::string_view shapeName) const {
  for (int i = 0; i < blendShapeCount(); ++i)
    if (blendShapes_[static_cast<size_t>(i)] == shapeName) return i;
  return -1;
}

void Mesh::Clear(bool keepVertexLayout) {
  vertices_.clear();
  normals_.clear();
  for (auto& u : uv_) u.clear();
  colors_.clear();
  for (auto& s : subMeshes_) s.clear();
  // With the layout kept, the sub-mesh count stays and each list is just emptied; otherwise one
  // empty sub-mesh is left.
  if (!keepVertexLayout) subMeshes_.assign(1, {});
  bounds_ = Bounds();
}

}  // namespace Engine

namespace Engine {
namespace {

// Grows both lists together, so the normals pass the length check in SetNormals.
void AddVertex(std::vector<Vector3>& v, std::vector<Vector3>& n, Vector3 p, Vector3 normal) {
  v.push_back(p);
  n.push_back(normal);
}

// Each face has its own four vertices, 24 in all, because corners shared between faces could hold
// only one normal and the edges would shade as if rounded.
MeshPtr MakeCube() {
  std::vector<Vector3> v, n;
  std::vector<int> t;
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& f : normals) {
    // Picks an axis at right angles to the face normal; a parallel one would make the cross
    // product zero. For the face (1, 0, 0), a is (0, 1, 0) and b is (0, 0, 1).
    const Vector3 a = std::fabs(f.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    const Vector3 b = Vector3::Cross(f, a);
    const int base = static_cast<int>(v.size());
    for (int i = 0; i < 4; ++i) {
      // Walks round the face: (-, -), (+, -), (+, +), (-, +) along a and b. That order makes both
      // triangles wind so that their cross product points outward, as RecalculateNormals expects.
      const float sa = (i == 1 || i == 2) ? 0.5f : -0.5f, sb = i >= 2 ? 0.5f : -0.5f;
      AddVertex(v, n, f * 0.5f + a * sa + b * sb, f);
    }
    t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  auto mesh = std::make_shared<Mesh>("Cube");
  // The vertices must go in first, or the normals and indices would be refused against an empty
  // mesh.
  mesh->SetVertices(std::move(v));
  mesh->SetNormals(std::move(n));
  mesh->SetTriangles(std::move(t));
  return mesh;
}

// Rings of a sphere of radius 0.5 split at the equator, the halves `stretch` apart along Y.
MeshPtr MakeRound(const char* name, float stretch) {
  constexpr int kSlices = 24, kRings = 8;  // rings per half
  constexpr float kPi = 3.14159265f;
  std::vector<Vector3> v, n;
  std::vector<int> t;
  int rows = 0;
  for (int half = 0; half < 2; ++half)
    for (int r = 0; r <= kRings; ++r, ++rows) {
      // The lower half runs from -90 degrees to 0 and the upper from 0 to 90, so the equator has
      // two rows. In the capsule the band between them is the straight side; in the sphere they
      // coincide.
      const float phi = half == 0 ? -kPi / 2 + (kPi / 2) * r / kRings : (kPi / 2) * r / kRings;
      // With stretch 1, y runs from -1 to 1, a capsule 2 high; with stretch 0 it runs from -0.5 to
      // 0.5.
      const float y = std::sin(phi) * 0.5f + (half == 0 ? -stretch : stretch) * 0.5f;
      const float ring = std::cos(phi) * 0.5f;
      // The last column repeats the first, so the index loop can use a + 1 without wrapping round.
      for (int s = 0; s <= kSlices; ++s) {
        const float th = 2 * kPi * s / kSlices;
        // The normal comes from the angles alone, so the stretch doesn't tilt it.
        AddVertex(v, n, {std::cos(th) * ring, y, std::sin(th) * ring},
                  {std::cos(th) * std::cos(phi), std::sin(phi), std::sin(th) * std::cos(phi)});
      }
    }
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < kSlices; ++s) {
      // Rows are 25 vertices long, so b lies directly above a: r = 1, s = 2 gives a = 27 and b =
      // 52.
      const int a = r * (kSlices + 1) + s, b = a + kSlices + 1;
      t.insert(t.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  auto mesh = std::make_shared<Mesh>(name);
  mesh->SetVertices(std::move(v));
  mesh->SetNormals(std::move(n));
  mesh->SetTriangles(std::move(t));
  return mesh;
}

}  // namespace

// The first call builds all three shapes, whichever is asked for. Later calls return the same
// objects, so a change made to one is seen by all its holders. None gives null.
MeshPtr Mesh::Primitive(PrimitiveType shape) {
  static const MeshPtr cube = MakeCube();
  static const MeshPtr sphere = MakeRound("Sphere", 0.0f);
  static const MeshPtr capsule = MakeRound("Capsule", 1.0f);
  switch (shape) {
    case PrimitiveType::Cube:
      return cube;
    case PrimitiveType::Sphere:
      return sphere;
    case PrimitiveType::Capsule:
      return capsule;
    case PrimitiveType::None:
      break;
  }
  return nullptr;
}

}  // namespace Engine
