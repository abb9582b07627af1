#pragma once
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AnimatorTime.h"

namespace Ravik::GamePlay {

class DamageInfo;

// A hit-stop on the battle's player character: lasting min(strength x hit strength, maxTime).
class ActionEvent_AnimatorSpeed_Project : public ActionEvent_AnimatorSpeed {
 public:
  using Extends = Engine::Extends<ActionEvent_AnimatorSpeed_Project, ActionEvent_AnimatorSpeed>;
  float strength = 1;
  void RunAction(const DamageInfo* damageInfo);

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_AnimatorSpeed::VisitFields(v);
    v("strength", strength);
  }
};

// A slow motion lasting strength x (blow strength x blowStrength + stagger strength x
// staggerStrength) of real time.
class ActionEvent_TimeScale_Project : public ActionEvent_TimeScale {
 public:
  using Extends = Engine::Extends<ActionEvent_TimeScale_Project, ActionEvent_TimeScale>;
  float strength = 1;
  float blowStrength = 1;
  float staggerStrength = 1;
  void RunAction(const DamageInfo* damageInfo);

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_TimeScale::VisitFields(v);
    v("strength", strength);
    v("blowStrength", blowStrength);
    v("staggerStrength", staggerStrength);
  }
};

void RegisterHitDrivenActionEventClasses();

}  // namespace Ravik::GamePlay
