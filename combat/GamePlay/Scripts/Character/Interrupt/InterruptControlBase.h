#pragma once
#include "engine/core/BlockPool.h"
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Scripts/Character/CharacterParams.h"
#include "combat/GamePlay/Scripts/Character/ControlCondition.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Extends.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Ravik::GamePlay {

class CharacterBase;

// A state laid on a character from outside its control (blow-off, stagger, death). Kinds are
// registered classes of the namespace "Ravik.GamePlay.Character.Interrupt", keyed by short name.
class InterruptControlBase {
 public:
  using Extends = Engine::Root<InterruptControlBase>;
  static constexpr std::string_view Namespace = "Ravik.GamePlay.Character.Interrupt";

  virtual ~InterruptControlBase() = default;
  // Interrupts come and go with hits: their storage is pooled.
  static void* operator new(std::size_t size) { return Engine::BlockPool::Take(size); }
  static void operator delete(void* p, std::size_t size) noexcept { Engine::BlockPool::Give(p, size); }

  Engine::Ref<CharacterBase> character;
  ControlCondition myControlCondition;
  // The key the character holds it under (its short class name).
  std::string key;

  // Stores the owner, takes a copy of its default condition, sets this kind's switches, then
  // reports the trigger to the battle system and to the owner's listeners of this kind.
  void _Setup(CharacterBase* owner);
  // Reports the reset to the battle system and the owner's listeners, then OnReset.
  void Reset();

  virtual void SetupControlCondition() {}
  virtual void OnSetup(const ObjectParams& parameters) {}
  virtual void OnLateSetup(const ObjectParams& parameters) {}
  virtual void OnReset() {}
  virtual void OnUpdate() {}
  // Whether a new interrupt of this key may replace this one; the base refuses.
  virtual bool OnOverride(const ObjectParams& parameters) { return false; }

  // Short names of every registered interrupt kind (for authoring tools).
  static std::vector<std::string> GetAllInterruptControlInAssembly();

 protected:
  // Counts `time` down by the frame's time; true once it has run out (a negative start never does).
  static bool CountDown(float& time);
  // Queues the removal of this interrupt at the end of the owner's update.
  void QueueSelfRemoval();
  // The float parameter at `index`; a missing or wrong-kind one logs a warning naming this kind
  // and reads `fallback`.
  float ReadFloat(const ObjectParams& parameters, size_t index, float fallback, const char* what) const;
};

namespace Character::Interrupt {

// A knock into the air along a direction; it ends on the rise animation's event.
class BlowOff : public InterruptControlBase {
 public:
  using Extends = Engine::Extends<BlowOff, InterruptControlBase>;
  enum class CancelType { Off = 0, Tap = 1, Drag = 2 };

  float blowingLastTime = 0;
  bool cancelReady = false;
  bool isRisingUp = false;
  static int BlowOffStartHash();

  void SetupControlCondition() override;
  // Parameters: blow distance (signed), blow time, push direction.
  void OnSetup(const ObjectParams& parameters) override;
  void OnLateSetup(const ObjectParams& parameters) override;
  void OnReset() override;
  void OnUpdate() override;
  bool OnOverride(const ObjectParams& parameters) override;

  void ReadyCancel();
  void Cancel();
  void ForceEnd();
  void ForceEnd(float scaler);
  void OnRiseAnimationEnd();
};

// A short loss of control; a new stagger restarts it.
class Stagger : public InterruptControlBase {
 public:
  using Extends = Engine::Extends<Stagger, InterruptControlBase>;
  float staggerLastTime = 0;

  void SetupControlCondition() override;
  // Parameter: stagger time.
  void OnSetup(const ObjectParams& parameters) override;
  void OnUpdate() override;
  bool OnOverride(const ObjectParams& parameters) override;
};

// The posture is broken: no control, no own hit boxes; the break buffs while it lasts.
class PostureBreak : public InterruptControlBase {
 public:
  using Extends = Engine::Extends<PostureBreak, InterruptControlBase>;
  float lastTime = 0;

  void SetupControlCondition() override;
  // Parameter: break time.
  void OnSetup(const ObjectParams& parameters) override;
  void OnReset() override;
  void OnUpdate() override;
};

// A finisher holds its victim: no control, no own hit boxes; the finisher plays the animation.
class PostureBreakExtend : public InterruptControlBase {
 public:
  using Extends = Engine::Extends<PostureBreakExtend, InterruptControlBase>;
  float lastTime = 0;

  void SetupControlCondition() override;
  // Parameter: hold time.
  void OnSetup(const ObjectParams& parameters) override;
  void OnReset() override;
  void OnUpdate() override;
};

// A hold after a counter attack, available by name.
class CounterAttackExtend : public InterruptControlBase {
 public:
  using Extends = Engine::Extends<CounterAttackExtend, InterruptControlBase>;
  float lastTime = 0;

  void SetupControlCondition() override;
  // Parameter: hold time.
  void OnSetup(const ObjectParams& parameters) override;
  void OnReset() override;
  void OnUpdate() override;
};

// Runs about at random around where it started until removed.
class Fear : public InterruptControlBase {
 public:
  using Extends = Engine::Extends<Fear, InterruptControlBase>;
  Engine::Vector3 startPoint;
  float radius = 5;
  float pointTryTime = 2.5f;
  float pointArriveDetectRange = 0.05f;
  float speed = 3;
  Engine::Vector3 currentTargetPoint;
  bool currentPointAFinished = true;
  float pointTime = 0;

  void SetupControlCondition() override { myControlCondition.disableControl = true; }
  void OnSetup(const ObjectParams& parameters) override;
  void OnUpdate() override;
  void OnReset() override;
};

// No control until removed.
class Stun : public InterruptControlBase {
 public:
  using Extends = Engine::Extends<Stun, InterruptControlBase>;
  void SetupControlCondition() override { myControlCondition.disableControl = true; }
};

// Death: no control until revival removes it.
class Die : public InterruptControlBase {
 public:
  using Extends = Engine::Extends<Die, InterruptControlBase>;
  void SetupControlCondition() override { myControlCondition.disableControl = true; }
  void OnSetup(const ObjectParams& parameters) override;
};

// Registers the interrupt kinds with the class registry.
void RegisterInterruptClasses();

}  // namespace Character::Interrupt
}  // namespace Ravik::GamePlay

namespace Engine {
template <>
struct EnumNames<Ravik::GamePlay::Character::Interrupt::BlowOff::CancelType> {
  using E = Ravik::GamePlay::Character::Interrupt::BlowOff::CancelType;
  static constexpr std::pair<E, std::string_view> entries[] = {{E::Off, "Off"}, {E::Tap, "Tap"}, {E::Drag, "Drag"}};
};
}  // namespace Engine
