#pragma once
#include <memory>
#include <string>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"

namespace Engine {
class CameraImpulseSource;
class CameraTargetGroup;
class VirtualCamera;
struct HapticClip;
}  // namespace Engine

namespace Ravik::GamePlay {

class DamageInfo;

// A shake from the impulse source with its own force.
class ActionEvent_CameraShake : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_CameraShake, ActionEventBase>;
  Engine::Ref<Engine::CameraImpulseSource> impluseSource;

  void RunActionCore() override;
  // The editor's reset: an impulse source of its own.
  void EditorReset();

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("impluseSource", impluseSource);
  }
};

// A shake scaled by a hit's strength: force min(strength, maxShake) x 100, 0 for a negative one.
class ActionEvent_CameraShake_Project : public ActionEvent_CameraShake {
 public:
  using Extends = Engine::Extends<ActionEvent_CameraShake_Project, ActionEvent_CameraShake>;
  float maxShake = 0.3f;

  void RunAction(const DamageInfo* damageInfo);
  void ImpluseShake(float shake);

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_CameraShake::VisitFields(v);
    v("maxShake", maxShake);
  }
};

// Stops every running shake.
class ActionEvent_CameraShakeCanceler : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_CameraShakeCanceler, ActionEventBase>;
  void RunActionCore() override;
};

// Makes a stand-alone virtual camera follow and look at a character's centre.
class ActionEvent_SetCameraFollow : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_SetCameraFollow, ActionEventBase>;
  Engine::Ref<Engine::VirtualCamera> virtualCamera;
  void RunAction(CharacterBase* characterBase);

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("virtualCamera", virtualCamera);
  }
};

// Frames the player (weight 50) and a character (weight 1) in a camera target group.
class ActionEvent_TargetGroupFollow : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_TargetGroupFollow, ActionEventBase>;
  Engine::Ref<Engine::CameraTargetGroup> targetGroup;
  void RunAction(CharacterBase* characterBase);

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("targetGroup", targetGroup);
  }
};

// Vibration by a hit's strength: a = strength x 10; above 1 the clip, else a pulse of amplitude
// min(4a + 0.3, 1) and frequency max(0.5 - 0.5a, 0.1).
class ActionEvent_Haptics : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_Haptics, ActionEventBase>;
  static bool VibrationEnable;
  std::string hapticClip;  // the clip's resource path

  void ImpluseShake(const DamageInfo* damageInfo);
  void ImpluseShake(float strength);
  void PlayHapticClip();

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("hapticClip", hapticClip);
  }

 private:
  const Engine::HapticClip* Clip();
  std::shared_ptr<const Engine::HapticClip> clip_;
  bool clipLoaded_ = false;
};

void RegisterCameraShakeActionEventClasses();

}  // namespace Ravik::GamePlay
