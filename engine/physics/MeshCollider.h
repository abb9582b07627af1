#pragma once
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

namespace Engine {

// Triangles in local space: three vertex indices per triangle.
struct TriangleMesh {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;

  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

// Static triangle mesh for level geometry (not convex, not for moving bodies). Contacts and
// closest points are on its surface. Rays and casts hit front faces only: the side that
// Cross(b - a, c - a) of a triangle (a, b, c) points to.
class MeshCollider : public Collider {
 public:
  using Extends = Engine::Extends<MeshCollider, Collider>;
  ColliderShape shape() const override { return ColliderShape::Mesh; }

  const TriangleMesh& mesh() const { return mesh_; }
  const std::vector<Vector3>& vertices() const { return mesh_.vertices; }
  const std::vector<int>& triangles() const { return mesh_.triangles; }
  // Indices out of range or a count not a multiple of 3 are logged; the bad triangles are dropped.
  void SetMesh(TriangleMesh mesh);

 private:
  TriangleMesh mesh_;
};

}  // namespace Engine
