#pragma once
// Internal to engine/nav: baked tiles and the Detour tile cache that rebuilds them around
// obstacles. Nothing outside the navigation sources includes this.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace Engine::NavDetail {

struct MeshDeleter {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
};

// Side of a tile in cells.
inline constexpr int kTileCells = 48;
// Obstacle boxes one tile cache holds (large obstacles take several).
inline constexpr int kMaxObstaclePieces = 512;

// What a bake leaves: the tile cache layers and the navigation tiles made from them with no
// obstacles, on a grid of tilesX x tilesZ tiles from cache.orig.
struct BakedTiles {
  dtTileCacheParams cache{};
  dtNavMeshParams mesh{};
  int tilesX = 0, tilesZ = 0;
  std::vector<std::vector<unsigned char>> layers;  // compressed tile cache layers
  std::vector<std::vector<unsigned char>> tiles;   // navigation tiles
  size_t scratchBytes = 0;                         // working memory one tile build needed
};

// Working memory of tile builds: one buffer reused by every build. A build that needs more
// borrows from the heap, and the buffer grows to that size before the next build.
class TileScratch final : public dtTileCacheAlloc {
 public:
  void Reserve(size_t bytes);
  size_t highWater() const { return high_; }

  void reset() override;
  void* alloc(size_t size) override;
  void free(void* ptr) override;

 private:
  std::vector<unsigned char> buffer_;
  size_t top_ = 0;
  size_t high_ = 0;
};

// Layers are kept as they are: compressing copies them, so do decompressing.
class StoredLayers final : public dtTileCacheCompressor {
 public:
  int maxCompressedSize(int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed, int maxCompressedSize,
                    int* compressedSize) override;
  dtStatus decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer, int maxBufferSize,
                      int* bufferSize) override;
};

// Polygon flags of built tiles: 1 << area, as the bake labels them.
class AreaFlags final : public dtTileCacheMeshProcess {
 public:
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

// Flags of a polygon of recast area `area` (nav area + 1).
unsigned short FlagsOfArea(unsigned char area);

// A baked mesh made live: the navigation mesh and the tile cache that rebuilds its tiles.
struct TileMesh {
  TileScratch scratch;
  StoredLayers stored;
  AreaFlags flags;
  std::unique_ptr<dtTileCache, MeshDeleter> cache;
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh;

  // Sets both up from `baked`. With `buildTiles` the navigation tiles are built from the
  // layers now (as the bake does), else the baked ones are added. False when Detour refuses
  // the data or runs out of memory; `what` then says why.
  bool Open(const BakedTiles& baked, bool buildTiles, const char** what);
};

}  // namespace Engine::NavDetail
