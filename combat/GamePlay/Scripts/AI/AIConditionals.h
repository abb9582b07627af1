#pragma once
// The conditional tasks of the enemies' behaviour trees: each tick answers success or failure.
// The battle-situation checks answer success for an NPC without a battle situation.
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/AI/NPCTaskBase.h"

namespace Ravik::GamePlay {

class SkillControlBase;

// The picked skill is ready: cooldown over and MP enough (or ignored). A ready-made skill that
// cannot fire ends the NPC's attack phase.
class AI_CanAttack : public NPCConditional {
 public:
  using Extends = Engine::Extends<AI_CanAttack, NPCConditional>;
  void OnStart() override;
  Engine::Bt::TaskStatus OnUpdate() override;

 private:
  Engine::Ref<SkillControlBase> skillCon;
};

// The target's ground angle from the NPC's forward lies within [minAngle, maxAngle].
class AI_CheckAimTargetAngle : public NPCConditional {
 public:
  using Extends = Engine::Extends<AI_CheckAimTargetAngle, NPCConditional>;
  float minAngle = -45;
  float maxAngle = 45;
  float angle = 0;  // output
  template <class V>
  void VisitFields(V& v) {
    v("minAngle", minAngle);
    v("maxAngle", maxAngle);
  }
  Engine::Bt::TaskStatus OnUpdate() override;
};

// The target is nearer than distanceUnder; fails without a target.
class AI_CheckDistance : public NPCConditional {
 public:
  using Extends = Engine::Extends<AI_CheckDistance, NPCConditional>;
  float distanceUnder = 5;
  template <class V>
  void VisitFields(V& v) {
    v("distanceUnder", distanceUnder);
  }
  Engine::Bt::TaskStatus OnUpdate() override;
};

// Succeeds on this task's first tick ever.
class AI_CheckOnlyOnce : public NPCConditional {
 public:
  using Extends = Engine::Extends<AI_CheckOnlyOnce, NPCConditional>;
  bool exceuited = false;
  Engine::Bt::TaskStatus OnUpdate() override;
};

class AI_HasBuff : public NPCConditional {
 public:
  using Extends = Engine::Extends<AI_HasBuff, NPCConditional>;
  std::string buffName;
  template <class V>
  void VisitFields(V& v) {
    v("buffName", buffName);
  }
  Engine::Bt::TaskStatus OnUpdate() override;
};

class AI_IsAlive : public NPCConditional {
 public:
  using Extends = Engine::Extends<AI_IsAlive, NPCConditional>;
  Engine::Bt::TaskStatus OnUpdate() override;
};

class AI_IsAnyTargetInSight : public NPCConditional {
 public:
  using Extends = Engine::Extends<AI_IsAnyTargetInSight, NPCConditional>;
  Engine::Bt::TaskStatus OnUpdate() override;
};

// Passes a pick unless it repeats the last passed one; a pick after an exempt skill passes.
class AI_IsRepeated : public NPCConditional {
 public:
  using Extends = Engine::Extends<AI_IsRepeated, NPCConditional>;
  int lastActiveID = 0;
  std::vector<std::string> exceptionList;  // animator keys
  template <class V>
  void VisitFields(V& v) {
    v("exceptionList", exceptionList);
  }
  void OnStart() override;
  Engine::Bt::TaskStatus OnUpdate() override;

 private:
  Engine::Ref<SkillControlBase> skillCon;
};

// Fewer allies in their attack phase than the row's sameTimeAttackTolerance.
class AI_BS_CheckAllyAttackPhaseCount : public NPCConditional {
 public:
  using Extends = Engine::Extends<AI_BS_CheckAllyAttackPhaseCount, NPCConditional>;
  int count = 0;  // output
  Engine::Bt::TaskStatus OnUpdate() override;
};

// A draw in [0, 1] at most the situation's attack intention.
class AI_BS_CheckAttackIntention : public NPCConditional {
 public:
  using Extends = Engine::Extends<AI_BS_CheckAttackIntention, NPCConditional>;
  float attackIntention = 0;  // output
  Engine::Bt::TaskStatus OnUpdate() override;
};

// The hot-zone check.
class AI_Template : public NPCConditional {
 public:
  using Extends = Engine::Extends<AI_Template, NPCConditional>;
  Engine::Bt::TaskStatus OnUpdate() override;
};

// The target is at least 0.5 away; fails without a target.
class AI_BS_CheckIsTooClose : public NPCConditional {
 public:
  using Extends = Engine::Extends<AI_BS_CheckIsTooClose, NPCConditional>;
  Engine::Bt::TaskStatus OnUpdate() override;
};

// The target character's immunity level (its "ImmunityLevel" stat, whole) is below immuneLv.
class AI_BS_CheckTargetImmune : public NPCConditional {
 public:
  using Extends = Engine::Extends<AI_BS_CheckTargetImmune, NPCConditional>;
  int immuneLv = 1;
  template <class V>
  void VisitFields(V& v) {
    v("immuneLv", immuneLv);
  }
  Engine::Bt::TaskStatus OnUpdate() override;
};

}  // namespace Ravik::GamePlay
