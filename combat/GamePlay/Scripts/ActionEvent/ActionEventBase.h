#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {

class ActionEventBase;
class CharacterBase;
class SkillControlBase;

// The action events one binding call gathered, in binding order. Containers keep the very list
// they were bound into, so it goes on growing while that binding continues.
using ActionEventList = std::vector<Engine::Ref<ActionEventBase>>;
using SharedActionEventList = std::shared_ptr<ActionEventList>;

// A gate of an action event. Binding writes the owner into `character`; an event that was never
// bound finds the character above the condition at its first evaluation (SetupOwner).
class ActionEventConditionBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<ActionEventConditionBase, Engine::Component>;
  Engine::Ref<ActionEventBase> ownerActionEvent;
  Engine::Ref<CharacterBase> character;

  // One-time preparation (hashing a name), before the first check.
  virtual void Setup() {}
  virtual bool CheckIsValid() { return true; }

  void SetupOwner(ActionEventBase* ev);
  void SetupCharacter(CharacterBase* owner);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Base of the action-event components that skills, animations, buffs and rig callbacks fire.
// Lists call "RunAction": it runs RunActionCore when every condition holds.
class ActionEventBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<ActionEventBase, Engine::Component>;
  std::vector<Engine::Ref<ActionEventConditionBase>> conditionList;
  bool conditionInited = false;

  void RunAction();
  // Sets the conditions up on the first call, then asks them in order, stopping at the first
  // that fails. An empty or destroyed entry counts as holding (one warning per event).
  bool IsConditionValid();
  void SetupConditions();

  virtual void RunActionCore() {}
  // Undoes or stops what the event started; owners call it when they reset.
  virtual void ResetAction() {}

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("conditionList", conditionList);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  bool warnedEmptyCondition_ = false;
};

// An action event that acts for a character and one of its skills.
class ISkillControlActionEvent {
 public:
  virtual ~ISkillControlActionEvent() = default;
  virtual CharacterBase* OwnerCharacter() const = 0;
  // The owner's skill control of the bound skill; none outside a skill.
  virtual SkillControlBase* OwnerSkillControl() const { return nullptr; }
  virtual void SetOwnerCharacter(CharacterBase*) {}
  virtual void SetOwnerSkillControl(SkillControlBase*) {}
  // `childList` is the binding's result list under construction: it already holds this event
  // and every event gathered before it; containers append their nested events to it.
  virtual void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) = 0;
};

// The usual owner side: stores the character and its skill control of `skillID` (none for -1 or
// an unknown id).
class OwnedActionEvent : public ActionEventBase, public ISkillControlActionEvent {
 public:
  using Extends = Engine::Extends<OwnedActionEvent, ActionEventBase>;
  Engine::Ref<CharacterBase> character;
  Engine::Ref<SkillControlBase> skillControl;

  CharacterBase* OwnerCharacter() const override { return character.get(); }
  SkillControlBase* OwnerSkillControl() const override { return skillControl.get(); }
  void SetOwnerCharacter(CharacterBase* owner) override;
  void SetOwnerSkillControl(SkillControlBase* control) override;
  void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) override;
};

// Where the editor's component menu lists an action-event class: the parts joined by "/".
struct ActionEventInfoAttribute {
  std::string path;

  ActionEventInfoAttribute() = default;
  template <class... Parts>
  explicit ActionEventInfoAttribute(std::string_view first, Parts... rest) : path(first) {
    ((path += "/", path += std::string_view(rest)), ...);
  }

  // The menu path recorded for a registered class; empty when it has none.
  static std::string_view Of(std::string_view fullClassName);
  static void Record(std::string_view fullClassName, ActionEventInfoAttribute info);
};

// The menu categories.
namespace Path {
inline constexpr const char* Animator = "Animator";
inline constexpr const char* Movement = "Movement";
inline constexpr const char* Drag = "Drag";
inline constexpr const char* Swipe = "Swipe";
inline constexpr const char* SkillSystem = "SkillSystem";
inline constexpr const char* Projectile = "Projectile";
inline constexpr const char* CharacterControl = "CharacterControl";
inline constexpr const char* Tool = "Tool";
inline constexpr const char* Transform = "Transform";
inline constexpr const char* ComponentControl = "ComponentControl";
inline constexpr const char* Test = "Test";
inline constexpr const char* Buff = "Buff";
inline constexpr const char* AccumulateStatus = "AccumulateStatus";
inline constexpr const char* Camera = "Camera";
inline constexpr const char* FX = "FX";
inline constexpr const char* Timing = "Timing";
inline constexpr const char* Audio = "Audio";
inline constexpr const char* System = "System";
}  // namespace Path

}  // namespace Ravik::GamePlay
