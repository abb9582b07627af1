// MP souls on the shipped soul templates: five per call, the burst, the homing and the arrival;
// the coin drop creates nothing.
#include <gtest/gtest.h>

#include "combat/GamePlay/Scripts/Presentation/MPSoul.h"
#include "engine/core/Log.h"
#include "tests/combat/CharacterFixture.h"

using namespace CharacterTesting;

namespace {

// Sets up a battle with one controlled character and an enemy six units away on x, so a soul born
// at the enemy has a real distance to cover. The manager gets both template paths here; a test
// that wants a fallback clears a path or adds a second manager without any.
class PickupTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    system_ = Battle({1001});
    ASSERT_TRUE(system_);
    kaede_ = system_->character.get();
    ASSERT_TRUE(kaede_);
    husk_ = system_->CreateEnemy(1011, false);
    ASSERT_TRUE(husk_);
    husk_->transform()->SetPosition({6, 0, 0});
    manager_ = world().CreateGameObject("Souls")->AddComponent<MPSoulManager>();
    manager_->mpSoulPrefab.resourcePath = "GamePlay/MPSoul";
    manager_->mpSoulBigPrefab.resourcePath = "GamePlay/MPSoulBig";
  }
  // Read anew at each use, because souls aim for the character's centre and not for the origin of
  // its object.
  Engine::Vector3 Target() const { return kaede_->CenterRoot()->position(); }

  GamePlaySystem* system_ = nullptr;
  CharacterBase* kaede_ = nullptr;
  CharacterBase* husk_ = nullptr;
  MPSoulManager* manager_ = nullptr;
};

TEST_F(PickupTest, FiveSoulsBurstHangAndHomeInThenLeaveTheList) {
  manager_->CreateMpSoul(husk_);
  ASSERT_EQ(manager_->mpSoulList.size(), 5u);
  EXPECT_EQ(manager_->gpSystem.get(), system_) << "the current battle, found at the first call";
  EXPECT_EQ(manager_->mpSoulList[0]->gameObject()->name().substr(0, 9), "MPSoulBig");
  // substr stops at the end of a shorter string, so this equality holds only if the whole name is
  // "MPSoul"; the check on index 0 is just a prefix test.
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(manager_->mpSoulList[i]->gameObject()->name().substr(0, 9), "MPSoul");
  const Engine::Vector3 origin = husk_->CenterRoot()->position();
  for (const auto& soul : manager_->mpSoulList) {
    const Engine::Vector3 d = soul->firstStepPosition - origin;
    // The bound is per axis, so it describes a box: with a range of 1 an offset of (1, 1, 1)
    // passes although its length is about 1.73.
    EXPECT_LE(std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)}), soul->firstStepRange);
    EXPECT_EQ(soul->delayTimer, soul->startDelay);
  }
  // Taken out of the list now, since the list is empty by the time this soul's inactive state is
  // checked.
  MPSoul* first = manager_->mpSoulList[1].get();
  const Engine::Vector3 before = first->transform()->position();
  Frames(1);
  const Engine::Vector3 burst = first->transform()->position();
  EXPECT_NEAR((burst - before).magnitude(), (first->firstStepPosition - before).magnitude() * 0.3f, 1e-4f)
      << "30 % of the way to the burst point";
  ASSERT_TRUE(FramesUntil([&] { return manager_->mpSoulList.empty(); }, 300)) << "all arrive";
  EXPECT_FALSE(first->gameObject()->activeSelf()) << "back in the pool";
  // The pool hands the souls out again.
  manager_->CreateMpSoul(husk_);
  EXPECT_EQ(manager_->mpSoulList.size(), 5u);
}

TEST_F(PickupTest, HomingCoversASixthPerFrameAt30FramesAndArrivesWithinATenth) {
  manager_->CreateMpSoul(husk_);
  MPSoul* soul = manager_->mpSoulList.back().get();
  soul->delayTimer = 0;  // homes from its first frame
  for (const auto& s : manager_->mpSoulList) s->delayTimer = 0;
  const Engine::Vector3 start = soul->transform()->position();
  Frames(1, 1.0f / 30.0f);
  const Engine::Vector3 after = soul->transform()->position();
  // From 6 units away the expected step is 1 unit.
  EXPECT_NEAR((after - start).magnitude(), (Target() - start).magnitude() / 6.0f, 1e-3f);

  // Within 0.1 of the target: it arrives in that frame.
  soul->transform()->SetPosition(Target() + Engine::Vector3(0.11f, 0, 0));
  // 0.11 starts just outside the limit, so the call has to move the soul before it tests the
  // distance; a sixth less leaves about 0.092.
  EXPECT_TRUE(soul->UpdatePosition(Target()));

  // Without a controlled character the souls hold still; a destroyed soul leaves the list.
  Engine::Ref<CharacterBase> held = system_->character;
  system_->character = nullptr;
  const Engine::Vector3 still = soul->transform()->position();
  // Index 0 is destroyed while `soul` is the last entry, so that pointer still serves the position
  // check below.
  Engine::Destroy(manager_->mpSoulList[0]->gameObject());
  Frames(2);
  EXPECT_EQ(soul->transform()->position(), still);
  EXPECT_EQ(manager_->mpSoulList.size(), 4u);
  // `held` kept the character while the system's reference was null, and it goes back before
  // teardown.
  system_->character = held;
}

TEST_F(PickupTest, MissingTemplatesAndTheCoinDrop) {
  manager_->mpSoulBigPrefab.resourcePath.clear();
  manager_->CreateMpSoul(husk_);
  ASSERT_EQ(manager_->mpSoulList.size(), 5u);
  EXPECT_EQ(manager_->mpSoulList[0]->gameObject()->name().substr(0, 9), "MPSoul") << "no big one: a small one";

  auto* bare = world().CreateGameObject("Bare")->AddComponent<MPSoulManager>();
  Engine::LogCapture log;
  bare->CreateMpSoul(husk_);
  EXPECT_TRUE(log.Contains("MpSoulPrefab is not assigned!"));
  EXPECT_TRUE(bare->mpSoulList.empty());

  auto* coins = world().CreateGameObject("Coins")->AddComponent<MoneyDropManager>();
  coins->Setup(system_);
  // Both baselines are taken once the coin manager exists, so its own component cannot be mistaken
  // for a coin.
  const auto pooled = ObjectPool::ObjectInstancePool::GetInstance()->cahcedSize;
  const auto objects = world().FindObjectsOfType<Engine::Component>(true).size();
  coins->CreateMoneyParabola(husk_);
  coins->CreateMoneyParabola(husk_, 20, 3, 2, 1, 0.5f);
  Frames(2);
  EXPECT_EQ(ObjectPool::ObjectInstancePool::GetInstance()->cahcedSize, pooled);
  EXPECT_EQ(world().FindObjectsOfType<Engine::Component>(true).size(), objects) << "no coin appears";
}

}  // namespace
