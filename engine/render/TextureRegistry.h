#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class RenderTexture;
class Texture2D;

// Every texture a drawing front end can bind, by integer handle: atlases, glyph pages, screen
// captures, URL images, videos and render textures register here. Handle 0 is plain white.
// Names stay a side index (tests, draw lists). Pixels are owned copies or, for textures that
// keep their own (the glyph atlas), a pointer the owner keeps alive; `version` rises whenever
// the pixels change so a GPU copy knows to refresh.
class TextureRegistry {
 public:
  TextureRegistry() = delete;

  struct Entry {
    std::string name;
    int width = 0, height = 0;
    int channels = 4;  // 1 (alpha) or 4 (RGBA, rows from the bottom)
    std::vector<std::uint8_t> owned;
    const std::uint8_t* external = nullptr;
    std::uint64_t version = 0;  // 0: no pixels yet (drawn white)
    // A render texture: a front end draws its camera into it and binds what it drew; no pixels here.
    bool renderTarget = false;
    // The render texture that registered it last (its native id): only that one releases it.
    std::uintptr_t renderTargetOwner = 0;
    // A screen capture waits for the front end to copy the frame it draws in (then cleared).
    bool captureWanted = false;
    const std::uint8_t* pixels() const { return external ? external : (owned.empty() ? nullptr : owned.data()); }
  };

  // The handle of `name`, registered (without pixels) on first use; empty is 0.
  static int Handle(std::string_view name);
  // The handle when registered, else -1.
  static int Find(std::string_view name);
  // Copies the pixels in; false (with a log line) when the size or channel count is bad or the
  // buffer is short.
  static bool SetPixels(int handle, int width, int height, int channels, const std::uint8_t* data, std::size_t bytes);
  // Points at pixels the caller keeps; `version` tells a front end when they changed.
  static bool SetExternal(int handle, int width, int height, int channels, const std::uint8_t* data,
                          std::uint64_t version);
  // A texture by its name (one is given to an unnamed texture): its pixels, when it has any,
  // copied in as RGBA rows from the bottom; -1 (with a log line) when they cannot be taken.
  static int Register(Texture2D& texture);
  // A render texture by its name (one is given to an unnamed one), drawn by the front end.
  static int Register(RenderTexture& texture);
  // The render texture is gone: its entry keeps the handle and name but no target, so what
  // still names it draws white and a front end frees what it drew into. Nothing when another
  // texture of the same name has registered since.
  static void Release(RenderTexture& texture);
  // Entries that are render targets now.
  static int renderTargetCount();
  // A screen capture into `target` (named like Register): the front end copies the frame it
  // draws next into the handle's pixels. The handle, or -1 when the target's size is bad.
  static int RequestCapture(Texture2D& target);
  // Handles whose capture waits, appended to `out`.
  static void WantedCaptures(std::vector<int>& out);
  static const Entry* Get(int handle);  // null for unknown handles
  static int count();
  // Everything forgotten but the white texture (tests).
  static void Clear();
};

}  // namespace Engine
