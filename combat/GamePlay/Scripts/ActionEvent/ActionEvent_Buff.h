#pragma once
#include <string>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "combat/GamePlay/Scripts/Entity/GamePlayEnum.h"

namespace Ravik::GamePlay {

// Adds one stack of a buff to the owner; with removeBuffOnReset the owner's reset takes the
// whole buff away again, every stack of it.
class ActionEvent_AddBuff : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_AddBuff, OwnedActionEvent>;
  std::string buffKey;
  bool removeBuffOnReset = false;

  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("buffKey", buffKey);
    v("removeBuffOnReset", removeBuffOnReset);
  }
};

// Gives a buff to every character of the parties in the mask (players on stage or not, allies,
// enemies, neutrals; scene objects are skipped), with the owner as giver. The reset only takes
// the owner's own buff away; the others keep theirs until it ends by itself.
class ActionEvent_AddBuffToParty : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_AddBuffToParty, OwnedActionEvent>;
  EntityPartyMask targetParty = EntityPartyMask::Nothing;
  std::string buffKey;
  bool removeBuffOnReset = false;

  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("targetParty", targetParty);
    v("buffKey", buffKey);
    v("removeBuffOnReset", removeBuffOnReset);
  }
};

// Takes a buff from the owner: the whole buff, or every member when the key names a group.
class ActionEvent_RemoveBuff : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_RemoveBuff, OwnedActionEvent>;
  std::string buffKey;
  bool DebugLog = false;  // writes "Remove Buff: <key>" to the error log

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("buffKey", buffKey);
    v("DebugLog", DebugLog);
  }
};

class ActionEvent_RemoveInterrupt : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_RemoveInterrupt, OwnedActionEvent>;
  std::string interruptKey;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("interruptKey", interruptKey);
  }
};

// The fields of the four gauge events: which gauge and by how much.
class ActionEvent_AccumulateStatusChange : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_AccumulateStatusChange, OwnedActionEvent>;
  std::string accumulateStatusKey;
  int value = 10;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("accumulateStatusKey", accumulateStatusKey);
    v("value", value);
  }

 protected:
  // The victim of the bound skill's last hit while it lives; none outside a skill.
  CharacterBase* LivingLastVictim() const;
};

// Raises a gauge of the owner by `value`; a key the owner has no gauge for changes nothing.
class ActionEvent_IncreaseAccumulateStatus : public ActionEvent_AccumulateStatusChange {
 public:
  using Extends = Engine::Extends<ActionEvent_IncreaseAccumulateStatus, ActionEvent_AccumulateStatusChange>;
  void RunActionCore() override;
};

// Lowers a gauge of the owner by `value` (the gauge's own limits apply).
class ActionEvent_DecreseAccumulateStatus : public ActionEvent_AccumulateStatusChange {
 public:
  using Extends = Engine::Extends<ActionEvent_DecreseAccumulateStatus, ActionEvent_AccumulateStatusChange>;
  void RunActionCore() override;
};

// Raise and lower a gauge of the bound skill's last victim; a dead victim is left alone.
class ActionEvent_IncreaseAccumulateStatus_Victim : public ActionEvent_AccumulateStatusChange {
 public:
  using Extends = Engine::Extends<ActionEvent_IncreaseAccumulateStatus_Victim, ActionEvent_AccumulateStatusChange>;
  void RunActionCore() override;
};

class ActionEvent_DecreaseAccumulateStatus_Victim : public ActionEvent_AccumulateStatusChange {
 public:
  using Extends = Engine::Extends<ActionEvent_DecreaseAccumulateStatus_Victim, ActionEvent_AccumulateStatusChange>;
  void RunActionCore() override;
};

void RegisterBuffActionEventClasses();

}  // namespace Ravik::GamePlay
