/*
 * Checks small helpers for transforms, rectangles, colours, renderers, text settings, enums,
 * lists, deep copies and creating objects by class name. Most tests set up a value, call one
 * helper and make sure that what the helper should leave alone is unchanged. The deep copy tests
 * use a small graph of shared parts and machines, whose fields the cloner reaches through a
 * visitor. The lookup tests use registered names together with the base class each type declares.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/Scripts/CommonEnumExtension.h"
#include "GeneralModule/Scripts/CommonExtensions.h"
#include "GeneralModule/Scripts/EngineExtension.h"
#include "GeneralModule/Scripts/ReflectionHelpers.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/TestWorld.h"

using namespace RavikCommon;
using Engine::Vector3;

namespace {

class ExtensionsTest : public Korvane::Testing::WorldTest {};

TEST_F(ExtensionsTest, OneComponentSettersKeepTheOthers) {
  Engine::Transform* t = world().CreateGameObject("t")->transform();
  t->SetLocalPosition({1, 2, 3});
  EngineExtension::SetLocalZ(t, 5);
  // x and y keep their values of 1 and 2; only z is replaced.
  EXPECT_EQ(t->localPosition(), Vector3(1, 2, 5));
  EngineExtension::SetLocalScaleY(t, 3);
  EXPECT_EQ(t->localScale(), Vector3(1, 3, 1));
  EngineExtension::SetLocalEulerAngleY(t, 90);
  EXPECT_NEAR(t->localEulerAngles().y, 90, 1e-3);
  EngineExtension::ResetTransform(t);
  EXPECT_EQ(t->localPosition(), Vector3::zero());
  EXPECT_EQ(t->localScale(), Vector3::one());
}

TEST_F(ExtensionsTest, RectHelpersFitToParent) {
  auto* parentGo = world().CreateGameObject("p", nullptr, std::make_unique<Engine::RectTransform>());
  auto* childGo = world().CreateGameObject("c", parentGo->transform(), std::make_unique<Engine::RectTransform>());
  auto* parent = EngineExtension::GetRectTransform(parentGo->transform());
  auto* child = EngineExtension::GetRectTransform(childGo->transform());
  ASSERT_NE(parent, nullptr);
  ASSERT_NE(child, nullptr);
  // An ordinary transform gives null, so callers can use the helper to ask whether an object is a
  // screen rectangle.
  EXPECT_EQ(EngineExtension::GetRectTransform(world().CreateGameObject("plain")->transform()), nullptr);
  parent->SetSizeDelta({400, 300});
  // Anchors from 0.25 to 0.75 span half the parent, 200 of its 400. Reaching the full 400 shows
  // that fitting does not simply keep these anchors and clear the size.
  child->SetAnchorMin({0.25f, 0});
  child->SetAnchorMax({0.75f, 1});
  EngineExtension::FitToParent(child);
  EXPECT_NEAR(child->rect().width, 400, 1e-3);
  EXPECT_NEAR(child->rect().height, 300, 1e-3);
  EngineExtension::SetAnchoredLocalX(child, 7);
  EXPECT_NEAR(child->anchoredPosition().x, 7, 1e-4);
  EngineExtension::FitToParent(parent);  // parent has no rectangle parent: nothing
  EXPECT_NEAR(parent->rect().width, 400, 1e-3);
}

TEST_F(ExtensionsTest, AlphaOfImagesAndLabels) {
  auto* image = world().CreateGameObject("i", nullptr, std::make_unique<Engine::RectTransform>())->AddComponent<Engine::Image>();
  auto* label = world().CreateGameObject("l", nullptr, std::make_unique<Engine::RectTransform>())->AddComponent<Engine::Text>();
  image->SetColor(Engine::Color(0.2f, 0.4f, 0.6f, 1));
  EngineExtension::SetAlpha(image, 0.25f);
  EngineExtension::SetAlpha(label, 0.5f);
  EXPECT_EQ(image->color(), Engine::Color(0.2f, 0.4f, 0.6f, 0.25f)) << "only the alpha";
  EXPECT_FLOAT_EQ(label->alpha(), 0.5f);
  // The cast picks the image overload, which a bare nullptr could not do.
  EngineExtension::SetAlpha(static_cast<Engine::Image*>(nullptr), 1);  // nothing
}

TEST_F(ExtensionsTest, RenderersTexturesAndTextSettings) {
  Engine::GameObject* go = world().CreateGameObject("label");
  EXPECT_EQ(EngineExtension::GetRenderer(go), nullptr);
  auto* renderer = go->AddComponent<Engine::MeshRenderer>();
  auto* text = go->AddComponent<Engine::TextMesh>();
  EXPECT_EQ(EngineExtension::GetRenderer(go), renderer);
  EXPECT_EQ(EngineExtension::GetRenderer(go->transform()), renderer);
  // The object, its transform and a sibling component all lead to the same renderer.
  EXPECT_EQ(EngineExtension::GetRenderer(text), renderer);

  // Format, mip chain and linear flag are chosen to differ from what the wrapper must report, so
  // taking them over from the source would show up.
  Engine::Texture2D source(64, 32, Engine::TextureFormat::RGBA32, true, true);
  auto wrapped = EngineExtension::ToTexture2D(source);
  // The wrapper refers to the same native texture and does not copy pixels. Only the size comes
  // from the source; the format is RGB24 whatever the source had.
  EXPECT_EQ(wrapped->GetNativeTexturePtr(), source.GetNativeTexturePtr());
  EXPECT_EQ(wrapped->width, 64);
  EXPECT_EQ(wrapped->height, 32);
  EXPECT_EQ(wrapped->format(), Engine::TextureFormat::RGB24);
  EXPECT_FALSE(wrapped->mipChain());
  EXPECT_FALSE(wrapped->isLinear());

  Engine::GameObject* other = world().CreateGameObject("source");
  auto* otherRenderer = other->AddComponent<Engine::MeshRenderer>();
  auto* target = other->AddComponent<Engine::TextMesh>();
  auto material = std::make_shared<Engine::Material>("Font");
  otherRenderer->SetSharedMaterial(material);
  target->text = "Lv. 12";
  target->color = Engine::Color(1, 0.5f, 0, 1);
  target->anchor = Engine::TextAnchor::MiddleCenter;
  target->font = std::make_shared<Engine::Font>("Title");
  target->fontSize = 40;
  target->offsetZ = -0.1f;
  // The labels must differ first, or the match after the copy would prove nothing.
  EXPECT_FALSE(EngineExtension::isSameSetting(text, target));
  EngineExtension::CopySetting(text, target);
  EXPECT_TRUE(EngineExtension::isSameSetting(text, target));
  EXPECT_EQ(text->text, "Lv. 12");
  // The material belongs to the renderer beside the text, so the copy reaches beyond the two text
  // components.
  EXPECT_EQ(renderer->sharedMaterial(), material);
  // Colours match within the engine's tolerance; the material is not compared.
  text->color.g += 1e-6f;
  // Both changes are in place for the next check: a colour off by 1e-6 and a missing material
  // still count as the same setting. Only the shift of 1e-3 breaks the match.
  renderer->SetSharedMaterial(nullptr);
  EXPECT_TRUE(EngineExtension::isSameSetting(text, target));
  text->color.g += 1e-3f;
  EXPECT_FALSE(EngineExtension::isSameSetting(text, target));
}

TEST(EnumExtensionTest, AnchorsAndInverseDirections) {
  EXPECT_TRUE(CommonEnumExtension::isHeightUpper(Anchor::UpperCenter));
  // -1 here and 9 below are cast in as numbers that must not match a row or column.
  EXPECT_FALSE(CommonEnumExtension::isHeightUpper(static_cast<Anchor>(-1)));
  EXPECT_TRUE(CommonEnumExtension::isWidthRight(Anchor::LowerRight));
  EXPECT_FALSE(CommonEnumExtension::isWidthCenter(static_cast<Anchor>(9)));
  struct Case {
    Direction in, out;
  };
  // A diagonal turns around on both axes, so Down_Left becomes Up_Right. The number 42 stands for
  // no direction and falls back to None.
  for (Case c : {Case{Direction::None, Direction::None}, Case{Direction::Down_Left, Direction::Up_Right},
                 Case{Direction::Left, Direction::Right}, Case{Direction::Up, Direction::Down},
                 Case{Direction::Up_Left, Direction::Down_Right}, Case{static_cast<Direction>(42), Direction::None}})
    EXPECT_EQ(CommonEnumExtension::InverseDirection(c.in), c.out) << static_cast<int>(c.in);
}

TEST(CommonExtensionsTest, ContainShufflePrint) {
  // The first argument only tells which enum to search; its value plays no part, so UpperLeft
  // still finds MiddleRight. The search minds upper and lower case.
  EXPECT_TRUE(CommonExtensions::Contain(Anchor::UpperLeft, "MiddleRight"));
  EXPECT_FALSE(CommonExtensions::Contain(Anchor::UpperLeft, "middleRight"));

  std::vector<int> one{7};
  EXPECT_EQ(CommonExtensions::Shuffle(one), std::vector<int>{7});
  std::vector<int> many{1, 2, 3, 4, 5, 6, 7, 8};
  auto shuffled = many;
  CommonExtensions::Shuffle(shuffled, 1234);
  // Sorting afterwards shows that the shuffle neither lost nor repeated an element. The order it
  // produced is not checked.
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, many);

  Engine::LogCapture capture;
  CommonExtensions::Print(std::vector<std::string>{});
  // An empty list prints nothing at all, not even a heading.
  EXPECT_TRUE(capture.Lines().empty());
  CommonExtensions::Print(std::vector<std::string>{"a", ""});
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0].text, "0: a");
  EXPECT_EQ(capture.Lines()[1].text, "1: ");
}

namespace refl {
// Extends marks this class as the root of its family, and derived classes name their base in the
// same way. The search for derived types depends on that chain.
struct Condition {
  using Extends = Engine::Root<Condition>;
  virtual ~Condition() = default;
};
struct HpBelow : Condition {
  using Extends = Engine::Extends<HpBelow, Condition>;
};
// Is registered under the same namespace as HpBelow but is a root of its own, so the two kinds of
// search must answer differently.
struct Unrelated {
  using Extends = Engine::Root<Unrelated>;
};
}  // namespace refl

// A record graph: shared children, and a derived class copied through its Clone.
struct Part {
  virtual ~Part() = default;
  // Copies the object as a Part. A derived class needs its own override, or its copy would be cut
  // down to the base and lose its extra fields.
  virtual std::shared_ptr<Part> Clone() const { return std::make_shared<Part>(*this); }
  int size = 0;
};
struct Gear final : Part {
  std::shared_ptr<Part> Clone() const override { return std::make_shared<Gear>(*this); }
  int teeth = 0;
};
// Can hold parts and further machines through shared pointers, so the same object may be reached
// along more than one path.
struct Machine {
  std::string name;
  std::vector<std::shared_ptr<Part>> parts;
  std::map<std::string, std::shared_ptr<Machine>> modules;
  std::shared_ptr<Part> spare;

  // Hands the visitor each field by reference, which lets it replace pointers in place. A new
  // field must be listed here as well for a visitor to see it.
  template <class V>
  void VisitFields(V& v) {
    v("name", name);
    v("parts", parts);
    v("modules", modules);
    v("spare", spare);
  }
};

TEST(CommonExtensionsTest, DeepCloneSharesNothingWithTheOriginal) {
  auto gear = std::make_shared<Gear>();
  gear->teeth = 12;
  auto inner = std::make_shared<Machine>();
  inner->name = "inner";
  inner->parts = {gear};
  // gear is reached twice, directly in parts and again through the machine stored under "a".
  Machine origin{"outer", {gear, std::make_shared<Part>()}, {{"a", inner}}, nullptr};

  Machine copy = CommonExtensions::DeepClone(origin);
  ASSERT_EQ(copy.parts.size(), 2u);
  ASSERT_NE(copy.parts[0], gear);
  auto* copiedGear = dynamic_cast<Gear*>(copy.parts[0].get());
  ASSERT_NE(copiedGear, nullptr);  // the derived class survives
  // The edits from here on go to the copy at three depths; the checks after them read the original
  // to see that none came through.
  copiedGear->teeth = 40;
  copy.parts[1]->size = 9;
  copy.modules["a"]->name = "edited";
  EXPECT_EQ(gear->teeth, 12);
  EXPECT_EQ(origin.parts[1]->size, 0);
  EXPECT_EQ(inner->name, "inner");
  // An empty pointer stays empty; no default part is created for it.
  EXPECT_EQ(copy.spare, nullptr);
  // One object reached twice in the original is one object in the copy.
  EXPECT_EQ(copy.modules["a"]->parts[0], copy.parts[0]);

  std::vector<std::shared_ptr<Machine>> list{inner, nullptr};
  auto cloned = CommonExtensions::Clone(list);
  ASSERT_EQ(cloned.size(), 2u);
  ASSERT_NE(cloned[0], inner);
  // This part is the copy of gear inside the copied machine, so gear's own size stays 0.
  cloned[0]->parts[0]->size = 5;
  EXPECT_EQ(gear->size, 0);
  EXPECT_EQ(cloned[1], nullptr);
}

TEST(ReflectionHelpersTest, DerivedNamespaceAndCreateByName) {
  Engine::ClassRegistry::Register<refl::HpBelow>("Test.Refl.Condition.HpBelow");
  Engine::ClassRegistry::Register<refl::Unrelated>("Test.Refl.Condition.Unrelated");
  // Only HpBelow names Condition as its base. The search by namespace goes by the registered name
  // alone and therefore finds both classes.
  EXPECT_EQ(ReflectionHelpers::GetAllDerivedTypes<refl::Condition>().size(), 1u);
  EXPECT_EQ(ReflectionHelpers::GetAllTypesInNamespace("Test.Refl.Condition").size(), 2u);
  EXPECT_NE(ReflectionHelpers::ActivatorCreateInstance<refl::Condition>("Test.Refl.Condition", "HpBelow"), nullptr);
  // An unknown class name gives null rather than an exception, so callers have to check the
  // result.
  EXPECT_EQ(ReflectionHelpers::ActivatorCreateInstance<refl::Condition>("Test.Refl.Condition", "Missing"), nullptr);
  EXPECT_EQ(ReflectionHelpers::ActivatorCreateInstance<refl::Condition>("", "HpBelow"), nullptr);
}

}  // namespace
