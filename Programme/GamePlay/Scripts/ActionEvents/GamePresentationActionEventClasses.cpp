/*
 * Gathers the camera and battle view registrations behind one call, so that callers need not
 * include either event header.
 */
#include "Programme/GamePlay/Scripts/ActionEvents/GamePresentationActionEventClasses.h"

#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_BattleView.h"
#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_Camera.h"

namespace Ravik::GamePlay {

void RegisterGamePresentationActionEventClasses() {
  RegisterCameraActionEventClasses();
  RegisterBattleViewActionEventClasses();
}

}  // namespace Ravik::GamePlay
