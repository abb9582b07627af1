/*
 * Turns baked layers and tiles into a live Detour navigation mesh and tile cache, and supplies the
 * three helpers the cache calls while it rebuilds tiles: working memory, layer storage and polygon
 * flags. TileMesh::Open copies the baked bytes into Detour's allocator, because both objects free
 * their tiles themselves. It also hands the cache pointers to its own scratch, stored and flags
 * members, so a TileMesh must stay at one address while its cache lives.
 */
#include "engine/nav/internal/TileCache.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>

#include <algorithm>
#include <cstring>

namespace Engine::NavDetail {
namespace {

constexpr size_t kAlign = 16;

// A copy of `bytes` in Detour's memory, for a mesh or cache that frees it.
unsigned char* DetourCopy(const std::vector<unsigned char>& bytes) {
  auto* p = static_cast<unsigned char*>(dtAlloc(bytes.size(), DT_ALLOC_PERM));
  if (p) std::memcpy(p, bytes.data(), bytes.size());
  return p;
}

}  // namespace

// ------------------------------------------------------------------ scratch

void TileScratch::Reserve(size_t bytes) {
  if (bytes > buffer_.size()) buffer_.resize((bytes + kAlign - 1) / kAlign * kAlign);
}

void TileScratch::reset() {
  // Grows only between builds, when nothing of the buffer is in use.
  Reserve(high_);
  top_ = 0;
}

// Rounds the size up to a multiple of 16, so 20 bytes take 32 and the next block stays aligned.
// high_ is raised before the fit is tested, so a request that spills to the heap still counts when
// reset() next grows the buffer.
void* TileScratch::alloc(size_t size) {
  size = (size + kAlign - 1) / kAlign * kAlign;
  high_ = std::max(high_, top_ + size);
  if (top_ + size <= buffer_.size()) {
    void* p = buffer_.data() + top_;
    top_ += size;
    return p;
  }
  return dtAlloc(size, DT_ALLOC_TEMP);
}

void TileScratch::free(void* ptr) {
  // Blocks inside the buffer are left alone, since reset() reclaims them together; only pointers
  // from the heap fallback go to dtFree.
  const auto* p = static_cast<const unsigned char*>(ptr);
  if (p && (p < buffer_.data() || p >= buffer_.data() + buffer_.size())) dtFree(ptr);
}

// ------------------------------------------------------------------ layers and flags

dtStatus StoredLayers::compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                                int maxCompressedSize, int* compressedSize) {
  // The sign is tested first because a negative size cast to size_t would ask memcpy for a huge
  // copy.
  if (bufferSize < 0 || bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
  *compressedSize = bufferSize;
  return DT_SUCCESS;
}

dtStatus StoredLayers::decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer,
                                  int maxBufferSize, int* bufferSize) {
  if (compressedSize < 0 || compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
  *bufferSize = compressedSize;
  return DT_SUCCESS;
}

unsigned short FlagsOfArea(unsigned char area) {
  // Recast areas are nav areas + 1; anything else walkable reads as "Walkable".
  if (area == 0) return 0;
  // Area 1 gives 1 << 0 = 1 and area 16 gives 1 << 15, the top bit of a 16-bit flag word; areas
  // from 17 up fall back to 1.
  return static_cast<unsigned short>(area <= 16 ? 1u << (area - 1) : 1u);
}

void AreaFlags::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
  for (int i = 0; i < params->polyCount; ++i) polyFlags[i] = FlagsOfArea(polyAreas[i]);
}

// ------------------------------------------------------------------ opening a bake

bool TileMesh::Open(const BakedTiles& baked, bool buildTiles, const char** what) {
  const char* unused = nullptr;
  if (!what) what = &unused;
  scratch.Reserve(baked.scratchBytes);
  mesh.reset(dtAllocNavMesh());
  cache.reset(dtAllocTileCache());
  if (!mesh || !cache) {
    *what = "out of memory";
    return false;
  }
  if (dtStatusFailed(mesh->init(&baked.mesh))) {
    *what = "the navigation mesh refused its parameters";
    return false;
  }
  if (dtStatusFailed(cache->init(&baked.cache, &scratch, &stored, &flags))) {
    *what = "the tile cache refused its parameters";
    return false;
  }
  for (const auto& layer : baked.layers) {
    unsigned char* data = DetourCopy(layer);
    if (!data) {
      *what = "out of memory";
      return false;
    }
    // On success the cache owns data and frees it later; on failure it takes nothing, so the copy
    // is freed here.
    if (dtStatusFailed(cache->addTile(data, static_cast<int>(layer.size()), DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
      dtFree(data);
      *what = "a tile cache layer is damaged";
      return false;
    }
  }
  if (buildTiles) {
    for (int tz = 0; tz < baked.tilesZ; ++tz)
      for (int tx = 0; tx < baked.tilesX; ++tx)
        if (dtStatusFailed(cache->buildNavMeshTilesAt(tx, tz, mesh.get()))) {
          *what = "building a navigation tile failed";
          return false;
        }
    return true;
  }
  for (const auto& tile : baked.tiles) {
    unsigned char* data = DetourCopy(tile);
    if (!data) {
      *what = "out of memory";
      return false;
    }
    // Ownership passes to the mesh in the same way, only on success.
    if (dtStatusFailed(mesh->addTile(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      *what = "a navigation tile is damaged";
      return false;
    }
  }
  return true;
}

}  // namespace Engine::NavDetail
