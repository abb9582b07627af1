#pragma once
// The action tasks of the enemies' behaviour trees. Times are game time (scaled); per-frame
// steps run on the NPC's extra update event, so movement runs every frame whatever the tree's
// tick rate.
#include <optional>
#include <string>

#include "combat/GamePlay/Scripts/AI/NPCTaskBase.h"
#include "engine/math/Math.h"

namespace Engine {
class Transform;
}

namespace Ravik::GamePlay {

class SkillControlBase;

// Fills the tree's NPC variable with the NPC on the tree's object when it holds none.
class AI_Setup : public Engine::Bt::Action {
 public:
  using Extends = Engine::Extends<AI_Setup, Engine::Bt::Action>;
  Engine::Bt::VariableRef<SharedNPCControl> npc;
  template <class V>
  void VisitFields(V& v) {
    v("npc", npc);
  }
  void OnStart() override;
  Engine::Bt::TaskStatus OnUpdate() override;
};

// Picks the skill registered for Tap.
class AI_SimplePickSkill : public NPCAction {
 public:
  using Extends = Engine::Extends<AI_SimplePickSkill, NPCAction>;
  void OnStart() override;
  Engine::Bt::TaskStatus OnUpdate() override;
};

// Picks the skill whose animation's animator key matches (any case); the id is kept once found.
class AI_PickSkill_ByAnimatorKey : public NPCAction {
 public:
  using Extends = Engine::Extends<AI_PickSkill_ByAnimatorKey, NPCAction>;
  std::string animatorKey = "Attack";
  bool UseDirectly = false;
  template <class V>
  void VisitFields(V& v) {
    v("animatorKey", animatorKey);
    v("UseDirectly", UseDirectly);
  }
  void OnStart() override;
  Engine::Bt::TaskStatus OnUpdate() override;

 private:
  int skillID = -1;
};

// Fires the picked skill and runs as long as the skill is on.
class AI_Attack : public NPCAction {
 public:
  using Extends = Engine::Extends<AI_Attack, NPCAction>;
  void OnStart() override;
  Engine::Bt::TaskStatus OnUpdate() override;

 private:
  Engine::Ref<SkillControlBase> skillCon;
};

class AI_EnterAttackPhase : public NPCAction {
 public:
  using Extends = Engine::Extends<AI_EnterAttackPhase, NPCAction>;
  void OnStart() override;
  Engine::Bt::TaskStatus OnUpdate() override;
};

// Turns toward the target every frame while it runs.
class AI_LookAtTarget : public NPCAction {
 public:
  using Extends = Engine::Extends<AI_LookAtTarget, NPCAction>;
  bool overrideDataRotateAngle = false;
  float rotateAngle = 0;  // degrees per frame with the override
  template <class V>
  void VisitFields(V& v) {
    v("overrideDataRotateAngle", overrideDataRotateAngle);
    v("rotateAngle", rotateAngle);
  }
  void OnStart() override;
  Engine::Bt::TaskStatus OnUpdate() override { return Engine::Bt::TaskStatus::Running; }
  void OnEnd() override { ClearCharacterUpdateEvent(); }
  void LerpToLookAtTarget(CharacterBase* character);
  void ClearCharacterUpdateEvent() { step_.Stop(); }

 private:
  NPCFrameStep step_;
};

// Traces the aiming target over the navigation mesh until the picked skill has it in range and
// in its arc; in range it stands and turns.
class AI_TraceTarget : public NPCAction {
 public:
  using Extends = Engine::Extends<AI_TraceTarget, NPCAction>;
  float updatePathCD = 0.2f;
  bool overrideDataRotateAngle = false;
  float rotateAngle = 0;  // degrees per second with the override
  float traceGiveUpTime = -1;
  bool isMoving = false;
  bool isLerping = false;
  template <class V>
  void VisitFields(V& v) {
    v("updatePathCD", updatePathCD);
    v("overrideDataRotateAngle", overrideDataRotateAngle);
    v("rotateAngle", rotateAngle);
    v("traceGiveUpTime", traceGiveUpTime);
  }
  void OnStart() override;
  Engine::Bt::TaskStatus OnUpdate() override;
  void OnEnd() override;

  bool IsMovementDisabled();
  void StartTrace();
  void StopTrace();
  void StartLookAtTarget();
  void StopLookAtTarget();
  void LerpToLookAtTarget(CharacterBase* character);
  static float DeltaTime();

 private:
  double nextUpdatePathTime = 0;
  std::optional<double> nextGiveUpTime;
  NPCFrameStep step_;
};

// Homes on the aiming target through the movement module until in range and in the arc.
class AI_TraceTarget_MovementModule : public NPCAction {
 public:
  using Extends = Engine::Extends<AI_TraceTarget_MovementModule, NPCAction>;
  bool overrideDataMoveAngularSpeed = false;
  float angularSpeedPerSecond = 60;
  bool isMoving = false;
  template <class V>
  void VisitFields(V& v) {
    v("overrideDataMoveAngularSpeed", overrideDataMoveAngularSpeed);
    v("angularSpeedPerSecond", angularSpeedPerSecond);
  }
  void OnStart() override { StartTrace(); }
  Engine::Bt::TaskStatus OnUpdate() override;
  void OnEnd() override { StopTrace(); }
  bool IsMovementDisabled();
  void StartTrace();
  void StopTrace();
  static float DeltaTime();
};

// The walking tasks: a direction local to the NPC (forward toward its target), a speed ramp
// and a turn rate, stepped each frame through the NPC's move-around.
class NPCWalkAction : public NPCAction {
 public:
  using Extends = Engine::Extends<NPCWalkAction, NPCAction>;
  float speedLerpTime = 0;
  float moveSpeedPerSecond = -1;
  float lerpAnglePerSecond = -1;
  float maxTimeout = -1;

  // The direction of a ground angle in degrees: 0 ahead, 90 right, -90 left, 180 back.
  static Engine::Vector3 DirectionOf(float angle);
  void MoveUpdate(CharacterBase* character);
  void OnEnd() override;

 protected:
  void StartWalking();
  bool TimedOut() const;
  virtual Engine::Vector3 WalkDirection() const = 0;
  virtual float SpeedScaler() const = 0;

  double startTime = 0;
  double endTime = 0;

 private:
  NPCFrameStep step_;
};

class AI_WalkAroundTarget : public NPCWalkAction {
 public:
  using Extends = Engine::Extends<AI_WalkAroundTarget, NPCWalkAction>;
  float moveAngle = 0;
  float randomOffset_Lower = 0;
  float randomOffset_Upper = 0;
  bool randomLeftRight = false;
  float moveSpeedExtraScaler = 1;
  template <class V>
  void VisitFields(V& v) {
    v("moveAngle", moveAngle);
    v("randomOffset_Lower", randomOffset_Lower);
    v("randomOffset_Upper", randomOffset_Upper);
    v("randomLeftRight", randomLeftRight);
    v("speedLerpTime", speedLerpTime);
    v("moveSpeedPerSecond", moveSpeedPerSecond);
    v("moveSpeedExtraScaler", moveSpeedExtraScaler);
    v("lerpAnglePerSecond", lerpAnglePerSecond);
    v("maxTimeout", maxTimeout);
  }
  void OnStart() override;
  Engine::Bt::TaskStatus OnUpdate() override;
  float MoveAngle() const { return moveAngle_; }

 protected:
  Engine::Vector3 WalkDirection() const override { return dir; }
  float SpeedScaler() const override { return moveSpeedExtraScaler; }
  Engine::Vector3 dir;
  float moveAngle_ = 0;
};

// Walks around the target toward the side that faces the camera, else the side with fewer
// allies; the side is chosen once per run.
class AI_BS_WalkAroundTarget : public NPCWalkAction {
 public:
  using Extends = Engine::Extends<AI_BS_WalkAroundTarget, NPCWalkAction>;
  float moveAngle = 0;
  float randomOffset_Lower = 0;
  float randomOffset_Upper = 0;
  float moveSpeedExtraScaler = 1;
  template <class V>
  void VisitFields(V& v) {
    v("moveAngle", moveAngle);
    v("randomOffset_Lower", randomOffset_Lower);
    v("randomOffset_Upper", randomOffset_Upper);
    v("speedLerpTime", speedLerpTime);
    v("moveSpeedPerSecond", moveSpeedPerSecond);
    v("moveSpeedExtraScaler", moveSpeedExtraScaler);
    v("lerpAnglePerSecond", lerpAnglePerSecond);
    v("maxTimeout", maxTimeout);
  }
  void OnStart() override;
  Engine::Bt::TaskStatus OnUpdate() override;
  void UpdateMoveDir();
  Engine::Vector3 GetMoveDir_LeftRightAllyCountLogic();
  Engine::Vector3 moveDirection() const { return moveDir; }
  float MoveAngle() const { return moveAngle_; }

 protected:
  Engine::Vector3 WalkDirection() const override { return moveDir; }
  float SpeedScaler() const override { return moveSpeedExtraScaler; }
  Engine::Vector3 dir_Left, dir_Right, moveDir;
  float moveAngle_ = 0;
};

// Walks to the row's favoured distance from the target (a band `appropriateMargin` wide):
// sideways inside the band, in on a slope when too far, out when too close.
class AI_MoveToFavourDistance : public NPCWalkAction {
 public:
  using Extends = Engine::Extends<AI_MoveToFavourDistance, NPCWalkAction>;
  enum class TargetDistanceStatus { Appropriate = 0, TooClose = 1, TooFar = 2 };

  float maxSlopeAngle = 45;
  float speedExtraScaler_Forward = 1;
  float speedExtraScaler_Backward = 1;
  float appropriateMargin = 2;
  template <class V>
  void VisitFields(V& v) {
    v("maxSlopeAngle", maxSlopeAngle);
    v("speedLerpTime", speedLerpTime);
    v("moveSpeedPerSecond", moveSpeedPerSecond);
    v("speedExtraScaler_Forward", speedExtraScaler_Forward);
    v("speedExtraScaler_Backward", speedExtraScaler_Backward);
    v("lerpAnglePerSecond", lerpAnglePerSecond);
    v("maxTimeout", maxTimeout);
    v("appropriateMargin", appropriateMargin);
  }
  void OnStart() override;
  Engine::Bt::TaskStatus OnUpdate() override;
  virtual float GetFavourDistance();
  void UpdateMoveDir();
  static TargetDistanceStatus CheckTargetDistance(const Engine::Transform* me, const Engine::Transform* target,
                                                  float checkDistanceSqr, float minRangeSqr, float maxRangeSqr);
  TargetDistanceStatus status() const { return distanceStatus; }
  Engine::Vector3 direction() const { return dir; }

 protected:
  Engine::Vector3 WalkDirection() const override { return dir; }
  float SpeedScaler() const override {
    return distanceStatus == TargetDistanceStatus::TooClose ? speedExtraScaler_Backward : speedExtraScaler_Forward;
  }
  float favourDistanceSqr = 0;
  float appropriateMarginSqr_Min = 0, appropriateMarginSqr_Max = 0, appropriateMarginSqr_Average = 0;
  TargetDistanceStatus distanceStatus = TargetDistanceStatus::TooFar;
  Engine::Vector3 dir;
};

// As AI_MoveToFavourDistance at 1.8 times the favoured distance.
class AI_MoveToColdZoneDistance : public AI_MoveToFavourDistance {
 public:
  using Extends = Engine::Extends<AI_MoveToColdZoneDistance, AI_MoveToFavourDistance>;
  float GetFavourDistance() override;
};

}  // namespace Ravik::GamePlay
