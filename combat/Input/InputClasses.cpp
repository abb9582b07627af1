#include "combat/Input/ButtonEventChecker.h"
#include "combat/Input/InputController.h"
#include "combat/Input/JoyStickControl.h"
#include "engine/core/ClassRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace Ravik::InputSystem {

void RegisterInputClasses() {
  using Engine::ClassRegistry;
  using Engine::Component;
  ClassRegistry::Register<InputController, Component>("Ravik.InputSystem.InputController");
  ClassRegistry::Register<ButtonEventChecker, Component>("Ravik.ButtonEventChecker");
  ClassRegistry::Register<JoyStickControl, Component>("Ravik.InputSystem.JoyStickControl");
  ClassRegistry::Register<JoyStickControl_DragArrow, JoyStickControl, Component>(
      "Ravik.InputSystem.JoyStickControl_DragArrow");
}

}  // namespace Ravik::InputSystem
