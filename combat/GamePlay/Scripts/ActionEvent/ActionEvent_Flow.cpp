/*
 * Controls when and whether other events fire: as a group, in timed steps, by a condition or by
 * distance travelled; it also places objects under the pointer and writes debug lines.
 * InitWithOwner binds the nested lists to the owner and skill before they are run. Sequence and
 * InvokePerDistance are only armed by RunActionCore and do their further work in Update. An
 * invoked list may destroy the event that invoked it, so code that continues after Invoke first
 * checks a reference to itself.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Flow.h"

#include <climits>
#include <type_traits>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace Ravik::GamePlay {

namespace {
// A null childList means that nobody collects the nested events; they have been bound all the
// same.
void AppendTo(const SharedActionEventList& childList, const ActionEventList& nested) {
  if (childList) childList->insert(childList->end(), nested.begin(), nested.end());
}

// The size is read again on each pass, so events added during the loop are reset as well. Entries
// whose event no longer exists are skipped.
void ResetAll(const SharedActionEventList& list) {
  if (!list) return;
  // By index: a reset may bind or destroy.
  for (size_t i = 0; i < list->size(); ++i)
    if (ActionEventBase* e = (*list)[i].get()) e->ResetAction();
}
}  // namespace

void ActionEvent_Compose::InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) {
  OwnedActionEvent::InitWithOwner(owner, skillID, childList);
  AppendTo(childList, *ActionEventUtil::BindList(events, owner, skillID));
  // This shares the caller's list and does not copy it. ResetChildAction therefore reaches every
  // event in that list, including those other events put there before or add later, not just the
  // ones from `events`.
  if (childList) allActionList = childList;
}

void ActionEvent_Compose::RunActionCore() { events.Invoke(); }

void ActionEvent_Compose::ResetChildAction() { ResetAll(allActionList); }

void ActionEvent_Sequence::InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) {
  OwnedActionEvent::InitWithOwner(owner, skillID, childList);
  for (size_t i = 0; i < entityList.size(); ++i)
    AppendTo(childList, *ActionEventUtil::BindList(entityList[i].eventList, owner, skillID));
  if (childList) allActionList = childList;
}

// Fires nothing itself; it rewinds to the first step and lets Update do the rest. Running it again
// in mid-sequence starts over from the beginning. An empty list leaves the sequence stopped.
void ActionEvent_Sequence::RunActionCore() {
  currentEntityIndex = 0;
  currentTime = 0;
  if (entityList.empty()) {
    isRunning = false;
    return;
  }
  nextTickTime = entityList.front().invokeTime;
  isRunning = true;
}

void ActionEvent_Sequence::ResetChildAction() { ResetAll(allActionList); }

void ActionEvent_Sequence::RunEntity(int index) {
  if (index < 0 || static_cast<size_t>(index) >= entityList.size()) return;
  entityList[static_cast<size_t>(index)].eventList.Invoke();
}

// Fires at most one step per call, even if several are due. Time counts only while the sequence
// runs and ShouldUpdate allows it, so a halted battle delays the steps and does not skip them.
void ActionEvent_Sequence::Update() {
  if (!isRunning || !GamePlaySystem::ShouldUpdate()) return;
  currentTime += Engine::Time::deltaTime();
  if (currentTime < nextTickTime) return;
  // Turns null if the step destroys this sequence, which has to be known before any member is read
  // again.
  const Engine::Ref<ActionEvent_Sequence> self(this);
  const int fired = currentEntityIndex;
  RunEntity(fired);
  // A step may have destroyed, stopped or restarted the sequence.
  if (!self || !isRunning || currentEntityIndex != fired) return;
  // Each invokeTime is a delay after the previous step's due time, not after its actual firing, so
  // late frames do not add up. Delays of 0.5, 1 and 0 are due at 0.5, 1.5 and 1.5; the third fires
  // one update after the second.
  ++currentEntityIndex;
  if (static_cast<size_t>(currentEntityIndex) < entityList.size())
    nextTickTime += entityList[static_cast<size_t>(currentEntityIndex)].invokeTime;
  else
    isRunning = false;
}

// Both branches are bound in advance, since the condition is not tested until the run. Unlike in
// Compose, the bound events are not added to childList.
void ActionEvent_Switch::InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) {
  OwnedActionEvent::InitWithOwner(owner, skillID, childList);
  for (const Engine::EventList& list : trueActionList) ActionEventUtil::BindList(list, owner, skillID);
  for (const Engine::EventList& list : falseActionList) ActionEventUtil::BindList(list, owner, skillID);
}

// The condition is tested once, before the first list, so a list that changes it does not switch
// branches halfway. The self check comes before each access because the lists are members of this
// event.
void ActionEvent_Switch::ForceRun() {
  const std::vector<Engine::EventList>& lists = IsConditionValid() ? trueActionList : falseActionList;
  const Engine::Ref<ActionEvent_Switch> self(this);
  for (size_t i = 0; self && i < lists.size(); ++i) lists[i].Invoke();
}

// Without an assigned target the event measures its own object.
Engine::Transform* ActionEvent_InvokePerDistance::TargetTransform() const {
  Engine::Transform* t = targetTransform.get();
  return t ? t : transform();
}

void ActionEvent_InvokePerDistance::InitWithOwner(CharacterBase* owner, int skillID,
                                                  const SharedActionEventList& childList) {
  OwnedActionEvent::InitWithOwner(owner, skillID, childList);
  AppendTo(childList, *ActionEventUtil::BindList(triggerEvent, owner, skillID));
}

// Stores the squared interval so that Compare needs no square root: an interval of 2 is kept as 4.
// A change to distanceInterval takes effect only at the next Init, that is, after a reset and a
// new run.
void ActionEvent_InvokePerDistance::Init() {
  lastPos = TargetTransform()->position();
  targetDistanceSqr = distanceInterval * distanceInterval;
  isInited = true;
  isActivated = true;
}

// On the first run the distance is still 0, so Compare fires nothing and the run just sets the
// starting point. Later runs add a check to those made by Update.
void ActionEvent_InvokePerDistance::RunActionCore() {
  if (!isInited) Init();
  Compare();
}

// Stops the checks in Update and makes the next run measure from wherever the target is then.
void ActionEvent_InvokePerDistance::ResetAction() {
  isActivated = false;
  isInited = false;
}

// Measures the straight line from the last trigger point, not the path walked, and must exceed the
// interval, not just equal it. It fires once however far the target went: with an interval of 2, a
// jump of 7 triggers once and the rest is dropped.
void ActionEvent_InvokePerDistance::Compare() {
  if ((TargetTransform()->position() - lastPos).sqrMagnitude() <= targetDistanceSqr) return;
  const Engine::Ref<ActionEvent_InvokePerDistance> self(this);
  triggerEvent.Invoke();
  // Read after the list has run, so movement caused by the list itself does not count toward the
  // next trigger.
  if (self) lastPos = TargetTransform()->position();
}

// While the condition fails, lastPos stays put, so distance gained in the meantime counts as soon
// as it holds again.
void ActionEvent_InvokePerDistance::Update() {
  if (isActivated && IsConditionValid()) Compare();
}

// Casts a ray from the main camera through the pointer and moves all listed targets to the same
// hit point. When nothing on targetLayer is hit within raycastDistance, they stay where they are.
void ActionEvent_Raycast::RunActionCore() {
  GamePlaySystem* system = GamePlaySystem::GetInstance();
  Engine::Camera* cam = system ? system->MainCam() : nullptr;
  Engine::InputSystem* input = gameObject()->world().GetSystem<Engine::InputSystem>();
  if (!cam || !input) {
    Engine::Log::Warning("[ActionEvent_Raycast] " + name() + ": needs a battle with a main camera and a pointer");
    return;
  }
  const auto touches = input->touches();
  // The first touch wins over the mouse position, which is used only when there are no touches.
  const Engine::Vector2 pointer = touches.empty() ? input->mousePosition() : touches.front().position;
  Engine::RaycastHit hit;
  if (!Engine::Physics::Raycast(cam->ScreenPointToRay({pointer.x, pointer.y, 0}), hit, raycastDistance, targetLayer))
    return;
  for (const auto& t : targetTransformList)
    if (Engine::Transform* target = t.get()) target->SetPosition(hit.point);
}

// Number 3, message "hit" and object "Door" give "Invoked[3] : hit", then a line break and
// "@Door".
std::string ActionEventDebugLine(int incrementID, const std::string& message, const std::string& objectName) {
  return "Invoked[" + std::to_string(incrementID) + "] : " + message + "\n@" + objectName;
}

void ActionEvent_Debug::RunActionCore() {
  if (!gameObject()->activeSelf()) return;
  RavikCommon::EditorDebug::LogError(ActionEventDebugLine(incrementID, debugMessage, name()));
  // The counter stops at INT_MAX, because going past it would be signed overflow, which is
  // undefined.
  if (incrementID < INT_MAX) ++incrementID;
}

// Writes straight to the engine log and, unlike ActionEvent_Debug, also when its object is
// inactive.
void ActionEvent_Debug_WithCharactetAccess::RunActionCore() {
  Engine::Log::Error(ActionEventDebugLine(incrementID, debugMessage, name()));
  if (incrementID < INT_MAX) ++incrementID;
}

void RegisterFlowActionEventClasses() {
  using Engine::ClassRegistry;
  using Engine::MessageArg;
  // The null pointer passed as tag carries only the class type. The info comes in by value because
  // its path differs from class to class, and is then moved into the record.
  auto owned = [](auto* tag, const char* fullName, ActionEventInfoAttribute info) {
    using T = std::remove_pointer_t<decltype(tag)>;
    ClassRegistry::Register<T>(fullName);
    ActionEventInfoAttribute::Record(fullName, std::move(info));
  };
  owned(static_cast<ActionEvent_Compose*>(nullptr), "Ravik.GamePlay.ActionEvent.ActionEvent_Compose",
        ActionEventInfoAttribute(Path::Tool, "Compose"));
  owned(static_cast<ActionEvent_Sequence*>(nullptr), "Ravik.GamePlay.ActionEvent.ActionEvent_Sequence",
        ActionEventInfoAttribute(Path::Timing, "Sequence"));
  owned(static_cast<ActionEvent_Switch*>(nullptr), "Ravik.GamePlay.ActionEvent.ActionEvent_Switch",
        ActionEventInfoAttribute(Path::Tool, "Switch"));
  owned(static_cast<ActionEvent_InvokePerDistance*>(nullptr), "Ravik.GamePlay.ActionEvent.ActionEvent_InvokePerDistance",
        ActionEventInfoAttribute(Path::Tool, "InvokePerDistance"));
  owned(static_cast<ActionEvent_Debug_WithCharactetAccess*>(nullptr),
        "Ravik.GamePlay.ActionEvent.ActionEvent_Debug_WithCharactetAccess",
        ActionEventInfoAttribute(Path::Test, "Debug_WithCharactetAccess"));
  ClassRegistry::Register<ActionEvent_Raycast>("Ravik.GamePlay.ActionEvent.ActionEvent_Raycast");
  ActionEventInfoAttribute::Record("Ravik.GamePlay.ActionEvent.ActionEvent_Raycast",
                                   ActionEventInfoAttribute(Path::Tool, "Raycast"));
  ClassRegistry::Register<ActionEvent_Debug>("Ravik.GamePlay.ActionEvent.ActionEvent_Debug");
  ActionEventInfoAttribute::Record("Ravik.GamePlay.ActionEvent.ActionEvent_Debug", ActionEventInfoAttribute(Path::Test, "Debug"));

  // Makes these methods callable by name, next to the normal run. The names are plain strings, so
  // renaming a method in the code does not change what callers have to ask for.
  ClassRegistry::RegisterMethod<ActionEvent_Compose>(
      "ResetChildAction", [](ActionEvent_Compose& e, std::span<const MessageArg>) { e.ResetChildAction(); });
  ClassRegistry::RegisterMethod<ActionEvent_Sequence>(
      "ResetChildAction", [](ActionEvent_Sequence& e, std::span<const MessageArg>) { e.ResetChildAction(); });
  ClassRegistry::RegisterMethod<ActionEvent_Sequence>("Pause",
                                                      [](ActionEvent_Sequence& e, std::span<const MessageArg>) { e.Pause(); });
  ClassRegistry::RegisterMethod<ActionEvent_Sequence>(
      "Finish", [](ActionEvent_Sequence& e, std::span<const MessageArg>) { e.Finish(); });
  ClassRegistry::RegisterMethod<ActionEvent_Switch>("ForceRun",
                                                    [](ActionEvent_Switch& e, std::span<const MessageArg>) { e.ForceRun(); });
}

}  // namespace Ravik::GamePlay
