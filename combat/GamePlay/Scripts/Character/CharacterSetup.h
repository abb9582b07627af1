#pragma once
#include <string>
#include <vector>

// The rig's references are authored fields: their classes are complete here.
#include "combat/GamePlay/Scripts/Character/Animation/AimLookAtPointBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationCallback.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "combat/GamePlay/Scripts/Character/ControlCondition.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

// Base of the game's rig extensions.
class CharacterSetupExBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterSetupExBase, Engine::Component>;
 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The rig component on every character template: the authored description of one character
// model. The battle core reads it and never writes it back, apart from the cached collider, the
// cached renderer list and the remembered obstacle avoidance.
class CharacterSetup : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterSetup, Engine::Component>;
  using CancelType = Character::Interrupt::BlowOff::CancelType;

  std::string playerClassName;
  std::string npcClassName;
  std::string npcBattleSituationClassName;
  bool isBlowOffImmune = true;
  CancelType blowOffCancelType = CancelType::Off;
  Engine::EventList OnBornCallback;
  float bornPendingTime = 0;
  float onUpdateCallbackTimeGap = 1;
  Engine::EventList OnUpdateCallback;  // raised with the character
  Engine::EventList OnReviveCallback;
  Engine::EventList OnDieCallback;
  Engine::EventList OnCorpseCollectCallback;
  Engine::EventList OnDamageCallback;
  float corpseHandleDelayTime = 0;
  int defaultSkillID = 0;
  int onStageSkillID = 0;
  Engine::EventList OnOnStageCallback;
  Engine::EventList OnOffStageCallback;
  Engine::EventList OnLeaveGroundCallback;
  Engine::EventList OnReachGroundCallback;
  Engine::Ref<Engine::Rigidbody> rigidBody;
  Engine::Ref<Engine::NavMeshAgent> navMeshAgent;
  Engine::ObstacleAvoidanceType originObstacleAvoidanceType = Engine::ObstacleAvoidanceType::NoObstacleAvoidance;
  Engine::Ref<Engine::Transform> groundRoot;
  Engine::Ref<Engine::Transform> jumpRoot;
  bool canJumpRootBeNegative = false;
  Engine::Ref<CharacterMappingBase> mapping;
  Engine::Ref<AimLookAtPointBase> aimLookAtPoint;
  Engine::Ref<Engine::Transform> cameraLookAtRoot;
  Engine::Ref<AnimationEventReceiver> animationEventReceiver;
  Engine::Ref<CharacterAnimationControl> animControl;
  Engine::Ref<CharacterAnimationCallback> animCallbackReceiver;
  Engine::Ref<RootMotionTransferBase> rootMotionTransfer;
  std::vector<Engine::Ref<HitBox>> hitBoxList;
  std::vector<Engine::Ref<HurtBox>> hurtBoxList;
  Engine::Ref<Engine::Transform> skillLoadingRoot;
  Engine::Ref<BuffSystem::BuffControlBase> buffControl;
  bool NPCLookForwardWhenSideWalk = false;
  ControlCondition defaultControlCondition;
  Engine::Ref<CharacterSetupExBase> setupEX;

  // The collider on the rig's own object, looked up once.
  Engine::Collider* Collider();
  // The rig's collider, then every hit box's attack collider, then every hurt box's damage
  // collider; missing ones left out.
  virtual std::vector<Engine::Collider*> GetAllCollider();
  // The active renderers under the animator's object, found on the first call that finds any.
  const std::vector<Engine::Ref<Engine::Renderer>>& MeshRendererList();
  template <class T>
  bool TryGetMapping(T*& targetMapping) const {
    targetMapping = dynamic_cast<T*>(mapping.get());
    return targetMapping != nullptr;
  }

  // Authoring tool only: fills each empty reference from the object's children.
  void EditorReset();

  void Awake() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("playerClassName", playerClassName);
    v("npcClassName", npcClassName);
    v("npcBattleSituationClassName", npcBattleSituationClassName);
    v("isBlowOffImmune", isBlowOffImmune);
    v("blowOffCancelType", blowOffCancelType);
    v("OnBornCallback", OnBornCallback);
    v("bornPendingTime", bornPendingTime);
    v("onUpdateCallbackTimeGap", onUpdateCallbackTimeGap);
    v("OnUpdateCallback", OnUpdateCallback);
    v("OnReviveCallback", OnReviveCallback);
    v("OnDieCallback", OnDieCallback);
    v("OnCorpseCollectCallback", OnCorpseCollectCallback);
    v("OnDamageCallback", OnDamageCallback);
    v("corpseHandleDelayTime", corpseHandleDelayTime);
    v("defaultSkillID", defaultSkillID);
    v("onStageSkillID", onStageSkillID);
    v("OnOnStageCallback", OnOnStageCallback);
    v("OnOffStageCallback", OnOffStageCallback);
    v("OnLeaveGroundCallback", OnLeaveGroundCallback);
    v("OnReachGroundCallback", OnReachGroundCallback);
    v("rigidBody", rigidBody);
    v("navMeshAgent", navMeshAgent);
    v("groundRoot", groundRoot);
    v("jumpRoot", jumpRoot);
    v("canJumpRootBeNegative", canJumpRootBeNegative);
    v("mapping", mapping);
    v("aimLookAtPoint", aimLookAtPoint);
    v("cameraLookAtRoot", cameraLookAtRoot);
    v("animationEventReceiver", animationEventReceiver);
    v("animControl", animControl);
    v("animCallbackReceiver", animCallbackReceiver);
    v("rootMotionTransfer", rootMotionTransfer);
    v("hitBoxList", hitBoxList);
    v("hurtBoxList", hurtBoxList);
    v("skillLoadingRoot", skillLoadingRoot);
    v("buffControl", buffControl);
    v("NPCLookForwardWhenSideWalk", NPCLookForwardWhenSideWalk);
    v("defaultControlCondition", defaultControlCondition);
    v("setupEX", setupEX);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  Engine::Ref<Engine::Collider> _collider;
  std::vector<Engine::Ref<Engine::Renderer>> rendererList;
};

}  // namespace Ravik::GamePlay
