/*
 * Binds four input component types to the name strings under which the class registry knows them,
 * so they can be looked up by name rather than by C++ type.
 */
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
  ClassRegistry::Register<InputController>("Ravik.InputSystem.InputController");
  // The key lacks the InputSystem part, unlike the other three.
  ClassRegistry::Register<ButtonEventChecker>("Ravik.ButtonEventChecker");
  ClassRegistry::Register<JoyStickControl>("Ravik.InputSystem.JoyStickControl");
  ClassRegistry::Register<JoyStickControl_DragArrow>("Ravik.InputSystem.JoyStickControl_DragArrow");
}

}  // namespace Ravik::InputSystem
