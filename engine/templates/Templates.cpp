/*
 * Builds live objects from templates, turns live objects back into template data, and copies live
 * trees directly. Instantiation goes through InstantiateRoot: BuildNode creates the tree under an
 * inactive root and queues references and event lists in Build, ResolveAll binds them once every
 * object exists, and only then may the root be activated. FromObject and ToJson go the other way
 * through DataFromLive. Copying a live object uses LiveCopy, which moves field values without a
 * template but follows the same order of build, resolve, wake. Changing that order would let
 * components wake with unset fields or references.
 */
#include "engine/templates/Templates.h"

#include <cstring>
#include <set>
#include <unordered_map>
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

// A reference field met while the tree is still being built, kept until its target can exist.
// scope is where its path starts. owner and def point into the template's data, which must outlive
// the build.
struct PendingRef {
  FieldJson::PendingRef ref;
  GameObject* scope;
  const TemplateData* owner;
  const ComponentDef* def;
  std::string where;
};
// The same for an event list, whose targets are also paths from scope. The list must stay at its
// address until ResolveAll.
struct PendingEvents {
  EventList* list;
  GameObject* scope;
  const TemplateData* owner;
  const ComponentDef* def;
  std::string where;
};

// State of one root's instantiation. refs and events grow over the whole tree, while the scratch
// lists are refilled for each component and reused to save allocations.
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
  // Null when the placeholder is itself the root of its owner template; paths then start at the
  // object being built.
  GameObject* scope = nullptr;
};

// Writes only the values that were authored, so it can run several times on one transform, each
// pass overriding just what it names.
void ApplyTransform(Transform& t, const TransformDef& s) {
  if (s.rotation) t.SetLocalRotation(*s.rotation);
  if (s.scale) t.SetLocalScale(*s.scale);
  // Rect values on a plain Transform are passed over, which also makes the cast sound.
  if (t.IsRectTransform()) {
    auto& r = static_cast<RectTransform&>(t);
    if (s.anchorMin) r.SetAnchorMin(*s.anchorMin);
    if (s.anchorMax) r.SetAnchorMax(*s.anchorMax);
    if (s.pivot) r.SetPivot(*s.pivot);
    if (s.sizeDelta) r.SetSizeDelta(*s.sizeDelta);
  }
  // Position follows the anchors, pivot and size, so it is set against the final layout.
  // anchoredPosition comes after it and stands where both govern the same value.
  if (s.position) t.SetLocalPosition(*s.position);
  if (s.anchoredPosition && t.IsRectTransform()) static_cast<RectTransform&>(t).SetAnchoredPosition(*s.anchoredPosition);
}

// Adds the components in list order and reads their fields at once, but only queues references and
// events, since the objects they name may not have been built yet.
void AddComponents(GameObject& go, const std::vector<ComponentDef>& defs, const TemplateData& owner, Build& b,
                   GameObject* scope, const std::string& where) {
  for (const ComponentDef& def : defs) {
    if (!def.info) continue;  // reported when parsed
    Component* c = def.info->addTo(go);
    if (!c) continue;
    // Disabled before its fields are read, and while the root is still inactive, so it is already
    // off when the tree wakes.
    if (!def.enabled) c->SetEnabled(false);
    if (def.fields.empty()) continue;
    FieldJson::ReadContext ctx;
    ctx.deferredRefs = &b.scratchRefs;
    ctx.deferredEvents = &b.scratchEvents;
    ctx.externals = &owner.externals;
    // With no report callback the reader has nowhere to send problems, so later instantiations
    // repeat the reading but not the warnings.
    if (!def.fieldsReported) {
      ctx.report = [&](const std::string& what) {
        WarnAt(owner.address, where, "component \"" + def.type + "\": " + what);
      };
    }
    // The scratch lists are shared by all components of the build; leftovers would be queued again
    // under the wrong def and scope.
    b.scratchRefs.clear();
    b.scratchEvents.clear();
    FieldJson::ReadFields(def.fields, FieldJson::ComponentVisitor(*c), ctx);
    def.fieldsReported = true;
    // Wrapped here because the reader knows only the field and path, not the scope they belong to
    // or the template to name in a warning.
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
  // A placeholder creates no object itself. It joins overs and the nested template's first root is
  // built in its place, with a null scope so that the inner paths start at that root. The inner
  // root may be a placeholder too, in which case overs grows by one more.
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
  // Reverse order visits the innermost placeholder first. If the inner root is "Orc", its
  // placeholder says "Chief" and an outer one says "Boss", the object is named "Boss"; where the
  // outer one gives no name, "Chief" stays.
  for (auto it = overs.rbegin(); it != overs.rend(); ++it) {
    if (it->def->name) name = *it->def->name;
    if (it->def->active) active = *it->def->active;
    // An override can turn the object into a RectTransform but cannot turn it back, since the flag
    // is only ever raised.
    rect = rect || it->def->transform.rect;
  }
  // The kind of transform is chosen at creation, which is why rect is gathered from all
  // placeholders beforehand.
  GameObject* go = b.world.CreateGameObject(name, parent, rect ? std::make_unique<RectTransform>() : nullptr);
  if (isRoot) {
    go->SetActive(false);  // nothing wakes before the whole tree is filled in
    *rootActive = active;
  } else if (!active) {
    go->SetActive(false);
  }
  // From here on the object is the starting point for its own template's paths, and its children
  // inherit it.
  if (!scope) scope = go;
  const std::string where = parentPath.empty() ? name : parentPath + "/" + name;

  if (def.layer) go->SetLayer(*def.layer);
  if (def.tag) go->SetTag(*def.tag);
  ApplyTransform(*go->transform(), def.transform);
  // Same order as for the name: the object's own values are already in, and each outer placeholder
  // writes over them.
  for (auto it = overs.rbegin(); it != overs.rend(); ++it) {
    if (it->def->layer) go->SetLayer(*it->def->layer);
    if (it->def->tag) go->SetTag(*it->def->tag);
    ApplyTransform(*go->transform(), it->def->transform);
  }

  AddComponents(*go, def.components, owner, b, scope, where);
  // Children are not the root of the placeholders above them, so they start with no overrides. The
  // shared empty vector saves making one per child.
  static const std::vector<Override> none;
  for (const NodeDef& child : def.children) BuildNode(child, none, go->transform(), owner, scope, where, b, false, nullptr);
  // The nested template's own components and children come first, followed by the additions of
  // each placeholder from the inside out.
  for (auto it = overs.rbegin(); it != overs.rend(); ++it) {
    // What an outer template adds to the nested root; its paths start from that template's root.
    GameObject* outerScope = it->scope ? it->scope : go;
    // Passes the placeholder's owner instead of the inner template, so that warnings name the
    // right address and external indices look in the right list.
    AddComponents(*go, it->def->components, *it->owner, b, outerScope, where);
    for (const NodeDef& child : it->def->children)
      BuildNode(child, none, go->transform(), *it->owner, outerScope, where, b, false, nullptr);
  }
  return go;
}

// Runs after the whole tree exists, so a field may refer to an object built later than its own.
void ResolveAll(Build& b) {
  for (PendingRef& r : b.refs) {
    // AssignRef must stay on the left of the &&. It does the assignment, so testing refsReported
    // first would leave references unset on every instantiation after the first.
    if (!FieldJson::AssignRef(r.ref.field, *r.ref.type, r.scope, r.ref.path) && !r.def->refsReported)
      WarnAt(r.owner->address, r.where,
             "component \"" + r.def->type + "\": field \"" + r.ref.fieldName + "\": reference \"" + r.ref.path +
                 "\" not found; left empty");
  }
  for (PendingEvents& e : b.events) {
    // Stays empty once this component's problems were reported; the list is resolved either way.
    std::function<void(const std::string&)> report;
    if (!e.def->refsReported)
      report = [&](const std::string& what) {
        WarnAt(e.owner->address, e.where, "component \"" + e.def->type + "\": " + what);
      };
    e.list->Resolve(e.scope, report);
  }
  // Marked only after both loops, because several references and event lists can share one def.
  // Setting the flag inside a loop would silence the second missing target of the same component.
  for (PendingRef& r : b.refs) r.def->refsReported = true;
  for (PendingEvents& e : b.events) e.def->refsReported = true;
}

// Builds one root, binds it, places it and wakes it. position and rotation may be null, which
// keeps the authored values. Returns null without a world, or when waking destroyed the object.
GameObject* InstantiateRoot(const TemplateData& data, const NodeDef& root, Transform* parent, bool worldPositionStays,
                            Scene* scene, const Vector3* position, const Quaternion* rotation) {
  World* world = World::Current();
  if (!world) {
    Log::Error("Template \"" + data.address + "\": no world to instantiate into");
    return nullptr;
  }
  Build b{*world, {}, {}, {}, {}};
  bool active = true;
  // To keep the world position, the root is built without a parent and attached afterwards. With
  // an authored x of 5 and an unrotated, unscaled parent at x 10, it ends at world x 5; built
  // directly under the parent it would end at 15.
  Transform* buildParent = worldPositionStays ? nullptr : parent;
  GameObject* go = BuildNode(root, {}, buildParent, data, nullptr, "", b, true, &active);
  // An object with a parent is not moved. The move comes before activation, so the components wake
  // in their final scene.
  if (scene && !buildParent) world->MoveGameObjectToScene(go, scene);
  ResolveAll(b);
  if (worldPositionStays && parent) go->transform()->SetParent(parent, true);
  // Placed after attaching, because a later change of parent could move it, and before waking, so
  // that Awake sees the final place.
  if (position) go->transform()->SetPosition(*position);
  if (rotation) go->transform()->SetRotation(*rotation);
  // Awake may destroy what it belongs to; hand back only what still exists.
  Ref<GameObject> made(go);
  // The root was forced inactive during the build; a root authored or overridden as inactive
  // simply stays that way.
  if (active) go->SetActive(true);
  return made.get();
}

// ---------------------------------------------------------------- live objects to templates

Json Vec(const Vector3& v) {
  // Goes through the FieldJson code that the parser also reads transforms with, so the written
  // shape can be read back.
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

// The reverse of ParseNode. Unset optionals and defaults such as enabled components, empty field
// sets and empty transforms are left out, which keeps the text close to what one would author.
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
      // The doubled braces make an object with one key; a single pair would make a list of two
      // strings.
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

// Records one live object and its subtree as a NodeDef. ctx and warned are shared over the whole
// recursion, so external targets gather in one list and an unregistered class is reported once.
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
  // anchoredPosition is left unset: the local position recorded above stands in for it, and
  // ApplyTransform writes that after the anchors, pivot and size.
  if (t->IsRectTransform()) {
    auto* r = static_cast<const RectTransform*>(t);
    n.transform.rect = true;
    n.transform.anchorMin = r->anchorMin();
    n.transform.anchorMax = r->anchorMax();
    n.transform.pivot = r->pivot();
    n.transform.sizeDelta = r->sizeDelta();
  }
  for (const auto& c : go.components()) {
    // The transform is in the component list too but is already recorded above. Components waiting
    // to be destroyed are not carried over.
    if (c.get() == t || c->IsDestroyPending()) continue;
    const ClassInfo* info = ClassRegistry::Find(std::type_index(typeid(*c)));
    if (!info || !info->addTo) {
      // insert reports whether the class is new to the set, so three components of one
      // unregistered class give one warning.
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

// keepExternals decides what happens to references that leave the tree. FromObject keeps them as
// live handles beside the data; ToJson passes null, since an index into such a list means nothing
// once the JSON stands alone.
std::shared_ptr<TemplateData> DataFromLive(const GameObject& root, bool keepExternals) {
  auto data = std::make_shared<TemplateData>();
  data->address = "copy of " + root.name();
  data->name = root.name();
  FieldJson::WriteContext ctx;
  ctx.root = &root;
  ctx.externals = keepExternals ? &data->externals : nullptr;
  std::set<std::type_index> warned;
  data->roots.push_back(FromLive(root, ctx, warned, root.name()));
  // Makes the source match the recorded nodes, so ToJson works on a copied template as it does on
  // a parsed one.
  data->source = NodeJson(data->roots.front());
  return data;
}

// ---------------------------------------------------------------- live objects copied directly

// Collects a field list in visit order (the copy pairs two lists of one class by position).
class CollectSink final : public FieldSink {
 public:
  // Writes into the caller's list and stores the address of each FieldType, so both the list and
  // the types must outlive the use of the pairs.
  explicit CollectSink(std::vector<std::pair<void*, const FieldType*>>& out) : out_(out) {}
  void Field(std::string_view, void* field, const FieldType& type) override { out_.emplace_back(field, &type); }

 private:
  std::vector<std::pair<void*, const FieldType*>>& out_;
};

// A copy of a live tree made field by field, value to value. Objects and components inside the
// tree that fields refer to become their copies; targets outside it are kept. Event lists go
// through their authored form and bind under the copy, as a template's do.
class LiveCopy {
 public:
  // Holds state for a single Run; the world and the original are borrowed and must outlive it.
  LiveCopy(World& world, const GameObject& root) : world_(world), root_(root) {}

  GameObject* Run(Transform* parent, bool worldPositionStays) {
    Snapshot(root_);  // before anything is made: the copy may go inside the original
    // A size estimate of four entries per object: the object, its transform and two components.
    // Ten objects reserve 40; more still fit, at the cost of rehashing.
    map_.reserve(nodes_.size() * 4);
    size_t cursor = 0;
    Transform* buildParent = worldPositionStays ? nullptr : parent;
    GameObject* go = Build(cursor, buildParent, true);
    // Runs after the build, when map_ holds every copied object and component, so the order in
    // which they were made does not matter.
    for (const PendingRef& r : refs_) r.type->refAssign(r.field, Map(r.target));
    for (EventList* e : events_) e->Resolve(go);
    if (worldPositionStays && parent) go->transform()->SetParent(parent, true);
    Ref<GameObject> made(go);
    // An inactive original gives a copy that stays inactive.
    if (root_.activeSelf()) go->SetActive(true);
    return made.get();
  }

 private:
  // One entry per object in pre-order, with the number of children that were recorded. A root with
  // children A and B, where A has child C, gives root 2, A 1, C 0, B 0.
  struct Node {
    const GameObject* go;
    int children;
  };
  // Keeps the target found in the original; Run translates it through Map before assigning it to
  // the copy's field.
  struct PendingRef {
    void* field;
    const FieldType* type;
    Object* target;
  };
  using FieldList = std::vector<std::pair<void*, const FieldType*>>;

  void Snapshot(const GameObject& go) {
    // An index instead of a reference, because the recursive push_back may reallocate nodes_.
    const size_t at = nodes_.size();
    nodes_.push_back({&go, 0});
    const Transform* t = go.transform();
    for (int i = 0; i < t->childCount(); ++i) {
      const GameObject* child = t->GetChild(i)->gameObject();
      if (child->IsDestroyPending()) continue;
      ++nodes_[at].children;
      Snapshot(*child);
    }
  }

  // Takes the next entry of nodes_ and then its children. The shared cursor moves exactly as
  // Snapshot filled the list, so each call starts at its own object.
  GameObject* Build(size_t& cursor, Transform* parent, bool isRoot) {
    const Node node = nodes_[cursor++];
    const GameObject& src = *node.go;
    const Transform* st = src.transform();
    const bool rect = st->IsRectTransform();
    GameObject* go = world_.CreateGameObject(src.name(), parent, rect ? std::make_unique<RectTransform>() : nullptr);
    if (isRoot || !src.activeSelf()) go->SetActive(false);  // the root wakes once the tree is filled in
    go->SetLayer(src.layer());
    go->SetTag(src.tag());
    Transform* t = go->transform();
    t->SetLocalRotation(st->localRotation());
    t->SetLocalScale(st->localScale());
    // Anchors, pivot and size go in before the position, in the same order as ApplyTransform.
    if (rect) {
      auto* sr = static_cast<const RectTransform*>(st);
      auto* r = static_cast<RectTransform*>(t);
      r->SetAnchorMin(sr->anchorMin());
      r->SetAnchorMax(sr->anchorMax());
      r->SetPivot(sr->pivot());
      r->SetSizeDelta(sr->sizeDelta());
    }
    t->SetLocalPosition(st->localPosition());
    // Object and transform are entered separately, since a field may refer to either.
    map_.emplace(&src, go);
    map_.emplace(st, t);

    for (const auto& c : src.components()) {
      if (c.get() == st || c->IsDestroyPending()) continue;
      const ClassInfo* info = ClassRegistry::Find(std::type_index(typeid(*c)));
      if (!info || !info->addTo) {
        if (warned_.insert(std::type_index(typeid(*c))).second)
          Log::Warning("Copy of \"" + root_.name() + "\": component class " + typeid(*c).name() +
                       " is not registered; left out of the copy");
        continue;
      }
      Component* made = info->addTo(*go);
      if (!made) continue;
      if (!c->enabled()) made->SetEnabled(false);
      // Entered even if no fields are copied below, so references to this component still lead to
      // its copy.
      map_.emplace(c.get(), made);
      // visitFields works on an untyped pointer to the full object, and dynamic_cast<void*> yields
      // the address of the most derived object. The typeid check makes sure both sides have the
      // layout this visitor expects.
      if (info->visitFields && typeid(*made) == typeid(*c))
        CopyObject(info->visitFields, dynamic_cast<void*>(c.get()), dynamic_cast<void*>(made), fromFields_, toFields_);
    }
    // Uses the recorded count, not the live one. When the copy is placed inside the original, the
    // live child count includes the copy itself.
    for (int i = 0; i < node.children; ++i) Build(cursor, t, false);
    return go;
  }

  // The copy of a target inside the tree, null for one inside it that was not copied, the
  // target itself outside it.
  Object* Map(Object* target) const {
    if (!target) return nullptr;
    if (auto it = map_.find(target); it != map_.end()) return it->second;
    const GameObject* go = dynamic_cast<GameObject*>(target);
    if (!go)
      if (auto* c = dynamic_cast<Component*>(target)) go = c->gameObject();
    // Walks up from an uncopied target. Meeting the original root means it lies inside the tree,
    // for example a component of an unregistered class, and the copy gets null instead of pointing
    // back into the original. Targets that are neither object nor component skip the walk and are
    // kept.
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
      if (t->gameObject() == &root_) return nullptr;
    return target;
  }

  // Pairs the field lists of two objects of one class by position. The component level reuses
  // the copy's lists; nested structs take lists of their own.
  void CopyObject(void (*visit)(void*, FieldSink&), void* from, void* to, FieldList& a, FieldList& b) {
    a.clear();
    b.clear();
    CollectSink sa(a), sb(b);
    visit(from, sa);
    visit(to, sb);
    // Guards the pairing if the two visits yield lists of different lengths; the surplus fields
    // keep their values.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) CopyValue(a[i].first, b[i].first, *a[i].second);
  }

  // Copies one value by kind. Plain values are assigned at once, lists and structs recurse, and
  // references and event lists are queued for Run.
  void CopyValue(void* from, void* to, const FieldType& t) {
    switch (t.kind) {
      case FieldKind::Bool: *static_cast<bool*>(to) = *static_cast<const bool*>(from); return;
      case FieldKind::Int:
      // Integers and enums come in several widths, so the type's own size decides how many bytes
      // are copied.
      case FieldKind::Enum: std::memcpy(to, from, t.intSize); return;
      case FieldKind::Float: *static_cast<float*>(to) = *static_cast<const float*>(from); return;
      case FieldKind::Double: *static_cast<double*>(to) = *static_cast<const double*>(from); return;
      case FieldKind::String: *static_cast<std::string*>(to) = *static_cast<const std::string*>(from); return;
      case FieldKind::Vector2: *static_cast<Vector2*>(to) = *static_cast<const Vector2*>(from); return;
      case FieldKind::Vector3: *static_cast<Vector3*>(to) = *static_cast<const Vector3*>(from); return;
      case FieldKind::Vector4: *static_cast<Vector4*>(to) = *static_cast<const Vector4*>(from); return;
      case FieldKind::Vector2Int: *static_cast<Vector2Int*>(to) = *static_cast<const Vector2Int*>(from); return;
      case FieldKind::Vector3Int: *static_cast<Vector3Int*>(to) = *static_cast<const Vector3Int*>(from); return;
      case FieldKind::Quaternion: *static_cast<Quaternion*>(to) = *static_cast<const Quaternion*>(from); return;
      case FieldKind::Color: *static_cast<Color*>(to) = *static_cast<const Color*>(from); return;
      case FieldKind::Rect: *static_cast<Rect*>(to) = *static_cast<const Rect*>(from); return;
      case FieldKind::Bounds: *static_cast<Bounds*>(to) = *static_cast<const Bounds*>(from); return;
      case FieldKind::List: {
        const size_t n = t.listSize(from);
        // Sized before any element is visited, so that queued references into the list are not
        // moved by later growth.
        t.listResize(to, n);
        struct Pair {
          LiveCopy* self;
          const FieldType* type;
          void* list;
          void* from;
          size_t i;
        } p{this, &t, to, nullptr, 0};
        for (size_t i = 0; i < n; ++i) {
          p.i = i;
          // Each list hands out an element only inside a callback, so the second call is nested in
          // the first to have both pointers at once. The lambdas capture nothing; Pair carries the
          // index, the target list and the source element between them.
          t.listElement(from, i, &p, [](void* ctx, void* fromElement) {
            auto& q = *static_cast<Pair*>(ctx);
            q.from = fromElement;
            q.type->listElement(q.list, q.i, ctx, [](void* ctx2, void* toElement) {
              auto& r = *static_cast<Pair*>(ctx2);
              r.self->CopyValue(r.from, toElement, *r.type->element);
            });
          });
        }
        return;
      }
      case FieldKind::Struct: {
        // A struct that can be absent is reset in the copy, so a value made by the component's
        // constructor does not survive where the original has none.
        if (t.isNull && t.isNull(from)) {
          if (t.reset) t.reset(to);
          return;
        }
        // Fresh lists are needed because CopyObject clears the ones it is given, while the caller
        // is still walking its own.
        FieldList a, b;
        CopyObject(t.visit, from, to, a, b);
        return;
      }
      case FieldKind::ObjectRef:
      // Assigned later, because the target's copy may not have been made yet.
      case FieldKind::ComponentRef: refs_.push_back({to, &t, t.refGet(from)}); return;
      case FieldKind::EventList: {
        FieldJson::WriteContext w;
        w.root = &root_;
        // Lives just for this write and read: targets outside the tree are written as indices into
        // it and looked up again straight away.
        std::vector<Ref<Object>> externals;
        w.externals = &externals;
        Json authored = FieldJson::WriteEventList(*static_cast<const EventList*>(from), w);
        FieldJson::ReadContext r;
        r.externals = &externals;
        // Queues the list so that Run can bind it under the copy's root once the tree is complete.
        r.deferredEvents = &events_;
        FieldJson::ReadEventList(authored, *static_cast<EventList*>(to), r, std::string());
        return;
      }
    }
  }

  World& world_;
  const GameObject& root_;
  std::vector<Node> nodes_;
  std::unordered_map<const Object*, Object*> map_;
  std::vector<PendingRef> refs_;
  std::vector<EventList*> events_;
  // Reused for each component's own fields, so their capacity carries over from one to the next.
  FieldList fromFields_, toFields_;
  std::set<std::type_index> warned_;
};

// Appends one object, its transform, its components with their fields, and then its children. Each
// level indents by two spaces, so depth 3 starts at column 6, and component fields are passed
// depth + 2 to sit below their heading.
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
    // Falls back to the compiler's type name for a class the registry does not know.
    out += pad + "  [" + (cls.empty() ? std::string(typeid(*c).name()) : std::string(cls)) + "]" +
           (c->enabled() ? "" : " (disabled)") + "\n";
    out += FieldJson::DebugString(FieldJson::ComponentVisitor(*c), depth + 2);
  }
  for (int i = 0; i < t->childCount(); ++i) DebugNode(*t->GetChild(i)->gameObject(), depth + 1, out);
}

}  // namespace

// ---------------------------------------------------------------- public

namespace Templates {

// Builds the first root only; a scene with several needs InstantiateRoots. A template without
// roots gives null.
GameObject* Instantiate(const ObjectTemplate& objectTemplate, Transform* parent, bool worldPositionStays) {
  const TemplateData& data = objectTemplate.data();
  if (data.roots.empty()) return nullptr;
  return InstantiateRoot(data, data.roots.front(), parent, worldPositionStays, nullptr, nullptr, nullptr);
}

GameObject* Instantiate(const std::shared_ptr<const ObjectTemplate>& objectTemplate, Transform* parent,
                        bool worldPositionStays) {
  return objectTemplate ? Instantiate(*objectTemplate, parent, worldPositionStays) : nullptr;
}

// The given position and rotation are applied after the build, over the authored ones, and the
// parent is used from the start.
GameObject* Instantiate(const ObjectTemplate& objectTemplate, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  const TemplateData& data = objectTemplate.data();
  if (data.roots.empty()) return nullptr;
  return InstantiateRoot(data, data.roots.front(), parent, false, nullptr, &position, &rotation);
}

// Each root is built, resolved and woken before the next one begins, so its paths cannot reach
// into another root. Roots that destroy themselves while waking are missing from the result, which
// can then be shorter than rootCount().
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
  // A null or already destroyed original gives null without a message; a missing world is logged.
  if (!original || !original->handle()->alive()) return nullptr;
  World* world = World::Current();
  if (!world) {
    Log::Error("Copy of \"" + original->name() + "\": no world to instantiate into");
    return nullptr;
  }
  LiveCopy copy(*world, *original);
  return copy.Run(parent, worldPositionStays);
}

namespace TemplatesDetail {
// Finds the counterpart by class and rank. If two components of the same class precede the
// original, k is 2; the search passes two matches in the copy, counting down to 0, and returns the
// third. Null when the copy has too few.
Component* MatchingComponent(const Component& original, GameObject& copy) {
  const GameObject* go = original.gameObject();
  // Handled by itself because an object has one transform, so no counting is needed.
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
  // Lets controllers be found by asset address. A failed load and an asset of another type both
  // come out of the cast as null, so the caller gets null in either case.
  AnimatorController::SetResolver([](std::string_view address) -> std::shared_ptr<const AnimatorController> {
    auto asset = std::dynamic_pointer_cast<AnimatorControllerAsset>(Assets::LoadNow(address));
    return asset ? asset->controller : nullptr;
  });
}

}  // namespace Engine
