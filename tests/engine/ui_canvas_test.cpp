/*
 * Builds small canvases in code, feeds them scripted input and checks rectangles, draw lists, hit
 * tests, text layout, widgets and UI animation. The fixture sets up a portrait screen and an input
 * source whose events are queued by poll number; a world tick then runs input, layout and drawing,
 * after which the tests read the results. Changes to a node are therefore followed by a tick
 * before draw lists or layout counts are read, while plain rectangles and text layouts can be read
 * right away. Many tests walk a table of cases on one hierarchy, where each case builds on the
 * state the earlier ones left, so the order of the rows matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/templates/Fields.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextShaper.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIAnimation.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::WorldTest;

namespace {

// Holds the scripted input and the event system shared by the canvases of one test. The input and
// script pointers do not own anything: the world holds the input system, which in turn holds the
// source.
class UITest : public WorldTest {
 protected:
  void SetUp() override {
    // Comes first because the steps below need the world it creates.
    WorldTest::SetUp();
    RegisterUIClasses();
    Screen::SetSize(1080, 1920);
    input_ = &InputSystem::Install(world());
    // SetSource takes ownership and returns the stored source, so the script can still be written
    // to through this pointer.
    script_ = &input_->SetSource(std::make_unique<ScriptedInputSource>());
    input_->SetEnhancedTouchEnabled(true);
  }
  void TearDown() override {
    // The screen size is global and outlives the fixture, so it is put back for other tests.
    Screen::SetSize(1920, 1080);
    WorldTest::TearDown();
  }
  // Makes a node with the given anchors. Where both anchors are equal, size is the width and
  // height; where they span the parent, it is added to the span, so -100 leaves 50 free on each
  // side of a centred node.
  GameObject* Node(const std::string& name, Transform* parent, Vector2 amin, Vector2 amax, Vector2 size,
                   Vector2 pos = {0, 0}) {
    // The RectTransform is handed over at creation, which is what makes the cast on the next line
    // valid.
    GameObject* go = world().CreateGameObject(name, parent, std::make_unique<RectTransform>());
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->SetAnchorMin(amin);
    rt->SetAnchorMax(amax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return go;
  }
  // Makes a top-level canvas that scales with the screen. With the default reference equal to the
  // screen size the factor is 1, so canvas units and screen pixels agree in the numbers below.
  GameObject* Root(int order = 0, Vector2 reference = {1080, 1920}) {
    GameObject* go = world().CreateGameObject("Root" + std::to_string(order), nullptr, std::make_unique<RectTransform>());
    auto* c = go->AddComponent<Canvas>();
    c->sortingOrder = order;
    auto* s = go->AddComponent<CanvasScaler>();
    s->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    s->referenceResolution = reference;
    // One event system serves all canvases of a test, so only the first root creates it.
    if (!es_) es_ = world().CreateGameObject("EventSystem")->AddComponent<EventSystem>();
    return go;
  }
  // The cast is unchecked: pass only objects made with a RectTransform, as Node and Root do.
  static RectTransform* RT(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }
  static Canvas* CanvasOf(GameObject* go) { return go->GetComponent<Canvas>(); }
  // Queues a tap for the next poll and ticks once, so its click has been delivered on return. Poll
  // numbers count from the start of the test, hence the use of the current count.
  void Tap(Vector2 p) {
    script_->At(script_->polls()).Tap(1, p);
    world().Tick(1.0f / 60);
  }

  InputSystem* input_ = nullptr;
  ScriptedInputSource* script_ = nullptr;
  EventSystem* es_ = nullptr;
};

// Appends the object's name and a semicolon for each click, so one string shows who was hit and in
// which order. The log pointer has to be set before a tap can reach the component.
struct ClickLog : Component, IPointerClickHandler {
  std::string* log;
  void OnPointerClick(PointerEventData&) override { *log += gameObject()->name() + ";"; }
};

// ---- rects

TEST_F(UITest, RectsFollowAnchorsPivotsGroupsAndFittersAtBothScreenSizes) {
  struct Case {
    int w, h;
    Rect top, stretched, row1, row2, fitted;
  };
  // The canvas is 1080 wide at both; the taller screen adds 480 of height.
  const Case cases[] = {
      {1080, 1920, Rect(440, 1720, 200, 100), Rect(50, 50, 980, 1820), Rect(10, 1450, 300, 60), Rect(10, 1350, 300, 90),
       Rect(0, 0, 0, 0)},
      {1080, 2400, Rect(440, 2200, 200, 100), Rect(50, 50, 980, 2300), Rect(10, 1930, 300, 60), Rect(10, 1830, 300, 90),
       Rect(0, 0, 0, 0)},
  };
  // The screen size is set before the root is made, and the root is destroyed at the end, so each
  // size gets a hierarchy of its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    Screen::SetSize(c.w, c.h);
    GameObject* root = Root();
    // The pivot is central and the anchor lies on the top edge: 1920 - 150 puts the centre at
    // 1770, so the rectangle starts at 1720 and, horizontally, at 540 - 100 = 440.
    GameObject* top = Node("Top", root->transform(), {0.5f, 1}, {0.5f, 1}, {200, 100}, {0, -150});
    GameObject* stretched = Node("Stretched", root->transform(), {0, 0}, {1, 1}, {-100, -100});
    GameObject* column = Node("Column", root->transform(), {0, 1}, {0, 1}, {320, 0}, {0, -400});
    // A pivot at the top left makes the column grow downwards when it is fitted. Its top is at
    // 1920 - 400 = 1520; less 10 of padding and 60 of height, the first row starts at 1450, and
    // the second at 1450 - 10 - 90 = 1350.
    RT(column)->SetPivot({0, 1});
    auto* v = column->AddComponent<VerticalLayoutGroup>();
    v->padding = {10, 10, 10, 10};
    v->spacing = 10;
    v->childForceExpandHeight = false;
    auto* fit = column->AddComponent<ContentSizeFitter>();
    fit->verticalFit = FitMode::PreferredSize;
    GameObject* r1 = Node("R1", column->transform(), {0, 1}, {0, 1}, {0, 0});
    // The nodes have no height of their own, so the group takes it from these preferred heights.
    // Their width of 300 is the column's 320 less the padding on both sides.
    r1->AddComponent<LayoutElement>()->preferredHeightValue = 60;
    GameObject* r2 = Node("R2", column->transform(), {0, 1}, {0, 1}, {0, 0});
    r2->AddComponent<LayoutElement>()->preferredHeightValue = 90;
    world().Tick(1.0f / 60);
    EXPECT_EQ(WorldBounds(*RT(top)), c.top);
    EXPECT_EQ(WorldBounds(*RT(stretched)), c.stretched);
    EXPECT_EQ(WorldBounds(*RT(r1)), c.row1);
    EXPECT_EQ(WorldBounds(*RT(r2)), c.row2);
    EXPECT_FLOAT_EQ(RT(column)->rect().height, 10 + 60 + 10 + 90 + 10);  // fitted to the rows
    // The tick after Destroy lets the old canvas go before the next size is tried.
    Destroy(root);
    world().Tick(1.0f / 60);
  }
}

TEST_F(UITest, ScalerAndGridHandleBadNumbers) {
  CanvasScaler s;
  s.uiScaleMode = ScaleMode::ScaleWithScreenSize;
  s.referenceResolution = {0, 1920};
  EXPECT_EQ(s.FactorFor({1080, 1920}), 1.0f);  // a zero reference reads 1
  s.referenceResolution = {540, 960};
  // Width and height both ask for the same factor here: 1080 / 540 and 1920 / 960.
  EXPECT_FLOAT_EQ(s.FactorFor({1080, 1920}), 2.0f);
  GameObject* root = Root();
  GameObject* grid = Node("Grid", root->transform(), {0, 1}, {0, 1}, {300, 300});
  RT(grid)->SetPivot({0, 1});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {0, std::numeric_limits<float>::quiet_NaN()};  // both read 1
  g->constraint = GridConstraint::FixedColumnCount;
  // Two columns put A and B side by side, so the distance between them shows the width of a cell.
  g->constraintCount = 2;
  GameObject* a = Node("A", grid->transform(), {0, 1}, {0, 1}, {5, 5});
  GameObject* b = Node("B", grid->transform(), {0, 1}, {0, 1}, {5, 5});
  // The grid sizes its children itself, so a child's broken size must not get through to the
  // result.
  RT(a)->SetSizeDelta({std::numeric_limits<float>::quiet_NaN(), 5});
  world().Tick(1.0f / 60);
  EXPECT_EQ(RT(a)->rect().size(), Vector2(1, 1));
  // With the zero cell width read as 1, B starts one unit to the right of A.
  EXPECT_FLOAT_EQ(WorldBounds(*RT(b)).x - WorldBounds(*RT(a)).x, 1.0f);
}

// ---- draw lists

TEST_F(UITest, DrawListCarriesOrderSpriteColourAlphaAndClip) {
  GameObject* root = Root();
  GameObject* panel = Node("Panel", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200});
  auto* img = panel->AddComponent<Image>();
  img->SetSprite("UI/Atlas/Common:Panel9");
  img->SetType(ImageType::Sliced);
  img->SetColor({1, 0, 0, 1});
  // The group's alpha multiplies that of every graphic at or below it: the panel's 1 becomes 0.5,
  // and so does the child's.
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  panel->AddComponent<RectMask2D>();
  // Twice as wide as its parent, so that the mask has something to cut off.
  GameObject* child = Node("Child", panel->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 50});
  child->AddComponent<Image>();
  world().Tick(1.0f / 60);
  const DrawList& list = CanvasOf(root)->drawList();
  // A parent comes before its child in the list, so the child is drawn on top.
  ASSERT_EQ(list.commands.size(), 2u);
  const DrawCommand& p = list.commands[0];
  EXPECT_EQ(p.name, "Panel");
  EXPECT_EQ(p.sprite, "UI/Atlas/Common:Panel9");
  // The texture is the part of the sprite name before the colon.
  EXPECT_EQ(p.texture, "UI/Atlas/Common");
  EXPECT_EQ(p.vertices.size(), 36u);  // nine quads
  EXPECT_FLOAT_EQ(p.color.a, 0.5f);
  EXPECT_FLOAT_EQ(p.vertices[0].color.r, 1.0f);
  // The panel is centred on (540, 960) and 200 on each side, so its lower left corner lies 100
  // below and to the left.
  EXPECT_EQ(p.bounds, Rect(440, 860, 200, 200));
  const DrawCommand& c = list.commands[1];
  EXPECT_EQ(c.name, "Child");
  EXPECT_FLOAT_EQ(c.color.a, 0.5f);  // inherited from the group
  ASSERT_TRUE(c.clipped);
  EXPECT_EQ(c.clipRect, Rect(440, 860, 200, 200));
}

TEST_F(UITest, ImageTypesBuildTheirMeshes) {
  GameObject* root = Root();
  // The pivot is central, so the local x runs from -50 to 50 and a full mesh ends at 50.
  GameObject* go = Node("Img", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40});
  auto* img = go->AddComponent<Image>();
  img->SetSprite("UI/Atlas/Common:Icon");  // 32 x 32, no border
  struct Case {
    ImageType type;
    FillMethod method;
    float fill;
    size_t vertices;
    float maxX;  // right edge of the mesh in local space
  };
  // A tiled image needs 100 / 32 rounded up to 4 columns and 40 / 32 rounded up to 2 rows, with
  // four vertices a tile. A horizontal fill of 0.25 ends at -50 + 25 = -25; a vertical fill cuts
  // the height and keeps the right edge. A fill that is not a number gives an empty mesh.
  const Case cases[] = {
      {ImageType::Simple, FillMethod::Horizontal, 1, 4, 50},
      {ImageType::Sliced, FillMethod::Horizontal, 1, 4, 50},  // no border: drawn simple
      {ImageType::Tiled, FillMethod::Horizontal, 1, 4 * 4 * 2, 50},
      {ImageType::Filled, FillMethod::Horizontal, 0.25f, 4, -25},
      {ImageType::Filled, FillMethod::Vertical, 0.5f, 4, 50},
      {ImageType::Filled, FillMethod::Horizontal, std::numeric_limits<float>::quiet_NaN(), 0, 0},
  };
  for (const Case& c : cases) {
    img->SetType(c.type);
    img->SetFillMethod(c.method);
    img->SetFillAmount(c.fill);
    // Fills a vertex helper directly, so the mesh can be examined without a tick or a draw list.
    VertexHelper vh;
    img->Populate(vh);
    EXPECT_EQ(vh.vertices.size(), c.vertices) << static_cast<int>(c.type);
    // Starts far to the left so that the first vertex replaces it; an empty mesh reports 0, as its
    // table row expects.
    float maxX = vh.vertices.empty() ? 0 : -1e9f;
    for (auto& v : vh.vertices) maxX = std::max(maxX, v.position.x);
    EXPECT_NEAR(maxX, c.maxX, 1e-3) << static_cast<int>(c.type);
  }
  // Sliced and filled: the nine slices cut at the fill.
  img->SetSprite("UI/Atlas/Common:Panel9");
  img->SetType(ImageType::SlicedFilled);
  img->SetFillAmount(0.5f);
  VertexHelper vh;
  img->Populate(vh);
  float maxX = -1e9f;
  for (auto& v : vh.vertices) maxX = std::max(maxX, v.position.x);
  // Half of 100 counted from -50, so the cut goes through the middle slices.
  EXPECT_NEAR(maxX, 0, 1e-3);
}

TEST_F(UITest, UnchangedCanvasRebuildsNothing) {
  GameObject* root = Root();
  for (int i = 0; i < 10; ++i) Node("N" + std::to_string(i), root->transform(), {0, 0}, {0, 0}, {10, 10})->AddComponent<Image>();
  world().Tick(1.0f / 60);
  Canvas* c = CanvasOf(root);
  // Taken after the first tick, which builds everything once; from here on the counters may move
  // only with a change.
  int builds = c->meshBuilds(), rebuilds = c->drawList().rebuilds;
  world().Tick(1.0f / 60);
  world().Tick(1.0f / 60);
  EXPECT_EQ(c->meshBuilds(), builds);
  EXPECT_EQ(c->drawList().rebuilds, rebuilds);
  // Changes one image of ten. The list is put together again once, but nine meshes are kept.
  root->transform()->GetChild(3)->gameObject()->GetComponent<Image>()->SetColor({0, 1, 0, 1});
  world().Tick(1.0f / 60);
  EXPECT_EQ(c->meshBuilds(), builds + 1);  // only the changed graphic
  EXPECT_EQ(c->drawList().rebuilds, rebuilds + 1);
}

// Rectangles read their parents' rectangles and are kept between changes: each change of a
// size, an anchor, a pivot or a parent shows at once in the rectangles below it.
TEST_F(UITest, KeptRectanglesFollowEveryChangeAboveThem) {
  GameObject* root = Root();
  GameObject* outer = Node("Outer", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200});
  GameObject* other = Node("Other", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 60});
  GameObject* inner = Node("Inner", outer->transform(), {0, 0}, {1, 1}, {-20, -20});
  // Anchored to the left half of inner, so its width depends on two levels above it: (400 - 20) /
  // 2 = 190.
  GameObject* leaf = Node("Leaf", inner->transform(), {0, 0}, {0.5f, 1}, {0, 0});
  world().Tick(1.0f / 60);
  struct Case {
    const char* what;
    std::function<void()> change;
    Rect inner, leaf;
  };
  // Rectangles are given relative to their own pivot, so a centred one of 380 x 180 starts at
  // (-190, -90), and moving the leaf's pivot to its corner makes it start at (0, 0). After the
  // inset, inner is 200 - 20 - 10 = 170 wide; under other it is 100 - 30 = 70, and 270 once other
  // is 300.
  const Case cases[] = {
      {"as built", [] {}, Rect(-190, -90, 380, 180), Rect(-95, -90, 190, 180)},
      {"outer resized", [&] { RT(outer)->SetSizeDelta({200, 100}); }, Rect(-90, -40, 180, 80), Rect(-45, -40, 90, 80)},
      // 20 in from the left and the bottom, still 10 from the right and the top.
      {"inner inset", [&] { RT(inner)->SetOffsetMin({20, 20}); }, Rect(-85, -35, 170, 70), Rect(-42.5f, -35, 85, 70)},
      {"leaf anchors", [&] { RT(leaf)->SetAnchorMax({1, 1}); }, Rect(-85, -35, 170, 70), Rect(-85, -35, 170, 70)},
      {"leaf pivot", [&] { RT(leaf)->SetPivot({0, 0}); }, Rect(-85, -35, 170, 70), Rect(0, 0, 170, 70)},
      {"inner moved to other", [&] { RT(inner)->SetParent(other->transform(), false); }, Rect(-35, -15, 70, 30),
       Rect(0, 0, 70, 30)},
      {"other edge", [&] { RT(other)->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 0, 300); },
       Rect(-135, -15, 270, 30), Rect(0, 0, 270, 30)},
  };
  for (const Case& c : cases) {
    // The rectangles are read straight after the change, with no tick between, so a kept value has
    // to be dropped by the change itself. The first row changes nothing and makes sure there are
    // kept values to drop.
    c.change();
    EXPECT_EQ(RT(inner)->rect(), c.inner) << c.what;
    EXPECT_EQ(RT(leaf)->rect(), c.leaf) << c.what;
  }
}

// Only the commands of a graphic whose mesh, place, matrix or alpha changed are rebuilt; the
// others keep their vertices, and every command matches its graphic after each change.
TEST_F(UITest, DrawListRebuildsOnlyWhatMovedAndStaysTrue) {
  GameObject* root = Root();
  std::vector<GameObject*> nodes;
  for (int i = 0; i < 4; ++i) {
    nodes.push_back(Node("N" + std::to_string(i), root->transform(), {0, 0}, {0, 0}, {10, 10}, {100.0f * (i + 1), 50}));
    nodes.back()->AddComponent<Image>();
  }
  world().Tick(1.0f / 60);
  // The reference is read again after each tick, so it sees the canvas's current list rather than
  // a copy.
  const DrawList& list = CanvasOf(root)->drawList();
  // Joins the command names in drawing order, which makes order and presence one string to
  // compare.
  auto names = [&] {
    std::string out;
    for (const DrawCommand& cmd : list.commands) out += cmd.name + " ";
    return out;
  };
  // Each command's first corner is its graphic's lower left corner in the world, with its alpha.
  auto checkAll = [&](const char* what) {
    for (const DrawCommand& cmd : list.commands) {
      Graphic* g = cmd.graphic.get();
      // Stops the check for this list only: a fatal assertion in a lambda returns from the lambda,
      // not from the test.
      ASSERT_NE(g, nullptr) << what;
      const Vector2 min = RT(g->gameObject())->rect().min();
      EXPECT_EQ(cmd.vertices[0].position, g->transform()->TransformPoint({min.x, min.y, 0})) << what << " " << cmd.name;
      EXPECT_FLOAT_EQ(cmd.vertices[0].color.a, g->color().a * CanvasGroup::AlphaOf(g->transform())) << what;
    }
  };
  checkAll("built");
  EXPECT_EQ(names(), "N0 N1 N2 N3 ");
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* order;
  };
  // Sibling order decides drawing order, so N3 moves to the front and stays there. A hidden
  // graphic leaves the list and returns to its old place between its siblings when shown again.
  const Case cases[] = {
      {"one moved", [&] { RT(nodes[1])->SetAnchoredPosition({120, 80}); }, "N0 N1 N2 N3 "},
      {"one faded", [&] { nodes[2]->AddComponent<CanvasGroup>()->alpha = 0.25f; }, "N0 N1 N2 N3 "},
      {"one first", [&] { nodes[3]->transform()->SetAsFirstSibling(); }, "N3 N0 N1 N2 "},
      {"one hidden", [&] { nodes[0]->SetActive(false); }, "N3 N1 N2 "},
      {"one shown again", [&] { nodes[0]->SetActive(true); }, "N3 N0 N1 N2 "},
      {"one recoloured", [&] { nodes[1]->GetComponent<Image>()->SetColor({1, 1, 1, 0.5f}); }, "N3 N0 N1 N2 "},
  };
  for (const Case& c : cases) {
    c.change();
    world().Tick(1.0f / 60);
    EXPECT_EQ(names(), c.order) << c.what;
    checkAll(c.what);
  }
}

TEST_F(UITest, WorldCanvasDrawListFollowsItsHolderAndItsGraphics) {
  GameObject* holder = world().CreateGameObject("Holder");
  GameObject* board = Node("Board", holder->transform(), {0, 0}, {0, 0}, {2, 2});
  auto* canvas = board->AddComponent<Canvas>();
  // A world canvas has no screen to follow; its vertices come from the transforms above it, here a
  // plain holder.
  canvas->renderMode = RenderMode::WorldSpace;
  GameObject* bar = Node("Bar", board->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1});
  bar->AddComponent<Image>();
  world().Tick(1.0f / 60);
  // Looks the command up anew each time, because a rebuild may replace the commands.
  auto corner = [&] { return canvas->drawList().Find("Bar")->vertices[0].position; };
  const Vector3 start = corner();
  struct Case {
    const char* what;
    std::function<void()> change;
    Vector3 expect;
  };
  // A quarter turn about z takes (x, y) to (-y, x). With the holder at x = 3, the corner lands on
  // (3 - start.y, start.x). Moving the bar up by 1 in its own space then moves it by -1 along the
  // world's x.
  const Case cases[] = {
      {"holder moved", [&] { holder->transform()->SetPosition({3, 0, 0}); }, start + Vector3{3, 0, 0}},
      {"holder turned", [&] { holder->transform()->SetRotation(Quaternion::Euler(0, 0, 90)); },
       Vector3{3 - start.y, start.x, start.z}},
      {"bar moved", [&] { RT(bar)->SetAnchoredPosition({0, 1}); }, Vector3{3 - start.y - 1, start.x, start.z}},
  };
  for (const Case& c : cases) {
    c.change();
    world().Tick(1.0f / 60);
    EXPECT_LT(Vector3::Distance(corner(), c.expect), 1e-4f) << c.what;
    const Vector2 min = RT(bar)->rect().min();
    // The worked numbers above allow for rounding, but against the transform's own result the
    // vertex has to match exactly.
    EXPECT_EQ(corner(), bar->transform()->TransformPoint({min.x, min.y, 0})) << c.what;
  }
}

TEST_F(UITest, LayoutRunsOnlyWhenWhatItReadsChanges) {
  GameObject* root = Root();
  GameObject* column = Node("Column", root->transform(), {0, 1}, {0, 1}, {300, 0});
  RT(column)->SetPivot({0, 1});
  auto* v = column->AddComponent<VerticalLayoutGroup>();
  v->childForceExpandHeight = false;
  column->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
  GameObject* r1 = Node("R1", column->transform(), {0, 1}, {0, 1}, {0, 0});
  auto* le1 = r1->AddComponent<LayoutElement>();
  le1->preferredHeightValue = 50;
  GameObject* r2 = Node("R2", column->transform(), {0, 1}, {0, 1}, {0, 0});
  r2->AddComponent<LayoutElement>()->preferredHeightValue = 50;
  GameObject* r3 = nullptr;
  // Lies inside a row but is not a row itself: changes to it cause a layout run even though they
  // leave the column's height alone.
  GameObject* badge = Node("Badge", r1->transform(), {0, 0}, {0, 0}, {10, 10});
  // A second canvas, to show that its changes cost the first one nothing.
  GameObject* other = Root(1);
  GameObject* otherPanel = Node("Panel", other->transform(), {0, 0}, {0, 0}, {40, 40});
  world().Tick(1.0f / 60);
  Canvas* c = CanvasOf(root);
  // A second tick lets the layout settle, so that the count starts from a quiet canvas.
  world().Tick(1.0f / 60);
  int runs = c->layoutRebuilds();
  struct Case {
    const char* what;
    std::function<void()> change;
    bool relayout;
    float height;
  };
  // The heights add up over the rows: 50 + 50, then 80 + 50, plus 10 of spacing makes 140. Without
  // the second row 80 is left; the new row makes it 80 + 10 + 20 = 110. Once the element is
  // disabled, the remaining row asks for nothing and the column shrinks to 0.
  const Case cases[] = {
      {"nothing", [] {}, false, 100},
      {"a moved (tweened) column", [&] { RT(column)->SetLocalPosition({20, 1800, 0}); }, false, 100},
      {"a field set directly", [&] { le1->preferredHeightValue = 80; }, true, 130},
      {"the group's spacing", [&] { v->spacing = 10; }, true, 140},
      {"another canvas resized and grown", [&] {
         RT(otherPanel)->SetSizeDelta({60, 60});
         Node("More", other->transform(), {0, 0}, {0, 0}, {5, 5});
       }, false, 140},
      {"a size set to what it is", [&] { RT(column)->SetSizeDelta(RT(column)->sizeDelta()); }, false, 140},
      {"an object inside a row switched off", [&] { badge->SetActive(false); }, true, 140},
      {"and on", [&] { badge->SetActive(true); }, true, 140},
      {"a row's child resized", [&] { RT(badge)->SetSizeDelta({12, 12}); }, true, 140},
      {"a row switched off", [&] { r2->SetActive(false); }, true, 80},
      {"a row added", [&] {
         r3 = Node("R3", column->transform(), {0, 1}, {0, 1}, {0, 0});
         r3->AddComponent<LayoutElement>()->preferredHeightValue = 20;
       }, true, 110},
      {"a row moved out", [&] { r3->transform()->SetParent(root->transform(), false); }, true, 80},
      {"an element disabled", [&] { le1->SetEnabled(false); }, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.change();
    world().Tick(1.0f / 60);
    // Exactly one run per change, not merely at least one, and none for changes that layout does
    // not read.
    EXPECT_EQ(c->layoutRebuilds(), runs + (k.relayout ? 1 : 0));
    EXPECT_FLOAT_EQ(RT(column)->rect().height, k.height);
    world().Tick(1.0f / 60);  // and the frame after is quiet again
    runs += k.relayout ? 1 : 0;
    EXPECT_EQ(c->layoutRebuilds(), runs);
  }
}

// A layout controller that counts the passes reaching it.
class PassCounter : public Component, public ILayoutController {
 public:
  int passes = 0;
  // Only the horizontal half counts, so a pass that sets both axes is counted once.
  void SetLayoutHorizontal() override { ++passes; }
  void SetLayoutVertical() override {}
};

TEST_F(UITest, AChangedElementLaysOutItsGroupsUpToTheFirstParentWithoutOne) {
  // Root > Outer (column, fitted) > Column (column, fitted) > R1, R2; Root > Side > Label.
  GameObject* root = Root();
  // Builds a column that takes its height from its rows, so a row's change travels through every
  // fitted column above it.
  auto column = [&](const std::string& name, Transform* parent) {
    GameObject* go = Node(name, parent, {0, 1}, {0, 1}, {300, 0});
    RT(go)->SetPivot({0, 1});
    go->AddComponent<VerticalLayoutGroup>()->childForceExpandHeight = false;
    go->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    return go;
  };
  GameObject* outer = column("Outer", root->transform());
  GameObject* inner = column("Column", outer->transform());
  auto* le1 = Node("R1", inner->transform(), {0, 1}, {0, 1}, {0, 0})->AddComponent<LayoutElement>();
  le1->preferredHeightValue = 50;
  Node("R2", inner->transform(), {0, 1}, {0, 1}, {0, 0})->AddComponent<LayoutElement>()->preferredHeightValue = 50;
  GameObject* side = Node("Side", root->transform(), {0, 0}, {0, 0}, {100, 100});
  GameObject* label = Node("Label", side->transform(), {0, 0}, {0, 0}, {80, 20});
  auto* labelSize = label->AddComponent<LayoutElement>();
  // Counters at four places show how far up a layout run begins: a run from the outer column never
  // touches the side branch, and one from the root reaches both.
  auto* atOuter = outer->AddComponent<PassCounter>();
  auto* atSide = side->AddComponent<PassCounter>();
  auto* atLabel = label->AddComponent<PassCounter>();
  // Being a controller on the root, this counter also takes part in the layout, which is why
  // switching it off later lays out the whole canvas.
  auto* atRoot = root->AddComponent<PassCounter>();
  world().Tick(1.0f / 60);
  // The first ticks do the full layout; the cases count only what comes after.
  world().Tick(1.0f / 60);
  ASSERT_FLOAT_EQ(RT(outer)->rect().height, 100);

  struct Case {
    const char* what;
    std::function<void()> change;
    int outer, side, label, root;  // passes reaching each
    float height;                  // the outer column's
  };
  // Heights again add up: 80 + 50 = 130, 140 with the spacing, and 50 once the first row is off.
  // The root's counter stays at 0 throughout: the first three runs begin below it, and from the
  // fourth on it is disabled.
  const Case cases[] = {
      {"a row's size: both columns, up to the root's child", [&] { le1->preferredHeightValue = 80; }, 1, 0, 0, 0, 130},
      {"an element whose parent has no group: itself", [&] { labelSize->preferredWidthValue = 90; }, 0, 0, 1, 0, 130},
      {"a group's spacing", [&] { inner->GetComponent<VerticalLayoutGroup>()->spacing = 10; }, 1, 0, 0, 0, 140},
      {"a controller on the root: the whole canvas", [&] { atRoot->SetEnabled(false); }, 1, 1, 1, 0, 140},
      {"a row switched off: the whole canvas", [&] { le1->gameObject()->SetActive(false); }, 1, 1, 1, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case compares with the counts just before its change, so earlier runs do not add up.
    const int o = atOuter->passes, sd = atSide->passes, l = atLabel->passes, r = atRoot->passes;
    c.change();
    world().Tick(1.0f / 60);
    EXPECT_EQ(atOuter->passes - o, c.outer);
    EXPECT_EQ(atSide->passes - sd, c.side);
    EXPECT_EQ(atLabel->passes - l, c.label);
    EXPECT_EQ(atRoot->passes - r, c.root);
    EXPECT_FLOAT_EQ(RT(outer)->rect().height, c.height);
    // The outer column holds nothing but the inner one and has no padding, so both have the same
    // height.
    EXPECT_FLOAT_EQ(RT(inner)->rect().height, c.height);
  }
}

// ---- hits

TEST_F(UITest, HitsRespectGroupsRaycastTargetsMasksAndCanvasOrder) {
  std::string log;
  GameObject* low = Root(0);
  GameObject* high = Root(5);
  // Makes a centred image that logs its clicks; pos is measured from the middle of the screen at
  // (540, 960).
  auto clickable = [&](const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    GameObject* go = Node(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, size, pos);
    go->AddComponent<Image>();
    go->AddComponent<ClickLog>()->log = &log;
    return go;
  };
  // Fills the whole lower canvas, so a tap that the upper canvas lets through lands here and is
  // logged instead of vanishing.
  clickable("Under", low->transform(), {0, 0}, {1080, 1920});
  GameObject* cover = clickable("Cover", high->transform(), {0, 500}, {400, 200});
  GameObject* glass = clickable("Glass", high->transform(), {0, 0}, {400, 200});
  glass->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  GameObject* ghost = clickable("Ghost", high->transform(), {0, -300}, {400, 200});
  ghost->GetComponent<Image>()->SetRaycastTarget(false);
  GameObject* window = Node("Window", high->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100}, {0, -600});
  window->AddComponent<RectMask2D>();
  // The window covers y from 310 to 410 and the row 210 to 310, so the row lies completely outside
  // its mask.
  clickable("MaskedRow", window->transform(), {0, -100}, {400, 100});  // below the window
  world().Tick(1.0f / 60);
  (void)cover;
  struct Case {
    Vector2 at;
    const char* expect;
  };
  // The taps aim at the centres: 960 + 500 for the cover, 960 - 300 for the ghost, and 960 - 600 -
  // 100 = 260 for the masked row.
  const Case cases[] = {
      {{540, 1460}, "Cover;"},  // the higher canvas takes it
      {{540, 960}, "Under;"},   // a group that does not block lets it through
      {{540, 660}, "Under;"},   // raycast target off
      {{540, 260}, "Under;"},   // the row lies outside its mask
  };
  for (const Case& c : cases) {
    log.clear();
    Tap(c.at);
    EXPECT_EQ(log, c.expect) << c.at.x << "," << c.at.y;
  }
}

// A widget scaled to fit with a flat z (scale (s, s, 0), as the fit-into-parent helper sets it)
// has no inverse matrix: it is hit where it is drawn and nowhere else, and so is a mask scaled so.
TEST_F(UITest, AWidgetScaledFlatInZIsHitWhereItIsDrawn) {
  std::string log;
  GameObject* low = Root(0);
  GameObject* high = Root(5);
  auto clickable = [&](const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    GameObject* go = Node(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, size, pos);
    go->AddComponent<Image>();
    go->AddComponent<ClickLog>()->log = &log;
    return go;
  };
  clickable("Under", low->transform(), {0, 0}, {1080, 1920});
  GameObject* card = clickable("Card", high->transform(), {-300, -700}, {200, 200});
  card->transform()->SetLocalScale({0.5f, 0.5f, 0.0f});  // drawn 100 x 100 round (240, 260)
  GameObject* window = Node("Window", high->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {300, 700});
  window->AddComponent<RectMask2D>();
  window->transform()->SetLocalScale({0.5f, 0.5f, 0.0f});  // clips to 200 x 100 round (840, 1660)
  // Wider than its window even after scaling: 400 across against the mask's 200, so a tap can be
  // on the row and still off the mask.
  clickable("Row", window->transform(), {0, 0}, {800, 200});
  world().Tick(1.0f / 60);
  struct Case {
    Vector2 at;
    const char* expect;
  };
  // The card is drawn from 190 to 290 across, so 285 hits and 300 misses, though unscaled it would
  // reach 340. The mask reaches from 740 to 940, so 960 is outside it while the row goes on to
  // 1040.
  const Case cases[] = {
      {{240, 260}, "Card;"},   // the card's centre
      {{285, 305}, "Card;"},   // inside its drawn corner
      {{300, 260}, "Under;"},  // inside its unscaled size, outside the drawn one
      {{540, 960}, "Under;"},  // the screen's centre
      {{840, 1660}, "Row;"},   // inside the flat mask
      {{960, 1660}, "Under;"}, // on the row, outside the mask
  };
  for (const Case& c : cases) {
    log.clear();
    Tap(c.at);
    EXPECT_EQ(log, c.expect) << c.at.x << "," << c.at.y;
  }
}

TEST_F(UITest, DragScrollsTheListWithoutClickingARow) {
  GameObject* root = Root();
  GameObject* view = Node("View", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 400});
  view->AddComponent<Image>();
  view->AddComponent<RectMask2D>();
  GameObject* content = Node("Content", view->transform(), {0, 1}, {1, 1}, {0, 0});
  // With the pivot on the top edge, a growing y moves the content up and brings later rows into
  // view.
  RT(content)->SetPivot({0.5f, 1});
  auto* sr = view->AddComponent<ScrollRect>();
  sr->content = RT(content);
  // Without inertia the content stops where the finger lets go, which keeps the final position
  // exact.
  sr->inertia = false;
  GameObject* templ = Node("Row", content->transform(), {0, 1}, {1, 1}, {0, 100});
  templ->AddComponent<Image>();
  templ->AddComponent<Button>();
  auto* list = view->AddComponent<VirtualList>();
  list->scrollRect = sr;
  list->itemTemplate = templ;
  list->itemHeight = 100;
  int clicks = 0;
  list->onFill = [&](GameObject* row, int) {
    // Rows are reused for other items and filled again, so the old listener goes first; otherwise
    // one tap could count several times.
    row->GetComponent<Button>()->onClick.RemoveAllListeners();
    row->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  };
  list->SetCount(30);
  world().Tick(1.0f / 60);
  // 400 of view over rows of 100.
  EXPECT_EQ(list->VisibleRows().size(), 5u);  // 4 in view and a spare, not 30
  int n = script_->polls();
  // The first move of 60 gets past the drag threshold and starts the drag at 960. The second goes
  // on to 1200, so the content follows by 240 and not by the full 300.
  script_->At(n).TouchDown(1, {540, 900});
  script_->At(n + 1).TouchMove(1, {540, 960});
  script_->At(n + 2).TouchMove(1, {540, 1200});
  script_->At(n + 3).TouchUp(1, {540, 1200});
  for (int i = 0; i < 4; ++i) world().Tick(1.0f / 60);
  // The finger is lifted over a row, but a press that became a drag does not click.
  EXPECT_EQ(clicks, 0);
  // The content follows the pointer from where the drag began (past the threshold).
  EXPECT_FLOAT_EQ(RT(content)->anchoredPosition().y, 240);
  // One more tick lets the list bring its rows in line with the new scroll position.
  world().Tick(1.0f / 60);
  int first = 1000;
  for (auto& [row, index] : list->VisibleRows())
    if (row->activeSelf()) first = std::min(first, index);
  // 240 scrolled over rows of 100 hides two of them completely, so the row with index 2 is the
  // first one needed.
  EXPECT_EQ(first, 2);
  Tap({540, 1100});  // a plain tap on a row clicks it
  EXPECT_EQ(clicks, 1);
}

// ---- text

TEST_F(UITest, TextWidthsAreTheShapedAdvances) {
  FontFacePtr face = FontLibrary::Find("DejaVu Sans");
  ASSERT_TRUE(face);
  float expected = 0;
  for (const auto& g : face->Shape(U"Korvane")) expected += g.advance;
  // Advances are in font units, so they scale by size over units per em: in a font of 2000 units,
  // an advance of 1000 comes to 20 at size 40.
  expected *= 40 / face->unitsPerEm();
  TextSettings s;
  s.fontSize = 40;
  TextLayout l = LayoutText("Korvane", s, Rect(0, 0, 0, 0));
  EXPECT_NEAR(l.width, expected, 1e-3);
  EXPECT_EQ(l.lineCount, 1);
}

TEST_F(UITest, TextWrapsTruncatesAutoSizesAndReadsTags) {
  TextSettings s;
  s.fontSize = 40;
  // A height of 0 does not limit the lines here; only the width of 200 makes the text wrap.
  TextLayout wrapped = LayoutText("one two three four five", s, Rect(0, 0, 200, 0));
  EXPECT_GT(wrapped.lineCount, 1);
  EXPECT_LE(wrapped.width, 200.01f);
  s.overflow = TextOverflow::Ellipsis;
  // A height of 50 has room for one line of size 40, so the rest is cut and the ellipsis becomes
  // the last visible character.
  TextLayout cut = LayoutText("one two three four five", s, Rect(0, 0, 200, 50));
  EXPECT_TRUE(cut.truncated);
  EXPECT_EQ(cut.lineCount, 1);
  EXPECT_EQ(cut.visibleText.back(), U'\u2026');
  s.overflow = TextOverflow::Overflow;
  s.autoSize = true;
  s.fontSizeMin = 10;
  s.fontSizeMax = 80;
  // Starts from a permitted 80 and has to come down until the word fits into 150.
  TextLayout fit = LayoutText("Korvane", s, Rect(0, 0, 150, 100));
  EXPECT_LT(fit.fontSize, 80);
  EXPECT_LE(fit.width, 150.01f);
  s.autoSize = false;
  TextLayout tags = LayoutText("<color=#FF0000>R</color><size=20>s</size><b>B</b><sprite name=\"UI/Atlas/Common:Star\"><nope>",
                               s, Rect(0, 0, 0, 0));
  // R, s, B and the sprite take one glyph each, in this order, and the literal text of the unknown
  // tag follows.
  ASSERT_GE(tags.glyphs.size(), 4u);
  EXPECT_EQ(tags.glyphs[0].color, Color(1, 0, 0, 1));
  EXPECT_EQ(tags.glyphs[3].sprite, "UI/Atlas/Common:Star");
  EXPECT_EQ(tags.glyphs[2].face->file().find("Bold") != std::string::npos, true);
  // The sprite also holds one place in the visible text, so the literal tag begins at index 4.
  EXPECT_EQ(EncodeUtf8(tags.visibleText.substr(4)), "<nope>");  // unknown tags are literal
  // The byte 0xff never occurs in UTF-8 and is replaced by U+FFFD. The literal is split because a
  // hex escape would otherwise take the b as another digit.
  EXPECT_EQ(DecodeUtf8("a\xff" "b"), std::u32string(U"a\uFFFDb"));
}

// A label keeps its layout until something it was made from changes; after each change it
// matches a layout made afresh from the same values.
TEST_F(UITest, ALabelLaysOutAgainWhenAnyOfItsInputsChanges) {
  GameObject* root = Root();
  GameObject* node = Node("Label", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 120});
  auto* text = node->AddComponent<Text>();
  text->SetText("one two three four five");
  text->SetFontSize(30);
  // Makes a layout from the label's current values without going through what the label keeps, as
  // the reference to compare with.
  auto fresh = [&] {
    TextSettings s;
    s.family = text->font();
    s.fontSize = text->fontSize();
    s.color = text->color();
    s.richText = text->richText();
    s.wrap = text->wrap();
    s.overflow = text->overflow();
    s.alignment = text->alignment();
    // The line spacing is read through the field list, the same way the case below sets it.
    JSONNode fields = Fields::ComponentToJson(*text);
    s.lineSpacing = fields["lineSpacing"].AsFloat();
    return LayoutText(text->text(), s, RT(node)->rect());
  };
  // Compares floats exactly: equal inputs have to give equal layouts, so no tolerance is needed.
  auto same = [](const TextLayout& a, const TextLayout& b) {
    if (a.glyphs.size() != b.glyphs.size() || a.lineCount != b.lineCount || a.height != b.height) return false;
    for (size_t i = 0; i < a.glyphs.size(); ++i)
      if (a.glyphs[i].quad != b.glyphs[i].quad || a.glyphs[i].color != b.glyphs[i].color) return false;
    return true;
  };
  ASSERT_TRUE(same(text->layout(), fresh()));
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes pile up on one label. Wrapping is switched back on together with the ellipsis, so
  // that this row starts from wrapped text again.
  const Change changes[] = {
      {"text", [&] { text->SetText("one two three four five six"); }},
      {"size", [&] { text->SetFontSize(24); }},
      {"alignment", [&] { text->SetAlignment(4); }},
      {"wrap", [&] { text->SetWrap(false); }},
      {"overflow", [&] { text->SetWrap(true), text->SetOverflow(TextOverflow::Ellipsis); }},
      {"colour", [&] { text->SetColor(Color(1, 0, 0, 1)); }},
      {"font", [&] { text->SetFont("DejaVu Serif"); }},
      {"line spacing", [&] { Fields::ComponentFromJson(*text, JSONNode::Parse(R"({"lineSpacing": 2})")); }},
      {"rect", [&] { RT(node)->SetSizeDelta({180, 400}); }},
  };
  for (const Change& c : changes) {
    // A copy, because the label's own layout is replaced when it is next asked for after the
    // change.
    const TextLayout before = text->layout();
    c.apply();
    const TextLayout expected = fresh();
    // Guards the case itself: if the change made no difference, a label that kept its old layout
    // would pass the next check unnoticed.
    EXPECT_FALSE(same(before, expected)) << c.what << ": the change must show in a fresh layout";
    EXPECT_TRUE(same(text->layout(), expected)) << c.what;
  }
}

// Shaped runs are kept per face in font units: one run serves every size, and runs dropped at
// the bound shape again the same.
TEST_F(UITest, KeptShapedRunsServeEverySizeAndSurviveTheirBound) {
  TextSettings s;
  s.fontSize = 40;
  const TextLayout big = LayoutText("Korvane", s, Rect(0, 0, 0, 0));
  s.fontSize = 20;
  const TextLayout small = LayoutText("Korvane", s, Rect(0, 0, 0, 0));
  // Advances are kept in font units and scaled afterwards, so half the size gives half the width.
  EXPECT_NEAR(small.width * 2, big.width, 1e-3);
  FontFacePtr face = FontLibrary::Find("DejaVu Sans");
  ASSERT_TRUE(face);
  // Keeps its own copy of the run, which stays valid whatever the face drops in the loop below.
  const auto first = face->Shape(U"Korvane");
  // Shapes thousands of different strings to crowd the kept runs. Whether "Korvane" is still kept
  // or shaped anew, glyphs and advances have to be identical.
  for (int i = 0; i < 5000; ++i) face->Shape(U"run " + DecodeUtf8(std::to_string(i)));
  const auto again = face->Shape(U"Korvane");
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again[i].glyph, first[i].glyph);
    EXPECT_EQ(again[i].advance, first[i].advance);
  }
  s.fontSize = 40;
  EXPECT_EQ(LayoutText("Korvane", s, Rect(0, 0, 0, 0)).width, big.width);
}

TEST_F(UITest, ColourNamesAndPercentIndentsAreTags) {
  TextSettings s;
  s.fontSize = 20;
  struct Case {
    const char* text;
    Color first;
    const char* visible;  // what stays as text
  } cases[] = {
      {"<color=red>a", Color(1, 0, 0, 1), "a"},
      {"<color=\"yellow\">a", Color(1, 1, 0, 1), "a"},
      {"<color=black>a</color>b", Color(0, 0, 0, 1), "ab"},
      {"<color=reddish>a", Color::white(), "<color=reddish>a"},
  };
  for (const Case& c : cases) {
    TextLayout l = LayoutText(c.text, s, Rect(0, 0, 0, 0));
    ASSERT_FALSE(l.glyphs.empty()) << c.text;
    EXPECT_EQ(l.glyphs[0].color, c.first) << c.text;
    EXPECT_EQ(EncodeUtf8(l.visibleText), c.visible) << c.text;
  }
  // 25% of a 200-wide rect starts the line where 50 pixels do; past 100% the tag is text.
  const float byPixels = LayoutText("<indent=50>A", s, Rect(0, 0, 200, 0)).glyphs[0].quad.x;
  // A glyph's quad has an offset of its own from the start of the line; subtracting the unindented
  // position leaves the indent alone.
  const float plain = LayoutText("A", s, Rect(0, 0, 200, 0)).glyphs[0].quad.x;
  EXPECT_NEAR(byPixels - plain, 50, 0.01f);
  EXPECT_NEAR(LayoutText("<indent=25%>A", s, Rect(0, 0, 200, 0)).glyphs[0].quad.x, byPixels, 0.01f);
  // The percentage follows the rectangle: 25% of 400 is 100.
  EXPECT_NEAR(LayoutText("<indent=25%>A", s, Rect(0, 0, 400, 0)).glyphs[0].quad.x - plain, 100, 0.01f);
  EXPECT_EQ(EncodeUtf8(LayoutText("<indent=150%>A", s, Rect(0, 0, 200, 0)).visibleText), "<indent=150%>A");
}

TEST_F(UITest, MissingGlyphsComeFromTheFallbackFont) {
  TextSettings s;
  s.fontSize = 30;
  TextLayout l = LayoutText("A\u6f22", s, Rect(0, 0, 0, 0));  // a CJK character DejaVu lacks
  ASSERT_EQ(l.glyphs.size(), 2u);
  EXPECT_NE(l.glyphs[1].face, l.glyphs[0].face);
  // Glyph 0 stands for a missing character, so a different face alone would not prove that the
  // character was found.
  EXPECT_NE(l.glyphs[1].glyph, 0u);
  EXPECT_NE(l.glyphs[1].face->file().find("Droid"), std::string::npos);
}

}  // namespace

namespace {

// ---- wheel, masks, cameras

TEST_F(UITest, TheWheelScrollsWhatLiesUnderTheMouse) {
  GameObject* root = Root();
  GameObject* view = Node("View", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 400});
  view->AddComponent<Image>();
  // Taller than the view by 600, so there is room to scroll.
  GameObject* content = Node("Content", view->transform(), {0, 1}, {1, 1}, {0, 1000});
  RT(content)->SetPivot({0.5f, 1});
  auto* sr = view->AddComponent<ScrollRect>();
  sr->content = RT(content);
  sr->inertia = false;
  sr->scrollSensitivity = 20;
  world().Tick(1.0f / 60);
  int n = script_->polls();
  // Two wheel events in one poll add up to -3; times the sensitivity of 20 and turned upwards, the
  // content moves by 60.
  script_->At(n).MouseMove({540, 960}).MouseScroll({0, -1}).MouseScroll({0, -2});  // towards the user
  script_->At(n + 1).MouseMove({100, 100}).MouseScroll({0, -1});                    // outside the view
  world().Tick(1.0f / 60);
  EXPECT_EQ(input_->mouseScrollDelta(), Vector2(0, -3));
  EXPECT_FLOAT_EQ(RT(content)->anchoredPosition().y, 60);  // the list moved up: scrolled down
  world().Tick(1.0f / 60);
  // The mouse is now outside the view, so the second turn leaves the content where it was.
  EXPECT_FLOAT_EQ(RT(content)->anchoredPosition().y, 60);
  world().Tick(1.0f / 60);
  EXPECT_EQ(input_->mouseScrollDelta(), Vector2(0, 0));  // a frame without turning reads none
}

TEST_F(UITest, AGraphicMaskCutsHitsAndDrawingToItsShape) {
  std::string log;
  GameObject* root = Root();
  GameObject* under = Node("Under", root->transform(), {0, 0}, {1, 1}, {0, 0});
  under->AddComponent<Image>();
  under->AddComponent<ClickLog>()->log = &log;
  GameObject* maskGo = Node("Mask", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400});
  auto* shape = maskGo->AddComponent<Image>();
  shape->SetType(ImageType::Filled);
  // The mask spans x from 340 to 740, so the filled half ends at 540.
  shape->SetFillAmount(0.5f);  // only the left half
  maskGo->AddComponent<Mask>()->showMaskGraphic = false;
  GameObject* row = Node("Row", maskGo->transform(), {0, 0}, {1, 1}, {0, 0});
  row->AddComponent<Image>();
  row->AddComponent<ClickLog>()->log = &log;
  world().Tick(1.0f / 60);
  const DrawList& list = CanvasOf(root)->drawList();
  EXPECT_EQ(list.IndexOf("Mask"), -1);  // the shape is not drawn itself
  const DrawCommand* r = list.Find("Row");
  ASSERT_TRUE(r);
  // The command carries both limits: the clip rectangle covers the full 400 x 400, and the mask's
  // graphic narrows it to the shape.
  ASSERT_EQ(r->masks.size(), 1u);
  EXPECT_EQ(r->masks[0].get(), shape);
  EXPECT_EQ(r->clipRect, Rect(340, 760, 400, 400));
  struct Case {
    Vector2 at;
    float maskAlpha;
    const char* expect;
  };
  const Case cases[] = {
      {{440, 960}, 1, "Row;"},    // on the filled half
      {{640, 960}, 1, "Under;"},  // inside the rect, off the shape
      {{440, 960}, 0, "Under;"},  // a shape of alpha 0 lets nothing through
  };
  for (const Case& c : cases) {
    // Set for every case, so the last row's alpha applies to its own tap only. The tick inside Tap
    // picks it up.
    shape->SetAlpha(c.maskAlpha);
    log.clear();
    Tap(c.at);
    EXPECT_EQ(log, c.expect) << c.at.x << " alpha " << c.maskAlpha;
  }
}

TEST_F(UITest, CameraAndWorldCanvasesAreHitAlongTheCameraRay) {
  std::string log;
  GameObject* camGo = world().CreateGameObject("Camera");
  auto* cam = camGo->AddComponent<Camera>();
  // Seen through the camera, ten units ahead; it still fills the screen.
  GameObject* screen = Root(0);
  auto* sc = CanvasOf(screen);
  sc->renderMode = RenderMode::ScreenSpaceCamera;
  sc->worldCamera = cam;
  // Places the canvas ten units in front of the camera, which stands at the origin here, so its
  // plane lies at z = 10.
  sc->planeDistance = 10;
  GameObject* button = Node("Button", screen->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200});
  button->AddComponent<Image>();
  button->AddComponent<ClickLog>()->log = &log;
  // A board standing in the world, and its twin behind the camera.
  auto board = [&](const char* name, Vector3 at) {
    GameObject* go = world().CreateGameObject(name, nullptr, std::make_unique<RectTransform>());
    auto* c = go->AddComponent<Canvas>();
    c->renderMode = RenderMode::WorldSpace;
    c->worldCamera = cam;
    c->sortingOrder = 1;
    RT(go)->SetSizeDelta({1, 1});
    go->transform()->SetPosition(at);
    go->AddComponent<Image>();
    go->AddComponent<ClickLog>()->log = &log;
    return go;
  };
  GameObject* front = board("Board", {1, 0, 5});
  // On the same line of x but at the opposite depth, so it would be hit only if a ray also ran
  // backwards.
  board("Behind", {1, 0, -5});
  world().Tick(1.0f / 60);
  EXPECT_NEAR(screen->transform()->position().z, 10, 1e-4);
  const DrawCommand* b = sc->drawList().Find("Button");
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->vertices[0].position.z, 10, 1e-3);  // drawn in the camera's view
  // The tap position is worked out by the camera itself, so the case does not depend on its field
  // of view.
  Vector3 onBoard = cam->WorldToScreenPoint({1, 0, 5});
  struct Case {
    Vector2 at;
    const char* expect;
  };
  // The button reaches 100 from the centre, so 150 above it is empty canvas, and a canvas without
  // a graphic takes no click.
  const Case cases[] = {
      {{540, 960}, "Button;"},
      {{540, 960 + 150}, ""},  // beside the button
      {{onBoard.x, onBoard.y}, "Board;"},
  };
  for (const Case& c : cases) {
    log.clear();
    Tap(c.at);
    EXPECT_EQ(log, c.expect) << c.at.x << "," << c.at.y;
  }
  front->SetActive(false);  // the board behind the camera is never on the ray
  log.clear();
  Tap({onBoard.x, onBoard.y});
  EXPECT_EQ(log, "");
  // An overlay draws over what the camera sees, whatever its sorting order.
  GameObject* hud = Root(-5);
  Node("Hud", hud->transform(), {0, 0}, {0, 0}, {10, 10})->AddComponent<Image>();
  world().Tick(1.0f / 60);
  // Listed from back to front. The overlay comes last in spite of its order of -5, and the camera
  // canvas with order 0 comes before the board with order 1.
  auto order = UISystem::Current()->DrawOrder();
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.back().canvas, CanvasOf(hud));
  EXPECT_EQ(order.front().canvas, sc);
}

// ---- widgets

TEST_F(UITest, SliderInputFieldAndCarouselCases) {
  GameObject* root = Root();
  GameObject* sliderGo = Node("Slider", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 40}, {0, 600});
  sliderGo->AddComponent<Image>();
  GameObject* fill = Node("Fill", sliderGo->transform(), {0, 0}, {1, 1}, {0, 0});
  auto* slider = sliderGo->AddComponent<Slider>();
  slider->fillRect = RT(fill);
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  int changes = 0;
  slider->onValueChanged.AddListener([&] { ++changes; });
  world().Tick(1.0f / 60);
  // Slider: a press sets the value where it lands, a drag follows past the ends.
  Tap({340 + 300, 1560});
  // The track starts at 340 and is 400 wide, so 300 in is 0.75 of the range of 10.
  EXPECT_FLOAT_EQ(slider->value(), 8);  // 7.5 rounds to a whole number
  EXPECT_FLOAT_EQ(RT(fill)->anchorMax().x, 0.8f);
  EXPECT_EQ(changes, 1);
  // 302 / 400 gives 7.55, which rounds to the same 8.
  Tap({340 + 302, 1560});
  EXPECT_EQ(changes, 1);  // the same value again is no change
  slider->interactable = false;
  // Would set the slider to its left end if it still took input.
  Tap({340, 1560});
  EXPECT_FLOAT_EQ(slider->value(), 8);
  // A value set from code gets through although the slider is not interactable; one that is not a
  // number reads as 0.
  slider->SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(slider->value(), 0);

  // Input field: limits count characters, passwords show masks, numbers take digits.
  GameObject* fieldGo = Node("Field", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 60});
  GameObject* label = Node("Label", fieldGo->transform(), {0, 0}, {1, 1}, {0, 0});
  auto* shown = label->AddComponent<Text>();
  auto* field = fieldGo->AddComponent<InputField>();
  field->textComponent = shown;
  struct Entry {
    ContentType type;
    int limit;
    const char* typed;
    const char* text;
    const char* label;
  };
  // The accented letters take two bytes each: five characters of the first row are six bytes, and
  // the password of six characters shows six stars for seven bytes. In a number, a minus sign
  // counts only at the front.
  const Entry entries[] = {
      {ContentType::Standard, 5, "h\xC3\xA9llo w\xC3\xB6rld", "h\xC3\xA9llo", "h\xC3\xA9llo"},
      {ContentType::Password, 0, "s\xC3\xA9" "cret", "s\xC3\xA9" "cret", "******"},
      {ContentType::IntegerNumber, 0, "-12a3-", "-123", "-123"},
      {ContentType::Standard, 3, "a\tb\n\xFF", "ab\xEF\xBF\xBD", "ab\xEF\xBF\xBD"},  // controls dropped, bad bytes U+FFFD
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.typed);
    // Emptied before the type and limit change, so that each row starts with no text from the
    // previous one.
    field->SetText("", false);
    field->contentType = e.type;
    field->characterLimit = e.limit;
    field->Type(e.typed);
    EXPECT_EQ(field->text(), e.text);
    EXPECT_EQ(shown->text(), e.label);
  }
  field->Backspace();
  EXPECT_EQ(field->text(), "ab");  // one character, not one byte

  // Carousel: a slow drag past half a page snaps to the next; pages clamp.
  GameObject* pager = Node("Pager", root->transform(), {0, 0}, {1, 0}, {0, 400}, {0, 200});
  pager->AddComponent<Image>();
  // Three pages of 1080 side by side; with the pivot on the left, page p rests at x = -1080 * p.
  GameObject* strip = Node("Strip", pager->transform(), {0, 0}, {0, 1}, {3 * 1080, 0});
  RT(strip)->SetPivot({0, 0.5f});
  auto* sr = pager->AddComponent<ScrollRect>();
  sr->content = RT(strip);
  sr->horizontal = true;
  sr->vertical = false;
  sr->inertia = false;
  auto* carousel = pager->AddComponent<Carousel>();
  carousel->scrollRect = sr;
  carousel->pageCount = 3;
  int pageEvents = 0;
  carousel->onPageChanged.AddListener([&] { ++pageEvents; });
  world().Tick(1.0f / 60);
  int n = script_->polls();
  script_->At(n).TouchDown(1, {900, 200});
  // Ten moves of 70 carry the finger 700 to the left, past the half page of 540.
  for (int i = 1; i <= 10; ++i) script_->At(n + i).TouchMove(1, {900.0f - 70 * i, 200});
  script_->At(n + 11).TouchUp(1, {200, 200});
  // Twelve polls play the drag, and the remaining frames give the page time to settle.
  Frames(60);
  EXPECT_EQ(carousel->currentPage(), 1);
  EXPECT_NEAR(RT(strip)->anchoredPosition().x, -1080, 0.5f);
  // The index is clamped to the last page. Together with the drag, that makes two page changes.
  carousel->GoTo(7, false);
  EXPECT_EQ(carousel->currentPage(), 2);
  EXPECT_FLOAT_EQ(RT(strip)->anchoredPosition().x, -2160);
  EXPECT_EQ(pageEvents, 2);
}

// ---- animation

TEST_F(UITest, TweenShortcutsReachTheirValues) {
  GameObject* root = Root();
  GameObject* go = Node("Bar", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 20});
  auto* img = go->AddComponent<Image>();
  img->SetType(ImageType::Filled);
  auto* group = go->AddComponent<CanvasGroup>();
  UITween::Fade(img, 0.25f, 0.5f);
  UITween::Fade(group, 0.5f, 0.5f);
  UITween::FillAmount(img, 0.2f, 0.5f);
  Frames(15);  // a quarter of a second: on the way
  EXPECT_GT(img->fillAmount(), 0.2f);
  EXPECT_LT(img->fillAmount(), 1.0f);
  // 35 frames of a sixtieth make about 0.58 seconds, which is past the end of all three tweens.
  Frames(20);
  EXPECT_FLOAT_EQ(img->alpha(), 0.25f);
  EXPECT_FLOAT_EQ(group->alpha, 0.5f);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0.2f);
  const DrawCommand* d = CanvasOf(root)->drawList().Find("Bar");
  ASSERT_TRUE(d);
  // 0.25 * 0.5.
  EXPECT_FLOAT_EQ(d->color.a, 0.125f);  // the graphic's alpha under the group's
  UITween::ColorTo(img, Color(0, 1, 0, 1), 0.2f);
  // Destroys the object under a running tween; the frames after it must not touch the image any
  // more.
  Destroy(go);  // a tween whose target is gone ends quietly
  Frames(20);
}

TEST_F(UITest, ClipPlayerDrivesFieldsThroughTheirFieldLists) {
  GameObject* root = Root();
  GameObject* panel = Node("Panel", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300});
  auto* group = panel->AddComponent<CanvasGroup>();
  auto* bar = panel->AddComponent<Image>();
  bar->SetType(ImageType::Filled);
  GameObject* icon = Node("Icon", panel->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50});
  auto* iconImage = icon->AddComponent<Image>();
  auto* player = panel->AddComponent<UIClipPlayer>();
  // Makes a track with two keys, at 0 and 1 second, so half a second in the value lies half way
  // between from and to.
  auto track = [](std::string path, std::string component, std::string field, float from, float to) {
    UIClipTrack t;
    t.path = std::move(path);
    t.component = std::move(component);
    t.field = std::move(field);
    t.keys = {{0, from}, {1, to}};
    return t;
  };
  UIClip open;
  open.name = "Open";
  // An empty path means the player's own object and an empty component its transform. The last
  // three tracks cannot be played: there is no such child, the field is text, and the panel has no
  // button. They must not disturb the others.
  open.tracks = {track("", "Engine.CanvasGroup", "alpha", 0, 1),
                 track("", "Engine.Image", "fillAmount", 0, 0.5f),
                 track("Icon", "Engine.Graphic", "color.g", 1, 0),  // a base class finds the image
                 track("Icon", "", "anchoredPosition.x", 0, 100),
                 track("Icon", "", "localScale.y", 1, 2),
                 track("Icon", "Engine.Image", "fillOrigin", 0, 1),  // an integer field
                 track("Missing", "Engine.Image", "fillAmount", 0, 1),
                 track("", "Engine.Image", "sprite", 0, 1),  // text is not animatable
                 track("", "Engine.Button", "interactable", 0, 1)};
  player->clips = {open};
  LogCapture log;
  ASSERT_TRUE(player->Play("Open"));
  player->SetTime(0.5f);
  // A tick of zero length applies the clip and redraws without moving its time on from 0.5.
  world().Tick(0.0f);
  struct Case {
    const char* what;
    float got, want;
  };
  const Case cases[] = {
      {"group alpha", group->alpha, 0.5f},
      {"fill", bar->fillAmount(), 0.25f},
      {"icon green", iconImage->color().g, 0.5f},
      {"icon x", RT(icon)->anchoredPosition().x, 50},
      {"icon scale y", icon->transform()->localScale().y, 1.5f},
      {"icon fill origin", static_cast<float>(iconImage->fillOrigin()), 1},  // 0.5 rounds up
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4) << c.what;
  const DrawCommand* d = CanvasOf(root)->drawList().Find("Icon");
  ASSERT_TRUE(d);
  EXPECT_NEAR(d->vertices[0].color.g, 0.5f, 1e-4);  // the mesh was rebuilt
  int warnings = log.Count(LogLevel::Warning);
  EXPECT_EQ(warnings, 3);  // once per broken track, however often it samples
  std::string finished;
  player->onFinished = [&](const std::string& name) { finished = name; };
  // Starts at the end of the clip and runs down; 70 frames are more than its one second, so it
  // finishes at time 0 with an alpha of 0.
  ASSERT_TRUE(player->PlayBackwards("Open"));
  EXPECT_FLOAT_EQ(player->time(), 1);
  Frames(70);
  EXPECT_EQ(finished, "Open");
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), warnings);
  // An unknown clip name is reported through the result.
  EXPECT_FALSE(player->Play("Close"));
}

TEST_F(UITest, GlyphsSampleTheirCellsOfTheGlyphTexture) {
  GameObject* root = Root();
  GameObject* go = Node("Label", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 100});
  auto* text = go->AddComponent<Text>();
  text->SetFontSize(32);
  text->SetText("AVA");
  world().Tick(1.0f / 60);
  const DrawCommand* d = CanvasOf(root)->drawList().Find("Label");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->texture, GlyphAtlas::kTextureName);
  // Three glyphs with one quad of four vertices each.
  ASSERT_EQ(d->vertices.size(), 12u);
  // The two A's share one cell; V has its own; each cell holds ink.
  auto uvMin = [&](int glyph) { return d->vertices[glyph * 4].uv; };
  // Equal letters at the same size use the same place in the texture, so only two cells are needed
  // for three glyphs.
  EXPECT_EQ(uvMin(0), uvMin(2));
  EXPECT_NE(uvMin(0), uvMin(1));
  const auto& px = GlyphAtlas::pixels();
  ASSERT_EQ(px.size(), static_cast<size_t>(GlyphAtlas::kSize) * GlyphAtlas::kSize);
  for (int g = 0; g < 2; ++g) {
    // Vertices 0 and 2 of a quad are opposite corners, which gives the cell's extent in the
    // texture.
    Vector2 lo = d->vertices[g * 4].uv, hi = d->vertices[g * 4 + 2].uv;
    EXPECT_GT(hi.x, lo.x);
    // Counts the texels brighter than 128 in the cell, with one value per texel. A cell that was
    // reserved but never drawn would count none.
    int ink = 0;
    for (int y = static_cast<int>(lo.y * GlyphAtlas::kSize); y < static_cast<int>(hi.y * GlyphAtlas::kSize); ++y)
      for (int x = static_cast<int>(lo.x * GlyphAtlas::kSize); x < static_cast<int>(hi.x * GlyphAtlas::kSize); ++x)
        ink += px[static_cast<size_t>(y) * GlyphAtlas::kSize + x] > 128;
    EXPECT_GT(ink, 20) << g;
  }
  // An inline sprite draws as a part of its own with the sprite's texture and uvs.
  text->SetText("A<sprite name=\"UI/Atlas/Common:Star\">A");
  world().Tick(1.0f / 60);
  const DrawList& list = CanvasOf(root)->drawList();
  // The sprite lives in another texture than the glyphs, so the label needs two commands: both
  // letters together, then the sprite as part 1.
  ASSERT_EQ(list.commands.size(), 2u);
  EXPECT_EQ(list.commands[0].texture, GlyphAtlas::kTextureName);
  EXPECT_EQ(list.commands[0].vertices.size(), 8u);  // the two glyphs
  const DrawCommand& star = list.commands[1];
  EXPECT_EQ(star.name, "Label");
  EXPECT_EQ(star.part, 1);
  EXPECT_EQ(star.texture, "UI/Atlas/Common");
  EXPECT_EQ(star.sprite, "UI/Atlas/Common:Star");
  ASSERT_EQ(star.vertices.size(), 4u);
  // Two triangles that share the diagonal between corners 0 and 2.
  EXPECT_EQ(star.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0}));
  EXPECT_EQ(star.vertices[0].uv, Vector2(96.0f / 256, 0));  // the sprite's corner in its atlas
  // Huge sizes reuse the largest cell instead of growing without bound.
  int cells = GlyphAtlas::glyphCount();
  text->SetFontSize(4000);
  text->SetText("A");
  world().Tick(1.0f / 60);
  text->SetFontSize(3000);
  world().Tick(1.0f / 60);
  // Both sizes are above the largest cell, so they share it and at most one cell is added.
  EXPECT_LE(GlyphAtlas::glyphCount(), cells + 1);
}

}  // namespace
