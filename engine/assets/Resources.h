#pragma once
#include <memory>
#include <string_view>

#include "engine/assets/AssetTypes.h"

namespace Engine {

class ObjectTemplate;

// The built-in resource store: content shipped with the application, addressed by path
// ("GamePlay/GamePlaySystem", "UI/ItemIcon"). A path is looked up in the catalogue's
// "resources" section (and entries marked "builtIn"); a path it does not list is the template
// content/resources/<path>.json, else the text content/resources/<path>.txt. Loads are blocking
// and cached; a missing path gives null and logs nothing (callers report it); a refused or
// malformed file gives null with one warning (ContentFile). Paths that would leave the content
// folder find nothing.
namespace Resources {

std::shared_ptr<Asset> Load(std::string_view path);
template <class T>
std::shared_ptr<T> Load(std::string_view path) {
  return std::dynamic_pointer_cast<T>(Load(path));
}
// The object template at `path`, or null.
std::shared_ptr<const ObjectTemplate> LoadTemplate(std::string_view path);
bool Exists(std::string_view path);

// Drops cached resources that nobody else holds; returns how many.
int UnloadUnused();
void Clear();

}  // namespace Resources
}  // namespace Engine
