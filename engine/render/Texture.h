#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace Engine {

enum class TextureFormat { Alpha8, RGB24, RGBA32, ARGB32, RGB565, R8, RHalf, RFloat, RGBAHalf, RGBAFloat };
enum class RenderTextureFormat { ARGB32, Depth, ARGBHalf, ARGBFloat, R8, RFloat, Default, DefaultHDR };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror, MirrorOnce };

// Recorded texture state; no pixels reach a GPU. Each texture has a native id that stands for
// the GPU object, so two wrappers of one native texture can be recognised.
class Texture {
 public:
  virtual ~Texture() = default;

  std::string name;
  int width = 0;
  int height = 0;
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;

  std::uintptr_t GetNativeTexturePtr() const { return nativeId_; }

 protected:
  Texture(int w, int h);
  Texture(int w, int h, std::uintptr_t nativeId) : width(w), height(h), nativeId_(nativeId) {}
  std::uintptr_t nativeId_ = 0;
};

class Texture2D : public Texture {
 public:
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true,
            bool linear = false);
  // A texture object over an existing native texture (same native id).
  static std::shared_ptr<Texture2D> CreateExternalTexture(int width, int height, TextureFormat format,
                                                          bool mipChain, bool linear, std::uintptr_t nativeId);

  TextureFormat format() const { return format_; }
  bool mipChain() const { return mipChain_; }
  int mipmapCount() const;
  bool isLinear() const { return linear_; }

  // Pixels are kept only once written (row by row from the bottom left).
  void SetPixel(int x, int y, Color color);
  Color GetPixel(int x, int y) const;  // clear outside the texture or before any write
  void SetPixels(const std::vector<Color>& colors);
  std::vector<Color> GetPixels() const;
  bool hasPixels() const { return !pixels_.empty(); }
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false) { ++applyCount_; }
  int applyCount() const { return applyCount_; }

 private:
  Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear, std::uintptr_t nativeId);
  TextureFormat format_;
  bool mipChain_;
  bool linear_;
  std::vector<Color> pixels_;
  int applyCount_ = 0;
};

// A texture a camera draws into. Create registers it with the TextureRegistry under its name
// (one is given to an unnamed one), so a raw image naming it shows what the camera drew;
// Release, or the texture's end, takes it out again and a drawing front end frees its buffers.
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, int depth = 24, RenderTextureFormat format = RenderTextureFormat::Default);
  ~RenderTexture() override;
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  int depth = 24;
  RenderTextureFormat format = RenderTextureFormat::Default;
  int antiAliasing = 1;
  bool useMipMap = false;

  // False (with a log line) when the size cannot be drawn into.
  bool Create();
  void Release();
  bool IsCreated() const { return created_; }

  // Render texture objects alive in the process.
  static int liveCount();

 private:
  bool created_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace Engine
