#include "engine/templates/Templates.h"

#include <set>
#include <typeindex>

#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/Assets.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/json/NumberText.h"
#include "engine/templates/EventList.h"
#include "engine/templates/FieldJson.h"
#include "engine/templates/TemplateData.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

using TemplateDetail::ComponentDef;
using TemplateDetail::Json;
using TemplateDetail::NodeDef;
using TemplateDetail::TemplateData;
using TemplateDetail::TransformDef;

namespace {

void WarnAt(const std::string& address, const std::string& where, const std::string& what) {
  Log::Warning("Template \"" + address + "\", object \"" + where + "\": " + what);
}

struct PendingRef {
  FieldJson::PendingRef ref;
  GameObject* scope;
  const TemplateData* owner;
  const ComponentDef* def;
  std::string where;
};
struct PendingEvents {
  EventList* list;
  GameObject* scope;
  const TemplateData* owner;
  const ComponentDef* def;
  std::string where;
};

struct Build {
  World& world;
  std::vector<PendingRef> refs;
  std::vector<PendingEvents> events;
  std::vector<FieldJson::PendingRef> scratchRefs;
  std::vector<EventList*> scratchEvents;
};

// The placeholder of a nested template, with the template it belongs to and that template's root.
struct Override {
  const NodeDef* def = nullptr;
  const TemplateData* owner = nullptr;
  GameObject* scope = nullptr;
};

void ApplyTransform(Transform& t, const TransformDef& s) {
  if (s.rotation) t.SetLocalRotation(*s.rotation);
  if (s.scale) t.SetLocalScale(*s.scale);
  if (t.IsRectTransform()) {
    auto& r = static_cast<RectTransform&>(t);
    if (s.anchorMin) r.SetAnchorMin(*s.anchorMin);
    if (s.anchorMax) r.SetAnchorMax(*s.anchorMax);
    if (s.pivot) r.SetPivot(*s.pivot);
    if (s.sizeDelta) r.SetSizeDelta(*s.sizeDelta);
  }
  if (s.position) t.SetLocalPosition(*s.position);
  if (s.anchoredPosition && t.IsRectTransform()) static_cast<RectTransform&>(t).SetAnchoredPosition(*s.anchoredPosition);
}

void AddComponents(GameObject& go, const std::vector<ComponentDef>& defs, const TemplateData& owner, Build& b,
                   GameObject* scope, const std::string& where) {
  for (const ComponentDef& def : defs) {
    if (!def.info) continue;  // reported when parsed
    Component* c = def.info->addTo(go);
    if (!c) continue;
    if (!def.enabled) c->SetEnabled(false);
    if (def.fields.empty()) continue;
    FieldJson::ReadContext ctx;
    ctx.deferredRefs = &b.scratchRefs;
    ctx.deferredEvents = &b.scratchEvents;
    ctx.externals = &owner.externals;
    if (!def.fieldsReported) {
      ctx.report = [&](const std::string& what) {
        WarnAt(owner.address, where, "component \"" + def.type + "\": " + what);
      };
    }
    b.scratchRefs.clear();
    b.scratchEvents.clear();
    FieldJson::ReadFields(def.fields, FieldJson::ComponentVisitor(*c), ctx);
    def.fieldsReported = true;
    for (auto& r : b.scratchRefs) b.refs.push_back({std::move(r), scope, &owner, &def, where});
    for (EventList* e : b.scratchEvents) b.events.push_back({e, scope, &owner, &def, where});
  }
}

// Builds one object and its subtree under `parent`. `scope` is the object the owner template's
// paths start from (null: this object). `overs` are the placeholders of nested templates that
// this object is the root of, outermost first. The tree's root is made inactive at once; its
// own active flag goes to `rootActive`.
GameObject* BuildNode(const NodeDef& def, const std::vector<Override>& overs, Transform* parent,
                      const TemplateData& owner, GameObject* scope, const std::string& parentPath, Build& b,
                      bool isRoot, bool* rootActive) {
  if (def.nested) {
    std::vector<Override> more = overs;
    more.push_back(Override{&def, &owner, scope});
    const TemplateData& inner = def.nested->data();
    return BuildNode(inner.roots.front(), more, parent, inner, nullptr, parentPath, b, isRoot, rootActive);
  }
  // Overrides apply from the innermost placeholder out, so the outermost one has the last word.
  std::string name = def.name.value_or("GameObject");
  bool active = def.active.value_or(true);
  bool rect = def.transform.rect;
  for (auto it = overs.rbegin(); it != overs.rend(); ++it) {
    if (it->def->name) name = *it->def->name;
    if (it->def->active) active = *it->def->active;
    rect = rect || it->def->transform.rect;
  }
  GameObject* go = b.world.CreateGameObject(name, parent, rect ? std::make_unique<RectTransform>() : nullptr);
  if (isRoot) {
    go->SetActive(false);  // nothing wakes before the whole tree is filled in
    *rootActive = active;
  } else if (!active) {
    go->SetActive(false);
  }
  if (!scope) scope = go;
  const std::string where = parentPath.empty() ? name : parentPath + "/" + name;

  if (def.layer) go->SetLayer(*def.layer);
  if (def.tag) go->SetTag(*def.tag);
  ApplyTransform(*go->transform(), def.transform);
  for (auto it = overs.rbegin(); it != overs.rend(); ++it) {
    if (it->def->layer) go->SetLayer(*it->def->layer);
    if (it->def->tag) go->SetTag(*it->def->tag);
    ApplyTransform(*go->transform(), it->def->transform);
  }

  AddComponents(*go, def.components, owner, b, scope, where);
  static const std::vector<Override> none;
  for (const NodeDef& child : def.children) BuildNode(child, none, go->transform(), owner, scope, where, b, false, nullptr);
  for (auto it = overs.rbegin(); it != overs.rend(); ++it) {
    // What an outer template adds to the nested root; its paths start from that template's root.
    GameObject* outerScope = it->scope ? it->scope : go;
    AddComponents(*go, it->def->components, *it->owner, b, outerScope, where);
    for (const NodeDef& child : it->def->children)
      BuildNode(child, none, go->transform(), *it->owner, outerScope, where, b, false, nullptr);
  }
  return go;
}

void ResolveAll(Build& b) {
  for (PendingRef& r : b.refs) {
    if (!FieldJson::AssignRef(r.ref.field, *r.ref.type, r.scope, r.ref.path) && !r.def->refsReported)
      WarnAt(r.owner->address, r.where,
             "component \"" + r.def->type + "\": field \"" + r.ref.fieldName + "\": reference \"" + r.ref.path +
                 "\" not found; left empty");
  }
  for (PendingEvents& e : b.events) {
    std::function<void(const std::string&)> report;
    if (!e.def->refsReported)
      report = [&](const std::string& what) {
        WarnAt(e.owner->address, e.where, "component \"" + e.def->type + "\": " + what);
      };
    e.list->Resolve(e.scope, report);
  }
  for (PendingRef& r : b.refs) r.def->refsReported = true;
  for (PendingEvents& e : b.events) e.def->refsReported = true;
}

GameObject* InstantiateRoot(const TemplateData& data, const NodeDef& root, Transform* parent, bool worldPositionStays,
                            Scene* scene, const Vector3* position, const Quaternion* rotation) {
  World* world = World::Current();
  if (!world) {
    Log::Error("Template \"" + data.address + "\": no world to instantiate into");
    return nullptr;
  }
  Build b{*world, {}, {}, {}, {}};
  bool active = true;
  Transform* buildParent = worldPositionStays ? nullptr : parent;
  GameObject* go = BuildNode(root, {}, buildParent, data, nullptr, "", b, true, &active);
  if (scene && !buildParent) world->MoveGameObjectToScene(go, scene);
  ResolveAll(b);
  if (worldPositionStays && parent) go->transform()->SetParent(parent, true);
  if (position) go->transform()->SetPosition(*position);
  if (rotation) go->transform()->SetRotation(*rotation);
  // Awake may destroy what it belongs to; hand back only what still exists.
  Ref<GameObject> made(go);
  if (active) go->SetActive(true);
  return made.get();
}

// ---------------------------------------------------------------- live objects to templates

Json Vec(const Vector3& v) {
  FieldJson::WriteContext w;
  return FieldJson::WriteValue(&v, FieldTypeOf<Vector3>(), w);
}
Json Vec(const Vector2& v) {
  FieldJson::WriteContext w;
  return FieldJson::WriteValue(&v, FieldTypeOf<Vector2>(), w);
}
Json Rot(const Quaternion& q) {
  FieldJson::WriteContext w;
  return FieldJson::WriteValue(&q, FieldTypeOf<Quaternion>(), w);
}

Json NodeJson(const NodeDef& n) {
  Json j = Json::object();
  if (n.nested) j["template"] = n.nestedAddress;
  if (n.name) j["name"] = *n.name;
  if (n.active) j["active"] = *n.active;
  if (n.layer) j["layer"] = *n.layer;
  if (n.tag) j["tag"] = *n.tag;
  const TransformDef& t = n.transform;
  Json tj = Json::object();
  if (t.position) tj["position"] = Vec(*t.position);
  if (t.rotation) tj["rotation"] = Rot(*t.rotation);
  if (t.scale) tj["scale"] = Vec(*t.scale);
  if (t.rect) tj["rect"] = true;
  if (t.anchorMin) tj["anchorMin"] = Vec(*t.anchorMin);
  if (t.anchorMax) tj["anchorMax"] = Vec(*t.anchorMax);
  if (t.pivot) tj["pivot"] = Vec(*t.pivot);
  if (t.sizeDelta) tj["sizeDelta"] = Vec(*t.sizeDelta);
  if (t.anchoredPosition) tj["anchoredPosition"] = Vec(*t.anchoredPosition);
  if (!tj.empty()) j["transform"] = std::move(tj);
  if (!n.components.empty()) {
    Json cs = Json::array();
    for (const ComponentDef& c : n.components) {
      Json cj = {{"type", c.type}};
      if (!c.enabled) cj["enabled"] = false;
      if (!c.fields.empty()) cj["fields"] = c.fields;
      cs.push_back(std::move(cj));
    }
    j["components"] = std::move(cs);
  }
  if (!n.children.empty()) {
    Json ch = Json::array();
    for (const NodeDef& c : n.children) ch.push_back(NodeJson(c));
    j["children"] = std::move(ch);
  }
  return j;
}

NodeDef FromLive(const GameObject& go, FieldJson::WriteContext& ctx, std::set<std::type_index>& warned,
                  const std::string& address) {
  NodeDef n;
  n.name = go.name();
  n.active = go.activeSelf();
  n.layer = go.layer();
  n.tag = go.tag();
  const Transform* t = go.transform();
  n.transform.position = t->localPosition();
  n.transform.rotation = t->localRotation();
  n.transform.scale = t->localScale();
  if (t->IsRectTransform()) {
    auto* r = static_cast<const RectTransform*>(t);
    n.transform.rect = true;
    n.transform.anchorMin = r->anchorMin();
    n.transform.anchorMax = r->anchorMax();
    n.transform.pivot = r->pivot();
    n.transform.sizeDelta = r->sizeDelta();
  }
  for (const auto& c : go.components()) {
    if (c.get() == t || c->IsDestroyPending()) continue;
    const ClassInfo* info = ClassRegistry::Find(std::type_index(typeid(*c)));
    if (!info || !info->addTo) {
      if (warned.insert(std::type_index(typeid(*c))).second)
        Log::Warning("Copy of \"" + address + "\": component class " + typeid(*c).name() +
                     " is not registered; left out of the copy");
      continue;
    }
    ComponentDef def;
    def.type = info->fullName;
    def.info = info;
    def.enabled = c->enabled();
    def.fields = FieldJson::WriteFields(FieldJson::ComponentVisitor(*c), ctx);
    def.fieldsReported = def.refsReported = false;
    n.components.push_back(std::move(def));
  }
  for (int i = 0; i < t->childCount(); ++i) {
    const GameObject* child = t->GetChild(i)->gameObject();
    if (child->IsDestroyPending()) continue;
    n.children.push_back(FromLive(*child, ctx, warned, address));
  }
  return n;
}

std::shared_ptr<TemplateData> DataFromLive(const GameObject& root, bool keepExternals) {
  auto data = std::make_shared<TemplateData>();
  data->address = "copy of " + root.name();
  data->name = root.name();
  FieldJson::WriteContext ctx;
  ctx.root = &root;
  ctx.externals = keepExternals ? &data->externals : nullptr;
  std::set<std::type_index> warned;
  data->roots.push_back(FromLive(root, ctx, warned, root.name()));
  data->source = NodeJson(data->roots.front());
  return data;
}

void DebugNode(const GameObject& go, int depth, std::string& out) {
  std::string pad(static_cast<size_t>(depth) * 2, ' ');
  out += pad + go.name() + (go.activeSelf() ? "" : " (inactive)") + " layer " + std::to_string(go.layer()) +
         " tag \"" + go.tag() + "\"\n";
  const Transform* t = go.transform();
  Vector3 p = t->localPosition(), e = t->localEulerAngles(), s = t->localScale();
  out += pad + "  [Transform] position (" + FormatFloat(p.x) + ", " + FormatFloat(p.y) + ", " + FormatFloat(p.z) +
         ") rotation (" + FormatFloat(e.x) + ", " + FormatFloat(e.y) + ", " + FormatFloat(e.z) + ") scale (" +
         FormatFloat(s.x) + ", " + FormatFloat(s.y) + ", " + FormatFloat(s.z) + ")\n";
  for (const auto& c : go.components()) {
    if (c.get() == t) continue;
    std::string_view cls = ClassRegistry::NameOf(*c);
    out += pad + "  [" + (cls.empty() ? std::string(typeid(*c).name()) : std::string(cls)) + "]" +
           (c->enabled() ? "" : " (disabled)") + "\n";
    out += FieldJson::DebugString(FieldJson::ComponentVisitor(*c), depth + 2);
  }
  for (int i = 0; i < t->childCount(); ++i) DebugNode(*t->GetChild(i)->gameObject(), depth + 1, out);
}

}  // namespace

// ---------------------------------------------------------------- public

namespace Templates {

GameObject* Instantiate(const ObjectTemplate& objectTemplate, Transform* parent, bool worldPositionStays) {
  const TemplateData& data = objectTemplate.data();
  if (data.roots.empty()) return nullptr;
  return InstantiateRoot(data, data.roots.front(), parent, worldPositionStays, nullptr, nullptr, nullptr);
}

GameObject* Instantiate(const std::shared_ptr<const ObjectTemplate>& objectTemplate, Transform* parent,
                        bool worldPositionStays) {
  return objectTemplate ? Instantiate(*objectTemplate, parent, worldPositionStays) : nullptr;
}

GameObject* Instantiate(const ObjectTemplate& objectTemplate, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  const TemplateData& data = objectTemplate.data();
  if (data.roots.empty()) return nullptr;
  return InstantiateRoot(data, data.roots.front(), parent, false, nullptr, &position, &rotation);
}

std::vector<GameObject*> InstantiateRoots(const ObjectTemplate& objectTemplate, Scene* scene) {
  std::vector<GameObject*> out;
  const TemplateData& data = objectTemplate.data();
  for (const NodeDef& root : data.roots)
    if (GameObject* go = InstantiateRoot(data, root, nullptr, false, scene, nullptr, nullptr)) out.push_back(go);
  return out;
}

std::shared_ptr<const ObjectTemplate> FromObject(const GameObject& root) {
  return std::make_shared<ObjectTemplate>(DataFromLive(root, true));
}

JSONNode ToJson(const GameObject& root) { return JSONNode::FromJson(DataFromLive(root, false)->source); }

std::string DebugString(const GameObject& root) {
  std::string out;
  DebugNode(root, 0, out);
  return out;
}

}  // namespace Templates

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
  if (!original || !original->handle()->alive()) return nullptr;
  auto copy = Templates::FromObject(*original);
  return Templates::Instantiate(*copy, parent, worldPositionStays);
}

namespace TemplatesDetail {
Component* MatchingComponent(const Component& original, GameObject& copy) {
  const GameObject* go = original.gameObject();
  if (dynamic_cast<const Transform*>(&original)) return copy.transform();
  int k = 0;
  for (const auto& c : go->components()) {
    if (c.get() == &original) break;
    if (typeid(*c) == typeid(original)) ++k;
  }
  for (const auto& c : copy.components())
    if (typeid(*c) == typeid(original) && k-- == 0) return c.get();
  return nullptr;
}
}  // namespace TemplatesDetail

void RegisterTemplateClasses() {
  AnimatorController::SetResolver([](std::string_view address) -> std::shared_ptr<const AnimatorController> {
    auto asset = std::dynamic_pointer_cast<AnimatorControllerAsset>(Assets::LoadNow(address));
    return asset ? asset->controller : nullptr;
  });
}

}  // namespace Engine
