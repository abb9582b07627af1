/*
 * Turns the drag, stick or swipe input recorded by the bound skill into event lists or character
 * movement. Each run reads the input afresh from the skill module's runtimeInfo and does nothing
 * without a module. The two dispatchers reduce an angle to one of four directions and fire the
 * matching list, which InitWithOwner must have bound beforehand. DragMove and DragRotate instead
 * project the touch drag onto the ground through the main camera, and ignore the stick.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Drag.h"

#include <type_traits>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventRegistration.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/Input/InputController.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace Ravik::GamePlay {

using RavikCommon::Direction;

namespace {
// The list is bound even when childList is null; only the collecting is skipped then. Appending
// the nested events lets the holder of childList reach them too.
void BindInto(const Engine::EventList& list, CharacterBase* owner, int skillID, const SharedActionEventList& childList) {
  const SharedActionEventList nested = ActionEventUtil::BindList(list, owner, skillID);
  if (childList) childList->insert(childList->end(), nested->begin(), nested->end());
}

// The result points into the skill module and is valid only while that module lives, so callers
// fetch it anew on each run and do not keep it.
const SkillRuntimeInfo* InputRecord(const SkillControlBase* skill) {
  const BaseSkill* module = skill ? skill->skillModule.get() : nullptr;
  return module ? &module->runtimeInfo : nullptr;
}

// Returns a reference to one of the caller's lists, without copying it. Any value other than Left,
// Right or Down ends up at the up list.
const Engine::EventList& ListOf(Direction d, const Engine::EventList& up, const Engine::EventList& down,
                                const Engine::EventList& left, const Engine::EventList& right) {
  switch (d) {
    case Direction::Left: return left;
    case Direction::Right: return right;
    case Direction::Down: return down;
    default: return up;
  }
}

// The drag's direction on the ground as the battle camera sees it; zero without a camera.
Engine::Vector3 GroundDirection(const CharacterBase& c, const InputSystem::DragEventData& drag) {
  // The character's own system comes first; the global instance is only a fallback.
  GamePlaySystem* system = c.gpSystem ? c.gpSystem.get() : GamePlaySystem::GetInstance();
  Engine::Camera* cam = system ? system->MainCam() : nullptr;
  return drag.GetCameraProjectedForwardDirection(cam ? cam->transform() : nullptr);
}
}  // namespace

// Appends the nested events to childList in the order up, down, left, right, after the base class
// has done its own binding.
void ActionEvent_DragEventDispatch::InitWithOwner(CharacterBase* owner, int skillID,
                                                  const SharedActionEventList& childList) {
  OwnedActionEvent::InitWithOwner(owner, skillID, childList);
  BindInto(upEvent, owner, skillID, childList);
  BindInto(downEvent, owner, skillID, childList);
  BindInto(leftEvent, owner, skillID, childList);
  BindInto(rightEvent, owner, skillID, childList);
}

void ActionEvent_DragEventDispatch::RunActionCore() {
  const SkillRuntimeInfo* info = InputRecord(skillControl.get());
  if (!info) return;
  // A touch drag takes precedence over the stick. The stick's angle is measured from the origin to
  // joyDirection.
  const float angle = info->dragEvent ? info->dragEvent->angle
                                      : InputSystem::InputController::GetInputAngle({0, 0}, info->joyDirection, true);
  const Direction d = GamePlayCommon::ConvertAngleTo4Direction(angle);
  // Successive readings of right, right, up, right fire right, up, right. With avoidRepeatCall off
  // the last direction is not recorded, so a held direction fires on every run.
  if (d == lastTriggeredDir) return;
  // Recorded before the list is invoked, so a list that runs this event again does not fire the
  // same direction twice, and no member is touched after a list that may destroy the event.
  if (avoidRepeatCall) lastTriggeredDir = d;
  ListOf(d, upEvent, downEvent, leftEvent, rightEvent).Invoke();
}

void ActionEvent_SwipeEventDispatch::InitWithOwner(CharacterBase* owner, int skillID,
                                                   const SharedActionEventList& childList) {
  OwnedActionEvent::InitWithOwner(owner, skillID, childList);
  BindInto(upEvent, owner, skillID, childList);
  BindInto(downEvent, owner, skillID, childList);
  BindInto(leftEvent, owner, skillID, childList);
  BindInto(rightEvent, owner, skillID, childList);
}

void ActionEvent_SwipeEventDispatch::RunActionCore() {
  const SkillRuntimeInfo* info = InputRecord(skillControl.get());
  if (!info) return;
  ListOf(GamePlayCommon::ConvertAngleTo4Direction(info->swipeAngle), upEvent, downEvent, leftEvent, rightEvent).Invoke();
}

void ActionEvent_DragMove::RunActionCore() {
  CharacterBase* c = character.get();
  const SkillRuntimeInfo* info = InputRecord(skillControl.get());
  if (!c || !info || !info->dragEvent) return;
  // Speed is per second and scaled to the frame: 1 per second over 0.02 seconds moves 0.02. The
  // event must therefore run every frame for steady movement.
  const float speed = useCharacterMoveSpeed ? c->currentMovementSpeed : moveDistancePerSecond;
  c->Move(GroundDirection(*c, *info->dragEvent), speed * Engine::Time::deltaTime(), true, -1);
}

void ActionEvent_DragRotate::RunActionCore() {
  CharacterBase* c = character.get();
  const SkillRuntimeInfo* info = InputRecord(skillControl.get());
  if (!c || !info || !info->dragEvent) return;
  // The 360 is not multiplied by frame time, unlike the distance in DragMove, so the turn does not
  // depend on the frame rate.
  c->LookAtLerp(GroundDirection(*c, *info->dragEvent), 360);
}

// The swipe dispatcher is filed under its own path, apart from the three drag events.
void RegisterDragActionEventClasses() {
  RegisterOwnedActionEvent<ActionEvent_DragEventDispatch>(Path::Drag, "DragEventDispatch");
  RegisterOwnedActionEvent<ActionEvent_SwipeEventDispatch>(Path::Swipe, "SwipeEventDispatch");
  RegisterOwnedActionEvent<ActionEvent_DragMove>(Path::Drag, "DragMove");
  RegisterOwnedActionEvent<ActionEvent_DragRotate>(Path::Drag, "DragRotate");
}

}  // namespace Ravik::GamePlay
