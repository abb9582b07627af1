/*
 * Checks buff descriptions against the shipped buff table and English texts by repeating the
 * game's start-up steps in the fixture. Classes are registered and the content root is set before
 * the database and the language file are read, as the language path is built from that root.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Core/Scripts/DataExtension.h"
#include "Programme/Core/Scripts/Translate.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/localization/Localization.h"
#include "tests/support/TestWorld.h"

namespace {

// The running game's start-up: buff descriptions read the shipped buff table.
class BuffTextSourceTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::RegisterAllClasses();
    Engine::Assets::SetContentRoot({});
    Game::RuntimeData::GetInstance().SetupOverrideDatabase("Game.RuntimeDB_Project");
    Game::InstallRuntimeAccountSource();
    std::ifstream in(Engine::Assets::ContentRoot() / "i2" / "en.json");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(Engine::Localization::LoadLanguageJson("en", text.str()));
    ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
  }
};

TEST_F(BuffTextSourceTest, BuffTextsPrintTheShippedValues) {
  const std::string c = "<color=#FFAA00>";
  EXPECT_EQ(Game::Translate::BuffT("Vigor"), "Maximum HP +" + c + "15</color>%\n");
  EXPECT_EQ(Game::Translate::BuffT("AtkUp"), "Attack +" + c + "20</color>% for 10 seconds\n");
  // Without the table the sentence keeps its placeholder.
  Data::DataExtension::SetBuffTextSource(nullptr);
  // The source is consulted on each call, so clearing it brings the raw {0} back without reloading
  // the language or the database.
  EXPECT_EQ(Game::Translate::BuffT("Vigor"), "Maximum HP +{0}%\n");
}

}  // namespace
