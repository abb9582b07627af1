/*
 * Holds a character's stored stats together with the values that change during play. VisitFields
 * is the single list behind both decoding and encoding, so a field left out of it does not reach
 * the JSON. A decoded record has no current HP until SetupRuntime runs, and Clone copies stored
 * and run-time values alike. The maximum, the set-up and the copy are virtual, so a derived record
 * can replace them.
 */
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

// The framework's character row, plus the run-time values a character's private copy keeps.
class CharacterDataBase {
 public:
  CharacterDataBase() = default;
  // The declared copies and destructor suppress the implicit moves, so std::move on a record still
  // copies it.
  CharacterDataBase(const CharacterDataBase&) = default;
  CharacterDataBase& operator=(const CharacterDataBase&) = default;
  virtual ~CharacterDataBase() = default;

  int id = 0;
  std::string key;
  int baseHP = 0;
  int maxMP = 0;
  int baseAttack = 0;
  int baseDefence = 0;
  float defenceRatio = 0;
  float criticalChance = 0;
  float criticalDamage = 0;
  float moveSpeedPerSecond = 3;
  float dashSpeedPerSecond = 20;
  float dashLasting = 0.3f;
  // Degrees per second.
  float moveMaxAngleDeltaPerSec = 360;
  float aimMaxAngleDeltaPerSec = 360;
  // Negative: unlimited.
  float aimRadius = -1;
  float aimHeight = -1;
  // Distance to its target that the enemy AI moves to.
  float favourDistance = 0;
  int sameTimeAttackTolerance = 0;
  int hotZoneTolerance = 0;
  float staggerThreshold = 0;
  float blowThreshold = 0;
  float blowAffectRate = 0;
  float knockBackResist = 0;
  float corpseCollectTime = 0;
  std::string resourcePath;
  std::string aiResourcePath;

  // Run-time values, not stored.
  int currentHP = 0;
  int extraHP = 0;
  int lv = 0;
  bool isBoss = false;
  std::optional<float> moveMaxAngleDeltaOverride;

  // Only a zero in both values turns aiming off: radius 0 with height -1 still aims.
  bool CanAim() const { return aimRadius != 0 || aimHeight != 0; }
  bool IsInfiniteAimRadius() const { return aimRadius < 0; }
  bool IsInfiniteAimHeight() const { return aimHeight < 0; }
  // A fresh record counts as dead, since currentHP starts at 0 until SetupRuntime fills it.
  bool IsDead() const { return currentHP <= 0; }

  virtual int MaxHP() const { return baseHP + extraHP; }
  // Current over maximum HP; 0 while the maximum is 0 or less.
  virtual float CurrentHPPersent() const;
  // Starts from baseHP alone: baseHP 100 with extraHP 20 gives 100 of a MaxHP of 120.
  virtual void SetupRuntime() { currentHP = baseHP; }
  // A derived class must override this, or the copy is cut down to a plain CharacterDataBase.
  virtual std::shared_ptr<CharacterDataBase> Clone() const;

  // The stored fields.
  template <class V>
  void VisitFields(V& v) {
    // The quoted names are the JSON keys, so changing one stops existing rows from filling that
    // field.
    v("id", id);
    v("key", key);
    v("baseHP", baseHP);
    v("maxMP", maxMP);
    v("baseAttack", baseAttack);
    v("baseDefence", baseDefence);
    v("defenceRatio", defenceRatio);
    v("criticalChance", criticalChance);
    v("criticalDamage", criticalDamage);
    v("moveSpeedPerSecond", moveSpeedPerSecond);
    v("dashSpeedPerSecond", dashSpeedPerSecond);
    v("dashLasting", dashLasting);
    v("moveMaxAngleDeltaPerSec", moveMaxAngleDeltaPerSec);
    v("aimMaxAngleDeltaPerSec", aimMaxAngleDeltaPerSec);
    v("aimRadius", aimRadius);
    v("aimHeight", aimHeight);
    v("favourDistance", favourDistance);
    v("sameTimeAttackTolerance", sameTimeAttackTolerance);
    v("hotZoneTolerance", hotZoneTolerance);
    v("staggerThreshold", staggerThreshold);
    v("blowThreshold", blowThreshold);
    v("blowAffectRate", blowAffectRate);
    v("knockBackResist", knockBackResist);
    v("corpseCollectTime", corpseCollectTime);
    v("resourcePath", resourcePath);
    v("aiResourcePath", aiResourcePath);
  }

  // Keyed by field name; a missing key keeps the field's default.
  KORVANE_RECORD_DECODERS(CharacterDataBase)
  static std::string EncodeToJson(const CharacterDataBase& targetData);
  static Engine::JSONNode EncodeToJsonNode(const CharacterDataBase& targetData);
};

}  // namespace Data
