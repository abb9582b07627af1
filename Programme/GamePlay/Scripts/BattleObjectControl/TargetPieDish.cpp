/*
 * Switches a ground sprite between a normal and a danger look, and fades it by its angle to the
 * running camera. SwitchAttackPhase starts or kills the colour flash, and OnPositionUpdate sets
 * the fade; both write the sprite's colour, so isOn tells the second when to leave it to the
 * flash.
 */
#include "Programme/GamePlay/Scripts/BattleObjectControl/TargetPieDish.h"

#include <algorithm>
#include <cmath>

#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/VirtualCamera.h"

namespace Ravik::GamePlay {

class OrbitCameraController* TargetPieDish::OrbitCameraController() {
  // A lookup that finds no orbit controller caches nothing, so the next call tries again.
  if (_orbitCameraController) return _orbitCameraController.get();
  GamePlaySystem* sys = GamePlaySystem::GetInstance();
  CameraSystem* cs = sys ? sys->cameraSystem() : nullptr;
  if (cs) _orbitCameraController = dynamic_cast<class OrbitCameraController*>(cs->cameraController.get());
  return _orbitCameraController.get();
}

void TargetPieDish::SwitchAttackPhase(bool toOn) {
  // isOn starts unset, so the first call takes effect even when it passes false.
  if (isOn && *isOn == toOn) return;
  isOn = toOn;
  if (!spriteRenderer) return;
  if (toOn) {
    spriteRenderer->sprite = DangerSprite;
    spriteRenderer->sortingOrder = 1;
    shakeTweener.Kill();
    shakeTweener = Engine::Sequence::Create();
    Engine::SpriteRenderer* sprite = spriteRenderer.get();
    // One tween per colour, each starting from the colour then shown; three colours at 0.3 make a
    // loop of 0.9 seconds.
    for (const Engine::Color& c : ShinyColors)
      shakeTweener.Append(Engine::Tween::To([sprite] { return sprite->color; },
                                            [sprite](Engine::Color v) { sprite->color = v; }, c, flashingSpeed)
                              .SetTarget(sprite));
    shakeTweener.SetLoops(-1).SetTarget(spriteRenderer.get()).Play();
  } else {
    spriteRenderer->sprite = NormalSprite;
    spriteRenderer->sortingOrder = 0;
    shakeTweener.Kill();
  }
}

void TargetPieDish::OnPositionUpdate(const TrackInfo& trackInfo) {
  TargetPieBase::OnPositionUpdate(trackInfo);
  class OrbitCameraController* orbit = OrbitCameraController();
  Engine::VirtualCamera* running = orbit ? orbit->GetCurrentRunningCamera() : nullptr;
  if (!running || !spriteRenderer) return;
  // Wraps the yaw difference into -180 to 180: 350 against 10 gives 340, then -20.
  float a = std::fmod(transform()->eulerAngles().y - running->transform()->eulerAngles().y, 360.0f);
  if (a < 0) a += 360;
  if (a > 180) a -= 360;
  if (dangerAlwaysShow && isOn.value_or(false)) return;
  // The fade spans 20 degrees: with startHidingAngle 70, alpha is 0 up to 70, 0.5 at 80 and 1 from
  // 90.
  if (startHidingAngle > 20)
    spriteRenderer->color = Engine::Color(1, 1, 1, std::clamp((std::fabs(a) - startHidingAngle) / 20.0f, 0.0f, 1.0f));
}

void RegisterTargetPieDishClasses() {
  Engine::ClassRegistry::Register<TargetPieDish>("Ravik.GamePlay.TargetPieDish");
}

}  // namespace Ravik::GamePlay
