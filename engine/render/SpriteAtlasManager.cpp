/*
 * Asks listeners for an atlas by tag and reports whether one of them called back during the
 * request; the address they pass is not kept here.
 */
#include "engine/render/SpriteAtlasManager.h"

#include "engine/core/Singletons.h"

namespace Engine {

Event<const std::string&, const SpriteAtlasManager::Answer&>& SpriteAtlasManager::atlasRequested() {
  static auto* e = [] {
    Singletons::Register([] { atlasRequested().Clear(); });
    return new Event<const std::string&, const Answer&>();
  }();
  return *e;
}

bool SpriteAtlasManager::RequestAtlas(const std::string& tag) {
  bool answered = false;
  // The callback refers to a local variable, so it may be called only until RequestAtlas returns.
  Answer answer = [&answered](const std::string&) { answered = true; };
  atlasRequested().Invoke(tag, answer);
  return answered;
}

}  // namespace Engine
