// The skill events that reach the battle screens and the run, on the game's run over the
// shipped content: switching a skill, moving a skill button, the weapon in the hand, and the
// in-run ability pick.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_ProjectSkill.h"
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "tests/gameplay/GamePlayFixture.h"

using namespace GamePlayTesting;

namespace {

// The scripted host whose battle view can be another page than the current one.
class PageHost : public ScriptedHost {
 public:
  bool battleViewCurrent = true;
  bool IsBattleViewCurrent() const override { return battleViewCurrent; }
};

class ProjectSkillEventsTest : public GamePlayTest {
 protected:
  void SetUp() override {
    GamePlayTest::SetUp();
    pageHost_ = std::make_shared<PageHost>();
    host_ = pageHost_;
    BattleFlowHost::Set(host_);
  }
  CharacterBase* Player(int id) const {
    for (const auto& [instanceID, c] : project_->playerDict)
      if (c && c->characterData->id == id) return c.get();
    return nullptr;
  }
  template <class T>
  T* Bound(const std::string& name, CharacterBase* owner, int skillID) {
    T* e = world().CreateGameObject(name, owner->transform())->AddComponent<T>();
    e->InitWithOwner(owner, skillID, std::make_shared<ActionEventList>());
    return e;
  }
  std::shared_ptr<PageHost> pageHost_;
};

// The skill is prepared on its trigger; only the battle's current player gets its buttons
// rebuilt.
TEST_F(ProjectSkillEventsTest, SwitchSkillPreparesAndRebuildsTheCurrentPlayersButtons) {
  ASSERT_TRUE(ReadyRun({101}));
  CharacterBase* kaede = Player(1001);
  CharacterBase* rowan = Player(1002);
  ASSERT_TRUE(kaede && rowan);
  ASSERT_EQ(project_->character.get(), kaede);
  kaede->UnPrepareSkill(11102);
  ASSERT_EQ(kaede->GetActiveTypeSkillID(CharacterBase::TriggerType::Hold), -1);

  auto* onKaede = Bound<ActionEvent_SwitchSkill>("Switch", kaede, -1);
  onKaede->skillID = 11102;
  onKaede->RunAction();
  EXPECT_EQ(kaede->GetActiveTypeSkillID(CharacterBase::TriggerType::Hold), 11102);
  EXPECT_EQ(host_->Count("SetupSkillButtons:1001"), 1);
  EXPECT_EQ(host_->calls.back(), "SetupSkillButtons:1001") << "without animation";

  rowan->UnPrepareSkill(12102);
  auto* onRowan = Bound<ActionEvent_SwitchSkill>("Switch", rowan, -1);
  onRowan->skillID = 12102;
  onRowan->RunAction();
  EXPECT_EQ(rowan->GetActiveTypeSkillID(CharacterBase::TriggerType::Hold), 12102);
  EXPECT_EQ(host_->Count("SetupSkillButtons"), 1) << "Rowan is not on stage";
}

TEST_F(ProjectSkillEventsTest, TheButtonMovesOnlyWhileTheBattleViewIsTheCurrentPage) {
  ASSERT_TRUE(ReadyRun({101}));
  auto* change = Bound<ActionEvent_ChangeSkillControlButton>("Change", Player(1001), -1);
  change->fromSkillID = 11002;
  change->toSkillID = 11003;
  pageHost_->battleViewCurrent = false;
  change->RunAction();
  EXPECT_EQ(host_->Count("OnSkillChanged"), 0);
  pageHost_->battleViewCurrent = true;
  change->RunAction();
  EXPECT_EQ(host_->Count("OnSkillChanged:11002>11003"), 1);
}

// The weapon of the key goes from the back to the hand, where the hand's own "Katana" gives
// way; twice is the same as once, the revert shows the hand's own again, and the reset shows
// nothing differently. A key without its objects is skipped with one warning.
TEST_F(ProjectSkillEventsTest, AppearanceSwapsTheBackAndHandWeapons) {
  ASSERT_TRUE(ReadyRun({101}));
  CharacterBase* kaede = Player(1001);
  GeneralCharacterMapping* mapping = nullptr;
  ASSERT_TRUE(kaede->rig->TryGetMapping(mapping));
  Engine::GameObject* katana = world().CreateGameObject("Katana", mapping->Hand_ROrFallback());
  Engine::GameObject* inHand = world().CreateGameObject("Odachi", mapping->Hand_ROrFallback());
  Engine::GameObject* onBack = world().CreateGameObject("Odachi", mapping->Back_OrFallback());
  inHand->SetActive(false);

  auto* show = Bound<ActionEvent_EnableAppearence>("Show", kaede, -1);
  show->AppearenceKey = "Odachi";
  auto shown = [&] {
    return std::string(onBack->activeSelf() ? "back" : "") + (inHand->activeSelf() ? "+hand" : "") +
           (katana->activeSelf() ? "+katana" : "");
  };
  EXPECT_EQ(shown(), "back+katana");
  show->ResetAction();
  EXPECT_EQ(shown(), "back+katana") << "the reset only finds the objects";
  EXPECT_EQ(show->handObject.get(), inHand);
  EXPECT_EQ(show->backObject.get(), onBack);
  EXPECT_EQ(show->originalHandObject.get(), katana);
  show->RunAction();
  EXPECT_EQ(shown(), "+hand");
  show->RunAction();
  EXPECT_EQ(shown(), "+hand");
  Engine::EventList revert;
  revert.Add(show, "revertAppearence");
  revert.Invoke();
  EXPECT_EQ(shown(), "back+katana");

  Engine::LogCapture log;
  auto* missing = Bound<ActionEvent_EnableAppearence>("Missing", kaede, -1);
  missing->AppearenceKey = "NoSuchBlade";
  missing->RunAction();
  missing->RunAction();
  EXPECT_FALSE(katana->activeSelf()) << "the hand's own still gives way";
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}

TEST_F(ProjectSkillEventsTest, AbilityPickOpensThePickCountTimes) {
  ASSERT_TRUE(ReadyRun({101}));
  auto* pick = world().CreateGameObject("Pick")->AddComponent<ActionEvent_PickRuntimeAbility>();
  EXPECT_EQ(pick->pickCount, 1);
  pick->pickCount = 2;
  pick->RunAction();
  EXPECT_EQ(host_->Count("ShowRollRuntimeAbility"), 2);
  project_->Kill();
  Frames(1);
  ASSERT_FALSE(GamePlaySystem::GetInstance());
  auto* later = world().CreateGameObject("Later")->AddComponent<ActionEvent_PickRuntimeAbility>();
  later->RunAction();
  EXPECT_EQ(host_->Count("ShowRollRuntimeAbility"), 2) << "no battle: nothing";
}

}  // namespace
