/*
 * Checks, through a real window, that UI drawing lands on the expected pixels and that SDL events
 * reach the widgets. The fixture adds a root canvas, an event system and the window's input source
 * to the world, and its helpers place rectangles by screen pixel. Drawing tests build widgets,
 * call Frame and probe the pixels read back; input tests push events and step the world after each
 * one, since a pushed event acts on widgets in a later step. Probe points count from the bottom
 * left, while SDL mouse points count from the top left.
 */
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "tests/window/WindowFixture.h"

using namespace Engine;
using Korvane::Testing::WindowTest;

namespace {

class WindowCanvasTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function. Without this
    // check the code below would use a window_ that may be null.
    if (IsSkipped() || HasFatalFailure()) return;
    RegisterUIClasses();
    auto& input = InputSystem::Install(world());
    input.SetSource(window_->MakeInputSource());
    input.SetEnhancedTouchEnabled(true);
    // The transform is given as a RectTransform at creation; Node makes its objects the same way,
    // which is what allows its static_cast.
    root_ = world().CreateGameObject("Root", nullptr, std::make_unique<RectTransform>());
    root_->AddComponent<Canvas>();
    world().CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  }
  // A rect anchored at `anchor` (and pivoted there), `pos` from it, in screen pixels.
  GameObject* Node(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, Vector2 anchor = {0, 0}) {
    GameObject* go = world().CreateGameObject(name, parent ? parent : root_->transform(), std::make_unique<RectTransform>());
    auto* rt = static_cast<RectTransform*>(go->transform());
    // With both anchors on one point, the size delta is the plain size and the position is the
    // offset from that point. Anchor {1, 1}, position {0, 0} and size {20, 20} in a 320 x 240
    // window cover x 300 to 319 and y 220 to 239.
    rt->SetAnchorMin(anchor);
    rt->SetAnchorMax(anchor);
    rt->SetPivot(anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return go;
  }
  Image* Box(const std::string& name, Vector2 pos, Vector2 size, Color color, Transform* parent = nullptr,
             Vector2 anchor = {0, 0}) {
    auto* img = Node(name, parent, pos, size, anchor)->AddComponent<Image>();
    img->SetColor(color);
    return img;
  }
  // Frames alone steps the world without refreshing pixels_, so a test that probes pixels needs
  // this one.
  void Frame() {
    window_->PumpEvents();
    Frames(1);
    Render();
  }
  static SDL_Event MouseButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
  }

  GameObject* root_ = nullptr;
};

// Compared for exact equality, which suits flat, unshaded colours; shaded or filtered pixels need
// a range instead.
constexpr std::array<int, 3> kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};

TEST_F(WindowCanvasTest, ImagesMasksAndGlyphsLandOnTheirPixels) {
  Box("Red", {10, 10}, {50, 40}, Color(1, 0, 0, 1));
  // A row 200 wide under a mask 60 wide: only the mask's part shows.
  Image* mask = Box("Mask", {100, 100}, {60, 20}, Color(1, 1, 1, 1));
  // The mask only clips. Its own white would otherwise be drawn, and white is what the glyph count
  // below looks for.
  mask->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
  // Its x is relative to the mask, so the row covers 60 to 259 on screen while the mask covers 100
  // to 159. Probes at 98 and 162 therefore lie on the row but must be black.
  Box("Row", {-40, 0}, {200, 20}, Color(0, 1, 0, 1), mask->transform());
  auto* label = Node("Label", nullptr, {10, 160}, {200, 60})->AddComponent<Text>();
  label->SetFontSize(48);
  label->SetText("HH");
  Frame();

  struct Probe {
    int x, y;
    std::array<int, 3> rgb;
    const char* why;
  } probes[] = {
      {35, 30, kRed, "the image's centre"},
      {10, 10, kRed, "its bottom-left pixel"},
      {59, 49, kRed, "its top-right pixel"},
      {60, 30, kBlack, "one past its right edge"},
      {35, 50, kBlack, "one past its top"},
      {101, 110, kGreen, "the row just inside the mask's left edge"},
      {158, 110, kGreen, "the row just inside the mask's right edge"},
      {98, 110, kBlack, "the row where it leaves the mask on the left"},
      {162, 110, kBlack, "the row past the mask on the right"},
      {130, 121, kBlack, "above the mask"},
  };
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.rgb) << p.why << " at " << p.x << "," << p.y;

  // The glyphs' coverage sits inside the label's rectangle, and a good part of it is lit.
  int lit = 0, strays = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const auto c = Pixel(x, y);
      // Asking for all three channels leaves out the red and green boxes, each with two channels
      // at zero, and the faint edges of the glyphs.
      if (c[0] < 128 || c[1] < 128 || c[2] < 128) continue;
      if (x >= 10 && x < 210 && y >= 160 && y < 220) ++lit;
      else ++strays;
    }
  EXPECT_GT(lit, 300) << "two 48 px capitals cover more than 300 pixels";
  EXPECT_EQ(strays, 0);
}

TEST_F(WindowCanvasTest, SpritesDrawTheAtlasPixelsShippedWithTheContent) {
  // The star of "UI/Atlas/Common" (scripts/make_ui_sprites.py): gold in the middle, clear in the
  // corners of its rectangle; a sliced panel shows its light frame and darker inside.
  Box("Star", {0, 0}, {64, 64}, Color(1, 1, 1, 1))->SetSprite("UI/Atlas/Common:Star");
  Image* panel = Box("Panel", {100, 0}, {128, 64}, Color(1, 1, 1, 1));
  panel->SetSprite("UI/Atlas/Common:Panel9");
  panel->SetType(ImageType::Sliced);
  Frame();
  const auto middle = Pixel(32, 32);
  EXPECT_GT(middle[0], 240);
  EXPECT_GT(middle[1], 190);
  EXPECT_LT(middle[2], 90);
  // The corner is inside the star's 64 x 64 rectangle, so black here shows that transparent sprite
  // pixels let the background through.
  EXPECT_EQ(Pixel(2, 2), kBlack);
  EXPECT_EQ(Pixel(61, 61), kBlack);
  // The panel spans x 100 to 227 and y 0 to 63: x 164 is its middle column, y 1 lies in the bottom
  // frame and y 32 halfway up.
  const auto frame = Pixel(164, 1), inside = Pixel(164, 32);
  EXPECT_GT(frame[0], inside[0] + 20) << "the frame is lighter than the inside";
  EXPECT_GT(inside[0], 150);
}

TEST_F(WindowCanvasTest, ResizeMovesAnchoredWidgets) {
  Box("TopRight", {0, 0}, {20, 20}, Color(0, 0, 1, 1), nullptr, {1, 1});
  Box("Centre", {-5, -5}, {10, 10}, Color(0, 1, 0, 1), nullptr, {0.5f, 0.5f});
  // Child 1 is "Centre", the second box made. With its pivot at the lower-left corner, the offset
  // of -5 makes it cover 155 to 164 by 115 to 124, around (160, 120). With the centred pivot from
  // Box it would end at 159, just short of the probe.
  static_cast<RectTransform*>(root_->transform()->GetChild(1))->SetPivot({0, 0});
  Frame();
  EXPECT_EQ(Pixel(310, 230), kBlue);
  EXPECT_EQ(Pixel(160, 120), kGreen);

  window_->SetSize(480, 200);
  // The new size arrives through the event pump, so this polls for up to about a second; the
  // asserts below catch a resize that never came.
  for (int i = 0; i < 200 && Screen::width() != 480; ++i) {
    SDL_Delay(5);
    window_->PumpEvents();
  }
  ASSERT_EQ(Screen::width(), 480);
  ASSERT_EQ(Screen::height(), 200);
  EXPECT_EQ(Screen::safeArea().width, 480) << "the safe area follows the screen";
  Frame();
  // The first frame's swap brings in the resized buffers, so the probes read the second. The
  // corner box now covers x 460 to 479 and y 180 to 199, which puts (460, 179) one row below it.
  Frame();
  EXPECT_EQ(Pixel(470, 190), kBlue) << "still in the top-right corner";
  EXPECT_EQ(Pixel(460, 179), kBlack) << "and no larger";
  EXPECT_EQ(Pixel(240, 100), kGreen) << "the centred one is at the new centre";
  EXPECT_EQ(Pixel(160, 120), kBlack);
}

TEST_F(WindowCanvasTest, ClickInTheWindowReachesTheButtonUnderTheCursor) {
  // Fills the whole window and is made before the red button, so it lies underneath. Its own
  // counter shows whether a click fell through or missed.
  Image* back = Box("Back", {0, 0}, {320, 240}, Color(0.2f, 0.2f, 0.2f, 1));
  int backClicks = 0, clicks = 0;
  back->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++backClicks; });
  Box("Button", {100, 100}, {80, 40}, Color(1, 0, 0, 1))->gameObject()->AddComponent<Button>()->onClick.AddListener(
      [&] { ++clicks; });
  Frame();
  // Window points run from the top left: (140, 119) is pixel (140, 120) from the bottom.
  Push(MouseButton(true, 140, 119));
  // Press and release each get a step of their own, so the press is handled before the release
  // arrives.
  Frames(1);
  Push(MouseButton(false, 140, 119));
  Frames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(backClicks, 0);
  // Just left of the button: the back takes it.
  Push(MouseButton(true, 99, 119));
  // Column 99 is the last one outside the button, which starts at 100.
  Frames(1);
  Push(MouseButton(false, 99, 119));
  Frames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(backClicks, 1);
}

TEST_F(WindowCanvasTest, FocusedFieldTakesTypedTextUntilReturn) {
  auto* label = Node("Label", nullptr, {0, 0}, {200, 40})->AddComponent<Text>();
  auto* field = Box("Field", {0, 0}, {200, 40}, Color(1, 1, 1, 1))->gameObject()->AddComponent<InputField>();
  field->textComponent = label;
  field->characterLimit = 4;
  Frame();
  auto text = [&](const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The copy is bounded by the event's fixed array and always ends in a zero byte.
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    Push(e);
    Frames(1);
  };
  auto key = [&](SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    Push(e);
    Frames(1);
    // The same event is sent again as the release, so the key does not stay down for the next
    // call.
    e.type = SDL_KEYUP;
    Push(e);
    Frames(1);
  };
  text("x");
  EXPECT_EQ(field->text(), "") << "no focus, no text";
  EXPECT_FALSE(Platform::textInputActive());
  // Window row 220 is pixel row 19 from the bottom, inside the field's 0 to 39.
  Push(MouseButton(true, 50, 220));
  Frames(1);
  Push(MouseButton(false, 50, 220));
  Frames(1);
  ASSERT_TRUE(field->isFocused());
  EXPECT_TRUE(Platform::textInputActive()) << "focus starts the platform's text entry";
  text("h\xC3\xA9");  // "hé"
  text("llo");
  // The limit counts characters, not bytes: "h", "é", "l" and "l" make four in five bytes, and the
  // "o" is dropped.
  EXPECT_EQ(field->text(), "h\xC3\xA9ll") << "typed text within the limit of 4";
  key(SDLK_BACKSPACE);
  EXPECT_EQ(field->text(), "h\xC3\xA9l");
  key(SDLK_RETURN);
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(Platform::textInputActive()) << "ending the edit stops it";
  // Text that arrives after the edit has ended must leave the finished value alone.
  text("z");
  EXPECT_EQ(field->text(), "h\xC3\xA9l");
}

// Calls Translate directly, with no queue and no world step, so `out` gathers just what these five
// events produce.
TEST_F(WindowCanvasTest, DevicesBecomeTheInputLayersEvents) {
  std::vector<InputEvent> out;
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  // SDL's finger ids are arbitrary numbers; the input layer gets a small slot instead, here 0.
  // Finger positions are fractions of the window, so x 0.25 of 320 is 80, and y is turned over:
  // 0.75 of 240 is 180.
  e.tfinger.fingerId = 7001;
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.25f;
  window_->Translate(e, out);
  e.type = SDL_FINGERUP;
  window_->Translate(e, out);
  e.tfinger.fingerId = 7002;
  e.type = SDL_FINGERDOWN;
  window_->Translate(e, out);  // the freed slot is used again
  e = {};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  // The negative end of the range is one longer than the positive one, 32767. Divided by that, it
  // would pass 1 slightly, hence the clamp the last check expects.
  e.caxis.value = -32768;  // pushed fully away from the player
  window_->Translate(e, out);
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.which = SDL_TOUCH_MOUSEID;  // SDL's copy of a finger: not a second pointer
  e.button.button = SDL_BUTTON_LEFT;
  window_->Translate(e, out);
  // Five events give four entries, since the touch-made mouse press adds none. The assert also
  // guards the indexing below.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].kind, InputEvent::Kind::TouchDown);
  EXPECT_EQ(out[0].code, 0);
  EXPECT_FLOAT_EQ(out[0].position.x, 80);
  EXPECT_FLOAT_EQ(out[0].position.y, 180) << "a quarter down from the top is three quarters up";
  EXPECT_EQ(out[1].kind, InputEvent::Kind::TouchUp);
  EXPECT_EQ(out[2].code, 0);
  EXPECT_EQ(out[3].kind, InputEvent::Kind::GamepadAxis);
  EXPECT_FLOAT_EQ(out[3].value, 1.0f) << "sticks read y up, clamped at -32768";
}

// Textures that are not atlases reach the screen through the registry: a picture's own pixels
// (as a downloaded image has them), a camera's render texture shown in a raw image, and a
// screen capture filled from the frame drawn.
TEST_F(WindowCanvasTest, RegisteredTexturesDrawTheirPixels) {
  // For shaded red, whose exact value depends on the lighting: clearly red, with almost no green
  // or blue.
  auto Lit = [](std::array<int, 3> c) { return c[0] > 100 && c[1] < 20 && c[2] < 20; };
  // A 2 x 1 picture, red then blue, stretched over 100 x 50.
  auto picture = std::make_shared<Texture2D>(2, 1);
  picture->name = "https://images.example/flag.png";
  picture->SetPixels({Color(1, 0, 0, 1), Color(0, 0, 1, 1)});
  ASSERT_GT(TextureRegistry::Register(*picture), 0);
  auto* shown = Node("Picture", nullptr, {10, 10}, {100, 50})->AddComponent<RawImage>();
  // The raw image holds a name, not the texture, so this must match the name the picture was
  // registered under.
  shown->texture = picture->name;

  // A camera drawing a green clear and a red box into a 64 x 64 render texture, shown at (200, 100).
  GameObject* eye = world().CreateGameObject("PreviewCamera");
  auto* camera = eye->AddComponent<Camera>();
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->backgroundColor = Color(0, 1, 0, 1);
  // The target keeps this camera off the screen; its picture appears only where the raw image
  // named "Preview" shows it.
  camera->targetTexture = std::make_shared<RenderTexture>(64, 64);
  camera->targetTexture->name = "Preview";
  eye->transform()->SetPosition({0, 0, -5});  // looking down +z at the origin
  auto* preview = Node("Preview", nullptr, {200, 100}, {64, 64})->AddComponent<RawImage>();
  preview->texture = "Preview";
  const ScenePrimitive box{ScenePrimitive::Shape::Box, Matrix4x4::Scale({1, 1, 1}), Color(1, 0, 0, 1), 0};

  // Does what Render does, but hands the box to the renderer, where Render passes no primitives.
  // It must set width_, height_ and pixels_ itself, because Pixel reads them.
  auto draw = [&] {
    window_->PumpEvents();
    Frames(1);
    renderer_->RenderFrame(window_->drawableWidth(), window_->drawableHeight(), std::span(&box, 1));
    width_ = window_->drawableWidth();
    height_ = window_->drawableHeight();
    pixels_ = window_->ReadPixels();
    window_->Swap();
  };
  draw();
  // The picture covers x 10 to 109 with its seam at 60. Both probes stay well away from the seam,
  // where filtering could mix the colours.
  EXPECT_EQ(Pixel(30, 35), kRed) << "the picture's left pixel over its left half";
  EXPECT_EQ(Pixel(90, 35), kBlue) << "and its right one over the right half";
  EXPECT_TRUE(Lit(Pixel(232, 132))) << "the render texture's (shaded) red box in the middle of the raw image";
  EXPECT_EQ(Pixel(202, 102), kGreen) << "its camera's clear at the corner";
  EXPECT_EQ(Pixel(270, 132), kBlack) << "nothing past the raw image";
  EXPECT_EQ(Pixel(160, 200), kBlack) << "the render texture's camera draws nothing on the screen";

  // A capture of the screen asked for in a frame holds that frame's pixels once it is drawn.
  auto capture = std::make_shared<Texture2D>(4, 4);
  capture->name = "Capture";
  // This only registers the wish; the copy is made when the next frame is drawn. The texture's 4 x
  // 4 size then gives way to the screen's 320 x 240.
  ScreenCapture::ReadScreenPixels(capture);
  const int handle = TextureRegistry::Find("Capture");
  ASSERT_GT(handle, 0);
  EXPECT_EQ(TextureRegistry::Get(handle)->version, 0u) << "nothing drawn yet";
  draw();
  const TextureRegistry::Entry* e = TextureRegistry::Get(handle);
  ASSERT_EQ(e->width, 320);
  ASSERT_EQ(e->height, 240);
  // The captured rows run from the bottom, so y is used as it stands, unlike in Pixel, which has
  // to turn it over.
  auto at = [&](int x, int y) {
    const std::uint8_t* p = e->pixels() + (static_cast<size_t>(y) * e->width + x) * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(30, 35), kRed);
  EXPECT_TRUE(Lit(at(232, 132)));
  EXPECT_EQ(at(160, 200), kBlack);
  EXPECT_FALSE(e->captureWanted) << "one capture, one copy";
}

}  // namespace
