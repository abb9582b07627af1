#pragma once
// JSON reading and writing of field lists (the engine's own use; others call Fields.h).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/templates/FieldType.h"

namespace Engine {

class Component;
class GameObject;
struct ClassInfo;

namespace FieldJson {

using Json = nlohmann::ordered_json;
using VisitFn = std::function<void(FieldSink&)>;

// A reference read before its target exists (templates resolve them once the tree is built).
struct PendingRef {
  void* field;
  const FieldType* type;
  std::string path;
  std::string fieldName;
};

struct ReadContext {
  // Paths resolve under this root at once, unless `deferredRefs` collects them.
  GameObject* root = nullptr;
  std::vector<PendingRef>* deferredRefs = nullptr;
  std::vector<EventList*>* deferredEvents = nullptr;
  // Live objects outside the copied tree, referred to as {"$external": index} (copies only).
  const std::vector<Ref<Object>>* externals = nullptr;
  // Unknown keys and unreadable values; null reports nothing.
  std::function<void(const std::string&)> report;
};

struct WriteContext {
  // References inside this tree are written as paths; others as null, or collected in
  // `externals` when it is given.
  const GameObject* root = nullptr;
  std::vector<Ref<Object>>* externals = nullptr;
};

// Reads the members of `object` into the fields `visit` lists. `prefix` names the enclosing
// field in messages ("stats." for a nested struct).
void ReadFields(const Json& object, const VisitFn& visit, ReadContext& ctx, const std::string& prefix = {});
void ReadValue(const Json& value, void* field, const FieldType& type, ReadContext& ctx, const std::string& name);
Json WriteFields(const VisitFn& visit, WriteContext& ctx);
Json WriteValue(const void* field, const FieldType& type, WriteContext& ctx);

// Points a reference field at `target` (a GameObject or component found by its path); false
// when the target is missing or of another type.
bool AssignRef(void* field, const FieldType& type, GameObject* root, const std::string& path);

// Event lists in JSON: [{"target": "Body", "component": "X.Y", "method": "M", "args": [...]}];
// arguments are booleans, integers, floats, texts or {"object": "path"}.
void ReadEventList(const Json& value, EventList& list, ReadContext& ctx, const std::string& name);
Json WriteEventList(const EventList& list, WriteContext& ctx);

// "name = value" lines, nested structs indented.
std::string DebugString(const VisitFn& visit, int indent = 0);

// Field lists of registered components.
VisitFn ComponentVisitor(Component& component);

}  // namespace FieldJson
}  // namespace Engine
