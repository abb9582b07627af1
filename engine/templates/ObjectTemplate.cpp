/*
 * Turns template JSON into the TemplateData tree that instantiation later walks. Parse makes a
 * JSONNode from text and hands it to FromJson, which tells a scene from a single object and sends
 * each root through ParseNode. ParseNode and ParseChildren call each other down the tree, while
 * ParseTransform and ParseComponents fill in one node. A ParseCtx passes through all of them with
 * the address for warnings and the resolver for nested templates. A bad value costs a warning and
 * its own key or entry, so the rest still loads. Component fields stay as JSON here, because
 * reading them needs a live component.
 */
#include "engine/templates/ObjectTemplate.h"

#include <atomic>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/templates/FieldJson.h"
#include "engine/templates/TemplateData.h"

namespace Engine {

using TemplateDetail::ComponentDef;
using TemplateDetail::Json;
using TemplateDetail::NodeDef;
using TemplateDetail::TemplateData;
using TemplateDetail::TransformDef;

namespace {

// Counts down, so the first template gets -1 and the next -2. It is atomic so that templates made
// on different threads still get distinct ids.
std::atomic<int> g_nextTemplateId{-1};

// Holds references only, so the address and resolver must outlive the parse. FromJson points it at
// the address stored in the TemplateData, after the caller's string was moved there.
struct ParseCtx {
  const std::string& address;
  const ObjectTemplate::NestedResolver& resolver;

  void Warn(const std::string& where, const std::string& what) const {
    Log::Warning("Template \"" + address + "\"" + (where.empty() ? "" : ", object \"" + where + "\"") + ": " + what);
  }
};

// Returns nullopt both for a missing key and for an unreadable value, but warns only about the
// latter. Callers can therefore treat nullopt as "not authored" and keep what is already there.
template <class T>
std::optional<T> ReadOptional(const Json& j, const char* key, const ParseCtx& pc, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return std::nullopt;
  T value{};
  bool ok = true;
  FieldJson::ReadContext ctx;
  // Any report from the reader rejects the whole value, so a half-read vector is not kept.
  ctx.report = [&](const std::string&) { ok = false; };
  FieldJson::ReadValue(*it, &value, FieldTypeOf<T>(), ctx, key);
  if (!ok) {
    pc.Warn(where, std::string("\"") + key + "\" is not readable (" + it->dump() + "); ignored");
    return std::nullopt;
  }
  return value;
}

void ParseTransform(const Json& j, TransformDef& t, const ParseCtx& pc, const std::string& where) {
  if (!j.is_object()) {
    pc.Warn(where, "\"transform\" is not an object; ignored");
    return;
  }
  static const char* const kKnown[] = {"position", "rotation", "scale", "rect", "anchorMin", "anchorMax",
                                       "pivot", "sizeDelta", "anchoredPosition"};
  // Unknown keys only cause warnings. A new transform key must be added to kKnown as well as read
  // below, or it is reported as skipped.
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : kKnown) known |= it.key() == k;
    if (!known) pc.Warn(where, "unknown transform key \"" + it.key() + "\"; skipped");
  }
  t.position = ReadOptional<Vector3>(j, "position", pc, where);
  t.rotation = ReadOptional<Quaternion>(j, "rotation", pc, where);
  t.scale = ReadOptional<Vector3>(j, "scale", pc, where);
  if (auto rect = ReadOptional<bool>(j, "rect", pc, where)) t.rect = *rect;
  t.anchorMin = ReadOptional<Vector2>(j, "anchorMin", pc, where);
  t.anchorMax = ReadOptional<Vector2>(j, "anchorMax", pc, where);
  t.pivot = ReadOptional<Vector2>(j, "pivot", pc, where);
  t.sizeDelta = ReadOptional<Vector2>(j, "sizeDelta", pc, where);
  t.anchoredPosition = ReadOptional<Vector2>(j, "anchoredPosition", pc, where);
  // Values that make sense only on a RectTransform imply one: {"pivot": [0.5, 0.5]} alone sets
  // rect to true, and so does a pivot next to "rect": false.
  if (!t.rect && (t.anchorMin || t.anchorMax || t.pivot || t.sizeDelta || t.anchoredPosition)) t.rect = true;
}

void ParseComponents(const Json& j, std::vector<ComponentDef>& out, const ParseCtx& pc, const std::string& where) {
  if (!j.is_array()) {
    pc.Warn(where, "\"components\" is not a list; ignored");
    return;
  }
  for (const Json& c : j) {
    // The contains check has to come before c["type"], because operator[] on a const JSON object
    // requires the key to exist.
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      pc.Warn(where, "component without a \"type\" text (" + c.dump().substr(0, 60) + "); skipped");
      continue;
    }
    ComponentDef def;
    def.type = c["type"].get<std::string>();
    def.info = ClassRegistry::Find(def.type);
    // An unusable component is still stored, with a null info. Its other keys get checked below,
    // and AddComponents passes over it when the tree is built.
    if (!def.info || !def.info->addTo) {
      pc.Warn(where, def.info ? "component \"" + def.type + "\" cannot be added (abstract or not a component); skipped"
                               : "unknown component \"" + def.type + "\"; skipped");
      def.info = nullptr;
    }
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
        pc.Warn(where, "unknown key \"" + it.key() + "\" on component \"" + def.type + "\"; skipped");
    if (auto it = c.find("enabled"); it != c.end()) {
      if (it->is_boolean()) def.enabled = it->get<bool>();
      else pc.Warn(where, "\"enabled\" of component \"" + def.type + "\" is not a boolean; ignored");
    }
    if (auto it = c.find("fields"); it != c.end()) {
      // Copied unread: field types and references are checked when the component exists, in
      // AddComponents.
      if (it->is_object()) def.fields = *it;
      else pc.Warn(where, "\"fields\" of component \"" + def.type + "\" is not an object; ignored");
    }
    out.push_back(std::move(def));
  }
}

// Declared ahead because ParseChildren and ParseNode call each other.
bool ParseNode(const Json& j, NodeDef& node, const ParseCtx& pc, const std::string& parentPath, int depth);

void ParseChildren(const Json& j, NodeDef& node, const ParseCtx& pc, const std::string& where, int depth) {
  if (!j.is_array()) {
    pc.Warn(where, "\"children\" is not a list; ignored");
    return;
  }
  for (const Json& c : j) {
    NodeDef child;
    // A rejected child is left out and its siblings are still parsed.
    if (ParseNode(c, child, pc, where, depth + 1)) node.children.push_back(std::move(child));
  }
}

bool ParseNode(const Json& j, NodeDef& node, const ParseCtx& pc, const std::string& parentPath, int depth) {
  if (!j.is_object()) {
    pc.Warn(parentPath, "an object entry is not a JSON object; skipped");
    return false;
  }
  // Bounds the recursion so that deep input cannot exhaust the stack. Roots have depth 0, so
  // depths 0 to 256 are accepted and an object at 257 is dropped with its subtree.
  if (depth > 256) {
    pc.Warn(parentPath, "objects nested too deeply; skipped");
    return false;
  }
  // Read before the key loop, because the warnings raised there need the object's path wherever
  // "name" stands in the JSON.
  if (auto it = j.find("name"); it != j.end()) {
    if (it->is_string()) node.name = it->get<std::string>();
    else pc.Warn(parentPath, "\"name\" is not a text; ignored");
  }
  // Used only in warnings; node.name stays empty when no name was authored. An unnamed
  // {"template": "Units/Orc"} under "Army" is reported as "Army/Units/Orc".
  std::string shown = node.name.value_or(j.contains("template") && j["template"].is_string()
                                             ? j["template"].get<std::string>()
                                             : std::string("GameObject"));
  const std::string where = parentPath.empty() ? shown : parentPath + "/" + shown;

  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "name") continue;
    if (k == "active") {
      if (it->is_boolean()) node.active = it->get<bool>();
      else pc.Warn(where, "\"active\" is not a boolean; ignored");
    } else if (k == "layer") {
      if (it->is_string()) {
        int layer = LayerMask::NameToLayer(it->get<std::string>());
        if (layer < 0) pc.Warn(where, "unknown layer \"" + it->get<std::string>() + "\"; ignored");
        else node.layer = layer;
      } else if (it->is_number_integer() && it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() <= 31) {
        // The range was checked at 64 bits before this narrowing, so 4294967301 is refused instead
        // of wrapping to layer 5.
        node.layer = it->get<int>();
      } else {
        pc.Warn(where, "\"layer\" must be a layer name or 0..31; ignored");
      }
    } else if (k == "tag") {
      if (it->is_string()) node.tag = it->get<std::string>();
      else pc.Warn(where, "\"tag\" is not a text; ignored");
    } else if (k == "transform") {
      ParseTransform(*it, node.transform, pc, where);
    } else if (k == "rect") {
      if (it->is_boolean()) node.transform.rect = node.transform.rect || it->get<bool>();
    } else if (k == "components") {
      ParseComponents(*it, node.components, pc, where);
    } else if (k == "children") {
      ParseChildren(*it, node, pc, where, depth);
    } else if (k == "template") {
      if (!it->is_string() || it->get<std::string>().empty()) {
        pc.Warn(where, "\"template\" is not an address text; ignored");
        continue;
      }
      node.nestedAddress = it->get<std::string>();
      // Without a resolver, nested stays null and the entry is reported below as not found.
      if (pc.resolver) node.nested = pc.resolver(node.nestedAddress);
      if (!node.nested) {
        pc.Warn(where, "nested template \"" + node.nestedAddress + "\" not found or not loadable; skipped");
        // Drops the whole entry, including the components and children authored next to
        // "template". If it is the single root of a template, FromJson returns null.
        return false;
      }
      // BuildNode takes roots.front() of a nested template without checking, so an empty one must
      // be stopped here.
      if (node.nested->data().roots.empty()) {
        pc.Warn(where, "nested template \"" + node.nestedAddress + "\" has no object; skipped");
        return false;
      }
    } else {
      pc.Warn(where, "unknown key \"" + k + "\"; skipped");
    }
  }
  return true;
}

}  // namespace

// The post-decrement hands out the old value and moves the counter in one atomic step.
ObjectTemplate::ObjectTemplate(std::shared_ptr<TemplateData> data) : data_(std::move(data)), id_(g_nextTemplateId--) {}
ObjectTemplate::~ObjectTemplate() = default;

const std::string& ObjectTemplate::address() const { return data_->address; }
const std::string& ObjectTemplate::name() const { return data_->name; }
bool ObjectTemplate::isScene() const { return data_->scene; }
int ObjectTemplate::rootCount() const { return static_cast<int>(data_->roots.size()); }
JSONNode ObjectTemplate::ToJson() const { return JSONNode::FromJson(data_->source); }

std::shared_ptr<const ObjectTemplate> ObjectTemplate::FromJson(const JSONNode& node, std::string address,
                                                               const NestedResolver& resolver) {
  auto data = std::make_shared<TemplateData>();
  // The address must be in its final place before ParseCtx binds to it, and the warnings below
  // read it from there.
  data->address = std::move(address);
  data->source = node.ToJson();
  ParseCtx pc{data->address, resolver};
  const Json& j = data->source;
  // Stays null for a single object; otherwise points into data->source at the list of scene roots.
  const Json* roots = nullptr;
  if (j.is_array()) {
    roots = &j;
  } else if (j.is_object() && j.contains("roots")) {
    roots = &j["roots"];
    if (!roots->is_array()) {
      pc.Warn("", "\"roots\" is not a list");
      return nullptr;
    }
    if (auto it = j.find("name"); it != j.end() && it->is_string()) data->name = it->get<std::string>();
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "roots" && it.key() != "name") pc.Warn("", "unknown scene key \"" + it.key() + "\"; skipped");
  } else if (!j.is_object()) {
    pc.Warn("", "the template is not a JSON object");
    return nullptr;
  }
  if (roots) {
    // Set even when the list is empty or its entries are all rejected, so a scene may end up with
    // no roots.
    data->scene = true;
    for (const Json& r : *roots) {
      NodeDef node;
      if (ParseNode(r, node, pc, "", 0)) data->roots.push_back(std::move(node));
    }
    // Falls back to the last part of the address: "Maps/Desert" gives "Desert", and an address
    // without a slash is used whole.
    if (data->name.empty()) {
      auto slash = data->address.rfind('/');
      data->name = slash == std::string::npos ? data->address : data->address.substr(slash + 1);
    }
  } else {
    NodeDef node;
    if (!ParseNode(j, node, pc, "", 0)) return nullptr;
    data->roots.push_back(std::move(node));
    const NodeDef& root = data->roots.front();
    // The object's own name wins, then the nested template's name, then the same default that
    // BuildNode uses.
    data->name = root.name ? *root.name : root.nested ? root.nested->name() : std::string("GameObject");
  }
  return std::make_shared<ObjectTemplate>(std::move(data));
}

std::shared_ptr<const ObjectTemplate> ObjectTemplate::Parse(std::string_view text, std::string address,
                                                            const NestedResolver& resolver) {
  JSONNode node;
  if (!JSONNode::TryParse(text, node)) {
    // Reads address before the move below empties it.
    Log::Warning("Template \"" + address + "\": not valid JSON (" + node.Error() + ")");
    return nullptr;
  }
  return FromJson(node, std::move(address), resolver);
}

}  // namespace Engine
