/*
 * Implements texture objects that live in memory: sizes, native ids, optional pixels and the life
 * of render textures. Texture2D allocates its pixels at the first write and reads as clear before
 * that. RenderTexture enters the TextureRegistry through Create and leaves it through Release or
 * its destructor, while a counter tracks how many objects exist.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/TextureRegistry.h"

namespace Engine {
namespace {
std::uintptr_t NextNativeId() {
  // Ids start at 1, so 0 is not handed out at the start; the atomic counter keeps them distinct
  // across threads.
  static std::atomic<std::uintptr_t> next{1};
  return next++;
}
int ClampSize(int v, const char* what) {
  if (v >= 0) return v;
  Log::Error(std::string("Texture: negative ") + what + " " + std::to_string(v) + ", using 0");
  return 0;
}
}  // namespace

Texture::Texture(int w, int h) : width(ClampSize(w, "width")), height(ClampSize(h, "height")), nativeId_(NextNativeId()) {}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear)
    : Texture(width, height), format_(format), mipChain_(mipChain), linear_(linear) {}

// The base constructor that takes a native id stores sizes as given, so they are clamped here.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear, std::uintptr_t nativeId)
    : Texture(ClampSize(width, "width"), ClampSize(height, "height"), nativeId),
      format_(format),
      mipChain_(mipChain),
      linear_(linear) {}

std::shared_ptr<Texture2D> Texture2D::CreateExternalTexture(int width, int height, TextureFormat format,
                                                            bool mipChain, bool linear, std::uintptr_t nativeId) {
  // This constructor is private, which std::make_shared could not reach, hence the plain new.
  return std::shared_ptr<Texture2D>(new Texture2D(width, height, format, mipChain, linear, nativeId));
}

int Texture2D::mipmapCount() const {
  if (!mipChain_) return 1;
  int n = 1;
  // Counts halvings of the longer side down to 1: 256 x 64 takes 8 of them, giving 9 levels.
  for (int s = std::max(width, height); s > 1; s /= 2) ++n;
  return n;
}

void Texture2D::SetPixel(int x, int y, Color color) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  // The first write inside the texture allocates the whole grid as clear, so pixels not yet
  // written read the same as before.
  if (pixels_.empty()) pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color::clear());
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = color;
}

Color Texture2D::GetPixel(int x, int y) const {
  if (pixels_.empty() || x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The count must match exactly; otherwise the old pixels stay untouched.
  if (colors.size() != n) {
    Log::Error("Texture2D::SetPixels: " + std::to_string(colors.size()) + " colours for " + std::to_string(n) +
               " pixels");
    return;
  }
  pixels_ = colors;
}

std::vector<Color> Texture2D::GetPixels() const {
  if (pixels_.empty()) return std::vector<Color>(static_cast<size_t>(width) * static_cast<size_t>(height), Color::clear());
  return pixels_;
}

namespace {
std::atomic<int> liveRenderTextures{0};
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth_, RenderTextureFormat format_)
    : Texture(width, height), depth(depth_), format(format_) {
  ++liveRenderTextures;
}

// The base part, with the name and native id that Release looks up, is still alive while this body
// runs.
RenderTexture::~RenderTexture() {
  // A front end may have registered it for a camera without Create.
  TextureRegistry::Release(*this);
  --liveRenderTextures;
}

bool RenderTexture::Create() {
  if (created_) return true;
  // A refused size gives -1, so created_ stays false and a later call tries again.
  created_ = TextureRegistry::Register(*this) > 0;
  return created_;
}

void RenderTexture::Release() {
  // Clearing the flag lets Create register the texture again.
  created_ = false;
  TextureRegistry::Release(*this);
}

int RenderTexture::liveCount() { return liveRenderTextures.load(); }

}  // namespace Engine
