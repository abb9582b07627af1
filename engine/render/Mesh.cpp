#include "engine/render/Mesh.h"

#include <string>

#include "engine/core/Log.h"

namespace Engine {
namespace {
const std::vector<int> kNoTriangles;
const std::vector<Vector2> kNoUVs;
}  // namespace

bool Mesh::CheckStream(size_t size, const char* what) const {
  if (size == 0 || size == vertices_.size()) return true;
  Log::Error("Mesh '" + name + "': " + what + " has " + std::to_string(size) + " entries for " +
             std::to_string(vertices_.size()) + " vertices");
  return false;
}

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

void Mesh::DropOtherStreams(size_t n) {
  // Streams of another length no longer describe these vertices.
  if (normals_.size() != n) normals_.clear();
  for (auto& u : uv_)
    if (u.size() != n) u.clear();
  if (colors_.size() != n) colors_.clear();
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
  if (!CheckVertices(vertices.size())) return;
  const size_t n = vertices.size();
  vertices_ = std::move(vertices);
  DropOtherStreams(n);
  RecalculateBounds();
}

void Mesh::CopyVertices(std::span<const Vector3> vertices) {
  if (!CheckVertices(vertices.size())) return;
  vertices_.assign(vertices.begin(), vertices.end());
  DropOtherStreams(vertices.size());
  RecalculateBounds();
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
  if (CheckStream(normals.size(), "normals")) normals_ = std::move(normals);
}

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

void Mesh::SetSubMeshCount(int count) {
  if (count < 0) {
    Log::Error("Mesh '" + name + "': negative sub-mesh count");
    return;
  }
  subMeshes_.resize(static_cast<size_t>(count));
}

std::vector<int> Mesh::triangles() const {
  std::vector<int> out;
  for (auto& s : subMeshes_) out.insert(out.end(), s.begin(), s.end());
  return out;
}

void Mesh::SetTriangles(std::vector<int> triangles) {
  subMeshes_.resize(1);
  SetTriangles(std::move(triangles), 0);
}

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
      for (size_t k = 0; k < 3; ++k) n[static_cast<size_t>(s[t + k])] += face;
    }
  }
  for (auto& v : n) v.Normalize();
  normals_ = std::move(n);
}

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
  if (!keepVertexLayout) subMeshes_.assign(1, {});
  bounds_ = Bounds();
}

}  // namespace Engine
