/*
 * Checks the values that editor attributes store, the sources from which a string picker fills its
 * list, and a component that keeps its object across scenes. The picker tests first register
 * methods and text fields under a type and then build attributes that look them up. The last test
 * adds its component by class name, so the common classes are registered first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <typeindex>

#include "GeneralModule/Scripts/AutoDontDestroyOnLoad.h"
#include "GeneralModule/Scripts/CommonClasses.h"
#include "GeneralModule/Scripts/EditorAttributes.h"
#include "GeneralModule/CustomAnimation/CustomAnimation.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace RavikCommon;

namespace {

// Has no content: only its type identity is used, as a key for lookups.
struct StageTable {};
struct ClassNames {};

class EditorAttributesTest : public Korvane::Testing::WorldTest {};

TEST_F(EditorAttributesTest, ConstructorsFillTheirFields) {
  LinkedDatabaseAttribute one(typeid(StageTable));
  EXPECT_EQ(one.idFieldName, "id");
  EXPECT_EQ(one.targetDbType, std::type_index(typeid(StageTable)));
  LinkedDatabaseAttribute two(typeid(StageTable), "");
  EXPECT_EQ(two.idFieldName, "");  // an empty override replaces it too
  LoadDatabaseTemplateAttribute three(typeid(StageTable), "key", "Tables/Stage");
  EXPECT_EQ(three.idFieldName, "key");
  EXPECT_EQ(three.db_Path, "Tables/Stage");
  EXPECT_EQ(three.KeyFieldName, "");
  EXPECT_FLOAT_EQ(MinMaxSliderAttribute(0, 5).maxLimit, 5);
  ShowHideAttribute show("mode", 2);
  // The condition is held as std::any, and the cast succeeds only if it was stored as exactly an
  // int.
  EXPECT_EQ(std::any_cast<int>(show.myTargetCondition), 2);
}

TEST_F(EditorAttributesTest, PickStringSources) {
  EXPECT_EQ(PickStringAttribute({"a", "b"}).stringArray, (std::vector<std::string>{"a", "b"}));
  PickStringAttribute::RegisterStaticMethod(typeid(ClassNames), "Names", [] {
    return std::optional<std::vector<std::string>>({"Game.A", "Game.B"});
  });
  PickStringAttribute::RegisterStaticMethod(typeid(ClassNames), "Nothing", [] { return std::nullopt; });
  PickStringAttribute::RegisterStaticTextFields(typeid(ClassNames), {"x", "y", "z"});
  EXPECT_EQ(PickStringAttribute(typeid(ClassNames), "Names").stringArray, (std::vector<std::string>{"Game.A", "Game.B"}));
  // A method that returns nothing, an unknown name and an unknown type all end in an empty list
  // instead of an error.
  EXPECT_TRUE(PickStringAttribute(typeid(ClassNames), "Nothing").stringArray.empty());
  EXPECT_TRUE(PickStringAttribute(typeid(ClassNames), "Missing").stringArray.empty());
  EXPECT_TRUE(PickStringAttribute(typeid(StageTable), "Names").stringArray.empty());
  // With no method name the picker takes the type's registered text fields, not the results of its
  // methods.
  EXPECT_EQ(PickStringAttribute(typeid(ClassNames)).stringArray, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_TRUE(PickStringAttribute(typeid(StageTable)).stringArray.empty());
}

TEST_F(EditorAttributesTest, AutoDontDestroyOnLoadKeepsItsObjectFromTheFirstFrame) {
  RegisterCommonClasses();
  // The repeated call is deliberate: registering the same classes again must do no harm.
  RegisterCommonClasses();
  auto* go = world().CreateGameObject("keeper");
  ASSERT_NE(go->AddComponent("RavikCommon.AutoDontDestroyOnLoad"), nullptr);
  // Adding the component does not move the object yet; that happens in the first frame.
  EXPECT_NE(go->scene(), world().dontDestroyOnLoadScene());
  Frames(1);
  EXPECT_EQ(go->scene(), world().dontDestroyOnLoadScene());
  EXPECT_NE(Engine::ClassRegistry::Find("RavikCommon.CustomAnimation"), nullptr);
}

}  // namespace
