/*
 * Opens an SDL window with an OpenGL 3.3 core context and connects it to the engine. PumpEvents
 * drains SDL's queue: quit, window and text events act at once, while mouse, touch, key and
 * gamepad events pass through Translate into a shared event queue that a QueueSource later empties
 * for its reader. ApplySize keeps the pixel size and the point-to-pixel scale that Translate
 * needs. SdlPlatform answers the engine's clipboard, link, text input and quit requests.
 * Screenshots read the back buffer, turn it upright and write it as PNG, so they belong between
 * drawing and Swap.
 */
#include "engine/window/DesktopWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace Engine {

namespace {

constexpr int kMaxTouchSlots = 10;

// Letters, digits and F keys are mapped by offset, so KeyCode must list A to Z, Alpha0 to Alpha9
// and F1 to F12 in unbroken order: SDLK_c becomes A + 2. Keys not covered here give nullopt, and
// Translate drops them.
std::optional<KeyCode> KeyOf(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
    case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
    default: return std::nullopt;
  }
}

std::optional<MouseButton> ButtonOf(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return std::nullopt;
  }
}

// Moves the queued events to the reader. owner_ keeps alive the object whose vector events_ points
// to, so a source may outlive its window and then simply finds nothing new.
class QueueSource final : public InputSource {
 public:
  explicit QueueSource(std::shared_ptr<void> owner, std::vector<InputEvent>* events)
      : owner_(std::move(owner)), events_(events) {}
  void Poll(std::vector<InputEvent>& out) override {
    out.insert(out.end(), events_->begin(), events_->end());
    events_->clear();
  }

 private:
  std::shared_ptr<void> owner_;
  std::vector<InputEvent>* events_;
};

}  // namespace

// The platform's requests answered by SDL.
class SdlPlatform final : public PlatformBackend {
 public:
  explicit SdlPlatform(DesktopWindow& w) : window_(w) {}
  std::string GetClipboard() override {
    // SDL hands over an allocated string that must go back through SDL_free; a null result reads
    // as an empty clipboard.
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }
  void SetClipboard(std::string_view text) override {
    if (SDL_SetClipboardText(std::string(text).c_str()) != 0)
      Log::Warning(std::string("Clipboard: SDL could not set it: ") + SDL_GetError());
  }
  void StartTextInput() override { SDL_StartTextInput(); }
  void StopTextInput() override { SDL_StopTextInput(); }
  bool OpenLink(std::string_view url) override {
    if (SDL_OpenURL(std::string(url).c_str()) == 0) return true;
    Log::Warning(std::string("OpenLink: ") + SDL_GetError());
    return false;
  }
  // Raises the same flag as SDL's quit and close events; the window itself stays open until its
  // owner destroys it.
  void Quit() override { window_.closeRequested_ = true; }
  std::uint64_t SystemMemoryBytes() override {
    const int mb = SDL_GetSystemRAM();
    // Widened before multiplying: 8192 MB is 8589934592 bytes, which does not fit in 32 bits. A
    // failed query gives 0.
    return mb > 0 ? static_cast<std::uint64_t>(mb) * 1024u * 1024u : 0u;
  }

 private:
  DesktopWindow& window_;
};

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const WindowOptions& options, std::string& why) {
  if (options.width <= 0 || options.height <= 0 || options.width > 16384 || options.height > 16384) {
    why = "bad window size " + std::to_string(options.width) + "x" + std::to_string(options.height);
    return nullptr;
  }
#if defined(__linux__)
  if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
    why = "no display (DISPLAY is not set)";
    return nullptr;
  }
#endif
  // The mouse is the primary touch and fingers are touches: neither stands in for the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    why = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL falls back to drivers that show nothing; they count only when asked for.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    why = "no display (SDL found only its \"" + driver + "\" video driver; is DISPLAY set?)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // optional: no controllers without it
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  std::unique_ptr<DesktopWindow> w(new DesktopWindow());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
  if (!w->window_) {
    why = std::string("no window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;  // the destructor closes the window
  }
  // Needs a current context, which SDL_GL_CreateContext has just provided. The version is ten
  // times the major number plus the minor, so 3.3 is 33, and 3.2 gives 32 and is refused.
  if (epoxy_gl_version() < 33) {
    why = "no OpenGL 3.3 core context (the driver gives " + std::to_string(epoxy_gl_version() / 10) + "." +
          std::to_string(epoxy_gl_version() % 10) + ")";
    return nullptr;
  }
  SDL_GL_SetSwapInterval(0);  // the game paces itself
  SDL_StopTextInput();        // only a focused field takes text
  w->fingers_.assign(kMaxTouchSlots, -1);
  w->ApplySize();
  // Installed last: an Open that fails earlier leaves the platform's backend alone, as the
  // destructor checks backend_ before resetting it.
  w->backend_ = std::make_unique<SdlPlatform>(*w);
  Platform::SetBackend(w->backend_.get());
  return w;
}

DesktopWindow::~DesktopWindow() {
  if (backend_) Platform::SetBackend(nullptr);
  for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

std::unique_ptr<InputSource> DesktopWindow::MakeInputSource() {
  return std::make_unique<QueueSource>(queue_, &queue_->events);
}

// SDL counts the window in points and the drawable in pixels: 800x600 points over 1600x1200 pixels
// give a scale of 2 for Translate. An empty drawable leaves the last good size in place, so Screen
// is not given a zero size.
void DesktopWindow::ApplySize() {
  int pw = 0, ph = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  SDL_GetWindowSize(window_, &ww, &wh);
  if (pw <= 0 || ph <= 0) return;
  width_ = pw;
  height_ = ph;
  pointScaleX_ = ww > 0 ? static_cast<float>(pw) / ww : 1.0f;
  pointScaleY_ = wh > 0 ? static_cast<float>(ph) / wh : 1.0f;
  Screen::SetSize(pw, ph);
  Screen::ResetSafeArea();  // a desktop window has no cut-outs: the safe area is the screen
}

void DesktopWindow::Install() {
  ApplySize();
  Platform::SetBackend(backend_.get());
}

// Takes points, not pixels. The stored pixel size follows once PumpEvents sees the size event.
void DesktopWindow::SetSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  SDL_SetWindowSize(window_, width, height);
}

// Gives a finger a small, steady index while it is down; -1 marks a free slot. Fingers 70 and 71
// get 0 and 1; when 70 lifts, the next finger takes 0 and 71 keeps 1.
int DesktopWindow::TouchSlot(std::int64_t fingerId, bool create) {
  for (int i = 0; i < static_cast<int>(fingers_.size()); ++i)
    if (fingers_[i] == fingerId) return i;
  if (!create) return -1;
  for (int i = 0; i < static_cast<int>(fingers_.size()); ++i)
    if (fingers_[i] == -1) {
      fingers_[i] = fingerId;
      return i;
    }
  return -1;  // more fingers than slots: the extra ones are ignored
}

void DesktopWindow::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
  // At scale 1 in a window 600 high, the point (0, 0) becomes (0.5, 599.5), the centre of the top
  // left pixel.
  auto pixel = [this](float x, float y) {
    // Window points from the top left to pixels from the bottom left (pixel centres).
    return Vector2{x * pointScaleX_ + 0.5f, static_cast<float>(height_) - y * pointScaleY_ - 0.5f};
  };
  switch (e.type) {
    case SDL_MOUSEMOTION:
      // Mouse events that SDL makes out of touches are skipped, as the finger events already
      // report them.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      out.push_back(InputEvent::MouseMove(pixel(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      auto b = ButtonOf(e.button.button);
      if (!b) break;
      // The position goes first so that the press or release happens where the pointer was at that
      // moment, even if no motion event came before it.
      out.push_back(InputEvent::MouseMove(pixel(static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
      out.push_back(InputEvent::Mouse(
          e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp, *b));
      break;
    }
    case SDL_MOUSEWHEEL: {
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      out.push_back(InputEvent::MouseScroll({flip * e.wheel.preciseX, flip * e.wheel.preciseY}));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // A slot is claimed only on finger down, so moves and lifts of an ignored finger find none
      // and are dropped.
      const int slot = TouchSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (slot < 0) break;
      // Finger positions run from 0 to 1 across the window, top down, so they scale by the pixel
      // size directly: y 0.25 in a height of 800 becomes 600.
      const Vector2 p{std::clamp(e.tfinger.x, 0.0f, 1.0f) * width_,
                      (1.0f - std::clamp(e.tfinger.y, 0.0f, 1.0f)) * height_};
      const auto kind = e.type == SDL_FINGERDOWN   ? InputEvent::Kind::TouchDown
                        : e.type == SDL_FINGERUP ? InputEvent::Kind::TouchUp
                                                 : InputEvent::Kind::TouchMove;
      out.push_back(InputEvent::Touch(kind, slot, p));
      if (e.type == SDL_FINGERUP) fingers_[slot] = -1;
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) break;
      if (auto k = KeyOf(e.key.keysym.sym))
        out.push_back(InputEvent::Key(e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, *k));
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index; in the removal event it is an instance id. A controller
      // must be open for SDL to send its buttons and axes.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        controllers_.push_back(c);
        out.push_back(InputEvent::Gamepad(true));
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      SDL_GameController* gone = SDL_GameControllerFromInstanceID(e.cdevice.which);
      // Taken off the list before it is closed, so the destructor cannot close it again. The
      // gamepad is reported gone once no open controller is left.
      std::erase(controllers_, static_cast<void*>(gone));
      if (gone) SDL_GameControllerClose(gone);
      if (controllers_.empty()) out.push_back(InputEvent::Gamepad(false));
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Our button order is SDL's.
      if (e.cbutton.button < kGamepadButtonCount)
        out.push_back(InputEvent::Button(
            e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::Kind::GamepadButtonDown : InputEvent::Kind::GamepadButtonUp,
            static_cast<GamepadButton>(e.cbutton.button)));
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis < kGamepadAxisCount) {
        // The raw range is -32768 to 32767, so the far negative end would come out just below -1
        // without the clamp.
        float v = std::max(-1.0f, e.caxis.value / 32767.0f);
        // SDL's sticks read y down; ours read y up.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY || e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
        out.push_back(InputEvent::Axis(static_cast<GamepadAxis>(e.caxis.axis), v));
      }
      break;
    default:
      break;
  }
}

// onEvent sees each event first. A full queue drops further input until a source polls it; quit,
// window and text events are still handled.
void DesktopWindow::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (onEvent) onEvent(e);
    switch (e.type) {
      case SDL_QUIT:
        closeRequested_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) ApplySize();
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Platform::ReportFocus(true);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Platform::ReportFocus(false);
        else if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
        break;
      case SDL_TEXTINPUT:
        Platform::ReportTextInput(e.text.text);
        break;
      case SDL_TEXTEDITING:
        Platform::ReportComposition(e.edit.text, e.edit.start);
        break;
      default:
        if (queue_->events.size() < InputSystem::kMaxPendingEvents) Translate(e, queue_->events);
        break;
    }
  }
}

void DesktopWindow::Swap() { SDL_GL_SwapWindow(window_); }

// Returns rows from the top, while GL gives them from the bottom: with height 3, output row 0
// comes from GL row 2. It needs this window's context to be current and has to run before Swap,
// after which the back buffer's contents are undefined.
std::vector<std::uint8_t> DesktopWindow::ReadPixels() const {
  std::vector<std::uint8_t> bottomUp(static_cast<size_t>(width_) * height_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<std::uint8_t> rows(bottomUp.size());
  const size_t stride = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::copy_n(bottomUp.data() + (height_ - 1 - y) * stride, stride, rows.data() + y * stride);
  return rows;
}

bool DesktopWindow::SaveScreenshot(const std::string& path) const {
  return WritePng(path, width_, height_, ReadPixels());
}

// Expects packed RGBA rows, top row first. The file is opened after the size check, so a buffer
// that is too small leaves an existing file untouched.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
    Log::Error("Screenshot: no pixels to write to " + path);
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    Log::Error("Screenshot: cannot write " + path);
    return false;
  }
  bool ok = true;
  auto sink = [](void* ctx, void* data, int size) {
    auto* file = static_cast<std::FILE*>(ctx);
    std::fwrite(data, 1, static_cast<size_t>(size), file);
  };
  ok = stbi_write_png_to_func(sink, f, width, height, 4, rgba.data(), width * 4) != 0;
  // fclose comes first in the expression so that the file is closed even after a failed encode. It
  // also flushes, so its result can show write errors that surface late.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) Log::Error("Screenshot: writing " + path + " failed");
  return ok;
}

}  // namespace Engine
