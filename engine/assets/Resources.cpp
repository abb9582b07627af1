#include "engine/assets/Resources.h"

#include <map>

#include "engine/assets/AssetOperation.h"
#include "engine/assets/Assets.h"
#include "engine/core/Singletons.h"

namespace Engine::Resources {

namespace {
struct Store {
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache;
  std::vector<std::string> loading;  // nested templates of built-in templates
};
Store& S() {
  static Store* store = [] {
    Singletons::Register([] { S() = Store{}; });
    return new Store();
  }();
  return *store;
}

bool Locate(std::string_view path, CatalogEntry& out) {
  if (const CatalogEntry* e = Assets::GetCatalog().FindBuiltIn(path)) {
    out = *e;
    return true;
  }
  if (!IsConfinedPath(path)) return false;
  std::error_code ec;
  std::string file = "resources/" + std::string(path) + ".json";
  out.type = AssetType::Template;
  if (!std::filesystem::is_regular_file(Assets::ContentRoot() / file, ec)) {
    file = "resources/" + std::string(path) + ".txt";
    out.type = AssetType::Text;
    if (!std::filesystem::is_regular_file(Assets::ContentRoot() / file, ec)) return false;
  }
  out.address = std::string(path);
  out.file = file;
  auto slash = path.rfind('/');
  out.name = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
  out.builtIn = true;
  return true;
}
}  // namespace

std::shared_ptr<Asset> Load(std::string_view path) {
  auto& s = S();
  if (auto it = s.cache.find(path); it != s.cache.end()) return it->second;
  CatalogEntry e;
  if (path.empty() || !Locate(path, e)) return nullptr;
  for (const std::string& l : s.loading)
    if (l == path) return nullptr;  // a built-in template that includes itself
  s.loading.push_back(e.address);
  std::string error;
  auto asset = AssetsDetail::ParseFile(e.type, e.address, e.name, Assets::ContentRoot() / e.file, error);
  S().loading.pop_back();
  if (asset) S().cache[std::string(path)] = asset;
  return asset;
}

std::shared_ptr<const ObjectTemplate> LoadTemplate(std::string_view path) {
  auto asset = Load<TemplateAsset>(path);
  return asset ? asset->objectTemplate : nullptr;
}

bool Exists(std::string_view path) {
  CatalogEntry e;
  return S().cache.count(std::string(path)) || (!path.empty() && Locate(path, e));
}

int UnloadUnused() {
  int n = 0;
  auto& cache = S().cache;
  for (auto it = cache.begin(); it != cache.end();) {
    auto* t = dynamic_cast<TemplateAsset*>(it->second.get());
    bool unused = it->second.use_count() == 1 && (!t || t->objectTemplate.use_count() <= 1);
    if (unused) {
      it = cache.erase(it);
      ++n;
    } else {
      ++it;
    }
  }
  return n;
}

void Clear() { S().cache.clear(); }

}  // namespace Engine::Resources
