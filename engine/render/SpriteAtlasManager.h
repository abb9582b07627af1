#pragma once
#include <functional>
#include <string>

#include "engine/core/Event.h"

namespace Engine {

// Late sprite-atlas requests: a sprite names an atlas that is not loaded, and listeners may
// answer with the atlas's address through the callback.
class SpriteAtlasManager {
 public:
  using Answer = std::function<void(const std::string& atlasAddress)>;
  static Event<const std::string&, const Answer&>& atlasRequested();
  // Raises the request for `tag`; true when a listener answered.
  static bool RequestAtlas(const std::string& tag);
};

}  // namespace Engine
