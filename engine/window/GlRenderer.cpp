/*
 * Draws a frame with OpenGL from the engine's cameras, canvases and scene objects. Create builds
 * two shader programs, one textured and one lit, and yields null if either fails. RenderFrame
 * sorts the canvases once, draws the cameras that fill render textures, then those for the window,
 * then overlays, and last reads back requested pixels. A camera draws opaque geometry with depth
 * testing, then translucent effects, then its canvases without depth testing. Textures, canvas
 * buffers and render targets persist between frames and are refilled when their version or size
 * changes. The GL context must be current throughout, destruction included.
 */
#include "engine/window/GlRenderer.h"

#include <cstddef>

#include <epoxy/gl.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ContentFile.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureRegistry.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace Engine {
namespace {

// The vertex layout of the bound array: position, colour (bytes, normalised), uv.
void DescribeGpuVertex() {
  // The vertex array and its vertex buffer must both be bound before this runs: each pointer call
  // records the buffer bound at that moment into the bound array. The locations 0 to 2 match the
  // layout qualifiers in kUiVertex.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex),
                        reinterpret_cast<void*>(offsetof(GpuVertex, r)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, u)));
}

// Passes the untransformed x and y on as vWorld, so the fragment stage can clip in the same units
// as the vertices, whichever matrix places them on screen.
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uMatrix;
out vec4 vColor;
out vec2 vUv;
out vec2 vWorld;
void main() {
  vColor = aColor;
  vUv = aUv;
  vWorld = aPos.xy;
  gl_Position = uMatrix * vec4(aPos, 1.0);
})";

// Clips per pixel against uClip, held as xMin, yMin, xMax, yMax, and pixels exactly on an edge are
// kept. The alpha test matters while masks are drawn: a discarded pixel leaves the stencil alone,
// so a mask takes the shape of its image and not of its quad.
const char* kUiFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
in vec2 vWorld;
uniform sampler2D uTexture;
uniform vec4 uClip;
uniform int uClipOn;
uniform int uAlphaTest;
out vec4 outColor;
void main() {
  if (uClipOn != 0 && (vWorld.x < uClip.x || vWorld.y < uClip.y || vWorld.x > uClip.z || vWorld.y > uClip.w)) discard;
  vec4 c = vColor * texture(uTexture, vUv);
  if (uAlphaTest != 0 && c.a <= 0.001) discard;
  outColor = c;
})";

// Normals are rotated by the model matrix without its translation; their length may change with
// scale, which the fragment stage undoes by normalising.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMatrix;
uniform mat4 uModel;
out vec3 vNormal;
void main() {
  vNormal = mat3(uModel) * aNormal;
  gl_Position = uMatrix * uModel * vec4(aPos, 1.0);
})";

const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
uniform vec4 uColor;
out vec4 outColor;
void main() {
  vec3 n = normalize(vNormal);
  float light = 0.45 + 0.55 * max(dot(n, normalize(vec3(0.4, 0.9, -0.3))), 0.0);
  outColor = vec4(uColor.rgb * light, uColor.a);
})";

// Returns the shader's name, or 0 with the compiler's message in `why`. The message is cut to what
// fits the 1024-byte buffer, and a failed shader is deleted here so the caller has nothing to
// release.
unsigned Compile(GLenum type, const char* source, std::string& why) {
  unsigned s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    why = std::string("shader did not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Builds a program from two sources; 0 means failure, with the reason in `why`. The fragment
// shader is not tried when the vertex shader failed, so `why` keeps the first error.
unsigned Link(const char* vs, const char* fs, std::string& why) {
  unsigned v = Compile(GL_VERTEX_SHADER, vs, why);
  unsigned f = v ? Compile(GL_FRAGMENT_SHADER, fs, why) : 0;
  if (!f) {
    if (v) glDeleteShader(v);
    return 0;
  }
  unsigned p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // GL only marks an attached shader for deletion, so the program keeps working and the shaders go
  // when it is deleted.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    why = "shader program did not link";
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Appends one vertex as six floats, position then normal; Upload's 24-byte stride and the division
// by 6 in BoxGeometry depend on this layout.
void Push(std::vector<float>& out, Vector3 p, Vector3 n) {
  out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

// A unit cube centred on the origin, four vertices per face (24 in all, 36 indices). Corners are
// not shared between faces, since each face needs its own flat normal.
void BoxGeometry(std::vector<float>& v, std::vector<std::uint32_t>& idx) {
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& n : normals) {
    // Two axes across the face.
    Vector3 a = std::abs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    // For the normal (1, 0, 0), a is (0, 1, 0) and b is (0, 0, 1). The choice of a avoids an axis
    // parallel to the normal, for which the cross product would be zero and the face would
    // collapse.
    Vector3 b = Vector3::Cross(n, a);
    const auto base = static_cast<std::uint32_t>(v.size() / 6);
    for (int i = 0; i < 4; ++i) {
      // Walks the corners in a circle: (-,-), (+,-), (+,+), (-,+) along a and b. The two triangles
      // 0-1-2 and 0-2-3 cover the face only because of this order.
      const float sa = (i == 1 || i == 2) ? 0.5f : -0.5f, sb = (i >= 2) ? 0.5f : -0.5f;
      Push(v, n * 0.5f + a * sa + b * sb, n);
    }
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

// Radius 0.5, from y 0 to 2: a cylinder between two half spheres.
void CapsuleGeometry(std::vector<float>& v, std::vector<std::uint32_t>& idx) {
  // Gives 2 * 9 = 18 rows of 17 vertices. The first and last vertex of a row share a position, so
  // the strip closes without wrapping the index.
  constexpr int kSlices = 16, kRings = 8;  // rings per half sphere
  constexpr float kPi = 3.14159265f;
  int rows = 0;
  for (int half = 0; half < 2; ++half)
    for (int r = 0; r <= kRings; ++r, ++rows) {
      // The angle runs from -90 to 0 degrees in the lower half and from 0 to 90 in the upper. The
      // equator appears twice, at y 0.5 (row 8) and y 1.5 (row 9), and the strip joining those two
      // rows is the cylinder's wall.
      const float phi = half == 0 ? -kPi / 2 + (kPi / 2) * r / kRings : (kPi / 2) * r / kRings;
      const float y = std::sin(phi) * 0.5f + (half == 0 ? 0.5f : 1.5f);
      const float ring = std::cos(phi) * 0.5f;
      for (int s = 0; s <= kSlices; ++s) {
        const float th = 2 * kPi * s / kSlices;
        const Vector3 n{std::cos(th) * std::cos(phi), std::sin(phi), std::sin(th) * std::cos(phi)};
        Push(v, {std::cos(th) * ring, y, std::sin(th) * ring}, n);
      }
    }
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < kSlices; ++s) {
      // a is a vertex and b the one above it in the next row, 17 further on. With r = 1 and s = 2,
      // a is 19 and b is 36, and the square becomes triangles 19-36-20 and 20-36-37.
      const auto a = static_cast<std::uint32_t>(r * (kSlices + 1) + s), b = a + kSlices + 1;
      idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}

// An atlas's pixels: the PNG beside its JSON under the content's resources ("UI/Atlas/Common"
// reads resources/UI/Atlas/Common.png). False (drawn white) when there is none or it is bad.
bool LoadContentImage(int handle, const std::string& name) {
  // A file that cannot be read returns false without a log line here, while one that is read but
  // does not decode is logged. Decoding is forced to four channels, so the size handed to the
  // registry is w * h * 4 whatever the PNG holds.
  std::string bytes, error;
  const auto status = ContentFile::Read(Assets::ContentRoot(), "resources/" + name + ".png", name, bytes, error);
  if (status != ContentFile::Status::Ok) return false;
  int w = 0, h = 0, channels = 0;
  stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                      &w, &h, &channels, 4);
  if (!px) {
    Log::Warning("Texture \"" + name + "\": its PNG does not decode (" +
                 (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + "); drawn white");
    return false;
  }
  // Rows from the bottom, as uvs run.
  std::vector<std::uint8_t> rows(static_cast<size_t>(w) * h * 4);
  const size_t stride = static_cast<size_t>(w) * 4;
  // The decoder gives the top row first, so row y is taken from h - 1 - y: with h = 4, row 0 comes
  // from source row 3.
  for (int y = 0; y < h; ++y) std::copy_n(px + (h - 1 - y) * stride, stride, rows.data() + y * stride);
  stbi_image_free(px);
  return TextureRegistry::SetPixels(handle, w, h, 4, rows.data(), rows.size());
}

// The camera a canvas is seen through; null for an overlay.
const Camera* CanvasCamera(const Canvas* c) {
  // A nested canvas follows its root's render mode and camera. A root that is not an overlay but
  // has no camera set also gives null, and RenderFrame then draws it with the overlays unless it
  // is in world space.
  const Canvas* root = c->rootCanvas() ? c->rootCanvas() : c;
  if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  return root->worldCamera.get();
}

// Alpha has its own source factor of one so that coverage adds up in render textures. Drawing
// alpha 0.5 over an opaque pixel gives 0.5 + 1 * 0.5 = 1; with the colour factors it would give
// 0.75 and leave a hole in the result.
void Blend() {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Maps one world unit to one pixel with the origin at the bottom left. The wide depth range keeps
// canvas elements with large z offsets from being cut off.
Matrix4x4 PixelOrtho(float w, float h) { return Matrix4x4::Ortho(0, w, 0, h, -100000.0f, 100000.0f); }

}  // namespace

// When Init fails, the half-built renderer is destroyed on return, which releases whatever it had
// already made.
std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& why) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  if (!r->Init(why)) return nullptr;
  return r;
}

// Must succeed before anything is drawn. The second program is linked only if the first was, so a
// non-zero litProgram_ means both exist. Uniform locations stay fixed once a program is linked and
// are looked up just once.
bool GlRenderer::Init(std::string& why) {
  uiProgram_ = Link(kUiVertex, kUiFragment, why);
  litProgram_ = uiProgram_ ? Link(kLitVertex, kLitFragment, why) : 0;
  if (!litProgram_) return false;
  uiMatrix_ = glGetUniformLocation(uiProgram_, "uMatrix");
  uiClip_ = glGetUniformLocation(uiProgram_, "uClip");
  uiClipOn_ = glGetUniformLocation(uiProgram_, "uClipOn");
  uiAlphaTest_ = glGetUniformLocation(uiProgram_, "uAlphaTest");
  litMatrix_ = glGetUniformLocation(litProgram_, "uMatrix");
  litModel_ = glGetUniformLocation(litProgram_, "uModel");
  litColor_ = glGetUniformLocation(litProgram_, "uColor");
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const std::uint8_t px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  // The default minifying filter expects mipmaps; without this the one-level texture would be
  // incomplete and would not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  std::vector<float> v;
  std::vector<std::uint32_t> i;
  BoxGeometry(v, i);
  box_ = Upload(v, i);
  v.clear();
  i.clear();
  CapsuleGeometry(v, i);
  capsule_ = Upload(v, i);
  return true;
}

// Releases every GL object held, so the context must still be current. GL ignores a name of 0 in
// these delete calls, which covers buffers that were never generated.
GlRenderer::~GlRenderer() {
  for (auto& [id, c] : canvases_) {
    glDeleteVertexArrays(1, &c.vao);
    glDeleteBuffers(1, &c.vbo);
    glDeleteBuffers(1, &c.ebo);
  }
  for (auto& [h, t] : textures_) glDeleteTextures(1, &t.id);
  for (auto& [h, t] : targets_) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
  }
  auto drop = [](GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  };
  for (auto& [p, m] : meshes_) drop(m);
  drop(box_);
  drop(capsule_);
  glDeleteVertexArrays(1, &effectVao_);
  glDeleteBuffers(1, &effectVbo_);
  glDeleteBuffers(1, &effectEbo_);
  glDeleteTextures(1, &white_);
  glDeleteProgram(uiProgram_);
  glDeleteProgram(litProgram_);
}

// Makes a static mesh from Push's interleaved floats and its triangle indices. The vertex array is
// bound first because it records both the attribute pointers and the element buffer, so DrawMesh
// needs to bind nothing else.
GlRenderer::GpuMesh GlRenderer::Upload(const std::vector<float>& v, const std::vector<std::uint32_t>& idx) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ebo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
  // Unbinding the array before anything else binds an element buffer keeps that later binding from
  // replacing this mesh's.
  glBindVertexArray(0);
  m.indexCount = static_cast<int>(idx.size());
  return m;
}

// Binds the texture for a handle to the active unit, loading or uploading it first if needed.
// Something is always bound: a handle of 0 or less, an unknown one, or one without pixels gets the
// white texture, which leaves the vertex colours as they are.
void GlRenderer::BindTexture(int handle) {
  const TextureRegistry::Entry* e = handle > 0 ? TextureRegistry::Get(handle) : nullptr;
  if (e && e->renderTarget) {
    auto it = targets_.find(handle);
    glBindTexture(GL_TEXTURE_2D, it != targets_.end() ? it->second.color : white_);  // white until drawn
    return;
  }
  // Each name is looked for on disk only once, so a missing or broken image does not cost a file
  // read on every draw. The entry is fetched again because a successful load changes it.
  if (e && !e->pixels() && looked_.insert(e->name).second) {
    LoadContentImage(handle, e->name);
    e = TextureRegistry::Get(handle);
  }
  if (!e || !e->pixels() || e->version == 0) {
    glBindTexture(GL_TEXTURE_2D, white_);  // no pixels yet: drawn in its vertex colours
    return;
  }
  GpuTexture& t = textures_[handle];
  if (!t.id) glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  // Unchanged pixels stop here, which is the usual case after the first draw. The name is compared
  // along with the version, so a handle that now stands for another texture is uploaded even if
  // the two versions match.
  if (t.version == e->version && t.name == e->name) return;
  t.version = e->version;
  t.name = e->name;
  // Rows are tightly packed. With GL's default alignment of 4, a one-channel image 5 pixels wide
  // would be read as 8 bytes a row and come out skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // A single channel is sampled as white with that channel as alpha: a byte of 128 reads as (1, 1,
  // 1, 0.5), so the vertex colour gives the tint and the texture the shape.
  if (e->channels == 1) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, e->width, e->height, 0, GL_RED, GL_UNSIGNED_BYTE, e->pixels());
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};  // coverage as alpha
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e->width, e->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, e->pixels());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  ++stats_.uploads;
}

// Draws one canvas with the given matrix, bringing its batch and buffers up to date first.
// Blending and the viewport are the caller's to set, and depth testing is expected to be off.
void GlRenderer::DrawCanvas(const Canvas& canvas, const Matrix4x4& worldToClip) {
  GpuCanvas& g = canvases_[canvas.GetInstanceID()];
  // Set before the early return below, so a canvas that is empty for a while keeps its entry and
  // buffers when RenderFrame drops the unseen ones.
  g.seen = true;
  g.batch.Update(canvas.drawList());
  if (g.batch.indices.empty()) return;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    DescribeGpuVertex();
  }
  glBindVertexArray(g.vao);
  // A canvas drawn by several cameras in one frame is uploaded once, as long as the batch version
  // stays the same.
  if (g.uploaded != g.batch.version()) {
    g.uploaded = g.batch.version();
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.batch.vertices.size() * sizeof(GpuVertex)),
                 g.batch.vertices.data(), GL_DYNAMIC_DRAW);
    // No element buffer is bound here by name: the vertex array bound above carries it, so that
    // bind has to come first.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.batch.indices.size() * 4), g.batch.indices.data(),
                 GL_DYNAMIC_DRAW);
    ++stats_.uploads;
  }
  ++stats_.canvases;
  glUseProgram(uiProgram_);
  glUniformMatrix4fv(uiMatrix_, 1, GL_FALSE, worldToClip.m);
  // The sampler uniform is never set and so keeps its default of unit 0, which must be the active
  // one when BindTexture runs.
  glActiveTexture(GL_TEXTURE0);
  // The last argument is a byte offset into the element buffer, at four bytes an index: firstIndex
  // 6 starts at byte 24.
  auto draw = [this](const GpuRange& r) {
    BindTexture(r.texture);
    glDrawElements(GL_TRIANGLES, r.indexCount, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(r.firstIndex) * 4));
    ++stats_.drawCalls;
  };
  for (const GpuBatch& b : g.batch.batches) {
    glUniform1i(uiClipOn_, b.clipped ? 1 : 0);
    if (b.clipped) glUniform4f(uiClip_, b.clip.xMin(), b.clip.yMin(), b.clip.xMax(), b.clip.yMax());
    if (b.maskCount > 0) {
      // Each mask's shape raises the stencil where the ones outside it already stand.
      glEnable(GL_STENCIL_TEST);
      // Each masked batch starts from an empty stencil, so shapes left by an earlier batch cannot
      // count towards this one. The clear reaches the whole target, as the scissor test is off by
      // now.
      glClear(GL_STENCIL_BUFFER_BIT);
      // Masks only shape the stencil; with colour writes on they would show up in the picture.
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glUniform1i(uiAlphaTest_, 1);
      glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
      for (int i = 0; i < b.maskCount; ++i) {
        // Mask i passes only where the count is exactly i and raises it to i + 1. With two masks
        // the first writes 1 and the second writes 2 where it finds 1, so 2 marks their overlap. A
        // mask's own overlapping triangles cannot count twice, since the second finds i + 1 and
        // fails.
        glStencilFunc(GL_EQUAL, i, 0xFF);
        draw(g.batch.masks[static_cast<size_t>(b.firstMask + i)]);
      }
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glUniform1i(uiAlphaTest_, 0);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      // The content shows only where every mask has counted. The operation is back to keep, so
      // drawing it does not alter the stencil.
      glStencilFunc(GL_EQUAL, b.maskCount, 0xFF);
      draw(b.range);
      glDisable(GL_STENCIL_TEST);
    } else {
      draw(b.range);
    }
  }
  glBindVertexArray(0);
}

// Expects litProgram_ to be in use, since uniform calls go to the current program; DrawScene sees
// to that.
void GlRenderer::DrawMesh(const GpuMesh& mesh, const Matrix4x4& model, const Matrix4x4& worldToClip, const Color& color) {
  glUniformMatrix4fv(litMatrix_, 1, GL_FALSE, worldToClip.m);
  glUniformMatrix4fv(litModel_, 1, GL_FALSE, model.m);
  glUniform4f(litColor_, color.r, color.g, color.b, color.a);
  glBindVertexArray(mesh.vao);
  glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
  ++stats_.drawCalls;
}

// Draws what the camera sees: mesh renderers and the extra primitives as opaque, then the
// translucent effects, which need the depth left by the first two. Depth testing is off again on
// return, as the canvases that follow require.
void GlRenderer::DrawScene(const Camera& camera, const Matrix4x4& worldToClip, std::span<const ScenePrimitive> scene) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glUseProgram(litProgram_);
  camera.VisibleRenderers(visible_);
  const std::vector<Renderer*>& visible = visible_;
  for (Renderer* r : visible) {
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr) continue;
    auto* filter = mr->gameObject()->GetComponent<MeshFilter>();
    MeshPtr mesh = filter ? filter->sharedMesh() : nullptr;
    if (!mesh || mesh->vertexCount() == 0) continue;
    auto it = meshes_.find(mesh.get());
    if (it == meshes_.end()) {
      std::vector<float> v;
      std::vector<std::uint32_t> idx;
      const auto& normals = mesh->normals();
      // Normals are used only when there is one for each vertex; otherwise all point up, which
      // gives the mesh even lighting.
      for (int i = 0; i < mesh->vertexCount(); ++i)
        Push(v, mesh->vertices()[static_cast<size_t>(i)],
             normals.size() == mesh->vertices().size() ? normals[static_cast<size_t>(i)] : Vector3{0, 1, 0});
      for (int t : mesh->triangles()) idx.push_back(static_cast<std::uint32_t>(t));
      it = meshes_.emplace(mesh.get(), Upload(v, idx)).first;
    }
    MaterialPtr material = mr->sharedMaterial();
    Color c = material ? material->color() : Color(0.6f, 0.6f, 0.6f, 1.0f);
    // Blending is off here, so the alpha is written as it is; 1 keeps meshes from leaving
    // see-through pixels in a render texture.
    c.a = 1;
    DrawMesh(it->second, mr->transform()->localToWorldMatrix(), worldToClip, c);
  }
  // The layer range is checked before the shift, because shifting by a negative amount or by 32
  // and more is undefined.
  for (const ScenePrimitive& p : scene)
    if (p.layer >= 0 && p.layer < 32 && (camera.cullingMask & (1 << p.layer)))
      DrawMesh(p.shape == ScenePrimitive::Shape::Box ? box_ : capsule_, p.model, worldToClip, p.color);
  DrawEffects(camera, worldToClip, visible);
  glDisable(GL_DEPTH_TEST);
}

// Gathers particle systems and trails into one vertex list and draws it in a single call.
// Everything is built in world space against this camera's axes, so it is rebuilt for every
// camera.
void GlRenderer::DrawEffects(const Camera& camera, const Matrix4x4& worldToClip, const std::vector<Renderer*>& visible) {
  effects_.clear();
  effectIndices_.clear();
  const Vector3 right = camera.transform()->right(), up = camera.transform()->up();
  const Vector3 forward = camera.transform()->forward();
  auto quad = [this](Vector3 a, Vector3 b, Vector3 c, Vector3 d, const Color& col) {
    const auto base = static_cast<std::uint32_t>(effects_.size());
    // Clamps and rounds to a byte: 0.5 becomes 128, and 1.7 becomes 255 where it would otherwise
    // overflow.
    auto ch = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (const Vector3& p : {a, b, c, d})
      effects_.push_back({p.x, p.y, p.z, ch(col.r), ch(col.g), ch(col.b), ch(col.a), 0.5f, 0.5f});
    effectIndices_.insert(effectIndices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  for (Renderer* r : visible) {
    if (dynamic_cast<ParticleSystemRenderer*>(r)) {
      const auto* ps = r->gameObject()->GetComponent<ParticleSystem>();
      if (!ps || ps->particleCount() == 0) continue;
      const Vector3 c = r->transform()->position();
      // A particle system is drawn as one camera-facing square at its transform, startSize across.
      // A size that is not finite counts as 1, because clamping would let a NaN through into the
      // vertices.
      const float h = std::isfinite(ps->main.startSize) ? std::clamp(ps->main.startSize, 0.0f, 100.0f) * 0.5f : 0.5f;
      quad(c - right * h - up * h, c - right * h + up * h, c + right * h + up * h, c + right * h - up * h,
           ps->main.startColor);
    } else if (auto* trail = dynamic_cast<TrailRenderer*>(r)) {
      const int n = trail->positionCount();
      const float h = std::isfinite(trail->widthMultiplier) ? std::clamp(trail->widthMultiplier, 0.0f, 100.0f) * 0.5f : 0.5f;
      MaterialPtr m = trail->sharedMaterial();
      const Color col = m ? m->color() : Color::white();
      for (int i = 0; i + 1 < n; ++i) {
        const Vector3 a = trail->GetPosition(i), b = trail->GetPosition(i + 1);
        // The ribbon widens at right angles to both the segment and the view direction, so its
        // flat side turns towards the camera.
        Vector3 side = Vector3::Cross(b - a, forward);
        const float len = side.magnitude();
        // The product vanishes when two points coincide or the segment runs along the view
        // direction, and dividing by it would give infinite corners. Written as a negation, the
        // test also skips a NaN length.
        if (!(len > 1e-6f)) continue;
        // Brings the offset to length h whatever the segment's length: a product of length 4 with
        // h = 0.5 is scaled by 0.125.
        side = side * (h / len);
        quad(a - side, a + side, b + side, b - side, col);
      }
    }
  }
  if (effectIndices_.empty()) return;
  if (!effectVao_) {
    glGenVertexArrays(1, &effectVao_);
    glGenBuffers(1, &effectVbo_);
    glGenBuffers(1, &effectEbo_);
    glBindVertexArray(effectVao_);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, effectEbo_);
    DescribeGpuVertex();
  }
  glBindVertexArray(effectVao_);
  glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effects_.size() * sizeof(GpuVertex)), effects_.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(effectIndices_.size() * 4), effectIndices_.data(),
               GL_STREAM_DRAW);
  glUseProgram(uiProgram_);
  glUniformMatrix4fv(uiMatrix_, 1, GL_FALSE, worldToClip.m);
  glUniform1i(uiClipOn_, 0);
  glUniform1i(uiAlphaTest_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, white_);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Effects are still tested against the scene's depth but do not write their own, so a
  // translucent quad does not hide another one drawn after it.
  glDepthMask(GL_FALSE);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(effectIndices_.size()), GL_UNSIGNED_INT, nullptr);
  ++stats_.drawCalls;
  // glClear obeys the depth mask too; left off, the next camera's depth clear would do nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(litProgram_);
}

// Draws one camera into the framebuffer the caller has bound: clear, scene, then the canvases it
// shows.
void GlRenderer::DrawCamera(const Camera& camera, std::span<const ScenePrimitive> scene) {
  const Rect px = camera.pixelRect();
  glViewport(static_cast<int>(px.x), static_cast<int>(px.y), static_cast<int>(px.width), static_cast<int>(px.height));
  // glClear ignores the viewport but obeys the scissor box, so this confines the clear to the
  // camera's own rectangle and spares what other cameras drew beside it.
  glEnable(GL_SCISSOR_TEST);
  glScissor(static_cast<int>(px.x), static_cast<int>(px.y), static_cast<int>(px.width), static_cast<int>(px.height));
  const Color bg = camera.backgroundColor;
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
      glClearColor(0.36f, 0.52f, 0.72f, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::SolidColor:
      // A render texture keeps the colour's alpha, so what shows it can show through.
      glClearColor(bg.r, bg.g, bg.b, camera.targetTexture ? bg.a : 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    // Keeps the colours already there, so this camera's picture lies over the earlier ones, while
    // their depth no longer hides it.
    case CameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  glDisable(GL_SCISSOR_TEST);
  const Matrix4x4 worldToClip = camera.projectionMatrix() * camera.worldToCameraMatrix();
  DrawScene(camera, worldToClip, scene);
  Blend();
  for (const Canvas* c : order_) {
    const Canvas* root = c->rootCanvas() ? c->rootCanvas() : c;
    const bool world = root->renderMode == RenderMode::WorldSpace;
    // World-space canvases are drawn by every base camera for which Culls returns true; the others
    // only by the camera their root names. Depth testing is off at this point, so a canvas covers
    // the scene even where geometry stands nearer.
    if (world ? !camera.Culls(*root->gameObject()) || camera.renderType != CameraRenderType::Base
              : CanvasCamera(c) != &camera)
      continue;
    DrawCanvas(*c, worldToClip);
  }
}

// Returns the buffers for a render texture, making them on first use and giving them new storage
// when the size changes. The window's framebuffer is bound on return after a rebuild, so the
// caller binds the target itself. The pointer leads into targets_ and holds until that entry is
// erased.
const GlRenderer::GpuTarget* GlRenderer::Target(int handle, int width, int height) {
  GpuTarget& t = targets_[handle];
  if (t.fbo && t.width == width && t.height == height) return &t;
  if (!t.fbo) {
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.color);
    glGenRenderbuffers(1, &t.depth);
  }
  t.width = width;
  t.height = height;
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  // The stencil part is needed as much as the depth, since canvases drawn into a render texture
  // use it for their masks.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    Log::Error("GlRenderer: the render texture \"" + TextureRegistry::Get(handle)->name + "\" has no complete framebuffer");
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
    // The reference t is dead after this. With no entry left, BindTexture shows the texture as
    // white and the next frame tries again from the start.
    targets_.erase(handle);
    return nullptr;
  }
  return &t;
}

// Draws a whole frame into the window's back buffer. Swapping is left to the caller, and stats_
// covers this frame only.
void GlRenderer::RenderFrame(int width, int height, std::span<const ScenePrimitive> scene) {
  stats_ = {};
  // The glyph atlas keeps its own pixels; its glyph count tells when they changed.
  const auto& glyphs = GlyphAtlas::pixels();
  if (!glyphs.empty())
    TextureRegistry::SetExternal(TextureRegistry::Handle(GlyphAtlas::kTextureName), GlyphAtlas::kSize,
                                 GlyphAtlas::kSize, 1, glyphs.data(), static_cast<std::uint64_t>(GlyphAtlas::glyphCount()));
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClearStencil(0);
  // Clears the full window, so areas outside every camera's rectangle are black and not left over
  // from an older frame.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDisable(GL_CULL_FACE);

  for (auto& [id, c] : canvases_) c.seen = false;
  order_.clear();
  if (UISystem* ui = UISystem::Current()) ui->SortingCanvases(order_);
  // Lower orders are drawn first and so lie underneath. The sort is stable, so canvases with equal
  // orders keep the sequence SortingCanvases gave them and do not flicker between frames.
  StableSortInPlace(order_, [](const Canvas* a, const Canvas* b) {
    return a->effectiveSortingOrder() < b->effectiveSortingOrder();
  });

  Camera::RenderOrder(cameras_);
  // Render textures first, so what shows them this frame has them drawn.
  for (Camera* cam : cameras_) {
    if (!cam->targetTexture) continue;
    const int handle = TextureRegistry::Register(*cam->targetTexture);
    const GpuTarget* target = handle > 0 ? Target(handle, cam->targetTexture->width, cam->targetTexture->height) : nullptr;
    if (!target) continue;
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    DrawCamera(*cam, scene);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Render textures that were released or went with their owner give their buffers back.
  for (auto it = targets_.begin(); it != targets_.end();) {
    const TextureRegistry::Entry* e = TextureRegistry::Get(it->first);
    if (e && e->renderTarget) {
      ++it;
      continue;
    }
    glDeleteFramebuffers(1, &it->second.fbo);
    glDeleteTextures(1, &it->second.color);
    glDeleteRenderbuffers(1, &it->second.depth);
    it = targets_.erase(it);
  }
  for (Camera* cam : cameras_)
    if (!cam->targetTexture) DrawCamera(*cam, scene);
  // Overlays last, screen pixels as world units.
  glViewport(0, 0, width, height);
  // Set again here because with no window camera, or with one that has just drawn effects,
  // blending cannot be assumed to be on.
  Blend();
  const Matrix4x4 ortho = PixelOrtho(static_cast<float>(width), static_cast<float>(height));
  for (const Canvas* c : order_) {
    const Canvas* root = c->rootCanvas() ? c->rootCanvas() : c;
    // Takes exactly the canvases no camera could claim: overlays, and camera-space ones whose
    // camera is not set.
    if (root->renderMode == RenderMode::WorldSpace || CanvasCamera(c)) continue;
    DrawCanvas(*c, ortho);
  }
  glDisable(GL_BLEND);
  // Screen captures asked for in the frame: its pixels, rows from the bottom.
  captures_.clear();
  TextureRegistry::WantedCaptures(captures_);
  // Read after the overlays, so captures include them. All requests in a frame share one read. The
  // rows already run from the bottom, the order LoadContentImage produces, so no flip is needed.
  if (!captures_.empty() && width > 0 && height > 0) {
    std::vector<std::uint8_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    for (int handle : captures_) TextureRegistry::SetPixels(handle, width, height, 4, frame.data(), frame.size());
  }
  // A canvas that was not drawn this frame, because it is gone or no camera showed it, loses its
  // buffers; if it returns, DrawCanvas builds them anew.
  for (auto it = canvases_.begin(); it != canvases_.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ebo);
    it = canvases_.erase(it);
  }
}

}  // namespace Engine
