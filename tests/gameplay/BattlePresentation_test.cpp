/*
 * Checks what the player sees around a battle: scenery that fades when it hides the character,
 * camera probes and masks, the dish that points at enemies, the kill camera and an orbiting
 * object. The fixtures build on each other: one sets up a camera, a target and boxes, a second
 * adds solid walls for ray probes, and a separate one starts a ready run for the dish and the kill
 * camera. The tests wire the components' public fields by hand, then call a method directly or let
 * time pass with Frames and Seconds. Most expected numbers follow from positions on the z axis, so
 * moving a box or a camera means working them out again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Programme/GamePlay/Scripts/BattleObjectControl/TargetPieDish.h"
#include "Programme/GamePlay/Scripts/CameraController/CameraHelpers.h"
#include "Programme/GamePlay/Scripts/CameraController/NewKillCamController.h"
#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"
#include "Programme/GamePlay/Scripts/OpaqueDither/OpaqueDither.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "tests/gameplay/GamePlayFixture.h"

using namespace GamePlayTesting;

namespace {

// A camera at the origin looking along +z, 1000 x 1000 pixels.
class OverlapTest : public GamePlayTest {
 protected:
  // The base set-up comes first, because the objects below are created in the world it provides.
  void SetUp() override {
    GamePlayTest::SetUp();
    // A square screen gives the view the same extent across as up and down, so a box covers equal
    // shares of both axes.
    Engine::Screen::SetSize(1000, 1000);
    camera_ = world().CreateGameObject("Cam")->AddComponent<Engine::Camera>();
    target_ = world().CreateGameObject("Target")->transform();
  }
  // A mesh renderer whose world box is centred at `centre` with `size`.
  Engine::MeshRenderer* Box(Engine::Vector3 centre, Engine::Vector3 size, const char* name = "Box") {
    Engine::GameObject* go = world().CreateGameObject(name);
    go->transform()->SetPosition(centre);
    auto* filter = go->AddComponent<Engine::MeshFilter>();
    auto mesh = std::make_shared<Engine::Mesh>();
    // The four vertices give the fade some vertex colours to write to. They do not set the size of
    // the box, which comes from the bounds given below.
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    filter->SetSharedMesh(mesh);
    auto* r = go->AddComponent<Engine::MeshRenderer>();
    // The bounds are centred on the object itself, so its position alone puts the world box at the
    // requested centre.
    r->SetLocalBounds(Engine::Bounds({0, 0, 0}, size));
    return r;
  }
  Engine::Camera* camera_ = nullptr;
  Engine::Transform* target_ = nullptr;
};

TEST_F(OverlapTest, TheOverlapTableInFrontPartlyAndWhollyBehind) {
  Engine::GameObject* go = world().CreateGameObject("Checker");
  auto* checker = go->AddComponent<ScreenOverlapChecker>();
  checker->autoUpdate = false;
  checker->cam = camera_;
  checker->target = target_;
  struct Case {
    const char* name;
    Engine::Vector3 centre, size, target;
    bool overlap;
  };
  // Only a target farther away than the box and inside its outline counts as overlapped. The box
  // at z = 10 reaches 2 to the side, about 0.2 of its depth, while the target at x = 30, z = 20
  // stands at 1.5 and misses it. The box at z = 0.5 with depth 4 runs from -1.5 to 2.5, so its
  // corners lie on both sides of the camera, and it still has to count.
  const Case cases[] = {
      {"behind the object", {0, 0, 10}, {4, 4, 1}, {0, 0, 20}, true},
      {"behind, off to the side", {0, 0, 10}, {4, 4, 1}, {30, 0, 20}, false},
      {"in front of the object", {0, 0, 10}, {4, 4, 1}, {0, 0, 5}, false},
      {"object partly behind the camera", {0, 0, 0.5f}, {40, 4, 4}, {0, 0, 20}, true},
      {"object wholly behind the camera", {0, 0, -10}, {4, 4, 1}, {0, 0, 20}, false},
      {"target behind the camera", {0, 0, 10}, {4, 4, 1}, {0, 0, -20}, false},
  };
  for (const Case& c : cases) {
    Engine::MeshRenderer* r = Box(c.centre, c.size);
    checker->renderer = r;
    target_->SetPosition(c.target);
    EXPECT_EQ(checker->IsOverlap(c.target), c.overlap) << c.name;
    Engine::Destroy(r->gameObject());
  }
  Engine::LogCapture log;
  // With no renderer the check answers false and logs one line instead of failing.
  checker->renderer = nullptr;
  EXPECT_FALSE(checker->IsOverlap({0, 0, 20}));
  EXPECT_EQ(LinesWith(log, "No Camera/Target/Renderer is set for evaluate!"), 1);
}

TEST_F(OverlapTest, AnInterruptedHideFadesBackFromWhereItStandsAndKeepsTheRendererOn) {
  Engine::MeshRenderer* r = Box({0, 0, 10}, {4, 4, 1}, "Arch");
  auto* dither = r->gameObject()->AddComponent<AutoOpaqueDither>();
  // With the automatic check off, only the Hide and UnHide calls below start a fade.
  dither->autoUpdate = false;
  dither->renderer = r;
  dither->meshFilter = r->gameObject()->GetComponent<Engine::MeshFilter>();
  dither->Hide();
  // This stops inside the fade, which needs no more than the 0.6 s waited further down, so the
  // alpha is strictly between 0 and 1.
  Seconds(0.2f);
  EXPECT_GT(dither->alpha, 0);
  EXPECT_LT(dither->alpha, 1);
  dither->UnHide();
  Frames(1);
  EXPECT_LT(dither->alpha, 0.3f) << "the un-hide fades from 0, not from where the hide stood";
  // The fade is written into the vertex colours as well, and reading the first one relies on the
  // mesh having vertices.
  EXPECT_EQ(dither->meshFilter->sharedMesh()->colors().front().a, dither->alpha) << "vertex alpha";
  Seconds(0.6f);
  // Hide switches the renderer off at its end, so an UnHide that left the old fade running would
  // let it go dark here.
  EXPECT_TRUE(r->enabled()) << "the interrupted hide never switched it off";
  EXPECT_FLOAT_EQ(dither->alpha, 1);
  // A completed hide switches the renderer off.
  dither->Hide();
  Seconds(0.6f);
  EXPECT_FALSE(r->enabled());
  EXPECT_FLOAT_EQ(dither->alpha, 0);
}

// Camera and target are left unset on purpose of the check: the component has to find both from
// the running battle within two frames.
TEST_F(OverlapTest, AutoDitherFollowsTheControlledCharacter) {
  ASSERT_TRUE(ReadyRun({101}));
  Engine::MeshRenderer* r = Box({0, 0, 0}, {1, 1, 1}, "Arch");
  auto* dither = r->gameObject()->AddComponent<AutoOpaqueDither>();
  dither->renderer = r;
  dither->meshFilter = r->gameObject()->GetComponent<Engine::MeshFilter>();
  Frames(2);
  ASSERT_TRUE(dither->system) << "set up at once on a ready battle";
  EXPECT_EQ(dither->target.get(), project_->character->transform());
  Engine::Camera* cam = dither->cam.get();
  ASSERT_TRUE(cam);
  // Stand the arch between the camera and the character.
  const Engine::Vector3 c = project_->character->transform()->position();
  const Engine::Vector3 cp = cam->transform()->position();
  // Halfway between camera and character, the arch lies on the line of sight wherever the rig
  // happens to stand.
  r->transform()->SetPosition(Engine::Vector3::Lerp(cp, c, 0.5f));
  // The box grows from 1 to 6 units a side so that it covers the character's place on the screen.
  r->SetLocalBounds(Engine::Bounds({0, 0, 0}, {6, 6, 6}));
  // The first wait is for the overlap to be noticed, the second for the fade to finish and switch
  // the renderer off.
  Seconds(0.3f);
  EXPECT_TRUE(dither->isTargetBehind);
  Seconds(0.6f);
  EXPECT_FALSE(r->enabled());
}

// ---- the probe

class ProbeTest : public OverlapTest {
 protected:
  // A solid box on the default layer.
  Engine::Collider* Wall(Engine::Vector3 at, const char* name = "Wall", const char* tag = nullptr) {
    Engine::GameObject* go = world().CreateGameObject(name);
    go->transform()->SetPosition(at);
    if (tag) go->SetTag(tag);
    auto* box = go->AddComponent<Engine::BoxCollider>();
    // At 0.2 deep, a wall at z = 5 has its faces at 4.9 and 5.1. The expected distances below rely
    // on this.
    box->SetSize({4, 4, 0.2f});
    return box;
  }
};

TEST_F(ProbeTest, NegativeLengthAndPlayerOnlyHitsMissAndAFullBufferDoubles) {
  std::vector<Engine::RaycastHit> buffer(16);
  Engine::RaycastHit hit;
  // Starts at -1 so that the 0 expected after the first probe shows that the call wrote it.
  int count = -1;
  const Engine::Ray ray({0, 0, 0}, {0, 0, 1});
  Wall({0, 0, 5});
  EXPECT_FALSE(CameraCollisionDetection::Raycast(ray, hit, count, -1, -1, "Player", buffer)) << "negative length";
  EXPECT_EQ(count, 0);

  // The old wall has to be gone before the next probe, so a frame passes after the destroy.
  Engine::Destroy(Engine::GameObject::Find("Wall"));
  Frames(1);
  Wall({0, 0, 3}, "Hero", "Player");
  EXPECT_FALSE(CameraCollisionDetection::Raycast(ray, hit, count, 10, -1, "Player", buffer)) << "only the player";
  // The count takes in every hit on the ray, the skipped player too, so it can be 1 while the
  // probe reports a miss.
  EXPECT_EQ(count, 1);

  Wall({0, 0, 6}, "Far");
  ASSERT_TRUE(CameraCollisionDetection::Raycast(ray, hit, count, 10, -1, "Player", buffer));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Far") << "the nearest that is not the player";

  // Fourteen slabs with the hero and the far wall make 16 hits, exactly the size of the buffer. A
  // full buffer may have missed some, so it is doubled for the next probe.
  for (int i = 0; i < 14; ++i) Wall({0, 0, 7 + i * 0.1f}, "Slab");
  ASSERT_TRUE(CameraCollisionDetection::Raycast(ray, hit, count, 30, -1, "Player", buffer));
  EXPECT_EQ(count, 16);
  EXPECT_EQ(buffer.size(), 32u) << "room for twice as many next time";
  EXPECT_EQ(buffer[15].collider->gameObject()->name(), "Slab") << "this probe's hits are kept";
  Wall({0, 0, 9}, "Slab");
  ASSERT_TRUE(CameraCollisionDetection::Raycast(ray, hit, count, 30, -1, "Player", buffer));
  // The 17th hit fits into the 32 places, and since the buffer is no longer full it does not grow
  // again.
  EXPECT_EQ(count, 17);
  EXPECT_EQ(buffer.size(), 32u);
}

TEST_F(ProbeTest, TheRaycasterFadesEachMarkedObjectOnceAndBringsBackWhatItLeaves) {
  // Two colliders of one marked object, and a second marked object.
  Engine::Collider* a = Wall({0, 0, 4}, "Colonnade");
  // The second collider sits one unit further along z, so a ray towards the camera crosses this
  // object at 4 and at 5 but may list it only once.
  auto* a2 = a->gameObject()->AddComponent<Engine::BoxCollider>();
  a2->SetSize({4, 4, 0.2f});
  a2->SetCenter({0, 0, 1});
  Engine::Collider* b = Wall({0, 0, 8}, "Statue");
  OpaqueDitherObject* objects[2];
  int i = 0;
  // The order of the loop fixes the indices: 0 is the colonnade, 1 the statue.
  for (Engine::Collider* c : {a, b}) {
    auto* filter = c->gameObject()->AddComponent<Engine::MeshFilter>();
    filter->SetSharedMesh(std::make_shared<Engine::Mesh>());
    auto* o = c->gameObject()->AddComponent<OpaqueDitherObject>();
    o->renderer = c->gameObject()->AddComponent<Engine::MeshRenderer>();
    o->meshFilter = filter;
    objects[i++] = o;
  }
  // The statue fades only to 0.4, while the colonnade keeps its default and goes all the way to
  // hidden.
  objects[1]->targetAlpha = 0.4f;

  Engine::GameObject* go = world().CreateGameObject("Probe");
  auto* probe = go->AddComponent<OpaqueDitherRaycaster>();
  probe->cam = camera_;
  // Camera at 12 and target at 0 leave both objects, at 4 to 5 and at 8, in between.
  camera_->transform()->SetPosition({0, 0, 12});
  probe->target = target_;
  target_->SetPosition({0, 0, 0});
  probe->Raycast();
  ASSERT_EQ(probe->opaqueDitherObjectList.size(), 2u) << "one entry per object";
  EXPECT_TRUE(objects[0]->isHided());
  EXPECT_TRUE(objects[1]->isHided());
  Seconds(0.6f);
  EXPECT_FALSE(objects[0]->renderer->enabled());
  EXPECT_TRUE(objects[1]->renderer->enabled()) << "a target alpha above 0 keeps it on";
  EXPECT_FLOAT_EQ(objects[1]->alpha, 0.4f);

  // The camera comes in front of the statue: only the colonnade stays faded.
  camera_->transform()->SetPosition({0, 0, 7});
  probe->Raycast();
  // From z = 7 the statue at 8 lies behind the camera, while the colonnade still stands between it
  // and the target.
  ASSERT_EQ(probe->opaqueDitherObjectList.size(), 1u);
  EXPECT_TRUE(objects[0]->isHided());
  EXPECT_FALSE(objects[1]->isHided());
  // Nothing in the way: everything comes back.
  camera_->transform()->SetPosition({0, 0, 2});
  probe->Raycast();
  EXPECT_TRUE(probe->opaqueDitherObjectList.empty());
  EXPECT_FALSE(objects[0]->isHided());
  // No time passes after the probe, so the renderer has to come on as the un-hide starts, not when
  // it ends.
  EXPECT_TRUE(objects[0]->renderer->enabled());
}

TEST_F(ProbeTest, ThrottledProbesTheMaskAndTheNearPlane) {
  Wall({0, 0, 6});
  Engine::GameObject* go = world().CreateGameObject("Mask");
  Engine::GameObject* mask = world().CreateGameObject("MaskMesh");
  mask->transform()->SetLocalPosition({0, 0, 1});
  // The mask starts switched off, so finding it active later shows that a probe has hit the wall.
  mask->SetActive(false);
  auto* m = go->AddComponent<AutoCameraMask>();
  m->mask = mask;
  m->cam = camera_;
  m->target = target_;
  camera_->transform()->SetPosition({0, 0, 10});
  m->raycastTimeGap = 0.3f;
  Frames(1);
  // The gap: one probe per 0.3 s; 0 probes every frame.
  Seconds(0.25f);
  EXPECT_FALSE(mask->activeSelf());
  // Together with the 0.25 s above this passes the gap of 0.3 s, so the first probe falls into
  // this stretch.
  Seconds(0.1f);
  EXPECT_TRUE(mask->activeSelf());
  // The length is the 10 units from camera to target less the mask's own local z of 1. Where the
  // wall stands between them does not enter into it.
  EXPECT_NEAR(mask->transform()->localScale().z, 10 - 1, 1e-3f);
  m->raycastTimeGap = 0;
  Engine::Destroy(Engine::GameObject::Find("Wall"));
  Frames(2);
  EXPECT_FALSE(mask->activeSelf()) << "a miss hides it at once";

  // The near plane: pushed past the wall between the look-at point and the camera.
  Wall({0, 0, 6}, "Wall2");
  Engine::GameObject* vgo = world().CreateGameObject("VCam");
  auto* vcam = vgo->AddComponent<Engine::VirtualCamera>();
  vcam->lookAt = target_;
  // Without a body the virtual camera stays where it is forced to, which keeps the distance to the
  // wall fixed.
  vcam->body = Engine::VirtualCamera::BodyType::None;
  vcam->ForceCameraPosition({0, 0, 10}, Engine::Quaternion::identity());
  auto* near = vgo->AddComponent<AutoNearClippingPlane>();
  near->vCam = vcam;
  // Read before the first frame, because the component changes the lens as soon as it finds the
  // wall.
  const float origin = vcam->lens.nearClipPlane;
  Frames(1);
  // The camera is at 10 and the wall face on the look-at side is at 5.9, which makes 4.1; the
  // offset of 0.2 brings the plane to 4.3.
  EXPECT_NEAR(vcam->lens.nearClipPlane, 4 + 0.1f + 0.2f, 0.02f) << "to the wall's near face, plus the offset";
  Engine::Destroy(Engine::GameObject::Find("Wall2"));
  Frames(2);
  // Once the wall is gone the plane returns to the value read at the start.
  EXPECT_FLOAT_EQ(vcam->lens.nearClipPlane, origin);
}

TEST(EngineUtilsTest, TheRendererDataOfTheActivePipeline) {
  EXPECT_EQ(EngineUtils::GetCurrentScriptableRendererData(), nullptr) << "no pipeline data yet";
  auto data = std::make_shared<Engine::ScriptableRendererData>();
  Engine::ScriptableRendererData::SetCurrent(data);
  EXPECT_EQ(EngineUtils::GetCurrentScriptableRendererData(), data.get());
  // The current data is shared by the whole process, so it is cleared again for tests that expect
  // none, like the first check here.
  Engine::ScriptableRendererData::SetCurrent(nullptr);
}

// ---- the dish and the kill cam on the game's rig

class DishTest : public GamePlayTest {
 protected:
  void SetUp() override {
    GamePlayTest::SetUp();
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // orbit_ and dish_ without checking them.
    ASSERT_TRUE(ReadyRun({101}));
    orbit_ = project_->CameraController();
    ASSERT_TRUE(orbit_);
    Engine::GameObject* go = world().CreateGameObject("Dish");
    dish_ = go->AddComponent<TargetPieDish>();
    dish_->spriteRenderer = world().CreateGameObject("Sprite", go->transform())->AddComponent<Engine::SpriteRenderer>();
    dish_->DangerSprite = "danger";
    dish_->NormalSprite = "normal";
    dish_->ShinyColors = {Engine::Color(1, 0, 0, 1), Engine::Color(0, 0, 1, 1)};
  }
  // The dish turned `angle` degrees off the running camera's yaw.
  float AlphaAt(float angle) {
    Engine::VirtualCamera* running = orbit_->GetCurrentRunningCamera();
    const float yaw = running->transform()->eulerAngles().y;
    PositioningSystem::TrackInfo track;
    // The track angle is absolute, so the camera's yaw is added and the result depends only on the
    // offset asked for. The yaw is read on each call because the rig can turn between calls.
    track.angle = yaw + angle;
    dish_->OnPositionUpdate(track);
    return dish_->spriteRenderer->color.a;
  }
  OrbitCameraController* orbit_ = nullptr;
  TargetPieDish* dish_ = nullptr;
};

TEST_F(DishTest, HiddenAheadVisibleAtNinetyAndFlashingIgnoresTheAngle) {
  EXPECT_EQ(dish_->OrbitCameraController(), orbit_);
  EXPECT_FLOAT_EQ(AlphaAt(0), 0) << "straight ahead";
  // At 80 degrees the dish is half visible and at 90 fully. The -170 below counts by its size, so
  // it is past 90 as well.
  EXPECT_NEAR(AlphaAt(80), 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(AlphaAt(90), 1);
  EXPECT_FLOAT_EQ(AlphaAt(-170), 1);

  dish_->SwitchAttackPhase(true);
  EXPECT_EQ(dish_->spriteRenderer->sprite, "danger");
  EXPECT_EQ(dish_->spriteRenderer->sortingOrder, 1);
  // The running sequence is kept so that the second call can be shown not to replace it with a new
  // one.
  Engine::Sequence flashing = dish_->shakeTweener;
  dish_->SwitchAttackPhase(true);
  EXPECT_EQ(dish_->shakeTweener, flashing) << "the second call does nothing";
  Seconds(0.35f);
  const Engine::Color flashed = dish_->spriteRenderer->color;
  // Neither of the two shiny colours has any green, so a low value fits any mix of red and blue.
  EXPECT_LT(flashed.g, 0.1f) << "red, then on towards blue";
  // On a dish that does not flash, an angle of 0 would set the alpha to 0.
  AlphaAt(0);
  EXPECT_EQ(dish_->spriteRenderer->color, flashed) << "a flashing dish keeps its colour";

  dish_->SwitchAttackPhase(false);
  EXPECT_FALSE(dish_->shakeTweener.IsActive());
  EXPECT_EQ(dish_->spriteRenderer->sprite, "normal");
  EXPECT_EQ(dish_->spriteRenderer->sortingOrder, 0);
  dish_->startHidingAngle = 20;
  // Half is a value that an angle straight ahead would not produce, so any write to the alpha
  // would show.
  dish_->spriteRenderer->color = Engine::Color(0.5f, 0.5f, 0.5f, 0.5f);
  AlphaAt(0);
  EXPECT_FLOAT_EQ(dish_->spriteRenderer->color.a, 0.5f) << "20 or less never changes the alpha";
}

TEST_F(DishTest, TheShippedDishTemplateLoads) {
  auto asset = RavikCommon::ResourcesController::Load<Engine::TemplateAsset>("GamePlay/TargetPieDish");
  ASSERT_TRUE(asset && asset->objectTemplate);
  Engine::GameObject* go = asset->Instantiate();
  auto* dish = go->GetComponent<TargetPieDish>();
  ASSERT_TRUE(dish && dish->spriteRenderer);
  // The fixture gives its own dish two colours, so three can only come from the template.
  EXPECT_EQ(dish->ShinyColors.size(), 3u);
  EXPECT_GT(dish->spriteRenderer->localBounds().size().x, 0) << "the atlas sprite is found";
}

TEST_F(DishTest, TheKillCamWalksToTheFirstEndPointThenSwitchesOff) {
  Engine::GameObject* go = world().CreateGameObject("KillCam");
  auto* killCam = go->AddComponent<NewKillCamController>();
  Engine::GameObject* camGo = world().CreateGameObject("KillVCam");
  killCam->killCamVirtualCamera = camGo->AddComponent<Engine::VirtualCamera>();
  // Switched off first, so that an active object later means the controller turned it on.
  camGo->SetActive(false);

  // No walk installed: the camera stays off.
  NewKillCamController::walk = {};
  Engine::LogCapture log;
  killCam->OnKillCamStart();
  EXPECT_FALSE(camGo->activeSelf());
  EXPECT_EQ(LinesWith(log, "no victory walk started"), 1);

  CharacterBase* walker = nullptr;
  Engine::Transform* walkTarget = nullptr;
  std::function<void()> arrive;
  // This walk moves nobody: it records who was sent where and keeps the arrival callback, so the
  // test decides when the walker arrives.
  NewKillCamController::walk = [&](CharacterBase* c, Engine::Transform* target, std::function<void()> onArrived) {
    walker = c;
    walkTarget = target;
    arrive = std::move(onArrived);
    // The result tells the controller that a walk has started; with no walk started the camera
    // stays off, as checked above.
    return true;
  };
  killCam->OnKillCamStart();
  EXPECT_EQ(walker, project_->character.get());
  EXPECT_EQ(walkTarget, project_->battleField()->endPointList.front().get());
  EXPECT_TRUE(camGo->activeSelf());
  EXPECT_EQ(camGo->transform()->position(), orbit_->lockVCam->transform()->position()) << "where the lock camera stands";
  ASSERT_TRUE(arrive);
  // Arrival alone ends the shot: the callback switches the camera off without a frame passing.
  arrive();
  EXPECT_FALSE(camGo->activeSelf());

  // A battlefield without end points starts no walk.
  project_->battleField()->endPointList.clear();
  // The walk from before left its walker here, so it is cleared to show that no new walk is asked
  // for.
  walker = nullptr;
  killCam->OnKillCamStart();
  EXPECT_EQ(walker, nullptr);
  EXPECT_FALSE(camGo->activeSelf());
}

TEST_F(GamePlayTest, OrbitAroundKeepsItsBearingAndHeight) {
  Engine::GameObject* target = world().CreateGameObject("T");
  target->transform()->SetPosition({1, 0, 1});
  Engine::GameObject* go = world().CreateGameObject("Orbiter");
  go->transform()->SetPosition({0, 3, 0});
  auto* o = go->AddComponent<OrbitAround>();
  o->target = target->transform();
  o->distance = 2;
  // A bearing of 90 degrees points along +x, so a distance of 2 from the target at (1, 0, 1) gives
  // x = 3 and z = 1.
  o->angle = 90;
  o->targetYOffset = 3;
  Frames(2);
  const Engine::Vector3 p = go->transform()->position();
  EXPECT_NEAR(p.x, 3, 1e-4f);
  EXPECT_NEAR(p.y, 3, 1e-4f);
  EXPECT_NEAR(p.z, 1, 1e-4f);
  // The orbiter and the raised look-at point are both at height 3, so the view is level and points
  // straight along -x.
  EXPECT_NEAR(go->transform()->forward().x, -1, 1e-4f) << "facing the target at its raised height";
}

}  // namespace
