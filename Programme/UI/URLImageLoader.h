#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace Game {

// Downloads PNG and JPEG images from http(s) addresses into textures, with a small cache of
// loaders by address. A load of an address whose download is under way joins it.
class URLImageLoader : public Engine::Component {
 public:
  using Extends = Engine::Extends<URLImageLoader, Engine::Component>;
  using Callback = std::function<void(std::shared_ptr<Engine::Texture2D>)>;
  static constexpr int MaxCacheCount = 20;
  static constexpr size_t MaxBytes = 8u << 20;
  static constexpr int MaxSide = 4096;

  std::string url;
  std::shared_ptr<Engine::Texture2D> texture;
  std::vector<Callback> onComplete;
  bool cacheResult = false;

  static int InstanceID;
  static std::map<std::string, Engine::Ref<URLImageLoader>> instanceDict;

  static void Load(const std::string& url, Callback onComplete, bool cacheResult);
  static void ReleaseAllCache();
  static Engine::GameObject* Root();
  // Loaders whose download is under way, by address.
  static int PendingCount();

  void Request(const std::string& url, Callback onComplete, bool cacheResult);
  // Lets go of the texture (whoever still shows it keeps it) and destroys the loader's object.
  void Release();
  bool IsAvailable() const { return static_cast<bool>(texture); }

  // Decodes a PNG or JPEG (RGBA), or null when it is neither, too large or malformed.
  static std::shared_ptr<Engine::Texture2D> Decode(const std::string& bytes, std::string& error);

  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void Complete(std::shared_ptr<Engine::Texture2D> result);
};

}  // namespace Game
