#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/OnTriggerEvent.h"
#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "combat/Input/InputTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"

namespace Data {
class SkillData;
}

namespace Ravik::GamePlay {

class ActionEvent_AttackBase;
class DamageInfo;
class HitBox;
class HurtBox;
class SkillAnimationEventListener;
class SkillControlBase;

// The latest input values of a running skill, for its action events to read.
struct SkillRuntimeInfo {
  float holdTime = 0;
  bool hold_isDragged = false;
  float swipeAngle = 0;
  Engine::Vector2 joyDirection;
  std::optional<InputSystem::DragEventData> dragEvent;  // the last touch drag; none before one (stick drags keep it)
  bool drag_isHeld = false;
};

// The module that plays a skill: it turns input, animation and hit events into the skill's
// action events, and keeps the attacks its action events opened so their hits reach them and
// the skill can end them.
class BaseSkill : public Engine::Component {
 public:
  using Extends = Engine::Extends<BaseSkill, Engine::Component>;
  struct AttackEvent {
    Engine::Ref<HitBox> hitBox;
    Engine::Ref<ActionEvent_AttackBase> actionEvent;
  };

  Engine::Ref<CharacterBase> character;
  std::shared_ptr<const Data::SkillData> skillData;
  Engine::Ref<SkillControlBase> skillControl;
  Engine::Ref<SkillAnimationEventListener> animationEventListener;
  OnTriggerEvent onStartEvent;
  OnTriggerEvent onAttackEndEvent;
  std::vector<InputAction> InputEvents;
  OnTriggerEvent onMouseDownEvent, onMouseUpEvent, onTapEvent, onDragEvent, onSwipeEvent;
  std::vector<OnHoldEvent> onHoldEventList;
  OnTriggerEvent onHoldReleaseEvent;
  SkillRuntimeInfo runtimeInfo;
  std::vector<AttackEvent> attackEventDict;  // by hit box, in registration order
  bool isHoldTriggered = false;
  std::vector<Engine::Ref<ActionEventBase>> actionEventList;

  virtual void Setup(CharacterBase* owner, std::shared_ptr<const Data::SkillData> data);
  // The start event fires one frame later.
  virtual void OnAttackStart();
  virtual void TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent);
  virtual void OnAttackEnd();
  virtual void OnMouse_Down() { onMouseDownEvent.Invoke(); }
  virtual void OnMouse_Up() { onMouseUpEvent.Invoke(); }
  virtual void OnTap() { onTapEvent.Invoke(); }
  virtual void OnHold(float time, bool isDragged);
  virtual void OnSwipe(float angle);
  virtual void OnDrag(const InputSystem::DragEventData* dragEvent, bool isHeld);
  virtual void OnJoyDrag(Engine::Vector2 joyDir, bool isHeld);
  virtual void OnAttackHit(HitBox* hitBox, HurtBox* hurtBox);
  virtual void OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox);
  virtual void OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo);
  virtual void OnAnimationEventTrigger(const AnimationTriggerEvent& ev);
  void OnHoldRelease();

  // Ends this skill's attacks on the registered character hit boxes; projectiles end their own.
  void EndHitBox();
  void ForceResetState();
  void RegisterAttackEvent(HitBox* hitBox, ActionEvent_AttackBase* actionEvent);
  void UnregisterAttackEvent(HitBox* hitBox);
  ActionEvent_AttackBase* AttackEventOf(const HitBox* hitBox) const;
  void RunAfterFrame(std::function<void()> action);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("animationEventListener", animationEventListener);
    v("onStartEvent", onStartEvent);
    v("onAttackEndEvent", onAttackEndEvent);
    v("InputEvents", InputEvents);
    v("onMouseDownEvent", onMouseDownEvent);
    v("onMouseUpEvent", onMouseUpEvent);
    v("onTapEvent", onTapEvent);
    v("onDragEvent", onDragEvent);
    v("onSwipeEvent", onSwipeEvent);
    v("onHoldEventList", onHoldEventList);
    v("onHoldReleaseEvent", onHoldReleaseEvent);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  Engine::Routine StartEventNextFrame();
  Engine::Routine _RunAfterFrame(std::function<void()> action);
};

// The module of a tap skill; it plays as the base module.
class TapSkill : public BaseSkill {
 public:
  using Extends = Engine::Extends<TapSkill, BaseSkill>;
};

}  // namespace Ravik::GamePlay
