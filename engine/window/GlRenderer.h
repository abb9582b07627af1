#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/CanvasBatch.h"

namespace Engine {

class Camera;
class Canvas;
class Mesh;
class Renderer;

// A shape the game asks to see where it has no mesh of its own (characters, enemies): a unit
// box (-0.5..0.5) or a capsule of radius 0.5 standing from y 0 to 2, placed by `model`.
struct ScenePrimitive {
  enum class Shape { Box, Capsule };
  Shape shape = Shape::Capsule;
  Matrix4x4 model = Matrix4x4::identity();
  Color color = Color::white();
  int layer = 0;  // drawn by the cameras whose culling mask holds it
};

struct RenderStats {
  int drawCalls = 0;  // glDraw* calls of the frame (mask shapes included)
  int canvases = 0;
  int uploads = 0;    // canvas buffers and textures sent to the GPU this frame
};

// The OpenGL 3.3 core renderer (entry points through libepoxy; needs a current context). It
// reads what the engine keeps: cameras in their render order, each drawing the scene (mesh
// renderers, the given primitives) and the canvases seen through it, then the overlay canvases
// by sorting order. Canvases draw from their draw lists as GPU batches (CanvasBatch), textures
// by TextureRegistry handle. It changes nothing in the world.
class GlRenderer {
 public:
  static std::unique_ptr<GlRenderer> Create(std::string& why);
  ~GlRenderer();

  void RenderFrame(int width, int height, std::span<const ScenePrimitive> scene);
  // One canvas's list with a world-to-clip matrix (used by RenderFrame; tests).
  void DrawCanvas(const Canvas& canvas, const Matrix4x4& worldToClip);
  const RenderStats& stats() const { return stats_; }
  // Framebuffers held for render textures (freed the frame after their texture is released).
  int renderTargetCount() const { return static_cast<int>(targets_.size()); }

 private:
  struct GpuCanvas {
    CanvasBatch batch;
    unsigned vao = 0, vbo = 0, ebo = 0;
    std::uint64_t uploaded = 0;
    bool seen = false;
  };
  struct GpuTexture {
    unsigned id = 0;
    std::string name;
    std::uint64_t version = 0;
  };
  // A render texture's framebuffer: its colour is what raw images showing it sample.
  struct GpuTarget {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
  };
  GlRenderer() = default;
  bool Init(std::string& why);
  void BindTexture(int handle);
  // Draws one camera's clear, scene and canvases into the bound framebuffer.
  void DrawCamera(const Camera& camera, std::span<const ScenePrimitive> scene);
  const GpuTarget* Target(int handle, int width, int height);
  void DrawScene(const Camera& camera, const Matrix4x4& worldToClip, std::span<const ScenePrimitive> scene);
  void DrawMesh(const GpuMesh& mesh, const Matrix4x4& model, const Matrix4x4& worldToClip, const Color& color);
  GpuMesh Upload(const std::vector<float>& positionsNormals, const std::vector<std::uint32_t>& indices);

  unsigned uiProgram_ = 0, litProgram_ = 0;
  int uiMatrix_ = -1, uiClip_ = -1, uiClipOn_ = -1, uiAlphaTest_ = -1;
  int litMatrix_ = -1, litModel_ = -1, litColor_ = -1;
  unsigned white_ = 0;
  std::unordered_map<int, GpuCanvas> canvases_;  // by canvas instance id
  std::unordered_map<int, GpuTexture> textures_;  // by registry handle
  std::unordered_map<int, GpuTarget> targets_;    // render textures, by registry handle
  std::unordered_set<std::string> looked_;  // textures whose content image was looked for
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  GpuMesh box_, capsule_;
  // Particles (a camera-facing quad per playing system) and trails (a ribbon along the points),
  // unlit, blended over the scene.
  void DrawEffects(const Camera& camera, const Matrix4x4& worldToClip, const std::vector<Renderer*>& visible);
  std::vector<GpuVertex> effects_;
  std::vector<std::uint32_t> effectIndices_;
  unsigned effectVao_ = 0, effectVbo_ = 0, effectEbo_ = 0;
  // Storage kept between frames: a steady frame allocates nothing.
  std::vector<Canvas*> order_;
  std::vector<Camera*> cameras_;
  std::vector<Renderer*> visible_;
  std::vector<int> captures_;
  RenderStats stats_;
};

}  // namespace Engine
