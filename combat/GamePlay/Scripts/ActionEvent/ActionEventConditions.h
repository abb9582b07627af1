#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"

namespace Ravik::GamePlay::ActionEvent::Condition {

// A flag named `not` in data is `isNot` here (a C++ keyword).

// Holds when the remote configuration value of `abTestName` (fallback `abTestValue`) equals
// `abTestValue`, so an unknown key holds. `not` is authored but not read.
class ActionEventCondition_IsABTest : public ActionEventConditionBase {
 public:
  using Extends = Engine::Extends<ActionEventCondition_IsABTest, ActionEventConditionBase>;
  std::string abTestName;
  std::string abTestValue;
  bool isNot = false;
  bool CheckIsValid() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventConditionBase::VisitFields(v);
    v("abTestName", abTestName);
    v("abTestValue", abTestValue);
    v("not", isNot);
  }
};

// The character's animator bool parameter equals `checkValue`; holds without a character.
class CheckAnimatorBoolParameter : public ActionEventConditionBase {
 public:
  using Extends = Engine::Extends<CheckAnimatorBoolParameter, ActionEventConditionBase>;
  std::string animatorParamName;
  std::int32_t targetParamHash = 0;
  bool checkValue = true;
  void Setup() override;
  bool CheckIsValid() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventConditionBase::VisitFields(v);
    v("animatorParamName", animatorParamName);
    v("targetParamHash", targetParamHash);
    v("checkValue", checkValue);
  }
};

// A named buff has more than `countOver` stacks (a buff not held counts 0), compared with
// `notHas`. Fails without a character.
class IsCountBuff : public ActionEventConditionBase {
 public:
  using Extends = Engine::Extends<IsCountBuff, ActionEventConditionBase>;
  std::string targetbuffName;
  std::vector<std::string> targetbuffNames;
  bool notHas = false;
  int countOver = 1;
  bool CheckIsValid() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventConditionBase::VisitFields(v);
    v("targetbuffName", targetbuffName);
    v("targetbuffNames", targetbuffNames);
    v("notHas", notHas);
    v("countOver", countOver);
  }
};

// The aiming target is nearer than `distanceUnder` (compared with `not`); without a target the
// answer is `not`. Fails without a character.
class IsDistanceUnder : public ActionEventConditionBase {
 public:
  using Extends = Engine::Extends<IsDistanceUnder, ActionEventConditionBase>;
  float distanceUnder = 5;
  bool isNot = false;
  bool CheckIsValid() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventConditionBase::VisitFields(v);
    v("distanceUnder", distanceUnder);
    v("not", isNot);
  }
};

// The character holds a named buff, compared with `notHas`. Fails without a character.
class IsHasBuff : public ActionEventConditionBase {
 public:
  using Extends = Engine::Extends<IsHasBuff, ActionEventConditionBase>;
  std::string targetbuffName;
  std::vector<std::string> targetbuffNames;
  bool notHas = false;
  bool CheckIsValid() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventConditionBase::VisitFields(v);
    v("targetbuffName", targetbuffName);
    v("targetbuffNames", targetbuffNames);
    v("notHas", notHas);
  }
};

// The character has an aiming target, compared with `not`. Fails without a character.
class IsHasTarget : public ActionEventConditionBase {
 public:
  using Extends = Engine::Extends<IsHasTarget, ActionEventConditionBase>;
  bool isNot = false;
  bool CheckIsValid() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventConditionBase::VisitFields(v);
    v("not", isNot);
  }
};

// Current HP over maximum HP is below `health`, compared with `not`. Fails without a character.
class IsHealthUnder : public ActionEventConditionBase {
 public:
  using Extends = Engine::Extends<IsHealthUnder, ActionEventConditionBase>;
  float health = 0;
  bool isNot = false;
  bool CheckIsValid() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventConditionBase::VisitFields(v);
    v("health", health);
    v("not", isNot);
  }
};

// The short-name hash of the animator's current state on `layerIndex` equals the hash of
// `animationStateName`; holds without a character.
class IsInAnimationState : public ActionEventConditionBase {
 public:
  using Extends = Engine::Extends<IsInAnimationState, ActionEventConditionBase>;
  std::string animationStateName;
  int layerIndex = 0;
  std::int32_t targetStateHash = 0;
  void Setup() override;
  bool CheckIsValid() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventConditionBase::VisitFields(v);
    v("animationStateName", animationStateName);
    v("layerIndex", layerIndex);
    v("targetStateHash", targetStateHash);
  }
};

// The character's control condition forces it to look at its target. `not` is authored but not
// read. Fails without a character.
class IsLockingTarget : public ActionEventConditionBase {
 public:
  using Extends = Engine::Extends<IsLockingTarget, ActionEventConditionBase>;
  bool isNot = false;
  bool CheckIsValid() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventConditionBase::VisitFields(v);
    v("not", isNot);
  }
};

// A fresh draw of the shared random generator is below `chance` (a chance of 1 or more always
// holds), compared with `not`.
class IsProbabilityEnable : public ActionEventConditionBase {
 public:
  using Extends = Engine::Extends<IsProbabilityEnable, ActionEventConditionBase>;
  float chance = 0.5f;
  bool isNot = false;
  bool CheckIsValid() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventConditionBase::VisitFields(v);
    v("chance", chance);
    v("not", isNot);
  }
};

void RegisterConditionClasses();

}  // namespace Ravik::GamePlay::ActionEvent::Condition
