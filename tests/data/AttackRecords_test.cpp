/*
 * Checks the table row classes for attacks, projectiles, hit boxes and projectile emitters:
 * reading from JSON, writing back, defaults and cloning. Shared rows go through all four attack
 * and projectile classes for the round trip, and single tests then pin down particular fields.
 * Cells may be numbers or text, and the rows mix both on purpose. How a missing key is treated
 * differs between classes, which is where a change to a reader is most likely to show.
 */
#include <gtest/gtest.h>

#include "Programme/Data/AttackDataEx.h"
#include "Programme/Data/ProjectileDataEx.h"
#include "combat/GamePlay/Data/AttackData.h"
#include "combat/GamePlay/Data/HitBoxData.h"
#include "combat/GamePlay/Data/ProjectileData.h"
#include "combat/GamePlay/Data/ProjectileEmitterData.h"
#include "tests/data/RecordTestSupport.h"

using Data::AttackData;
using Data::AttackDataEx;
using Data::HitBoxData;
using Data::ProjectileData;
using Data::ProjectileDataEx;
using Data::ProjectileEmitterData;
using Korvane::Testing::ExpectStableRoundTrip;

namespace {

// Tests below pick rows 0, 4 and 6 by index, so new rows belong at the end. The rows run from
// fully filled to nearly empty, with tag lists made of blanks and an override left blank.
const char* const kAttackRows[] = {
    R"({"id":101,"key":"Slash","staggerStrength":1.5,"staggerTime":"0.4","blowStrength":0,"blowDistance":2,
        "blowTime":0.25,"knockBack":"1","knockBackTime":0.1,"damageFormula":"ATK*1.2","damageAmplitude":0.1,
        "criticalChance":"0.05","criticalDamage":1.5,"mpGain":3,"breakImmunityLevel":"2","tagList":"Melee, Fire,"})",
    R"({"id":"7"})",
    R"({"tagList":"a, ,b"})",
    R"({"tagList":" , "})",
    R"({"id":1,"guardPushLevel":"2","postureDamage":"12.5","meatsuckerStrengthOverride":"0.5"})",
    R"({"meatsuckerStrengthOverride":""})",
    R"({"damageDelayTime":0.2,"lifeTime":"3","killHitCount":"4","resourcePath":"Projectile/Arrow","tagList":"Ranged"})",
};

}  // namespace

// Each class also meets columns that belong to another one, such as lifeTime in an attack row, and
// must still round trip.
TEST(AttackRecords, EveryRowClassRoundTrips) {
  for (const char* row : kAttackRows) {
    ExpectStableRoundTrip<AttackData>(row);
    ExpectStableRoundTrip<AttackDataEx>(row);
    ExpectStableRoundTrip<ProjectileData>(row);
    ExpectStableRoundTrip<ProjectileDataEx>(row);
  }
}

// Numbers written as text read like plain ones: staggerTime is "0.4" in the row and knockBack is
// "1".
TEST(AttackRecords, ReadsEveryField) {
  auto attack = AttackData::DecodeFromJson(kAttackRows[0]);
  EXPECT_EQ(attack->id, 101);
  EXPECT_EQ(attack->key, "Slash");
  EXPECT_FLOAT_EQ(attack->staggerStrength, 1.5f);
  EXPECT_FLOAT_EQ(attack->staggerTime, 0.4f);
  EXPECT_FLOAT_EQ(attack->blowDistance, 2.0f);
  EXPECT_FLOAT_EQ(attack->knockBack, 1.0f);
  EXPECT_EQ(attack->damageFormula, "ATK*1.2");
  EXPECT_FLOAT_EQ(attack->criticalChance, 0.05f);
  EXPECT_FLOAT_EQ(attack->mpGain, 3.0f);
  EXPECT_EQ(attack->breakImmunityLevel, 2);
  EXPECT_EQ(attack->tagList, (std::vector<std::string>{"Melee", "Fire"}));  // trimmed, no empty tag at the end
}

// Covers splitting on commas and joining again. Parts are trimmed and empty parts dropped, so the
// written cell is a tidied form that need not equal the input: "Melee, Fire," becomes
// "Melee,Fire".
TEST(AttackRecords, TagCells) {
  struct Case {
    const char* cell;
    std::vector<std::string> tags;
    const char* written;
  };
  const Case cases[] = {
      {"Melee, Fire,", {"Melee", "Fire"}, "Melee,Fire"},
      {"", {}, ""},
      {",,", {}, ""},
      // A part of blanks is not empty before trimming: it stays as an empty tag and is written
      // as a blank so that it reads back.
      {"a, ,b", {"a", "", "b"}, "a, ,b"},
  };
  for (const Case& c : cases) {
    // Built as a node rather than text, so the decoder taking a node is the one used.
    Engine::JSONNode row = Engine::JSONNode::Object();
    row["tagList"] = c.cell;
    auto attack = AttackData::DecodeFromJson(row);
    EXPECT_EQ(attack->tagList, c.tags) << c.cell;
    EXPECT_EQ(AttackData::EncodeToJsonNode(*attack)["tagList"].Value(), c.written) << c.cell;
  }
}

// The value -1 stands for no override. It has to result from a missing, blank or unreadable cell,
// while a written "0" stays 0, since zero is a real override.
TEST(AttackRecords, GameRowsReadPostureAndOverride) {
  struct Case {
    const char* row;
    float override_;
  };
  const Case cases[] = {
      {R"({})", -1.0f},
      {R"({"meatsuckerStrengthOverride":""})", -1.0f},
      {R"({"meatsuckerStrengthOverride":"abc"})", -1.0f},
      {R"({"meatsuckerStrengthOverride":0.5})", 0.5f},
      {R"({"meatsuckerStrengthOverride":"0"})", 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AttackDataEx::DecodeFromJson(c.row)->meatsuckerStrengthOverride, c.override_) << c.row;
    EXPECT_EQ(ProjectileDataEx::DecodeFromJson(c.row)->meatsuckerStrengthOverride, c.override_) << c.row;
  }
  auto attack = AttackDataEx::DecodeFromJson(kAttackRows[4]);
  // Reads through the shared interface, as code that handles attacks and projectiles alike would;
  // its methods must return the decoded fields.
  const Data::IProjectAttackData& view = *attack;
  EXPECT_EQ(view.GuardPushLevel(), 2);
  EXPECT_FLOAT_EQ(view.PostureDamage(), 12.5f);
  // A row built in code starts with the same -1 that decoding gives when the key is missing.
  EXPECT_EQ(AttackDataEx().meatsuckerStrengthOverride, -1.0f);
  EXPECT_TRUE(AttackDataEx().element.element.empty());
}

// The constructed default is 1, but decoding a row without the key gives 0. Hit boxes behave
// differently: there a missing key leaves the default in place.
TEST(AttackRecords, ProjectileKillHitCount) {
  EXPECT_EQ(ProjectileData().killHitCount, 1);
  EXPECT_EQ(ProjectileData::DecodeFromJson(R"({"id":3})")->killHitCount, 0);
  auto projectile = ProjectileDataEx::DecodeFromJson(kAttackRows[6]);
  EXPECT_EQ(projectile->killHitCount, 4);
  EXPECT_FLOAT_EQ(projectile->lifeTime, 3.0f);
  EXPECT_EQ(projectile->resourcePath, "Projectile/Arrow");
  EXPECT_EQ(projectile->tagList, std::vector<std::string>{"Ranged"});
}

// Clone returns a pointer to the base class, so the cast is what shows that the copy kept its
// derived class and fields.
TEST(AttackRecords, ClonesKeepTheClassAndOwnTheirTags) {
  auto origin = AttackDataEx::DecodeFromJson(R"({"id":5,"tagList":"A,B","postureDamage":4})");
  std::shared_ptr<AttackData> copy = origin->Clone();
  auto* ex = dynamic_cast<AttackDataEx*>(copy.get());
  ASSERT_NE(ex, nullptr);
  EXPECT_EQ(ex->postureDamage, 4.0f);
  // Adding to the copy must leave the original at two tags, which proves the lists are not shared.
  copy->tagList.push_back("C");
  EXPECT_EQ(origin->tagList.size(), 2u);

  ProjectileDataEx projectile;
  projectile.guardPushLevel = 3;
  auto projectileCopy = projectile.Clone();
  auto* view = dynamic_cast<Data::IProjectAttackData*>(projectileCopy.get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GuardPushLevel(), 3);
  // The other direction: a plain projectile's clone must not turn into the extended class.
  EXPECT_EQ(dynamic_cast<ProjectileDataEx*>(ProjectileData().Clone().get()), nullptr);
}

// A dummy needs no table row: the damage passed in becomes the formula text, so 120 is read as
// "120", and id -1 marks it apart from the ids in the rows above.
TEST(AttackRecords, DummyAttack) {
  auto dummy = AttackData::CreateDummy(120);
  EXPECT_EQ(dummy->id, -1);
  EXPECT_EQ(dummy->key, "Dummy");
  EXPECT_EQ(dummy->damageFormula, "120");
  EXPECT_TRUE(dummy->tagList.empty());
  EXPECT_EQ(dummy->staggerStrength, 0.0f);
}

// Missing keys leave the constructed values alone: one target, lasting 0.3 and an interval of 0.5.
// A limit of -1 per target is kept as it is and does not count as one hit.
TEST(AttackRecords, HitBoxRowsKeepDefaultsForMissingKeys) {
  auto hitBox = HitBoxData::DecodeFromJson(R"({"id":"4","key":"Wide","maxHitPerTarget":"-1","willFriendlyFire":"true"})");
  EXPECT_EQ(hitBox->id, 4);
  EXPECT_EQ(hitBox->maxHitTargetCount, 1);
  EXPECT_FLOAT_EQ(hitBox->lasting, 0.3f);
  EXPECT_FLOAT_EQ(hitBox->damageInterval, 0.5f);
  EXPECT_EQ(hitBox->maxHitPerTarget, -1);
  EXPECT_FALSE(hitBox->OneHitPerTarget());
  EXPECT_TRUE(hitBox->willFriendlyFire);
  EXPECT_FALSE(hitBox->mustHitTarget);
  // An empty cell keeps the default as a missing key does.
  EXPECT_EQ(HitBoxData::DecodeFromJson(R"({"maxHitTargetCount":""})")->maxHitTargetCount, 1);

  // An explicit zero has to survive: if it were left out when writing, reading back would restore
  // 0.3.
  ExpectStableRoundTrip<HitBoxData>(R"({"id":4,"lasting":"0","damageInterval":0.25,"mustHitTarget":true})");
  ExpectStableRoundTrip<HitBoxData>(R"({})");
  auto copy = hitBox->Clone();
  EXPECT_EQ(copy->key, "Wide");
  EXPECT_EQ(copy->maxHitPerTarget, -1);
}

// Vectors are stored as comma-separated text, and lists of them as groups in braces. Missing parts
// become 0, so "0.5,1" reads as (0.5, 1, 0), and blanks around a part are ignored.
TEST(AttackRecords, EmitterVectorsAndFlags) {
  auto emitter = ProjectileEmitterData::DecodeFromJson(R"({"id":2,"key":"Fan","projectileCount":"5",
      "startAngle":-30,"useIncrementAngle":true,"incrementAngle":"15","useRandomAngleRange":"TRUE",
      "randomAngleRange":"10, 20, 30","alignEmiiterRotation":true,"firePointOffset":"0.5,1",
      "projectileForwardOffset":0.25,"projectileStartOffsetList":"{1, 2, 3}, {4,5}",
      "randomPosition":" 1, 2.5","shotInterval":0.1,"followParentTransform":"false",
      "parentCreatedProjectileToOwner":true,"LookAtTargetDirect":true})");
  EXPECT_EQ(emitter->projectileCount, 5);
  EXPECT_EQ(emitter->startAngle, -30.0f);
  EXPECT_TRUE(emitter->useIncrementAngle);
  EXPECT_EQ(emitter->incrementAngle, 15.0f);
  EXPECT_TRUE(emitter->useRandomAngleRange);
  EXPECT_EQ(emitter->randomAngleRange.x, 10.0f);
  EXPECT_EQ(emitter->randomAngleRange.y, 30.0f);  // a third part replaces y
  EXPECT_TRUE(emitter->alignEmitterRotation);
  EXPECT_EQ(emitter->firePointOffset, Engine::Vector3(0.5f, 1, 0));
  EXPECT_EQ(emitter->projectileForwardOffset, 0.25f);
  // Commas inside braces separate parts and those between braces separate vectors, so the text
  // gives two entries and not five.
  ASSERT_EQ(emitter->projectileStartOffsetList.size(), 2u);
  EXPECT_EQ(emitter->projectileStartOffsetList[0], Engine::Vector3(1, 2, 3));
  EXPECT_EQ(emitter->projectileStartOffsetList[1], Engine::Vector3(4, 5, 0));
  EXPECT_EQ(emitter->randomPosition, Engine::Vector3(1, 2.5f, 0));
  EXPECT_FALSE(emitter->followParentTransform);
  // Not table columns.
  EXPECT_FALSE(emitter->parentCreatedProjectileToOwner);
  EXPECT_FALSE(emitter->LookAtTargetDirect);

  Engine::JSONNode written = ProjectileEmitterData::EncodeToJsonNode(*emitter);
  // Writing uses what was read, not the original text: the replaced 20 is gone, blanks are removed
  // and missing parts are written as 0.
  EXPECT_EQ(written["randomAngleRange"].Value(), "10,30");
  EXPECT_EQ(written["firePointOffset"].Value(), "0.5,1,0");
  EXPECT_EQ(written["projectileStartOffsetList"].Value(), "{1,2,3},{4,5,0}");
  EXPECT_EQ(written["randomPosition"].Value(), "1,2.5,0");
  EXPECT_TRUE(written["alignEmiiterRotation"].AsBool());  // the spelling the reader reads
  // One spelling alone is written; under the other, the reader would not find the flag again.
  EXPECT_FALSE(written.HasKey("alignEmitterRotation"));
}

// Besides ordinary rows, this feeds in cells with letters, too many or too few parts, bare commas
// and "yes" for a flag. Whatever such a cell reads as, writing it and reading it back must settle
// on the same record.
TEST(AttackRecords, EmitterRowsRoundTrip) {
  const char* const rows[] = {
      R"({"id":1,"randomAngleRange":"-45,45","alignEmiiterRotation":"TRUE","firePointOffset":"0,1.5,0.25",
          "projectileStartOffsetList":"{0,0,1},{0.5,0,1}","randomPosition":"0.1,0,0.1"})",
      R"({})",
      R"({"randomAngleRange":"x,3","firePointOffset":"a,b,c,d","projectileStartOffsetList":"{1}","randomPosition":",,"})",
      R"({"projectileCount":"3","startAngle":"12.5","useIncrementAngle":"yes"})",
  };
  for (const char* row : rows) ExpectStableRoundTrip<ProjectileEmitterData>(row);
}
