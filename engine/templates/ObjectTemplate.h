#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/json/JSONNode.h"

namespace Engine {

namespace TemplateDetail {
struct TemplateData;
}

// A parsed object template: a tree of objects with their components and authored fields, read
// once and instantiated any number of times (Templates::Instantiate). Scenes use the same format
// with several roots. Immutable once made; share it with shared_ptr.
//
// Format of one object (every key optional):
//   {"name": "Enemy", "active": true, "layer": 8 or "Water", "tag": "Enemy",
//    "transform": {"position": [x,y,z], "rotation": [x,y,z] Euler degrees or {x,y,z,w},
//                  "scale": [x,y,z],
//                  "rect": true, "anchorMin": [x,y], "anchorMax": [x,y], "pivot": [x,y],
//                  "sizeDelta": [x,y], "anchoredPosition": [x,y]},
//    "components": [{"type": "Full.Class.Name", "enabled": true, "fields": {...}}],
//    "children": [ ...objects... ]}
// A nested template in place of an object: {"template": "address"} with optional "name",
// "active", "layer", "tag", "transform" overriding its root, and "components" and "children"
// added to it. Field values: see Fields.h; references inside a template are paths from its root
// ("." the root, "Body/Head", "Body/Head:Class.Name") resolved once the whole tree exists.
// A scene: {"name": "Battlefield", "roots": [ ...objects... ]} (or a bare array of objects).
//
// Problems (unknown keys, components, fields, references, nested templates) are logged as
// warnings naming the template's address, each once per template, and skipped.
class ObjectTemplate {
 public:
  // Finds the template of a nested {"template": address}; null when there is none.
  using NestedResolver = std::function<std::shared_ptr<const ObjectTemplate>(std::string_view address)>;

  // Null only for text that is not JSON (logged) or JSON that holds no object.
  static std::shared_ptr<const ObjectTemplate> Parse(std::string_view text, std::string address,
                                                     const NestedResolver& resolver = {});
  static std::shared_ptr<const ObjectTemplate> FromJson(const JSONNode& node, std::string address,
                                                        const NestedResolver& resolver = {});

  explicit ObjectTemplate(std::shared_ptr<TemplateDetail::TemplateData> data);
  ~ObjectTemplate();

  const std::string& address() const;
  // The first root's name (a template), or the scene's name.
  const std::string& name() const;
  bool isScene() const;
  int rootCount() const;
  // Distinct for every template made in this process, equal for one template; never equal to a
  // live object's instance id (template ids are negative).
  int GetInstanceID() const { return id_; }
  // The template as JSON (the source it was parsed from, or the copy of a live object).
  JSONNode ToJson() const;

  const TemplateDetail::TemplateData& data() const { return *data_; }

 private:
  std::shared_ptr<TemplateDetail::TemplateData> data_;
  int id_;
};

}  // namespace Engine
