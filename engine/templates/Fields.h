#pragma once
// The field serialiser: any object with a field list (VisitFields) as JSON keyed by field
// name, both ways, and as debug text.
//
// Value forms (written as on the left, also read as on the right):
//   bool, integers, float, double     JSON booleans and numbers (numbers also from text)
//   std::string                       text
//   enums                             the value's name when EnumNames is specialised, else the number
//   Vector2/3/4, Vector2Int/3Int      [x, y, ...]                 {"x": .., "y": ..}
//   Quaternion                        {"x", "y", "z", "w"}        [x, y, z] as Euler degrees
//   Color                             [r, g, b, a]                [r, g, b], {"r", ...}, "#RRGGBB", "#RRGGBBAA"
//   Rect                              {"x", "y", "width", "height"}  [x, y, width, height]
//   Bounds                            {"center": [..], "size": [..]}  {"center", "extents"}
//   std::vector<T>                    [..]                        null: empty
//   nested structs with VisitFields   {..}
//   Ref<GameObject>, Ref<Component>   a path from `root` ("Body/Head", "Body/Head:Class.Name"), null
//   EventList                         [{"target", "component", "method", "args": [..]}]
// Without a `root`, references and event targets are written as null / their authored paths
// and not resolved when read.
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/json/JSONNode.h"
#include "engine/templates/FieldType.h"

namespace Engine {

class Component;
class GameObject;

namespace Fields {

// Erased forms (the templates below call these).
using VisitErased = void (*)(void* object, FieldSink& sink);
JSONNode ToJsonErased(void* object, VisitErased visit, const GameObject* root);
void FromJsonErased(void* object, VisitErased visit, const JSONNode& node, GameObject* root,
                    std::vector<std::string>* problems);
std::string ToDebugStringErased(void* object, VisitErased visit);

template <class T>
void VisitThunk(void* object, FieldSink& sink) {
  VisitFieldsErased(*static_cast<T*>(object), sink);
}

// The object's fields as a JSON object keyed by field name.
template <class T>
JSONNode ToJson(const T& object, const GameObject* root = nullptr) {
  return ToJsonErased(const_cast<T*>(&object), &VisitThunk<T>, root);
}

// Reads the keys of `node` that name fields; other keys are ignored, fields without a key keep
// their value. Unknown keys and unreadable values are listed in `problems` when given.
template <class T>
void FromJson(T& object, const JSONNode& node, GameObject* root = nullptr,
              std::vector<std::string>* problems = nullptr) {
  FromJsonErased(&object, &VisitThunk<T>, node, root, problems);
}

// A copy made through the field list (what the fields hold; nothing else).
template <class T>
T DeepCopy(const T& object) {
  T copy{};
  FromJson(copy, ToJson(object));
  return copy;
}

// "name = value" lines; nested structs indented.
template <class T>
std::string ToDebugString(const T& object) {
  return ToDebugStringErased(const_cast<T*>(&object), &VisitThunk<T>);
}

// Instances of any registered class (state behaviours, ...) through that class's registered
// field list; false, and nothing read, when the object's class is not registered.
bool RegisteredFromJsonErased(void* mostDerived, std::type_index type, const JSONNode& node, GameObject* root,
                              std::vector<std::string>* problems);
template <class B>
bool RegisteredFromJson(B& object, const JSONNode& node, GameObject* root = nullptr,
                        std::vector<std::string>* problems = nullptr) {
  static_assert(std::is_polymorphic_v<B>, "the field list is found by the object's dynamic class");
  return RegisteredFromJsonErased(dynamic_cast<void*>(&object), std::type_index(typeid(object)), node, root, problems);
}

// Components through their class's registered field list (empty JSON / false / "" when the
// component's class is not registered).
JSONNode ComponentToJson(const Component& component, const GameObject* root = nullptr);
bool ComponentFromJson(Component& component, const JSONNode& node, GameObject* root = nullptr,
                       std::vector<std::string>* problems = nullptr);
std::string ComponentDebugString(const Component& component);

}  // namespace Fields
}  // namespace Engine
