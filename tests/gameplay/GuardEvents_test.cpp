// The guard event on Kaede's deflect skill, reacting to hits its guard buff recorded: the blow's
// side, push levels and just guards, the damage that gets through, posture back to the striker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Programme/Data/AttackDataEx.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_FinishTarget.h"
#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_Guard.h"
#include "Programme/GamePlay/Scripts/Character/CharacterMappingProject.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/gameplay/GamePlayFixture.h"

namespace {

using namespace GamePlayTesting;

class GuardEventsTest : public GamePlayTest {
 protected:
  // Kaede alone on the first battlefield with a Warden in front of her.
  bool SetUpGuard() {
    if (!ReadyRun({101}, RunSetting({1001}))) return false;
    kaede_ = project_->character.get();
    warden_ = project_->CreateEnemy(1021, false);
    if (!kaede_ || !warden_) return false;
    HoldStill(warden_);
    warden_->WarpTo(kaede_->transform()->position() + kaede_->transform()->forward() * 2.0f);
    Frames(40);
    guard_ = GuardEvent();
    row_ = dynamic_cast<Data::CharacterData*>(kaede_->characterData.get());
    // The game's enemy control sets the posture gauge up; the core's does not.
    if (auto* wardenRow = dynamic_cast<Data::CharacterData*>(warden_->characterData.get()))
      warden_->InitAccumulateStatus("Posture", wardenRow->PostureData());
    return guard_ && row_;
  }
  ActionEvent_Guard* GuardEvent() const {
    Engine::Transform* t = kaede_->transform()->Find("Skills/Kaede_Deflect/Guard");
    return t ? t->gameObject()->GetComponent<ActionEvent_Guard>() : nullptr;
  }
  static std::shared_ptr<Data::AttackData> Attack(int id) {
    std::shared_ptr<Data::AttackData> row;
    Game::RuntimeData::GetDatabase()->AttackDataDict().TryGetValue(id, row);
    return row;
  }
  // A hit of the Warden with the attack row, as the guard buff records it.
  void Record(int attackID, int predicted, std::optional<int> adjust = std::nullopt) {
    auto hit = std::make_shared<DamageInfo>();
    hit->attacker = warden_;
    hit->victimBase = kaede_;
    hit->SetAttackData(Attack(attackID));
    hit->hitBox = warden_->rig->hitBoxList.front().get();
    hit->predictDamage = predicted;
    hit->immunityLevel = 3;
    row_->guardedDamageInfo = hit;
    row_->JustGuardPushLevelAdjust = adjust;
  }
  // Which of the guard's lists fired: "all", "just", "L0".."L3".
  std::vector<std::string> Listen() {
    fired_.clear();
    if (listening_) return {};
    listening_ = true;
    guard_->allGuardEvent.AddListener([this] { fired_.push_back("all"); });
    guard_->justGuardEvent.AddListener([this] { fired_.push_back("just"); });
    for (PushLevelEvent& level : guard_->pushLevelEventList) {
      const std::string tag = "L" + std::to_string(level.targetPushLevel);
      level.callbackList.AddListener([this, tag] { fired_.push_back(tag); });
    }
    return {};
  }
  std::vector<std::string> Run() {
    Listen();
    guard_->RunAction();
    return fired_;
  }
  float Posture(CharacterBase* c) const {
    auto it = c->accumulateStatusDict.find("Posture");
    return it == c->accumulateStatusDict.end() ? -1 : it->second->currentAccumulatedValue;
  }

  CharacterBase* kaede_ = nullptr;
  CharacterBase* warden_ = nullptr;
  ActionEvent_Guard* guard_ = nullptr;
  Data::CharacterData* row_ = nullptr;
  std::vector<std::string> fired_;
  bool listening_ = false;
};

// The blow's side in the camera's flat frame, and the just-guard adjustment of the push level.
TEST(GuardMaths, BlowSideAndAdjustedLevel) {
  const Engine::Vector3 forward(0, -0.5f, 1);
  const struct {
    Engine::Vector3 blow;
    float x, y;
  } sides[] = {{{0, 0, 3}, 0, 1}, {{-2, 0, 0}, -1, 0}, {{0, -5, 0}, 0, 0}, {{0, 0, 0}, 0, 0}};
  for (const auto& c : sides) {
    const Engine::Vector2 d = ActionEvent_Guard::BlowDirection(forward, c.blow);
    EXPECT_NEAR(d.x, c.x, 1e-5f);
    EXPECT_NEAR(d.y, c.y, 1e-5f);
  }
  EXPECT_EQ(ActionEvent_Guard::BlowDirection({0, 1, 0}, {0, 0, 1}), Engine::Vector2(0, 0)) << "no camera frame";
  const struct {
    int level, adjust, expected;
  } levels[] = {{2, -1, 1}, {2, 3, 3}, {2, 0, 0}, {0, -2, 0}, {3, 1, 3}, {1, 1, 2}};
  for (const auto& c : levels) EXPECT_EQ(ActionEvent_Guard::AdjustedPushLevel(c.level, c.adjust), c.expected);
}

// A Warden's slam into Kaede holding the guard buff: the buff records the hit and starts the
// deflect, whose guard reacts at the slam's push level and turns Kaede to the Warden.
TEST_F(GuardEventsTest, TheGuardBuffStartsTheDeflectOnAHit) {
  ASSERT_TRUE(SetUpGuard());
  Listen();
  kaede_->BuffControl()->AddBuff("DeflectStance", nullptr, 1);
  kaede_->AimSpecifyTarget(nullptr);
  const int hp = kaede_->characterData->currentHP;
  const float posture = Posture(warden_);
  auto info = std::make_shared<HitBoxAttackInfo>();
  info->attackData = Attack(220011);
  info->skillID = 22001;
  project_->ResolveBattle(warden_, kaede_, info, warden_->rig->hitBoxList.front().get(),
                          kaede_->rig->hurtBoxList.front().get());
  ASSERT_TRUE(row_->guardedDamageInfo) << "the buff recorded the hit";
  EXPECT_FALSE(row_->JustGuardPushLevelAdjust);
  EXPECT_EQ(kaede_->characterData->currentHP, hp) << "the slam itself is stopped";
  EXPECT_EQ(kaede_->lastSkillID, 11104) << "the deflect started";
  ASSERT_TRUE(FramesUntil([&] { return !fired_.empty(); }, 5));
  EXPECT_EQ(fired_, (std::vector<std::string>{"all", "L3"}));
  const int predicted = row_->guardedDamageInfo->predictDamage;
  ASSERT_GT(predicted, 0);
  EXPECT_EQ(kaede_->characterData->currentHP, hp - int(std::ceil(0.8 * predicted))) << "level 3 lets 0.8 through";
  EXPECT_GT(Posture(warden_), posture) << "the slam's ExtraPostureDamage tag";
  EXPECT_EQ(kaede_->aimingTarget.get(), warden_);
  Engine::Animator* animator = kaede_->AnimControl()->animator.get();
  const Engine::Vector2 side = ActionEvent_Guard::BlowDirection(
      project_->cameraSystem()->gamePlayBaseCamera->transform()->forward(),
      warden_->rig->hitBoxList.front()->CurrentIndicatorDirection());
  EXPECT_FLOAT_EQ(animator->GetFloat("DeflectDirectionX"), -side.x);
  EXPECT_FLOAT_EQ(animator->GetFloat("DeflectDirectionY"), -side.y);
}

// Kaede's charge opens the deflect window from her content: "DeflectStance" for 0.6 s and
// "JustGuardWindow" for its first 0.2 s. A slam inside the just-guard part starts the deflect as
// a just guard; once the window has closed the slam lands.
TEST_F(GuardEventsTest, TheChargeOpensTheDeflectWindow) {
  ASSERT_TRUE(SetUpGuard());
  auto slam = [&] {
    auto info = std::make_shared<HitBoxAttackInfo>();
    info->attackData = Attack(220011);
    info->skillID = 22001;
    project_->ResolveBattle(warden_, kaede_, info, warden_->rig->hitBoxList.front().get(),
                            kaede_->rig->hurtBoxList.front().get());
  };
  auto* buffs = kaede_->BuffControl();
  kaede_->ForceSkillAttack(11102, true);
  ASSERT_EQ(kaede_->lastSkillID, 11102);
  ASSERT_TRUE(FramesUntil([&] { return buffs->GetBuffEntry("DeflectStance") != nullptr; }, 5)) << "at the charge's start";
  ASSERT_TRUE(buffs->GetBuffEntry("JustGuardWindow"));
  const int hp = kaede_->characterData->currentHP;
  slam();
  EXPECT_EQ(kaede_->lastSkillID, 11104) << "the deflect started";
  ASSERT_TRUE(row_->JustGuardPushLevelAdjust) << "a just guard";
  Frames(3);
  EXPECT_EQ(kaede_->characterData->currentHP, hp);

  Seconds(0.7f);
  EXPECT_FALSE(buffs->GetBuffEntry("DeflectStance")) << "the window closed";
  slam();
  EXPECT_LT(kaede_->characterData->currentHP, hp);
}

// The reactions of the four push levels, just guards, bypass and allUseLevelZero.
TEST_F(GuardEventsTest, PushLevelsJustGuardsAndDamageThrough) {
  ASSERT_TRUE(SetUpGuard());
  ASSERT_EQ(guard_->pushLevelEventList.size(), 4u);
  ASSERT_EQ(guard_->pushLevelEventDict.size(), 4u);
  const int rising = 110021;  // push level 2, no posture tag
  int hp = kaede_->characterData->currentHP;

  // Level 2 lets half through, rounded up.
  for (const auto& [predicted, taken] : std::vector<std::pair<int, int>>{{10, 5}, {11, 6}}) {
    Record(rising, predicted);
    EXPECT_EQ(Run(), (std::vector<std::string>{"all", "L2"}));
    EXPECT_EQ(kaede_->characterData->currentHP, hp - taken);
    EXPECT_EQ(row_->guardedDamageInfo->immunityLevel, 0);
    EXPECT_FLOAT_EQ(row_->guardedDamageInfo->AttackData()->blowStrength, 0);
    EXPECT_FLOAT_EQ(Attack(rising)->blowStrength, 40) << "the row itself is left alone";
    hp = kaede_->characterData->currentHP;
  }

  // Just guards: the adjusted level, its damage 0, the level list skipped while bypassing.
  guard_->justGuardBypassPushLevelCallback = false;
  const struct {
    int adjust;
    std::vector<std::string> lists;
  } justs[] = {{-1, {"all", "just", "L1"}}, {3, {"all", "just", "L3"}}, {0, {"all", "just", "L0"}}};
  for (const auto& c : justs) {
    SCOPED_TRACE(c.adjust);
    Record(rising, 10, c.adjust);
    EXPECT_EQ(Run(), c.lists);
    EXPECT_EQ(kaede_->characterData->currentHP, hp);
  }
  Record(rising, 10, 1);
  EXPECT_EQ(Run(), (std::vector<std::string>{"all", "just", "L3"}));
  EXPECT_EQ(row_->guardedDamageInfo->damage, 0) << "a just guard lets nothing through";
  EXPECT_EQ(kaede_->characterData->currentHP, hp);
  guard_->justGuardBypassPushLevelCallback = true;
  Record(rising, 10, -1);
  EXPECT_EQ(Run(), (std::vector<std::string>{"all", "just"}));

  // allUseLevelZero: the level-0 reaction whatever the level; it lets nothing through.
  guard_->allUseLevelZero = true;
  Record(220011, 40);
  const float posture = Posture(warden_);
  EXPECT_EQ(Run(), (std::vector<std::string>{"all", "L0"}));
  EXPECT_EQ(kaede_->characterData->currentHP, hp);
  EXPECT_GT(Posture(warden_), posture) << "the posture tag still applies";
  guard_->allUseLevelZero = false;

  // Without the posture tag the striker's posture stays.
  Record(rising, 10);
  const float before = Posture(warden_);
  Run();
  EXPECT_FLOAT_EQ(Posture(warden_), before);

  // Nothing without a recorded hit, or with a row that is not the game's attack row.
  row_->guardedDamageInfo = nullptr;
  EXPECT_TRUE(Run().empty());
  Record(rising, 10);
  row_->guardedDamageInfo->SetAttackData(std::make_shared<Data::AttackData>());
  EXPECT_TRUE(Run().empty());
}

// The tutorial's guard steps resume normal time; a push level listed twice keeps the first.
TEST_F(GuardEventsTest, TutorialResumeAndDuplicateLevels) {
  ASSERT_TRUE(SetUpGuard());
  tutorial_->inTutorial = true;
  for (int step : {1, 11, 2}) {
    SCOPED_TRACE(step);
    tutorial_->step = step;
    TimeScaleController::PauseGame();
    Record(110021, 10);
    Run();
    EXPECT_EQ(TimeScaleController::IsGamePaused, step == 2);
  }
  TimeScaleController::ResumeGame();
  tutorial_->inTutorial = false;

  PushLevelEvent twice;
  twice.targetPushLevel = 2;
  twice.damageScaler = 1;
  guard_->pushLevelEventList.push_back(twice);
  Engine::LogCapture log;
  guard_->InitWithOwner(kaede_, 11104, nullptr);
  EXPECT_TRUE(log.Contains("push level 2 is listed twice"));
  const int hp = kaede_->characterData->currentHP;
  Record(110021, 10);
  Run();
  EXPECT_EQ(kaede_->characterData->currentHP, hp - 5) << "the first entry's 0.5";
}

// The finisher checks its target before it changes anything: a Husk has no finisher point. The
// game's bone map gives the Warden's: the target is marked, held broken and the finisher skill
// plays from that point.
TEST_F(GuardEventsTest, FinishTargetNeedsAFinisherPosition) {
  ASSERT_TRUE(SetUpGuard());
  ASSERT_TRUE(ActionEvent_FinishTarget::finishPositionSource) << "installed with the game's classes";
  Engine::GameObject* go = world().CreateGameObject("Finish");
  auto* finish = go->AddComponent<ActionEvent_FinishTarget>();
  finish->InitWithOwner(kaede_, 11001, nullptr);
  finish->finishAttackID = 11001;
  CharacterBase* husk = project_->CreateEnemy(1011, false);
  ASSERT_TRUE(husk);
  kaede_->AimSpecifyTarget(husk);
  husk->BuffControl()->AddBuff("Finishable", nullptr, 1);
  {
    Engine::LogCapture log;
    finish->RunAction();
    EXPECT_TRUE(log.Contains("no character target with a finisher position"));
  }
  EXPECT_TRUE(husk->BuffControl()->GetBuffEntry("Finishable")) << "nothing changed";
  EXPECT_FALSE(husk->BuffControl()->GetBuffEntry("Finishing"));

  CharacterMappingProject* mapping = nullptr;
  ASSERT_TRUE(warden_->rig->TryGetMapping(mapping) && mapping->finishAttackPos);
  Engine::Transform* spot = mapping->finishAttackPos.get();
  kaede_->AimSpecifyTarget(warden_);
  warden_->BuffControl()->AddBuff("Finishable", nullptr, 1);
  TimeScaleController::SetTimeScale(0.2f);
  finish->RunAction();
  EXPECT_FALSE(warden_->BuffControl()->GetBuffEntry("Finishable"));
  ASSERT_TRUE(warden_->BuffControl()->GetBuffEntry("Finishing"));
  EXPECT_EQ(warden_->BuffControl()->GetBuffEntry("Finishing")->stackCount, 1);
  EXPECT_TRUE(warden_->GetInterrupt("PostureBreakExtend"));
  EXPECT_EQ(kaede_->lastSkillID, 11001);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1);
  EXPECT_LT(Engine::Quaternion::Angle(go->transform()->rotation(), spot->rotation()), 0.01f);
  const Engine::Vector3 point = spot->position();
  Frames(20);
  EXPECT_LT(Engine::Vector3::Distance(go->transform()->position(), point), 1e-3f) << "moved there in 0.2 s";
}

}  // namespace
