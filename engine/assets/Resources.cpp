/*
 * Finds, parses and caches built-in resources. Load tries the cache, then Locate, which asks the
 * catalogue before probing the resources folder, and then parses the file while its address stands
 * on the loading list. The cache and that list live in one Store, shared by all functions here.
 */
#include "engine/assets/Resources.h"

#include <map>

#include "engine/assets/AssetOperation.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ContentFile.h"
#include "engine/core/Singletons.h"

namespace Engine::Resources {

namespace {
struct Store {
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache;
  std::vector<std::string> loading;  // nested templates of built-in templates
};
// The Store is allocated once and not deleted; the registered reset assigns an empty one into the
// same object, so the pointer stays valid.
Store& S() {
  static Store* store = [] {
    Singletons::Register([] { S() = Store{}; });
    return new Store();
  }();
  return *store;
}

// The built-in entry of `path`. A file that is there but refused (a link out of the content
// folder, a FIFO, too large) is located too, so that loading it reports the refusal.
bool Locate(std::string_view path, CatalogEntry& out, bool refusedToo) {
  if (const CatalogEntry* e = Assets::GetCatalog().FindBuiltIn(path)) {
    out = *e;
    return true;
  }
  // The path is checked before it is joined into a file name, so one that is not confined is not
  // probed at all.
  if (!IsConfinedPath(path)) return false;
  std::int64_t size = 0;
  std::string error;
  auto there = [&](const std::string& file) {
    ContentFile::Status status = ContentFile::Inspect(Assets::ContentRoot(), file, size, error);
    return status == ContentFile::Status::Ok || (refusedToo && status == ContentFile::Status::Refused);
  };
  std::string file = "resources/" + std::string(path) + ".json";
  out.type = AssetType::Template;
  if (!there(file)) {
    file = "resources/" + std::string(path) + ".txt";
    out.type = AssetType::Text;
    if (!there(file)) return false;
  }
  out.address = std::string(path);
  out.file = file;
  // "UI/ItemIcon" gets the name "ItemIcon"; a path without a slash is its own name.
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
  if (path.empty() || !Locate(path, e, true)) return nullptr;
  for (const std::string& l : s.loading)
    if (l == path) return nullptr;  // a built-in template that includes itself
  s.loading.push_back(e.address);
  std::string error;
  auto asset = AssetsDetail::ParseFile(e.type, e.address, e.name, Assets::ContentRoot(), e.file, error);
  // Nested loads have removed their own entries by now, so the last one belongs to this call.
  S().loading.pop_back();
  // A failure is not cached, so the next Load of the path tries the file again.
  if (asset) S().cache[std::string(path)] = asset;
  return asset;
}

std::shared_ptr<const ObjectTemplate> LoadTemplate(std::string_view path) {
  auto asset = Load<TemplateAsset>(path);
  return asset ? asset->objectTemplate : nullptr;
}

bool Exists(std::string_view path) {
  CatalogEntry e;
  return S().cache.count(std::string(path)) || (!path.empty() && Locate(path, e, false));
}

int UnloadUnused() {
  int n = 0;
  auto& cache = S().cache;
  for (auto it = cache.begin(); it != cache.end();) {
    auto* t = dynamic_cast<TemplateAsset*>(it->second.get());
    // A count of 1 is the cache's own reference. LoadTemplate hands out the inner objectTemplate
    // without the asset, so that pointer's count is checked as well.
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
