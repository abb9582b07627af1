/*
 * Writes objects as JSON or debug text and fills them from JSON, by binding an object to its field
 * visitor and handing that to FieldJson. Plain objects come with their visit function, while
 * registered classes and components have theirs looked up, and the lookup can fail. Both reading
 * routes meet in Read.
 */
#include "engine/templates/Fields.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/templates/FieldJson.h"

namespace Engine::Fields {

namespace {
// The visitor keeps a bare pointer, so it must not outlive the object.
FieldJson::VisitFn Bind(void* object, VisitErased visit) {
  return [object, visit](FieldSink& sink) { visit(object, sink); };
}

void Read(const FieldJson::VisitFn& visit, const JSONNode& node, GameObject* root, std::vector<std::string>* problems) {
  FieldJson::ReadContext ctx;
  ctx.root = root;
  // Messages are appended, so entries already in the list stay; without a list the callback stays
  // empty and nothing is reported.
  if (problems) ctx.report = [problems](const std::string& p) { problems->push_back(p); };
  FieldJson::ReadFields(node.ToJson(), visit, ctx);
}
}  // namespace

JSONNode ToJsonErased(void* object, VisitErased visit, const GameObject* root) {
  FieldJson::WriteContext ctx;
  ctx.root = root;
  return JSONNode::FromJson(FieldJson::WriteFields(Bind(object, visit), ctx));
}

void FromJsonErased(void* object, VisitErased visit, const JSONNode& node, GameObject* root,
                    std::vector<std::string>* problems) {
  Read(Bind(object, visit), node, root, problems);
}

std::string ToDebugStringErased(void* object, VisitErased visit) { return FieldJson::DebugString(Bind(object, visit)); }

bool RegisteredFromJsonErased(void* mostDerived, std::type_index type, const JSONNode& node, GameObject* root,
                              std::vector<std::string>* problems) {
  // The hook takes an untyped pointer, so mostDerived must be the address of the object whose
  // class is type.
  const ClassInfo* info = ClassRegistry::Find(type);
  if (!info || !info->visitFields) return false;
  FromJsonErased(mostDerived, info->visitFields, node, root, problems);
  return true;
}

JSONNode ComponentToJson(const Component& component, const GameObject* root) {
  FieldJson::WriteContext ctx;
  ctx.root = root;
  return JSONNode::FromJson(FieldJson::WriteFields(FieldJson::ComponentVisitor(const_cast<Component&>(component)), ctx));
}

bool ComponentFromJson(Component& component, const JSONNode& node, GameObject* root, std::vector<std::string>* problems) {
  auto visit = FieldJson::ComponentVisitor(component);
  // An empty visitor ends the call before any field is touched.
  if (!visit) return false;
  Read(visit, node, root, problems);
  return true;
}

std::string ComponentDebugString(const Component& component) {
  return FieldJson::DebugString(FieldJson::ComponentVisitor(const_cast<Component&>(component)));
}

}  // namespace Engine::Fields
