#pragma once
#include <map>
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/math/Math.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

// The reaction of one push level of a guard.
struct PushLevelEvent {
  int targetPushLevel = 0;  // 0 to 3
  // Share of the predicted damage that still gets through; 0 or less: none is applied.
  float damageScaler = 0;
  Engine::EventList callbackList;

  std::vector<ActionEventBase*> Init(CharacterBase* character, int skillID);

  template <class V>
  void VisitFields(V& v) {
    v("targetPushLevel", targetPushLevel);
    v("damageScaler", damageScaler);
    v("callbackList", callbackList);
  }
};

// The reaction of a guard skill to the hit its guard buff recorded on the character: the blow's
// side for the animator, the lists of every guard, of a just guard and of the push level, the
// damage that still gets through, posture back to the striker for tagged attacks, and the aim.
class ActionEvent_Guard : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_Guard, OwnedActionEvent>;
  static constexpr int MaxPushLevel = 3;
  static constexpr const char* ExtraPostureDamageTag = "ExtraPostureDamage";

  Engine::EventList allGuardEvent;
  std::vector<PushLevelEvent> pushLevelEventList;
  Engine::EventList justGuardEvent;
  bool justGuardBypassPushLevelCallback = false;
  bool allUseLevelZero = false;
  bool targetAttackTarget = false;

  // Built from the list at binding; a level listed twice keeps its first entry.
  std::map<int, size_t> pushLevelEventDict;  // level -> index in pushLevelEventList

  void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) override;
  void RunActionCore() override;

  // The push level after a just-guard adjustment.
  static int AdjustedPushLevel(int level, int adjust);
  // The blow's direction in the camera's flat frame, normalised; (0, 0) for a vertical blow or
  // without a camera.
  static Engine::Vector2 BlowDirection(const Engine::Vector3& cameraForward, const Engine::Vector3& blow);

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("allGuardEvent", allGuardEvent);
    v("pushLevelEventList", pushLevelEventList);
    v("justGuardEvent", justGuardEvent);
    v("justGuardBypassPushLevelCallback", justGuardBypassPushLevelCallback);
    v("allUseLevelZero", allUseLevelZero);
    v("targetAttackTarget", targetAttackTarget);
  }
};

void RegisterGuardActionEventClasses();

}  // namespace Ravik::GamePlay
