#pragma once
// The parsed form of an object template (the templates layer's own use).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Engine {

struct ClassInfo;
class ObjectTemplate;

namespace TemplateDetail {

using Json = nlohmann::ordered_json;

struct ComponentDef {
  std::string type;
  const ClassInfo* info = nullptr;  // null: unknown (reported when parsed)
  bool enabled = true;
  Json fields = Json::object();
  // Field problems are reported on the first instantiation only.
  mutable bool fieldsReported = false;
  mutable bool refsReported = false;
};

struct TransformDef {
  std::optional<Vector3> position;
  std::optional<Quaternion> rotation;
  std::optional<Vector3> scale;
  bool rect = false;
  std::optional<Vector2> anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
};

struct NodeDef {
  std::optional<std::string> name;
  std::optional<bool> active;
  std::optional<int> layer;
  std::optional<std::string> tag;
  TransformDef transform;
  std::vector<ComponentDef> components;
  std::vector<NodeDef> children;
  // A nested template in place of this object; the fields above override or extend its root.
  std::shared_ptr<const ObjectTemplate> nested;
  std::string nestedAddress;
};

struct TemplateData {
  std::string address;
  std::string name;
  bool scene = false;
  std::vector<NodeDef> roots;
  Json source;
  // Live objects outside a copied tree that its fields refer to ({"$external": index}).
  std::vector<Ref<Object>> externals;
};

}  // namespace TemplateDetail
}  // namespace Engine
