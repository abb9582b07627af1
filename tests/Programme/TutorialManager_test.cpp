#include <gtest/gtest.h>

#include "Programme/Core/Controller/TutorialManager.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "tests/support/TestWorld.h"

namespace {

using Game::TutorialManager;
using Step = Game::TutorialRecord::TutorialStep;
using Korvane::Testing::WorldTest;

using TutorialManagerTest = WorldTest;

TEST_F(TutorialManagerTest, WithoutARecordTheTutorialCountsAsDoneAndChangesDoNothing) {
  EXPECT_FALSE(TutorialManager::HasTutorialRecord());
  EXPECT_TRUE(TutorialManager::IsTutorialCompleted());
  EXPECT_FALSE(TutorialManager::IsInTutorial());
  EXPECT_EQ(TutorialManager::CurrentStep(), Step::NONE);
  TutorialManager::SetCurrentStep(Step::AddTeam);
  TutorialManager::SetTutorialCompleted(true);
  TutorialManager::API_UpdateTutorialRecord();
  EXPECT_FALSE(TutorialManager::HasTutorialRecord());
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey(TutorialManager::PP_Key));
}

TEST_F(TutorialManagerTest, RecordsLoadFromTheDeviceAndABrokenOneIsDropped) {
  Engine::PlayerPrefs::SetString("tutorial", R"({"isCompleted":false,"step":12})");
  ASSERT_TRUE(TutorialManager::HasTutorialRecord());
  EXPECT_TRUE(TutorialManager::GetTutorialRecord()->isSkillTreeTutorialCompleted);
  EXPECT_TRUE(TutorialManager::IsInTutorial());
  TutorialManager::Clear();
  Engine::PlayerPrefs::SetString("tutorial", R"({"isCompleted":false,"step":11})");
  EXPECT_FALSE(TutorialManager::GetTutorialRecord()->isSkillTreeTutorialCompleted);

  TutorialManager::Clear();
  Engine::PlayerPrefs::SetString("tutorial", "{\"step\":");
  Engine::LogCapture log;
  EXPECT_FALSE(TutorialManager::HasTutorialRecord());
  EXPECT_TRUE(log.Contains("Tutorial Record is broken! Clear..."));
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("tutorial"));

  // A new record is kept on the device and read by the battle.
  TutorialManager::InstallStateSource();
  TutorialManager::StartTutorial();
  EXPECT_TRUE(Ravik::GamePlay::TutorialStateSource::IsInTutorialBattle());
  TutorialManager::Clear();  // memory only: the device copy comes back
  EXPECT_EQ(TutorialManager::CurrentStep(), Step::EnterBattle);
  TutorialManager::SetTutorialCompleted(true);
  TutorialManager::Clear();
  EXPECT_TRUE(TutorialManager::IsTutorialCompleted());
  EXPECT_FALSE(Ravik::GamePlay::TutorialStateSource::IsInTutorialBattle());
}

}  // namespace
