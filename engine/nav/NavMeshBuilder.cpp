#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/internal/TileCache.h"

namespace Engine {
namespace {

// A larger grid is coarsened until it fits, so a huge level cannot exhaust memory.
constexpr double kMaxCells = 4.0e6;
// Within this of the world's origin floats step by 1/32768 or finer: small moves keep 1e-3 over thousands of frames.
constexpr float kNearOrigin = 256.0f;
// Neighbouring columns each tile sees, so its layers know their portals to the next tile.
constexpr int kTileBorder = 3;
// Polygon references have 22 bits for tile and polygon indices.
constexpr int kRefBits = 22;
constexpr int kMaxTileBits = 14;

struct RecastDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RecastDeleter>;

struct Soup {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;  // recast area: nav area + 1, 0 for not walkable
  std::vector<std::pair<int, int>> solids;  // first triangle and count of each closed shape

  int vertexCount() const { return static_cast<int>(verts.size() / 3); }
  int triangleCount() const { return static_cast<int>(areas.size()); }
  void AddVertex(Vector3 v) {
    verts.push_back(v.x);
    verts.push_back(v.y);
    verts.push_back(v.z);
  }
  const float* Vertex(int tri, int corner) const { return &verts[static_cast<size_t>(tris[tri * 3 + corner]) * 3]; }
};

// What a bake reads, byte for byte: the settings and the geometry as it is rasterised.
std::string BakeKey(const NavMeshBuildSettings& st, const Soup& soup) {
  std::string key;
  auto put = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), n); };
  const float settings[] = {st.agentRadius, st.agentHeight, st.agentClimb, st.agentSlope, st.voxelSize, st.minRegionArea};
  put(settings, sizeof settings);
  const size_t sizes[] = {soup.verts.size(), soup.tris.size(), soup.areas.size(), soup.solids.size()};
  put(sizes, sizeof sizes);
  put(soup.verts.data(), soup.verts.size() * sizeof(float));
  put(soup.tris.data(), soup.tris.size() * sizeof(int));
  put(soup.areas.data(), soup.areas.size());
  put(soup.solids.data(), soup.solids.size() * sizeof(std::pair<int, int>));
  return key;
}

// The last few meshes baked, by what they were baked from (the data is immutable and may be
// added to a world any number of times).
class KeptBakes {
 public:
  static std::shared_ptr<const NavMeshData> Find(const std::string& key) {
    std::lock_guard lock(mutex());
    for (const auto& [k, data] : list())
      if (k == key) return data;
    return nullptr;
  }
  static void Keep(std::string key, std::shared_ptr<const NavMeshData> data) {
    std::lock_guard lock(mutex());
    auto& kept = list();
    if (kept.size() >= kMost) kept.erase(kept.begin());
    kept.emplace_back(std::move(key), std::move(data));
  }

 private:
  static constexpr size_t kMost = 4;
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::pair<std::string, std::shared_ptr<const NavMeshData>>>& list() {
    static std::vector<std::pair<std::string, std::shared_ptr<const NavMeshData>>> kept;
    return kept;
  }
};

unsigned char RecastArea(int area) {
  if (area == NavMeshAreas::NotWalkable) return RC_NULL_AREA;
  if (area < 0 || area >= NavMeshAreas::Count) {
    Log::Warning("NavMeshBuilder: area " + std::to_string(area) + " is out of range; baked as walkable");
    area = NavMeshAreas::Walkable;
  }
  return static_cast<unsigned char>(area + 1);
}

void AddBox(Soup& soup, const NavMeshBuildSource& src, unsigned char area) {
  const int base = soup.vertexCount();
  const int firstTri = soup.triangleCount();
  const Vector3 h = src.size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    Vector3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    soup.AddVertex(src.transform.MultiplyPoint3x4(local));
  }
  // Two triangles per face; winding is irrelevant (walkability ignores the normal's sign).
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : kFaces) {
    for (int t : {f[0], f[1], f[2], f[0], f[2], f[3]}) soup.tris.push_back(base + t);
    soup.areas.push_back(area);
    soup.areas.push_back(area);
  }
  soup.solids.emplace_back(firstTri, 12);
}

// Spheres and capsules bake as octagonal prisms enclosing them, along `axis`, reaching
// `halfLength` from the centre to each end face.
void AddPrism(Soup& soup, Vector3 center, Vector3 axis, float halfLength, float radius, unsigned char area) {
  axis = axis.normalized();
  if (axis == Vector3::zero()) axis = Vector3::up();
  const Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3::up() : Vector3::right();
  const Vector3 u = Vector3::Cross(axis, helper).normalized();
  const Vector3 v = Vector3::Cross(axis, u);
  const float r = radius / std::cos(Mathf::PI / 8.0f);
  const int base = soup.vertexCount();
  const int firstTri = soup.triangleCount();
  for (int end = -1; end <= 1; end += 2)
    for (int k = 0; k < 8; ++k) {
      const float a = static_cast<float>(k) * Mathf::PI / 4.0f;
      soup.AddVertex(center + axis * (halfLength * static_cast<float>(end)) + (u * std::cos(a) + v * std::sin(a)) * r);
    }
  auto tri = [&](int a, int b, int c) {
    soup.tris.insert(soup.tris.end(), {base + a, base + b, base + c});
    soup.areas.push_back(area);
  };
  for (int k = 0; k < 8; ++k) {
    const int a = k, b = (k + 1) % 8;
    tri(a, b, b + 8);
    tri(a, b + 8, a + 8);
  }
  for (int k = 1; k < 7; ++k) {
    tri(0, k, k + 1);
    tri(8, 8 + k + 1, 8 + k);
  }
  soup.solids.emplace_back(firstTri, soup.triangleCount() - firstTri);
}

void AddSphere(Soup& soup, const NavMeshBuildSource& src, unsigned char area) {
  const float r = std::fabs(src.size.x) * 0.5f;
  AddPrism(soup, src.transform.MultiplyPoint3x4(Vector3::zero()), Vector3::up(), r, r, area);
}

void AddCapsule(Soup& soup, const NavMeshBuildSource& src, unsigned char area) {
  const float r = std::fabs(src.size.x) * 0.5f;
  const float half = std::max(std::fabs(src.size.y), 2.0f * r) * 0.5f;
  AddPrism(soup, src.transform.MultiplyPoint3x4(Vector3::zero()), src.transform.MultiplyVector(Vector3::up()), half,
           r, area);
}

// Surfaces alone leave a closed shape hollow, with a walkable floor inside it; fill every
// column the shape covers from its lowest to its highest point.
void FillSolid(rcContext& ctx, rcHeightfield& hf, const Soup& soup, std::pair<int, int> solid, int flagMergeThr) {
  float lo[3] = {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
  float hi[3] = {-Mathf::Infinity, -Mathf::Infinity, -Mathf::Infinity};
  for (int t = solid.first; t < solid.first + solid.second; ++t)
    for (int c = 0; c < 3; ++c) {
      rcVmin(lo, soup.Vertex(t, c));
      rcVmax(hi, soup.Vertex(t, c));
    }
  const int x0 = std::max(0, static_cast<int>(std::floor((lo[0] - hf.bmin[0]) / hf.cs)));
  const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((hi[0] - hf.bmin[0]) / hf.cs)));
  const int z0 = std::max(0, static_cast<int>(std::floor((lo[2] - hf.bmin[2]) / hf.cs)));
  const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((hi[2] - hf.bmin[2]) / hf.cs)));
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const float px = hf.bmin[0] + (static_cast<float>(x) + 0.5f) * hf.cs;
      const float pz = hf.bmin[2] + (static_cast<float>(z) + 0.5f) * hf.cs;
      float ylo = Mathf::Infinity, yhi = -Mathf::Infinity;
      for (int t = solid.first; t < solid.first + solid.second; ++t) {
        const float* a = soup.Vertex(t, 0);
        const float* b = soup.Vertex(t, 1);
        const float* c = soup.Vertex(t, 2);
        const float area2 = (b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2]);
        if (std::fabs(area2) < 1e-9f) continue;  // a vertical face
        const float w1 = ((px - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (pz - a[2])) / area2;
        const float w2 = ((b[0] - a[0]) * (pz - a[2]) - (px - a[0]) * (b[2] - a[2])) / area2;
        const float w0 = 1.0f - w1 - w2;
        if (w0 < -1e-5f || w1 < -1e-5f || w2 < -1e-5f) continue;
        const float y = a[1] * w0 + b[1] * w1 + c[1] * w2;
        ylo = std::min(ylo, y);
        yhi = std::max(yhi, y);
      }
      if (!(yhi > ylo)) continue;
      const float top = static_cast<float>(RC_SPAN_MAX_HEIGHT);
      const auto smin = static_cast<unsigned short>(std::clamp(std::floor((ylo - hf.bmin[1]) / hf.ch), 0.0f, top));
      const auto smax = static_cast<unsigned short>(std::clamp(std::ceil((yhi - hf.bmin[1]) / hf.ch), 0.0f, top));
      if (smax > smin) rcAddSpan(&ctx, hf, x, z, smin, smax, RC_NULL_AREA, flagMergeThr);
    }
}

void AddMesh(Soup& soup, const NavMeshBuildSource& src, unsigned char area) {
  const int n = static_cast<int>(src.vertices.size());
  if (src.indices.size() % 3 != 0) Log::Warning("NavMeshBuilder: a mesh source's index count is not a multiple of 3");
  const int base = soup.vertexCount();
  for (const Vector3& v : src.vertices) soup.AddVertex(src.transform.MultiplyPoint3x4(v));
  int dropped = 0;
  for (size_t i = 0; i + 2 < src.indices.size(); i += 3) {
    const int a = src.indices[i], b = src.indices[i + 1], c = src.indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
      ++dropped;
      continue;
    }
    soup.tris.push_back(base + a);
    soup.tris.push_back(base + b);
    soup.tris.push_back(base + c);
    soup.areas.push_back(area);
  }
  if (dropped) Log::Warning("NavMeshBuilder: dropped " + std::to_string(dropped) + " triangles with bad indices");
}

// Walkable when the face is flat enough, whichever way it is wound (level meshes are
// double-sided for physics, so they are here too).
void MarkSteep(Soup& soup, float slopeDegrees) {
  const float minNormalY = std::cos(slopeDegrees * Mathf::Deg2Rad);
  for (size_t t = 0; t < soup.areas.size(); ++t) {
    if (soup.areas[t] == RC_NULL_AREA) continue;
    const float* a = &soup.verts[soup.tris[t * 3] * 3];
    const float* b = &soup.verts[soup.tris[t * 3 + 1] * 3];
    const float* c = &soup.verts[soup.tris[t * 3 + 2] * 3];
    Vector3 e0(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    Vector3 e1(c[0] - a[0], c[1] - a[1], c[2] - a[2]);
    Vector3 n = Vector3::Cross(e0, e1).normalized();
    if (std::fabs(n.y) < minNormalY) soup.areas[t] = RC_NULL_AREA;
  }
}

bool Fail(const std::string& what) {
  Log::Error("NavMeshBuilder: " + what);
  return false;
}

// Spans the whole-level pass closed (eroded next to walls and edges, or in an island smaller
// than the minimum region) are closed in the height field the tiles are cut from.
void CloseDropped(const rcCompactHeightfield& chf, rcHeightfield& hf) {
  for (int z = 0; z < chf.height; ++z)
    for (int x = 0; x < chf.width; ++x) {
      const rcCompactCell& cell = chf.cells[x + z * chf.width];
      for (unsigned int i = cell.index, n = cell.index + cell.count; i < n; ++i) {
        if (chf.areas[i] != RC_NULL_AREA && chf.spans[i].reg != 0) continue;
        for (rcSpan* s = hf.spans[x + z * hf.width]; s; s = s->next)
          if (s->smax == chf.spans[i].y) s->area = RC_NULL_AREA;
      }
    }
}

// The tile cache layers of tile (tx, tz): its columns of the level's height field with a
// border of neighbouring columns, split into layers that do not overlap.
bool BuildTileLayers(rcContext& ctx, const rcConfig& cfg, const rcHeightfield& level, int tx, int tz,
                     NavDetail::StoredLayers& stored, std::vector<std::vector<unsigned char>>& out) {
  const int side = cfg.tileSize + 2 * cfg.borderSize;
  const int x0 = tx * cfg.tileSize - cfg.borderSize;
  const int z0 = tz * cfg.tileSize - cfg.borderSize;
  float tmin[3] = {cfg.bmin[0] + static_cast<float>(x0) * cfg.cs, cfg.bmin[1], cfg.bmin[2] + static_cast<float>(z0) * cfg.cs};
  float tmax[3] = {tmin[0] + static_cast<float>(side) * cfg.cs, cfg.bmax[1], tmin[2] + static_cast<float>(side) * cfg.cs};
  RcPtr<rcHeightfield> hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, side, side, tmin, tmax, cfg.cs, cfg.ch)) return Fail("out of memory for a tile");
  bool any = false;
  for (int z = 0; z < side; ++z)
    for (int x = 0; x < side; ++x) {
      const int lx = x0 + x, lz = z0 + z;
      if (lx < 0 || lz < 0 || lx >= level.width || lz >= level.height) continue;
      for (const rcSpan* s = level.spans[lx + lz * level.width]; s; s = s->next) {
        if (!rcAddSpan(&ctx, *hf, x, z, s->smin, s->smax, s->area, cfg.walkableClimb)) return Fail("out of memory for a tile");
        any |= s->area != RC_NULL_AREA;
      }
    }
  if (!any) return true;
  RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
    return Fail("building a tile's compact height field failed");
  hf.reset();
  RcPtr<rcHeightfieldLayerSet> lset(rcAllocHeightfieldLayerSet());
  if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset))
    return Fail("building a tile's layers failed");
  for (int i = 0; i < lset->nlayers; ++i) {
    const rcHeightfieldLayer& layer = lset->layers[i];
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = tx;
    header.ty = tz;
    header.tlayer = i;
    rcVcopy(header.bmin, layer.bmin);
    rcVcopy(header.bmax, layer.bmax);
    header.width = static_cast<unsigned char>(layer.width);
    header.height = static_cast<unsigned char>(layer.height);
    header.minx = static_cast<unsigned char>(layer.minx);
    header.maxx = static_cast<unsigned char>(layer.maxx);
    header.miny = static_cast<unsigned char>(layer.miny);
    header.maxy = static_cast<unsigned char>(layer.maxy);
    header.hmin = static_cast<unsigned short>(layer.hmin);
    header.hmax = static_cast<unsigned short>(layer.hmax);
    unsigned char* bytes = nullptr;
    int size = 0;
    if (dtStatusFailed(dtBuildTileCacheLayer(&stored, &header, layer.heights, layer.areas, layer.cons, &bytes, &size)))
      return Fail("packing a tile layer failed");
    out.emplace_back(bytes, bytes + size);
    dtFree(bytes);
  }
  return true;
}

}  // namespace

std::shared_ptr<const NavMeshData> NavMeshBuilder::BuildNavMeshData(const NavMeshBuildSettings& settings,
                                                                    const std::vector<NavMeshBuildSource>& sources) {
  if (!(settings.agentRadius >= 0) || !(settings.agentHeight > 0) || !(settings.agentClimb >= 0) ||
      !(settings.agentSlope >= 0) || !std::isfinite(settings.agentRadius + settings.agentHeight + settings.agentClimb +
                                                    settings.agentSlope)) {
    Fail("agent radius, height, climb and slope must be finite and not negative");
    return nullptr;
  }
  Soup soup;
  for (const NavMeshBuildSource& src : sources) {
    const unsigned char area = RecastArea(src.area);
    switch (src.shape) {
      case NavMeshBuildSourceShape::Box: AddBox(soup, src, area); break;
      case NavMeshBuildSourceShape::Sphere: AddSphere(soup, src, area); break;
      case NavMeshBuildSourceShape::Capsule: AddCapsule(soup, src, area); break;
      case NavMeshBuildSourceShape::Mesh: AddMesh(soup, src, area); break;
    }
  }
  if (soup.tris.empty()) {
    Log::Warning("NavMeshBuilder: no geometry to bake");
    return nullptr;
  }
  for (float f : soup.verts)
    if (!std::isfinite(f)) {
      Fail("geometry has a non-finite vertex");
      return nullptr;
    }
  MarkSteep(soup, std::clamp(settings.agentSlope, 0.0f, 89.9f));
  // The same geometry under the same settings bakes the same mesh: a battlefield loaded again
  // where it stood takes the kept one.
  std::string key = BakeKey(settings, soup);
  if (auto kept = KeptBakes::Find(key)) return kept;

  float bmin[3], bmax[3];
  rcCalcBounds(soup.verts.data(), soup.vertexCount(), bmin, bmax);
  // The mesh is baked and walked in its own space: far from the world's origin (a battlefield
  // stands 50000 out) world floats step by 1/256, so along each axis the mesh lies beyond
  // kNearOrigin its origin is the whole unit at its corner, where positions keep fine steps.
  // The shift is exact; a mesh near the world's origin keeps the world's space.
  Bounds worldBounds;
  worldBounds.SetMinMax(Vector3(bmin[0], bmin[1], bmin[2]), Vector3(bmax[0], bmax[1], bmax[2]));
  Vector3 origin;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(bmin[i]) >= kNearOrigin || std::fabs(bmax[i]) >= kNearOrigin) origin[i] = std::floor(bmin[i]);
  for (size_t i = 0; i < soup.verts.size(); ++i) soup.verts[i] -= origin[static_cast<int>(i % 3)];
  for (int i = 0; i < 3; ++i) {
    bmin[i] -= origin[i];
    bmax[i] -= origin[i];
  }

  float cs = settings.voxelSize > 0 && std::isfinite(settings.voxelSize) ? settings.voxelSize : std::clamp(settings.agentRadius / 3.0f, 0.05f, 0.5f);
  const double areaXZ = double(bmax[0] - bmin[0]) * double(bmax[2] - bmin[2]);
  while (areaXZ / (double(cs) * cs) > kMaxCells) cs *= 1.25f;
  const float ch = std::max(cs * 0.5f, 0.01f);

  rcConfig cfg{};
  cfg.cs = cs;
  cfg.ch = ch;
  cfg.walkableSlopeAngle = settings.agentSlope;
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(settings.agentHeight / ch)));
  cfg.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cs));
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = static_cast<int>(std::max(0.0f, settings.minRegionArea) / (cs * cs));
  cfg.mergeRegionArea = 400;
  cfg.tileSize = NavDetail::kTileCells;
  cfg.borderSize = kTileBorder;
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  // Geometry without extent along x or z (a lone upright quad) still gets one column of cells.
  cfg.bmax[0] = std::max(cfg.bmax[0], cfg.bmin[0] + cfg.cs);
  cfg.bmax[2] = std::max(cfg.bmax[2], cfg.bmin[2] + cfg.cs);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  // The whole level is voxelised, filtered and eroded at once, and small islands dropped, so
  // tiles agree at their seams; then each tile's columns become tile cache layers.
  rcContext ctx(false);
  RcPtr<rcHeightfield> hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    Fail("out of memory for the height field");
    return nullptr;
  }
  if (!rcRasterizeTriangles(&ctx, soup.verts.data(), soup.vertexCount(), soup.tris.data(), soup.areas.data(),
                            soup.triangleCount(), *hf, cfg.walkableClimb)) {
    Fail("rasterising failed");
    return nullptr;
  }
  for (const auto& solid : soup.solids) FillSolid(ctx, *hf, soup, solid, cfg.walkableClimb);
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
  {
    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
      Fail("building the compact height field failed");
      return nullptr;
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
      Fail("building regions failed");
      return nullptr;
    }
    CloseDropped(*chf, *hf);
  }

  auto baked = std::make_shared<NavDetail::BakedTiles>();
  baked->tilesX = (cfg.width + cfg.tileSize - 1) / cfg.tileSize;
  baked->tilesZ = (cfg.height + cfg.tileSize - 1) / cfg.tileSize;
  NavDetail::StoredLayers stored;
  for (int tz = 0; tz < baked->tilesZ; ++tz)
    for (int tx = 0; tx < baked->tilesX; ++tx)
      if (!BuildTileLayers(ctx, cfg, *hf, tx, tz, stored, baked->layers)) return nullptr;
  hf.reset();
  if (baked->layers.empty()) {
    Log::Warning("NavMeshBuilder: nothing walkable in the baked geometry");
    return nullptr;
  }

  const int layerCount = static_cast<int>(baked->layers.size());
  const int tileBits = static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned int>(layerCount))));
  if (tileBits > kMaxTileBits) {
    Fail("too many tiles (" + std::to_string(layerCount) + "); raise the voxel size");
    return nullptr;
  }
  dtTileCacheParams& tc = baked->cache;
  rcVcopy(tc.orig, cfg.bmin);
  tc.cs = cfg.cs;
  tc.ch = cfg.ch;
  tc.width = cfg.tileSize;
  tc.height = cfg.tileSize;
  tc.walkableHeight = settings.agentHeight;
  tc.walkableRadius = settings.agentRadius;
  tc.walkableClimb = settings.agentClimb;
  tc.maxSimplificationError = cfg.maxSimplificationError;
  tc.maxTiles = 1 << tileBits;
  tc.maxObstacles = NavDetail::kMaxObstaclePieces;
  dtNavMeshParams& mp = baked->mesh;
  rcVcopy(mp.orig, cfg.bmin);
  mp.tileWidth = static_cast<float>(cfg.tileSize) * cfg.cs;
  mp.tileHeight = mp.tileWidth;
  mp.maxTiles = 1 << tileBits;
  mp.maxPolys = 1 << (kRefBits - tileBits);

  // Build the tiles once with no obstacles: they are what a world adds, and the check that
  // Detour takes the layers.
  int polygons = 0, mostPolygons = 0;
  {
    NavDetail::TileMesh live;
    const char* why = nullptr;
    if (!live.Open(*baked, true, &why)) {
      Fail(std::string("making tiles failed: ") + why);
      return nullptr;
    }
    const dtNavMesh& mesh = *live.mesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
      const dtMeshTile* tile = mesh.getTile(i);
      if (!tile || !tile->header || tile->dataSize <= 0) continue;
      polygons += tile->header->polyCount;
      mostPolygons = std::max(mostPolygons, tile->header->polyCount);
      baked->tiles.emplace_back(tile->data, tile->data + tile->dataSize);
    }
    baked->scratchBytes = live.scratch.highWater();
  }
  if (polygons == 0) {
    Log::Warning("NavMeshBuilder: nothing walkable in the baked geometry");
    return nullptr;
  }
  // Obstacles cut tiles into more polygons; keep room for that.
  if (mostPolygons * 4 > mp.maxPolys) {
    Fail("too many polygons in one tile (" + std::to_string(mostPolygons) + "); raise the voxel size");
    return nullptr;
  }

  auto data = std::make_shared<NavMeshData>();
  data->baked_ = std::move(baked);
  data->bounds_ = worldBounds;
  data->origin_ = origin;
  data->polygonCount_ = polygons;
  data->tileCount_ = static_cast<int>(data->baked_->tiles.size());
  data->settings_ = settings;
  KeptBakes::Keep(std::move(key), data);
  return data;
}

}  // namespace Engine
