/*
 * Fetches images by address and hands the textures to callbacks. Load answers from the cache,
 * joins a running download or creates a loader object, whose Request leads through Decode to
 * Complete. Two maps share the state: pending holds running downloads and instanceDict finished
 * loaders kept for reuse. A loader leaves pending before its callbacks run, and then either enters
 * the cache or destroys itself.
 */
#include "Programme/UI/URLImageLoader.h"

#include "engine/render/TextureRegistry.h"

#include <stb/stb_image.h>

#include <exception>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"

namespace Game {

int URLImageLoader::InstanceID = 0;
std::map<std::string, Engine::Ref<URLImageLoader>> URLImageLoader::instanceDict;

namespace {
struct Statics {
  Engine::Ref<Engine::GameObject> root;
  std::map<std::string, Engine::Ref<URLImageLoader>> pending;
};
// Built on first use and never deleted, so it stays usable during program exit. The registered
// hook replaces the contents but keeps the same object, so the reference stays valid.
Statics& S() {
  static auto* s = [] {
    Engine::Singletons::Register([] {
      S() = Statics{};
      URLImageLoader::InstanceID = 0;
      URLImageLoader::instanceDict.clear();
    });
    return new Statics();
  }();
  return *s;
}
bool WebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }
}  // namespace

int URLImageLoader::PendingCount() {
  int n = 0;
  for (auto& [u, l] : S().pending)
    if (l) ++n;
  return n;
}

Engine::GameObject* URLImageLoader::Root() {
  // The reference turns empty when the root object is destroyed, so a new one is made on demand.
  if (!S().root) {
    auto* go = Engine::World::Get().CreateGameObject("URLImageLoaderRoot");
    Engine::DontDestroyOnLoad(go);
    S().root = go;
  }
  return S().root.get();
}

void URLImageLoader::Load(const std::string& url, Callback onComplete, bool cacheResult) {
  if (auto it = instanceDict.find(url); it != instanceDict.end()) {
    URLImageLoader* cached = it->second.get();
    if (cached && cached->IsAvailable()) {
      if (onComplete) onComplete(cached->texture);
      return;
    }
    if (cached) cached->Release();
    instanceDict.erase(it);
  }
  if (auto it = S().pending.find(url); it != S().pending.end() && it->second) {
    URLImageLoader* running = it->second.get();
    running->onComplete.push_back(std::move(onComplete));
    // One caller asking for caching is enough to keep the result for all who joined.
    running->cacheResult = running->cacheResult || cacheResult;
    return;
  }
  // A full cache is dropped whole, not entry by entry: with 20 loaders held, the next new address
  // releases them all.
  if (static_cast<int>(instanceDict.size()) >= MaxCacheCount) ReleaseAllCache();
  auto* go = Engine::World::Get().CreateGameObject("URLImageLoader#" + std::to_string(++InstanceID));
  go->transform()->SetParent(Root()->transform(), false);
  auto* loader = go->AddComponent<URLImageLoader>();
  loader->Request(url, std::move(onComplete), cacheResult);
}

void URLImageLoader::ReleaseAllCache() {
  // Moved out first because OnDestroy erases from instanceDict, which would otherwise disturb the
  // loop.
  auto cache = std::move(instanceDict);
  instanceDict.clear();
  for (auto& [u, loader] : cache)
    if (loader) loader->Release();
  Engine::Resources::UnloadUnused();
}

void URLImageLoader::Request(const std::string& address, Callback cb, bool cache) {
  url = address;
  // Stored before the address check, so a refused address still answers its caller with null.
  onComplete.push_back(std::move(cb));
  cacheResult = cache;
  if (!WebAddress(address)) {
    Engine::Log::Warning("URLImageLoader: not a web address: " + address);
    Complete(nullptr);
    return;
  }
  S().pending[address] = this;
  Engine::Ref<URLImageLoader> self(this);
  Engine::Net::HttpRequest request;
  request.method = Engine::Net::HttpMethod::Get;
  request.url = address;
  // The answer may come after the loader is destroyed; the captured reference then tests false and
  // the answer is dropped.
  Engine::Net::HttpClient::Of(Engine::World::Get()).Send(std::move(request), [self](const Engine::Net::HttpResult& r) {
    if (!self) return;
    std::shared_ptr<Engine::Texture2D> tex;
    std::string error;
    if (!r.ok() || r.status < 200 || r.status >= 300) {
      error = "status " + std::to_string(r.status) + " " + std::string(Engine::Net::ErrorText(r.error));
    } else {
      tex = Decode(r.body, error);
    }
    if (!tex) RavikCommon::EditorDebug::LogWarning("URLImageLoader: " + self->url + ": " + error);
    self->Complete(std::move(tex));
  });
}

std::shared_ptr<Engine::Texture2D> URLImageLoader::Decode(const std::string& bytes, std::string& error) {
  if (bytes.empty()) {
    error = "empty answer";
    return nullptr;
  }
  // Exactly 8 MiB still passes. The limit also keeps the size within the int that stb takes.
  if (bytes.size() > MaxBytes) {
    error = "image larger than 8 MiB";
    return nullptr;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // Reads only the header, so oversized dimensions are refused before any pixel memory is taken.
  // At the limit, 4096 x 4096 x 4 bytes is 64 MiB.
  if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
    error = stbi_failure_reason() ? stbi_failure_reason() : "not an image";
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide) {
    error = "image of " + std::to_string(w) + " x " + std::to_string(h) + " is beyond 4096 x 4096";
    return nullptr;
  }
  // The final 4 forces RGBA output; channels still reports the file's own count, so the loop below
  // steps by 4.
  stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
  if (!pixels) {
    error = stbi_failure_reason() ? stbi_failure_reason() : "undecodable image";
    return nullptr;
  }
  auto tex = std::make_shared<Engine::Texture2D>(w, h, Engine::TextureFormat::RGBA32, false);
  std::vector<Engine::Color> colors(static_cast<size_t>(w) * h);
  // stb's rows run from the top; textures count from the bottom.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // With h = 3, texture row 0 reads stb row 2 and row 2 reads row 0.
      const stbi_uc* p = pixels + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
      colors[static_cast<size_t>(y) * w + x] = Engine::Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
    }
  stbi_image_free(pixels);
  tex->SetPixels(colors);
  tex->Apply();
  return tex;
}

void URLImageLoader::Complete(std::shared_ptr<Engine::Texture2D> result) {
  // Known to the drawing front end by its address.
  if (result) {
    if (result->name.empty()) result->name = url;
    Engine::TextureRegistry::Register(*result);
  }
  // Removed before the callbacks, so one that loads the same address again does not join this
  // finished loader.
  if (auto it = S().pending.find(url); it != S().pending.end() && it->second.get() == this) S().pending.erase(it);
  std::vector<Callback> callers;
  callers.swap(onComplete);
  for (auto& cb : callers) {
    if (!cb) continue;
    // One throwing callback must not keep the remaining callers from their answer.
    try {
      cb(result);
    } catch (const std::exception& e) {
      RavikCommon::EditorDebug::LogWarning(std::string("URLImageLoader: callback threw: ") + e.what());
    } catch (...) {
      RavikCommon::EditorDebug::LogWarning("URLImageLoader: callback threw");
    }
  }
  if (result && cacheResult) {
    texture = std::move(result);
    // Checked again here because other loads may have filled the cache since this one began.
    if (static_cast<int>(instanceDict.size()) >= MaxCacheCount) ReleaseAllCache();
    instanceDict[url] = this;
    return;
  }
  // Failed and uncached loads end here; callers keep the texture through their own shared
  // pointers.
  Engine::Destroy(gameObject());
}

void URLImageLoader::Release() {
  texture.reset();
  Engine::Destroy(gameObject());
}

void URLImageLoader::OnDestroy() {
  // The identity check leaves a newer loader under the same address in place.
  if (auto it = S().pending.find(url); it != S().pending.end() && it->second.get() == this) S().pending.erase(it);
  if (auto it = instanceDict.find(url); it != instanceDict.end() && it->second.get() == this) instanceDict.erase(it);
}

}  // namespace Game
