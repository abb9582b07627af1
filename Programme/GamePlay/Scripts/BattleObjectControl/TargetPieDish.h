#pragma once
#include <optional>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Presentation/TargetIndicators.h"
#include "engine/math/Color.h"
#include "engine/tween/Tween.h"

namespace Engine {
class SpriteRenderer;
}

namespace Ravik::GamePlay {

class OrbitCameraController;

// The dish variant of the target pie: a ground sprite toward the enemy that flashes through its
// colours while the enemy attacks, and fades out near the camera's view direction.
class TargetPieDish : public TargetPieBase {
 public:
  using Extends = Engine::Extends<TargetPieDish, TargetPieBase>;
  Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
  std::string DangerSprite;
  std::string NormalSprite;
  std::vector<Engine::Color> ShinyColors;
  float flashingSpeed = 0.3f;
  Engine::Sequence shakeTweener;
  float startHidingAngle = 70;
  bool dangerAlwaysShow = true;
  Engine::Ref<class OrbitCameraController> _orbitCameraController;
  std::optional<bool> isOn;

  // The cached orbit controller, else the battle camera system's when it is one.
  class OrbitCameraController* OrbitCameraController();

  void SwitchAttackPhase(bool toOn) override;
  void OnPositionUpdate(const TrackInfo& trackInfo) override;

  template <class V>
  void VisitFields(V& v) {
    TargetPieBase::VisitFields(v);
    v("spriteRenderer", spriteRenderer);
    v("DangerSprite", DangerSprite);
    v("NormalSprite", NormalSprite);
    v("ShinyColors", ShinyColors);
    v("flashingSpeed", flashingSpeed);
    v("startHidingAngle", startHidingAngle);
    v("dangerAlwaysShow", dangerAlwaysShow);
  }
};

void RegisterTargetPieDishClasses();

}  // namespace Ravik::GamePlay
