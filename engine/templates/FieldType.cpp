/*
 * Defines the downcasts that need the complete object classes; a null or mismatched object gives
 * null.
 */
#include "engine/templates/FieldType.h"

#include "engine/core/GameObject.h"

namespace Engine::FieldDetail {

GameObject* AsGameObject(Object* object) { return dynamic_cast<GameObject*>(object); }
Component* AsComponent(Object* object) { return dynamic_cast<Component*>(object); }

}  // namespace Engine::FieldDetail
