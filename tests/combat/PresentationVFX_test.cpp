// The battle's effect centre and its effect kinds: keys, pooling, the boss's killing blow,
// particle, skinned-mesh and action-event effects, prewarm and preload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "combat/GamePlay/Scripts/VFX/VFXEntities.h"
#include "engine/core/Log.h"
#include "tests/combat/CharacterFixture.h"

using namespace CharacterTesting;

namespace {

// An action event whose resets count.
class ResettingEvent : public CountingActionEvent {
 public:
  using Extends = Engine::Extends<ResettingEvent, CountingActionEvent>;
  // Kept apart from the inherited fired count, so a test can tell a reset from a call of Fire.
  int resets = 0;
  void ResetAction() override { ++resets; }
};

// Writes small effect templates to the test's content folder and lists them in a fresh centre.
// Each template isolates one behaviour, so a count, a position or an active flag is enough to tell
// which path ran.
class VFXCenterTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    // The templates below name this type and its Fire method as strings, so both are registered
    // before any of them is instantiated.
    Engine::ClassRegistry::Register<ResettingEvent>("Tests.ResettingEvent");
    Engine::ClassRegistry::RegisterMethod<ResettingEvent>(
        "Fire", [](ResettingEvent& e, std::span<const Engine::MessageArg>) { ++e.fired; });
    // The offset of 3 on x tells an effect left where its template stands from one moved to a
    // character. The 0.5 s collect time sets the frame counts used in the tests.
    Write("resources/Tests/Spark.json", R"({"name": "Spark", "transform": {"position": [3, 0, 0]},
      "components": [{"type": "Engine.ParticleSystem", "fields": {"playOnAwake": false, "looping": false}},
                     {"type": "Ravik.GamePlay.ParticleVFXEntity",
                      "fields": {"particle": ".:Engine.ParticleSystem", "psList": [".:Engine.ParticleSystem"],
                                 "autoCollectTime": 0.5}}]})");
    // Leaves the particle field unset and has a collect time of 0, so nothing returns it to the
    // pool by itself.
    Write("resources/Tests/Glow.json", R"({"name": "Glow",
      "components": [{"type": "Engine.ParticleSystem", "fields": {"playOnAwake": false}},
                     {"type": "Ravik.GamePlay.ParticleVFXEntity",
                      "fields": {"psList": [".:Engine.ParticleSystem"], "autoCollectTime": 0}}]})");
    // The two lists call two different children, so the count on each child shows which list has
    // run.
    Write("resources/Tests/Aura.json", R"({"name": "Aura",
      "components": [{"type": "Ravik.GamePlay.ActionEventVFXEntity",
                      "fields": {"OnSetup": [{"target": "Event", "method": "Fire"}],
                                 "OnReset": [{"target": "After", "method": "Fire"}]}}],
      "children": [{"name": "Event", "components": [{"type": "Tests.ResettingEvent"}]},
                   {"name": "After", "components": [{"type": "Tests.ResettingEvent"}]}]})");
    // Holds no skinned mesh of its own; the renderer has to come from the character the effect is
    // played on.
    Write("resources/Tests/Skin.json", R"({"name": "Skin",
      "components": [{"type": "Engine.ParticleSystem", "fields": {"playOnAwake": false}},
                     {"type": "Ravik.GamePlay.SkinnedMeshVFXEntity",
                      "fields": {"particleSystems": [".:Engine.ParticleSystem"],
                                 "OnSetup": [{"target": "Probe", "method": "Fire"}]}}],
      "children": [{"name": "Probe", "components": [{"type": "Tests.CountingActionEvent"}]}]})");
    // A bare VFXEntity is enough for DamageText, because the boss rule goes by the key and the
    // damage record.
    Write("resources/Tests/Plain.json", R"({"name": "Plain", "components": [{"type": "Ravik.GamePlay.VFXEntity"}]})");
    Engine::Assets::SetContentRoot(content_.path());
    center_ = world().CreateGameObject("VFXCenter")->AddComponent<GamePlayVFXCenter>();
    // Seven entries give five usable keys: the second Spark loses to the first, and Tests/None has
    // no file behind it. Paths leave out the resources folder and the .json ending.
    center_->vfxList = {Entry("Spark", "Tests/Spark"), Entry("Spark", "Tests/Glow"), Entry("Glow", "Tests/Glow"),
                        Entry("Aura", "Tests/Aura"),   Entry("Skin", "Tests/Skin"),  Entry("Broken", "Tests/None"),
                        Entry("DamageText", "Tests/Plain")};
  }
  static VFXEntityInfo Entry(std::string key, std::string path) {
    VFXEntityInfo info;
    info.key = std::move(key);
    info.resourcePath = std::move(path);
    return info;
  }
  // An inactive object counts as pooled. Null does not, so a missing instance fails the check
  // instead of passing it.
  static bool Pooled(Engine::GameObject* go) { return go && !go->activeSelf(); }

  GamePlayVFXCenter* center_ = nullptr;
};

TEST_F(VFXCenterTest, KeysResolveFirstEntryWinsAndUnknownOrBrokenKeysPlayNothing) {
  EXPECT_EQ(center_->VFXDict().size(), 5u) << "Spark, Glow, Aura, Skin, DamageText; the broken path is left out";
  VFXEntity* entity = nullptr;
  Engine::GameObject* spark = center_->PlayVFX("Spark", entity);
  ASSERT_TRUE(spark && entity);
  // Only the first five letters are compared, so a suffix on the instance's name does not matter.
  EXPECT_EQ(spark->name().substr(0, 5), "Spark") << "the first entry of a key wins";
  EXPECT_EQ(entity->key, "Spark");
  for (const char* key : {"Broken", "Nope", ""}) {
    // A junk value that is never dereferenced. It shows that a failed play sets the out parameter
    // to null and does not just leave it untouched.
    entity = reinterpret_cast<VFXEntity*>(1);
    EXPECT_FALSE(center_->PlayVFX(key, entity)) << key;
    EXPECT_FALSE(entity) << key;
  }
  // GetVFX and PrewarmVFX take instances without set-up; the key stays as it was.
  VFXEntity* got = center_->GetVFX(Entry("", "Tests/Glow"));
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->key.empty());
  EXPECT_FALSE(dynamic_cast<ParticleVFXEntity*>(got)->isPlaying);
  // A lookup works from either half of an entry: the path alone above, the key alone here.
  EXPECT_TRUE(center_->GetVFX(Entry("Aura", "")));
  EXPECT_FALSE(center_->PrewarmVFX("Nope"));
  // The dictionary is rebuilt when empty and on request.
  center_->vfxList.clear();
  center_->RefreshVFXDict();
  // Spark must be gone, so the refresh drops old keys and does not merely add new ones.
  EXPECT_FALSE(center_->PlayVFX("Spark"));
}

// A number is played for a hit already applied: the killing blow is the hit that left the boss
// with no HP. The hit before it shows, even when its damage is above what it left.
TEST_F(VFXCenterTest, ABossesKillingBlowShowsNoNumber) {
  CountingCharacter* victim = Bare();
  DamageInfo hit;
  hit.victimBase = victim;
  struct Case {
    bool boss;
    int hpLeft;
    int damage;
    const char* key;
    bool plays;
  };
  // The rule reads the HP left, not the damage. With 15 left and 92 dealt the number shows,
  // although 15 - 92 would be negative; with 0 or -10 left it is held back. An ordinary victim or
  // another key plays even at 0 HP, and the largest int as damage makes no difference.
  for (const Case& k : {Case{true, 0, 50, "DamageText", false}, Case{true, -10, 60, "DamageText", false},
                        Case{true, 1, 50, "DamageText", true}, Case{true, 15, 92, "DamageText", true},
                        Case{false, 0, 50, "DamageText", true}, Case{true, 0, 50, "Glow", true},
                        Case{true, 0, 2147483647, "DamageText", false}}) {
    victim->characterData->isBoss = k.boss;
    victim->characterData->currentHP = k.hpLeft;
    hit.damage = k.damage;
    VFXEntity* entity = nullptr;
    // The record is passed by address, so the centre reads the victim and damage values set just
    // above.
    Engine::GameObject* go = center_->PlayVFX(k.key, entity, Engine::ToMessageArg(&hit));
    EXPECT_EQ(go != nullptr, k.plays) << k.boss << " " << k.hpLeft << " " << k.damage << " " << k.key;
    EXPECT_EQ(entity != nullptr, k.plays);
  }
  // A damage record without a victim plays.
  hit.victimBase = nullptr;
  EXPECT_TRUE(center_->PlayVFX("DamageText", Engine::ToMessageArg(&hit)));
}

TEST_F(VFXCenterTest, ParticleEffectsFollowACharacterOrStandAndReturnAfterTheirTime) {
  CountingCharacter* c = Bare();
  c->transform()->SetPosition({1, 2, 3});
  VFXEntity* entity = nullptr;
  Engine::GameObject* onChar = center_->PlayVFX("Spark", entity, Engine::ToMessageArg(c));
  auto* spark = dynamic_cast<ParticleVFXEntity*>(entity);
  ASSERT_TRUE(spark);
  EXPECT_EQ(onChar->transform()->parent(), c->transform());
  // The template's own offset is dropped when the effect is attached; had it been kept, x would be
  // 1 + 3 = 4.
  EXPECT_EQ(onChar->transform()->position(), Engine::Vector3(1, 2, 3));
  EXPECT_TRUE(spark->isPlaying && spark->particle->isPlaying());

  Engine::GameObject* standing = center_->PlayVFX("Spark", entity, Engine::ToMessageArg(&center_->vfxList));
  // The first Spark is still in use, so the pool has to hand out a second instance.
  EXPECT_NE(standing, onChar);
  EXPECT_EQ(standing->transform()->parent(), nullptr) << "a payload that is no character: where it stands";
  EXPECT_EQ(standing->transform()->position(), Engine::Vector3(3, 0, 0));

  Engine::GameObject* glow = center_->PlayVFX("Glow", entity);
  Frames(24);  // 0.4 s
  EXPECT_FALSE(Pooled(onChar));
  // 24 + 8 = 32 frames are about 0.53 s, just past the collect time.
  Frames(8);
  EXPECT_TRUE(Pooled(onChar) && Pooled(standing)) << "back after 0.5 s";
  EXPECT_FALSE(spark->isPlaying);
  EXPECT_FALSE(spark->particle->isPlaying()) << "the pool's reset stops it";
  Frames(300);
  EXPECT_FALSE(Pooled(glow)) << "an auto-collect time of 0 never returns";
  // Pooled again: the same instance, set up anew.
  EXPECT_EQ(center_->PlayVFX("Spark", entity), onChar);
  EXPECT_TRUE(spark->isPlaying);
}

TEST_F(VFXCenterTest, PrewarmReplayAndPreload) {
  Engine::GameObject* warm = center_->PrewarmVFX("Spark");
  ASSERT_TRUE(warm);
  auto* spark = warm->GetComponent<ParticleVFXEntity>();
  EXPECT_TRUE(spark->key.empty());
  EXPECT_NEAR(spark->particle->time(), 0.11f, 1e-4f) << "advanced 0.11 s";
  EXPECT_FALSE(spark->particle->isEmitting()) << "then stopped";
  // Gives the replay live particles to clear. The bound of 1 below leaves room for one from the
  // restarted system, while these three must be gone.
  spark->particle->Emit(3);
  spark->Replay();
  EXPECT_TRUE(spark->particle->isPlaying());
  EXPECT_LE(spark->particle->particleCount(), 1) << "the replay cleared the live particles";

  // Counted after the prewarm, so the warm Spark is on both sides of the comparison and only the
  // preloaded instances change the number.
  const auto before = world().FindObjectsOfType<ParticleVFXEntity>().size();
  center_->PreloadVFX({"Glow", "Nope", "Spark"});
  EXPECT_EQ(world().FindObjectsOfType<ParticleVFXEntity>().size(), before + 2) << "the unknown key is skipped";
  Frames(5);  // 0.083 s
  EXPECT_EQ(world().FindObjectsOfType<ParticleVFXEntity>().size(), before + 2);
  // 5 + 3 = 8 frames are about 0.13 s, past the 0.1 s that preloaded instances live.
  Frames(3);
  EXPECT_EQ(world().FindObjectsOfType<ParticleVFXEntity>().size(), before) << "destroyed after 0.1 s";
}

TEST_F(VFXCenterTest, ActionEventEffectsBindToTheCharacterAndResetWhenPooled) {
  CountingCharacter* c = Bare();
  VFXEntity* entity = nullptr;
  Engine::GameObject* go = center_->PlayVFX("Aura", entity, Engine::ToMessageArg(c));
  auto* aura = dynamic_cast<ActionEventVFXEntity*>(entity);
  ASSERT_TRUE(aura);
  auto* event = go->transform()->Find("Event")->gameObject()->GetComponent<ResettingEvent>();
  auto* after = go->transform()->Find("After")->gameObject()->GetComponent<ResettingEvent>();
  EXPECT_EQ(go->transform()->parent(), c->transform());
  EXPECT_EQ(event->fired, 1);
  EXPECT_EQ(event->owner.get(), c);
  // The effect is played outside any skill, so its events are bound with -1 in place of a skill
  // id.
  EXPECT_EQ(event->boundSkillID, -1);
  EXPECT_EQ(after->owner.get(), c) << "the reset list is bound too";
  EXPECT_EQ(after->fired, 0);

  aura->BackToObjectPool();
  EXPECT_EQ(event->resets, 1);
  EXPECT_EQ(after->fired, 1);
  EXPECT_EQ(after->resets, 0) << "only the set-up list's events are reset";

  // Without the automatic reset only OnReset runs; without a character OnSetup still fires.
  EXPECT_EQ(center_->PlayVFX("Aura", entity), go);
  EXPECT_EQ(event->fired, 2);
  // Switched off while the effect is playing, so it acts on the next return: the reset count stays
  // at 1 while OnReset still brings After to 2.
  aura->autoCallActionEventReset = false;
  aura->BackToObjectPool();
  EXPECT_EQ(event->resets, 1);
  EXPECT_EQ(after->fired, 2);
}

TEST_F(VFXCenterTest, SkinnedMeshEffectsNeedASkinnedMesh) {
  CountingCharacter* c = Bare();
  Engine::LogCapture log;
  VFXEntity* entity = nullptr;
  // The character has no skinned mesh yet. The instance is still returned, but its set-up does not
  // get as far as firing OnSetup.
  Engine::GameObject* go = center_->PlayVFX("Skin", entity, Engine::ToMessageArg(c));
  auto* skin = dynamic_cast<SkinnedMeshVFXEntity*>(entity);
  ASSERT_TRUE(skin);
  EXPECT_TRUE(log.Contains("SkinnedMeshRenderer is null"));
  auto* probe = go->transform()->Find("Probe")->gameObject()->GetComponent<CountingActionEvent>();
  EXPECT_EQ(probe->fired, 0) << "unbound";
  // Returned by hand so that the next play gets this same instance and shows that a failed set-up
  // does not spoil it.
  skin->BackToObjectPool();

  // The renderer sits on a child object, so the effect has to look below the character and not
  // only on it.
  auto* body = world().CreateGameObject("Body", c->transform())->AddComponent<Engine::SkinnedMeshRenderer>();
  EXPECT_EQ(center_->PlayVFX("Skin", entity, Engine::ToMessageArg(c)), go);
  EXPECT_EQ(skin->_renderer.get(), body);
  EXPECT_EQ(go->GetComponent<Engine::ParticleSystem>()->shape.skinnedMeshRenderer.get(), body);
  EXPECT_EQ(probe->fired, 1);
  EXPECT_EQ(probe->lastArgument.get(), c) << "OnSetup carries the character";
  // Unlike Spark and Aura, which hang from the character's own transform, this kind is parented to
  // its centre root.
  EXPECT_EQ(go->transform()->parent(), c->CenterRoot());
}

}  // namespace
