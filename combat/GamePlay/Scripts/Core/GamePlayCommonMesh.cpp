/*
 * Builds the side walls of a box as a mesh, without floor or lid: a strip of bottom and top vertex
 * pairs runs round the four corners and back to the first.
 */
#include <memory>
#include <vector>

#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"

namespace Ravik::GamePlay {

Engine::MeshPtr GamePlayCommon::GenerateAreaBlockMesh(float width, float depth, float height,
                                                     bool heightBasedUniformUV) {
  const float w = width, d = depth, h = height;
  std::vector<Engine::Vector3> v = {{0, 0, 0}, {0, h, 0}, {w, 0, 0}, {w, h, 0}, {w, 0, d},
                                    {w, h, d}, {0, 0, d}, {0, h, d}, {0, 0, 0}, {0, h, 0}};
  // Moves the box from 0..w and 0..d to centre it on the origin; the base stays at y = 0.
  for (auto& p : v) {
    p.x -= w / 2;
    p.z -= d / 2;
  }
  // Pairs of bottom and top vertices; 8 and 9 repeat 0 and 1 to close the texture seam.
  float u[5] = {0, 1, 2, 3, 4};
  if (heightBasedUniformUV) {
    // Width 4, depth 2 and height 2 give u = 0, 2, 3, 5, 6, so the texture keeps its proportions
    // on walls of different length.
    const float ws = w / h, ds = d / h;
    u[1] = ws;
    u[2] = ws + ds;
    u[3] = 2 * ws + ds;
    u[4] = 2 * ws + 2 * ds;
  }
  std::vector<Engine::Vector2> uv;
  uv.reserve(10);
  for (float x : u) {
    uv.emplace_back(x, 0.0f);
    uv.emplace_back(x, 1.0f);
  }
  auto mesh = std::make_shared<Engine::Mesh>();
  mesh->SetVertices(std::move(v));
  mesh->SetUV(std::move(uv));
  mesh->SetTriangles({0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4, 4, 5, 6, 5, 7, 6, 6, 7, 8, 7, 9, 8});
  mesh->RecalculateNormals();
  return mesh;
}

}  // namespace Ravik::GamePlay
