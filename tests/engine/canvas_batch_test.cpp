/*
 * Checks how a canvas's draw list turns into GPU batches: which commands share a draw call, in
 * what order, how clips and mask shapes go along with them, and when the buffers are made again.
 * The fixture builds rects under one root canvas; Batch() first brings the canvases up to date,
 * then hands the root's draw list to a single CanvasBatch that lives as long as the test, so
 * versions can be compared between calls. The last test needs no world and works on the static
 * TextureRegistry directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/CanvasBatch.h"
#include "engine/render/Screen.h"
#include "engine/render/TextureRegistry.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::WorldTest;

namespace {

class CanvasBatchTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    RegisterUIClasses();
    Screen::SetSize(800, 600);
    root_ = world().CreateGameObject("Root", nullptr, std::make_unique<RectTransform>());
    root_->AddComponent<Canvas>();
  }
  // A rect of `size` with its bottom left at `pos` (screen pixels).
  GameObject* Node(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    // A null parent means the root canvas. The RectTransform passed in here is what makes the cast
    // on the next line valid.
    GameObject* go = world().CreateGameObject(name, parent ? parent : root_->transform(), std::make_unique<RectTransform>());
    auto* rt = static_cast<RectTransform*>(go->transform());
    // With both anchors and the pivot at the bottom left corner, the size delta is the whole size
    // and the anchored position is the offset from the parent's bottom left corner.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return go;
  }
  Image* Box(const std::string& name, Vector2 pos, Vector2 size, Transform* parent = nullptr) {
    auto* img = Node(name, parent, pos, size)->AddComponent<Image>();
    img->SetColor(Color(1, 0, 0, 1));
    return img;
  }
  Text* Label(const std::string& name, Vector2 pos, Vector2 size, Transform* parent = nullptr) {
    auto* t = Node(name, parent, pos, size)->AddComponent<Text>();
    t->SetFontSize(20);
    t->SetText("Row");
    return t;
  }
  // The result refers to batch_ itself, so a later call updates what an earlier caller still
  // holds.
  const CanvasBatch& Batch() {
    UISystem::Current()->ForceUpdateCanvases();
    batch_.Update(root_->GetComponent<Canvas>()->drawList());
    return batch_;
  }
  // The textures of the batches in drawing order.
  std::vector<std::string> Textures() {
    // Names are compared instead of handles, so the expectations don't depend on the order in
    // which textures were registered. Calling this also updates batch_.
    std::vector<std::string> out;
    for (const GpuBatch& b : Batch().batches) out.push_back(TextureRegistry::Get(b.range.texture)->name);
    return out;
  }

  GameObject* root_ = nullptr;
  CanvasBatch batch_;
};

TEST_F(CanvasBatchTest, ListRowsJoinByStateWhileOverlapsKeepTheirOrder) {
  // 200 rows of a background and its label: rows touch but do not overlap, so every background
  // goes in one call and every label in the next.
  auto* viewport = Node("Viewport", nullptr, {0, 0}, {400, 600});
  viewport->AddComponent<RectMask2D>();
  for (int i = 0; i < 200; ++i) {
    // Row 0 spans y 570 to 600 and row 19 spans 0 to 30; later rows lie below the viewport. They
    // still count in the 200 quads expected below, so clipping does not drop commands from the
    // batch.
    const Vector2 pos{0, 600.0f - 30.0f * (i + 1)};
    Box("Bg" + std::to_string(i), pos, {400, 30}, viewport->transform());
    Label("Label" + std::to_string(i), pos, {400, 30}, viewport->transform());
  }
  const CanvasBatch& b = Batch();
  ASSERT_EQ(b.batches.size(), 2u);
  EXPECT_EQ(Textures(), (std::vector<std::string>{"", GlyphAtlas::kTextureName}));
  EXPECT_TRUE(b.batches[0].clipped);
  // A background is one quad, two triangles with 6 indices, which makes 1200 for the 200 rows.
  EXPECT_EQ(b.batches[0].range.indexCount, 200 * 6);
  // Every index stays inside the one vertex buffer.
  for (std::uint32_t i : b.indices) ASSERT_LT(i, b.vertices.size());
}

TEST_F(CanvasBatchTest, OverlappingCommandsOfOtherStateStayInListOrder) {
  // image, label over it, image over the label: three calls; a fourth image elsewhere, drawn
  // last in the list, joins the first image's call.
  Box("Under", {0, 0}, {100, 100});
  Label("Middle", {0, 0}, {100, 100});
  Box("Over", {0, 0}, {100, 100});
  // This covers 300 to 350 on both axes, clear of the other three, so drawing it earlier than its
  // place in the list cannot change the picture.
  Box("Apart", {300, 300}, {50, 50});
  EXPECT_EQ(Textures(), (std::vector<std::string>{"", GlyphAtlas::kTextureName, ""}));
  EXPECT_EQ(Batch().batches[0].range.indexCount, 12) << "Under and Apart in one call";
}

TEST_F(CanvasBatchTest, MaskShapesTravelWithTheBatchesTheyCut) {
  auto* maskImage = Box("Mask", {100, 100}, {200, 50});
  // With its own graphic hidden, the mask image adds no batch, which leaves Inside as the only
  // one.
  maskImage->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
  Box("Inside", {0, 100}, {400, 50}, maskImage->transform());
  const CanvasBatch& b = Batch();
  ASSERT_EQ(b.batches.size(), 1u);
  ASSERT_EQ(b.batches[0].maskCount, 1);
  // firstMask indexes the shared mask list, and the range found there points into the same index
  // and vertex buffers as the batches.
  const GpuRange& m = b.masks[static_cast<size_t>(b.batches[0].firstMask)];
  ASSERT_EQ(m.indexCount, 6);
  float x0 = 1e9f, x1 = -1e9f;
  for (int i = 0; i < m.indexCount; ++i) {
    const GpuVertex& v = b.vertices[b.indices[static_cast<size_t>(m.firstIndex + i)]];
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
  }
  // The mask starts at 100 and is 200 wide, so it ends at 300; Inside is 400 wide and would give
  // another span.
  EXPECT_FLOAT_EQ(x0, 100);  // the mask's own rectangle in screen pixels
  EXPECT_FLOAT_EQ(x1, 300);
}

TEST_F(CanvasBatchTest, UnchangedListIsNotRebuilt) {
  Box("A", {0, 0}, {10, 10});
  Batch();
  const auto v = batch_.version();
  Frames(2);
  // Update tells whether it rebuilt. Frames passing without a change to the UI must not count as
  // one.
  EXPECT_FALSE(batch_.Update(root_->GetComponent<Canvas>()->drawList()));
  EXPECT_EQ(batch_.version(), v);
  // Box A is the root's only child, so child 0 is its RectTransform.
  static_cast<RectTransform*>(root_->transform()->GetChild(0))->SetSizeDelta({20, 20});
  Batch();
  EXPECT_EQ(batch_.version(), v + 1);
}

TEST(TextureRegistryTest, HandlesAndRefusedPixels) {
  // The registry is static, so entries left by other tests are cleared before handles and versions
  // are checked.
  TextureRegistry::Clear();
  EXPECT_EQ(TextureRegistry::Handle(""), 0);
  const int a = TextureRegistry::Handle("UI/Atlas/Common");
  EXPECT_EQ(TextureRegistry::Handle("UI/Atlas/Common"), a);
  EXPECT_EQ(TextureRegistry::Find("missing"), -1);
  const std::uint8_t px[4] = {1, 2, 3, 4};
  EXPECT_TRUE(TextureRegistry::SetPixels(a, 1, 1, 4, px, 4));
  EXPECT_EQ(TextureRegistry::Get(a)->version, 1u);
  // Each row is wrong in one way, while px holds just 4 bytes: 2x1 with 4 channels would need 8.
  // The three-channel row has bytes enough, so the channel count alone must refuse it.
  struct Row {
    int handle, w, h, channels;
    std::size_t bytes;
    const char* why;
  } rows[] = {
      {a, 2, 1, 4, 4, "buffer shorter than 2x1 RGBA"},
      {a, 0, 1, 4, 4, "zero width"},
      {a, 1, 1, 3, 4, "three channels"},
      {a, 1 << 20, 1 << 20, 4, 4, "a side past the limit (and a byte count that would overflow int)"},
      {999, 1, 1, 4, 4, "unknown handle"},
      {0, 1, 1, 4, 4, "the white texture is fixed"},
  };
  for (const Row& r : rows) {
    EXPECT_FALSE(TextureRegistry::SetPixels(r.handle, r.w, r.h, r.channels, px, r.bytes)) << r.why;
  }
  EXPECT_EQ(TextureRegistry::Get(a)->version, 1u) << "refused writes leave the pixels alone";
  EXPECT_EQ(TextureRegistry::Get(a)->pixels()[3], 4);
}

}  // namespace
