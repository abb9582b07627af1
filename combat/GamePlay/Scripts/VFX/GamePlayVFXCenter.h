#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class ObjectTemplate;
}

namespace Ravik::GamePlay {

// An effect entry: a key of the effect centre's list, or the template path itself.
struct VFXEntityInfo {
  std::string key;
  std::string path;  // when set, used as is; otherwise the centre's entry of `key` gives it

  bool IsEmpty() const { return key.empty() && path.empty(); }

  template <class V>
  void VisitFields(V& v) {
    v("key", key);
    v("path", path);
  }
};

// The effect side of a pooled effect instance. Its object goes back to the pool through the
// pool item on it (a particle or timed auto-collect).
class VFXEntity : public Engine::Component {
 public:
  Engine::Ref<Engine::Object> owner;
  int setupCount = 0;

  // Prepares a taken effect: remembers the owner (may be none) and restarts its particles.
  virtual void Setup(Engine::Object* effectOwner);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The battle effect centre on the battle rig: effect templates by key, instances from the
// object pool.
class GamePlayVFXCenter : public Engine::Component {
 public:
  std::vector<VFXEntityInfo> vfxList;

  // A pooled instance of the entry's effect with its effect entity; null when the entry names
  // no template that loads. The instance is active at the scene root or where the pool kept it.
  VFXEntity* GetVFX(const VFXEntityInfo& info);
  // The template path of an entry: its own path, else the path listed under its key.
  std::string_view PathOf(const VFXEntityInfo& info) const;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("vfxList", vfxList);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  // Loaded templates by path (kept while the centre lives); null for a path that failed.
  std::map<std::string, std::shared_ptr<const Engine::ObjectTemplate>, std::less<>> loaded_;
};

}  // namespace Ravik::GamePlay
