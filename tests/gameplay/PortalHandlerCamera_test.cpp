/*
 * Checks portal placement and opening, the handler's reactions to waves, hits and heals, and the
 * orbit camera, with the camera system's stacking at the end. Tests act on the fixture's world and
 * project: they call a method directly, let simulated time pass with Frames or Seconds, then read
 * public fields. The fixtures build on each other, the handler one adding accessors and the orbit
 * one a started run with the free camera switched on. A run has to be ready before the handler or
 * camera is used, so those tests assert it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Programme/GamePlay/Scripts/BattleObjectControl/BattlePortal.h"
#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlayEventHandler_Project.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Presentation/PopText.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "tests/gameplay/GamePlayFixture.h"

using namespace GamePlayTesting;

namespace {

// Compares axis by axis within 1e-4, since positions that went through a rotation carry rounding
// error. The non-fatal EXPECT form reports each axis that is off, with the same reason attached to
// it.
void ExpectNear(Engine::Vector3 a, Engine::Vector3 b, const std::string& why) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << why;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << why;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << why;
}

// Two sources of positions are covered in turn: first a field with no end points, where the key
// spot is the anchor, then the same field with two end points, which take precedence over that
// spot.
TEST_F(GamePlayTest, PortalPositionsFromEndPointsOrTheLastKeySpot) {
  Engine::GameObject* field = world().CreateGameObject("Field");
  auto* bf = field->AddComponent<BattleField>();
  Engine::GameObject* spotObject = world().CreateGameObject("Key", field->transform());
  spotObject->transform()->SetPosition({10, 0, 5});
  spotObject->transform()->SetRotation(Engine::Quaternion::Euler(0, 90, 0));
  bf->lastKeyBattleSpot = spotObject->AddComponent<BattleSpot>();
  // Sideways is the anchor's x axis: (0, 0, -1) turned by 90 degrees.
  const Engine::Vector3 expected[] = {{10, 0, 5}, {10, 0, 8}, {10, 0, 2}, {10, 0, 11}, {10, 0, -1}};
  // Index 0 is the anchor itself, and later indices alternate sides in steps of 3 along its x
  // axis: odd ones go to the negative side, even ones to the positive. With x turned to (0, 0,
  // -1), index 1 lands at z = 5 + 3 = 8, index 2 at 5 - 3 = 2, index 3 at 5 + 6 = 11 and index 4
  // at 5 - 6 = -1.
  for (int i = 0; i < 5; ++i)
    ExpectNear(GamePlaySystem_Project::GetBattlePortalPosition(bf, i), expected[i], "index " + std::to_string(i));

  Engine::GameObject* e0 = world().CreateGameObject("E0", field->transform());
  Engine::GameObject* e1 = world().CreateGameObject("E1", field->transform());
  e0->transform()->SetPosition({0, 0, 20});
  e1->transform()->SetPosition({4, 0, 20});
  // From here the key spot no longer matters, although it is still set on the field. Each index
  // inside the list gets its own end point. Index 2 is past the two entries and falls back to the
  // side steps, anchored on the first end point. It keeps its own number there: 2 means one step
  // to the positive side, so x = 0 + 3.
  bf->endPointList = {Engine::Ref<Engine::Transform>(e0->transform()), Engine::Ref<Engine::Transform>(e1->transform())};
  ExpectNear(GamePlaySystem_Project::GetBattlePortalPosition(bf, 0), {0, 0, 20}, "the first end point");
  ExpectNear(GamePlaySystem_Project::GetBattlePortalPosition(bf, 1), {4, 0, 20}, "the second end point");
  ExpectNear(GamePlaySystem_Project::GetBattlePortalPosition(bf, 2), {3, 0, 20}, "past them: beside the first");
}

TEST_F(GamePlayTest, APortalOpensAfterItsDelayAndIsEnteredOnce) {
  for (float delay : {1.5f, 0.0f}) {
    BattlePortal* portal = BattlePortal::CreateInstace(nullptr);
    ASSERT_TRUE(portal);
    ASSERT_TRUE(portal->portalCollider) << "the shipped trigger";
    // The delay has to be set before Setup, which starts the opening. A later change would come
    // after the zero-delay portal has already opened.
    portal->portalDelay = delay;
    int entered = 0;
    portal->Setup(nullptr, [&](BattlePortal*, CharacterBase*) { ++entered; });
    if (delay > 0) {
      EXPECT_FALSE(portal->IsColliderEnabled());
      Seconds(1.4f);
      EXPECT_FALSE(portal->IsColliderEnabled());
      Seconds(0.2f);
    }
    EXPECT_TRUE(portal->IsColliderEnabled()) << "delay " << delay;
    portal->PlayerEnter(nullptr);
    // The second entry must not reach the callback, so the count stays at 1 however often the
    // player touches the trigger.
    portal->PlayerEnter(nullptr);
    EXPECT_EQ(entered, 1);
  }
}

class HandlerTest : public GamePlayTest {
 protected:
  // The cast gives null when the project runs with another kind of event handler, so a test should
  // assert the result before using it.
  GamePlayEventHandler_Project* Handler() { return dynamic_cast<GamePlayEventHandler_Project*>(project_->eventHandler()); }
  OrbitCameraController* Camera() { return project_->CameraController(); }
};

TEST_F(HandlerTest, WaveStartsTurnTheCameraAndAimBossesLockTheirKillReleases) {
  ASSERT_TRUE(ReadyRun({101}));
  CharacterBase* player = project_->character.get();
  GamePlayEventHandler_Project* handler = Handler();
  ASSERT_TRUE(handler);
  OrbitCameraController* camera = Camera();
  ASSERT_TRUE(camera);

  // The empty list comes first, while nothing has yet aimed the player or turned the camera. Later
  // in the test both states are set and the check would prove nothing.
  handler->OnWaveStart(nullptr, {});
  EXPECT_FALSE(camera->lastingOrbitAngle) << "an empty wave moves nothing";
  EXPECT_FALSE(player->aimingTarget);

  // Entering the spot starts its wave through the normal game flow, not by a direct call. The wave
  // start picks the first living enemy as aim target and turns the camera by a fixed total angle
  // within 1 s.
  EnterSpot(1);
  ASSERT_FALSE(project_->enemyDict.empty());
  CharacterBase* first = Living(Spot(1)).front();
  EXPECT_EQ(player->aimingTarget.get(), first);
  EXPECT_FALSE(player->isAimingLockOn) << "a normal wave only aims";
  EXPECT_TRUE(camera->lastingOrbitAngle_Total);
  EXPECT_FLOAT_EQ(camera->lastingOrbitTime_Total, 1.0f);
  EXPECT_EQ(camera->easing, Engine::Ease::EaseInOutQuart);

  // The boss wave is started by hand with the instance ID of an enemy that is already alive, so
  // the handler has to find the character by that ID. The last one in the list is taken, where the
  // normal wave aimed at the first.
  CharacterBase* boss = Living(Spot(1)).back();
  handler->OnBossWaveStart(nullptr, {boss->instanceID});
  EXPECT_EQ(player->aimingTarget.get(), boss);
  EXPECT_TRUE(player->isAimingLockOn) << "a boss wave aims and locks";
  handler->OnBossKill(boss);
  EXPECT_FALSE(player->isAimingLockOn);

  // The last kill of a spot takes control away from the player, and this is read from the player's
  // current control condition right after the call.
  handler->OnSpotLastKill(first);
  EXPECT_TRUE(player->currentControlCondition.disableControl);
}

// Every hit shows its damage number through the rig's effect centre and every heal its heal
// number. A weak hit (the fixed damage of a buff, here the shipped "Bleed" on a Husk) shows its
// number too but fires none of the damage event lists.
TEST_F(HandlerTest, HitsAndHealsShowTheirNumbersAWeakHitFiresNoDamageEvents) {
  ASSERT_TRUE(ReadyRun({101}));
  GamePlayEventHandler_Project* handler = Handler();
  // Two counters, because hits on the player and hits on others go to separate event lists. A
  // mix-up of the two would show as a wrong count on one side.
  int onPlayer = 0, onOther = 0;
  handler->OnDamagedEvent.AddListener([&] { ++onPlayer; });
  handler->OnDamageDealedEvent.AddListener([&] { ++onOther; });
  // The numbers shown now: the texts of the pop texts under the space root.
  auto shown = [&](bool heals) {
    std::vector<std::string> out;
    Engine::Transform* root = project_->spaceRoot();
    for (int i = 0; i < root->childCount(); ++i) {
      Engine::GameObject* go = root->GetChild(i)->gameObject();
      auto* text = go->activeSelf() ? go->GetComponent<GamePlayPopText>() : nullptr;
      // One lambda serves both kinds: the cast tells whether the text is a heal number, and
      // comparing that with the argument keeps heal numbers for true and the other pop texts for
      // false. Inactive objects were already turned into null above, so numbers no longer on show
      // are not counted.
      if (text && (dynamic_cast<HealText*>(text) != nullptr) == heals) out.push_back(text->textMesh->text);
    }
    return out;
  };

  CharacterBase* husk = PlacedHusk(project_, At(30, 30));
  ASSERT_TRUE(husk && husk->BuffControl());
  // The HP is read before the buff is added, so the difference after the first tick is exactly
  // that tick's damage, 25.
  const int hp = husk->characterData->currentHP;
  husk->BuffControl()->AddBuff("Bleed", nullptr, 1);
  ASSERT_TRUE(FramesUntil([&] { return husk->characterData->currentHP < hp; }, 90)) << "a tick within a second";
  EXPECT_EQ(hp - husk->characterData->currentHP, 25);
  EXPECT_EQ(onPlayer + onOther, 0) << "a weak hit fires no damage event";
  EXPECT_EQ(shown(false), (std::vector<std::string>{"25"}));

  // A hit of the player's on the Husk, and one on the player: events and numbers.
  CharacterBase* player = project_->character.get();
  DamageInfo dealt;
  dealt.attacker = player;
  dealt.victimBase = husk;
  dealt.damage = 40;
  // The hit infos go straight to the handler, so no attack has to be played and aimed. The victim
  // decides which method is used: the one for others here, the one for the player below.
  handler->OnDamageInfoOnOther(&dealt);
  DamageInfo taken;
  taken.victimBase = player;
  taken.damage = 12;
  handler->OnDamageInfoOnPlayer(&taken);
  EXPECT_EQ(onOther, 1);
  EXPECT_EQ(onPlayer, 1);
  std::vector<std::string> numbers = shown(false);
  // The order of the children under the root is not under test, so the texts are sorted first, as
  // strings: "12!" before "25" before "40". The 25 of the earlier buff tick is still on show and
  // therefore belongs in the list. The number on the player carries an exclamation mark.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::string>{"12!", "25", "40"}));

  HealInfo heal;
  heal.victimBase = player;
  heal.healedHP = 30;
  handler->ResolveHealInfo(&heal);
  EXPECT_EQ(shown(true), (std::vector<std::string>{"30"}));
}

// The orbit camera on the shipped rig.
class OrbitTest : public HandlerTest {
 protected:
  // The base setup has to run first because it provides the project that ReadyRun and Camera use.
  // A fatal failure in here makes the test body be skipped, so the tests can use camera_ without
  // checking it again.
  void SetUp() override {
    HandlerTest::SetUp();
    ASSERT_TRUE(ReadyRun({101}));
    camera_ = Camera();
    ASSERT_TRUE(camera_);
    // Let the free camera run behind the lock camera so its heading shows.
    camera_->freeVCam->gameObject()->SetActive(true);
    Frames(1);
  }
  float Heading() const { return camera_->freeVCam->heading; }
  OrbitCameraController* camera_ = nullptr;
};

// The first half covers an orbit by a total angle in a set time, the second an orbit at a steady
// speed that runs until it is switched off.
TEST_F(OrbitTest, ATimedOrbitRunsItsTimeAndTurnsByTheEasedAngle) {
  const float start = Heading();
  camera_->EnableFreeCamLastingOrbit_TotalAngleInTime(90, 0);
  EXPECT_FLOAT_EQ(camera_->lastingOrbitTime_Total, 0.5f) << "0 s becomes 0.5 s";
  // The checks stand on both sides of the 0.5 s end: at 0.45 s the orbit still runs, at 0.55 s it
  // is over.
  Seconds(0.45f);
  EXPECT_TRUE(camera_->lastingOrbitAngle);
  Seconds(0.1f);
  EXPECT_FALSE(camera_->lastingOrbitAngle) << "over after 0.5 s";
  // DeltaAngle gives the shortest signed difference, so a heading that passes 360 on the way still
  // compares correctly. The turn may fall a little short of 90 since the final frame ends the
  // orbit without a step, but it must not overshoot.
  const float turned = Engine::Mathf::DeltaAngle(start, Heading());
  EXPECT_GT(turned, 89.0f);
  EXPECT_LE(turned, 90.0f) << "the last frame applies no step";

  camera_->EnableFreeCamLastingOrbit(60);
  const float before = Heading();
  Seconds(1);
  // One second at 60 degrees per second stays below 180, where the shortest difference is still
  // the real turn. The tolerance of 1.5 degrees equals 0.025 s of turning and absorbs the frame in
  // which the orbit starts or ends.
  EXPECT_NEAR(Engine::Mathf::DeltaAngle(before, Heading()), 60, 1.5f) << "an endless orbit at 60 per second";
  camera_->DisableFreeCamLastingOrbit();
  const float stopped = Heading();
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Heading(), stopped);
}

// The angle calculation is checked first with a plain object as camera, then the catching itself
// with the real free camera put in the same place.
TEST_F(OrbitTest, CatchingATargetInAConeTurnsOnlyWhatIsNeeded) {
  // The free camera behind the player looking along +z; targets around the player.
  CharacterBase* player = project_->character.get();
  Engine::GameObject* cam = world().CreateGameObject("Cam");
  Engine::GameObject* target = world().CreateGameObject("Target");
  const Engine::Vector3 p = player->transform()->position();
  // Places the target on a circle of radius 10 around the player. The angle counts from +z toward
  // +x, so 90 is to the right at (10, 0, 0) from the player and -90 to the left.
  auto place = [&](float angleDeg) {
    const float r = angleDeg * Engine::Mathf::Deg2Rad;
    target->transform()->SetPosition(p + Engine::Vector3(10 * std::sin(r), 0, 10 * std::cos(r)));
  };
  // The camera stands 3 units higher than the player, yet the expected angles are the flat ones,
  // so height must not enter the result. The angle is also taken around the player: seen from the
  // camera, a target at 90 would appear at only 45 degrees.
  cam->transform()->SetPosition(p + Engine::Vector3(0, 3, -10));
  float sign = 0;
  place(0);
  EXPECT_NEAR(OrbitCameraController::GetOrbitTargetAngle_WithSign(cam->transform(), player->transform(),
                                                                  target->transform(), sign),
              0, 0.05f)
      << "straight ahead";
  // Straight behind, rounding may give +180 or -180, and both are right. Hence the absolute value,
  // and no check of the sign here.
  place(180);
  EXPECT_NEAR(std::abs(OrbitCameraController::GetOrbitTargetAngle_WithSign(cam->transform(), player->transform(),
                                                                          target->transform(), sign)),
              180, 0.05f)
      << "straight behind";
  place(90);
  EXPECT_NEAR(OrbitCameraController::GetOrbitTargetAngle_WithSign(cam->transform(), player->transform(),
                                                                  target->transform(), sign),
              90, 0.05f);
  EXPECT_EQ(sign, 1);
  place(-90);
  EXPECT_NEAR(OrbitCameraController::GetOrbitTargetAngle_WithSign(cam->transform(), player->transform(),
                                                                  target->transform(), sign),
              -90, 0.05f);
  EXPECT_EQ(sign, -1);

  // Gives the free camera the position used above and a view along +z, so the placed angles are
  // also the angles it has to turn. No frame runs between the following calls, so the heading
  // stays put and each call starts from the same state.
  camera_->freeVCam->ForceCameraPosition(cam->transform()->position(), Engine::Quaternion::identity());
  ExpectNear(camera_->freeVCam->transform()->position(), cam->transform()->position(), "forced");
  // acceptance 30, 2 degrees inside the edge: a target at 73 needs 45, at 148 more than 90.
  place(20);
  camera_->OrbitFreeCamToCatchTarget(target->transform(), 90, 0.3f, 30, Engine::Ease::Linear);
  EXPECT_FALSE(camera_->lastingOrbitAngle) << "already in the cone";
  place(33);
  camera_->OrbitFreeCamToCatchTarget(target->transform(), 90, 0.3f, 30, Engine::Ease::Linear);
  EXPECT_FALSE(camera_->lastingOrbitAngle) << "5 degrees or less left after the margin";
  place(73);
  // The cone's usable half is 30 - 2 = 28 degrees, so 73 - 28 = 45 remain. The time shrinks with
  // the angle: 0.3 s x 45 / 90 = 0.15 s. At 33 degrees the remainder was 5, which is too little to
  // start an orbit.
  camera_->OrbitFreeCamToCatchTarget(target->transform(), 90, 0.3f, 30, Engine::Ease::Linear);
  ASSERT_TRUE(camera_->lastingOrbitAngle_Total);
  // The battlefield stands 50,000 units out: angles there are good to a few hundredths.
  EXPECT_NEAR(*camera_->lastingOrbitAngle_Total, 45, 0.05f);
  EXPECT_NEAR(camera_->lastingOrbitTime_Total, 0.15f, 1e-3f) << "the same speed, a shorter time";
  place(148);
  // Replaces the orbit that is still pending from the call before. Here 148 - 28 = 120 is cut to
  // the limit of 90, so the full 0.3 s applies; the mirrored target below gives the same size with
  // a negative sign.
  camera_->OrbitFreeCamToCatchTarget(target->transform(), 90, 0.3f, 30, Engine::Ease::Linear);
  EXPECT_NEAR(*camera_->lastingOrbitAngle_Total, 90, 0.05f) << "120 to go: 90 at most";
  EXPECT_NEAR(camera_->lastingOrbitTime_Total, 0.3f, 1e-4f);
  place(-148);
  camera_->OrbitFreeCamToCatchTarget(target->transform(), 90, 0.3f, 30, Engine::Ease::Linear);
  EXPECT_NEAR(*camera_->lastingOrbitAngle_Total, -90, 0.05f) << "to the left";
}

TEST_F(OrbitTest, OffsetsAndFieldOfView) {
  Engine::VirtualCamera* lock = camera_->lockVCam.get();
  const Engine::Vector3 original = lock->followOffset;
  camera_->ResetCameraOffSet();
  ExpectNear(lock->followOffset, original, "nothing captured: reset does nothing");
  // The first addition captures the offset it finds as the default, and the second must not
  // capture again. Otherwise the reset would return to an offset that already has 1 added.
  camera_->AddCameraOffSet({0, 1, 0});
  camera_->AddCameraOffSet({0, 1, 0});
  ExpectNear(lock->followOffset, original + Engine::Vector3(0, 2, 0), "two additions");
  camera_->ResetCameraOffSet();
  ExpectNear(lock->followOffset, original, "back to the captured offset");
  camera_->AddCameraOffSet({1, 0, 0});
  camera_->ResetCameraOffSet();
  ExpectNear(lock->followOffset, original, "the captured default stays");

  // Both lenses and both stored defaults are set to 40, so the expected values do not depend on
  // what the rig ships with.
  lock->lens.fieldOfView = camera_->freeVCam->lens.fieldOfView = 40;
  camera_->lockVCamDefaultFOV = camera_->freeVCamDefaultFOV = 40;
  camera_->AddExtraFOV(10);
  EXPECT_FLOAT_EQ(camera_->freeVCam->lens.fieldOfView, 50) << "the other camera at once";
  // At 0.25 s the running lock camera must be somewhere between 40 and 50, which shows that it
  // eases and does not jump. The free camera had its new value at once.
  Seconds(0.25f);
  EXPECT_GT(lock->lens.fieldOfView, 40);
  EXPECT_LT(lock->lens.fieldOfView, 50);
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(lock->lens.fieldOfView, 50) << "the running camera in 0.5 s";
  Frames(2);
  EXPECT_FLOAT_EQ(camera_->CamSystem()->gamePlayBaseCamera->fieldOfView, 50) << "the brain copies the lens";
  camera_->ResetExtraFOV();
  EXPECT_EQ(camera_->extraFOV, 0);
}

TEST_F(OrbitTest, LockAndUnlockMoveTheLookAtAndTheDamping) {
  EnterSpot(1);
  CharacterBase* player = project_->character.get();
  CharacterBase* enemy = Living(Spot(1)).front();
  Engine::VirtualCamera* lock = camera_->lockVCam.get();
  camera_->OnLockAimTarget(enemy);
  auto* mapping = dynamic_cast<GeneralCharacterMapping*>(enemy->rig->mapping.get());
  ASSERT_TRUE(mapping && mapping->body);
  EXPECT_EQ(lock->lookAt.get(), mapping->body.get()) << "a character's body bone";
  // The overload for a plain transform looks at that transform itself, without searching for a
  // body bone.
  camera_->OnLockAimTarget(project_->character->transform());
  EXPECT_EQ(lock->lookAt.get(), project_->character->transform());
  // Locks on the enemy once more so that the easing of the damping is measured from this call; 0.6
  // s covers its 0.5 s.
  camera_->OnLockAimTarget(enemy);
  Seconds(0.6f);
  EXPECT_NEAR(lock->horizontalDamping, 0.2f, 1e-4f) << "eased to 0.2 in 0.5 s";
  EXPECT_NEAR(lock->verticalDamping, 0.2f, 1e-4f);
  // Unlocking takes effect without a frame passing: the look-at goes back to the player and the
  // damping is 10 at once, where locking had eased it.
  camera_->OnUnlockAimTarget();
  EXPECT_EQ(lock->lookAt.get(), player->transform());
  EXPECT_FLOAT_EQ(lock->horizontalDamping, 10);
  EXPECT_TRUE(lock->gameObject()->activeInHierarchy()) << "the lock camera always runs";
  EXPECT_EQ(camera_->GetCurrentRunningCamera(), lock);
}

TEST_F(OrbitTest, TheCameraSystemStacksTheUICameraOnTheSceneCameraAndRendersToTheTexture) {
  auto* cs = dynamic_cast<CameraSystem_Project*>(project_->cameraSystem());
  ASSERT_TRUE(cs);
  Engine::Camera* scene = world().CreateGameObject("Scene")->AddComponent<Engine::Camera>();
  Engine::Camera* other = world().CreateGameObject("Other")->AddComponent<Engine::Camera>();
  other->depth = 4;
  // An overlay with depth 4 is in the stack beforehand. The UI camera joins later with depth 3 and
  // must still end up at index 0, in front of it.
  scene->cameraStack().Add(other);
  // Host calls made while the run was set up are dropped here, so the release counted at the end
  // belongs to this test.
  host_->calls.clear();
  cs->SetupBaseCamera(scene);
  EXPECT_EQ(scene->cameraStack()[0], cs->gamePlayUICamera.get());
  EXPECT_FLOAT_EQ(cs->gamePlayUICamera->depth, 3);
  EXPECT_EQ(cs->gamePlayUICamera->renderType, Engine::CameraRenderType::Overlay);
  EXPECT_TRUE(cs->gamePlayBaseCamera->targetTexture) << "the runtime render texture";
  EXPECT_EQ(scene->clearFlags, cs->gamePlayBaseCamera->clearFlags);
  // Undoes the setup: the UI camera leaves the stack, the scene camera clears to a solid colour,
  // and the render texture is released exactly once.
  cs->ResetBaseCamera(scene);
  EXPECT_FALSE(scene->cameraStack().Contains(cs->gamePlayUICamera.get()));
  EXPECT_EQ(scene->clearFlags, Engine::CameraClearFlags::SolidColor);
  EXPECT_EQ(host_->Count("ReleaseRenderTexture"), 1);
  // No expectation follows: a null scene camera just has to be accepted, even after a reset.
  cs->SetupBaseCamera(nullptr);
}

TEST_F(OrbitTest, OrbitLookAtWaitsItsDelayAndDropsTheLock) {
  Engine::GameObject* target = world().CreateGameObject("Target");
  target->transform()->SetPosition(project_->character->transform()->position() + Engine::Vector3(10, 0, 0));
  project_->character->isAimingLockOn = true;
  // The 2 is the delay in seconds: at 1.9 s no orbit may have begun, at 2.1 s one must be set. The
  // lock is dropped by the call itself and does not wait for the delay.
  project_->OrbitLookAt(target->transform(), 1, 2, true);
  EXPECT_FALSE(project_->character->isAimingLockOn);
  Seconds(1.9f);
  EXPECT_FALSE(camera_->lastingOrbitAngle);
  Seconds(0.2f);
  ASSERT_TRUE(camera_->lastingOrbitAngle_Total);
  EXPECT_EQ(camera_->easing, Engine::Ease::EaseOutQuart);
}

}  // namespace
