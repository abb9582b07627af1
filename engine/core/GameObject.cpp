/*
 * Implements scene objects, their components' activation callbacks, and searches by name or tag.
 * Attach gives a component its owner and registers it with the world before any callback runs.
 * After that, a change of activeSelf_ is passed down the transform tree, while a change of
 * enabled_ is handled by the component itself. Callbacks can change the objects being processed,
 * so the code sets its flags before calling out and walks copies of the lists.
 */
#include "engine/core/GameObject.h"

#include <functional>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

GameObject::GameObject(World& world, std::string name, std::unique_ptr<Transform> transform)
    : world_(&world), name_(std::move(name)) {
  // Set before Attach, whose callbacks and world registration may already ask for the transform.
  transform_ = transform.get();
  Attach(std::move(transform));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return World::Get().CreateGameObject(std::move(name), parent);
}

// Reads scene_ from the root object, so a child follows its root's scene.
Scene* GameObject::scene() const { return transform_->root()->gameObject()->scene_; }

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  ForgetLookups();
  world_->HierarchyChanged();
  world_->Register(c);
  if (activeInHierarchy_) {
    c->awoken_ = true;
    c->Awake();
    // Everything is tested again because Awake may have disabled, deactivated or destroyed the
    // component. It may also have switched it off and on, in which case SetEnabled has already
    // delivered OnEnable.
    if (c->enabled_ && !c->enableDelivered_ && activeInHierarchy_ && !c->destroyed_) {
      c->enableDelivered_ = true;
      c->OnEnable();
    }
  }
}

// Overwrites the entry of the same type if there is one, else takes a free slot, else replaces
// entries in rotation through lookupNext_.
void GameObject::Remember(const std::type_info* type, Component* component, void* cast) const {
  int slot = 0;
  while (slot < lookupCount_ && lookups_[slot].type != type) ++slot;
  if (slot == lookupCount_) {
    if (lookupCount_ < kLookupSlots) {
      ++lookupCount_;
    } else {
      slot = lookupNext_;
      lookupNext_ = (lookupNext_ + 1) % kLookupSlots;
    }
  }
  lookups_[slot] = {type, component, cast};
}

Component* GameObject::AddComponent(std::string_view className) {
  const ClassInfo* info = ClassRegistry::Find(className);
  if (!info || !info->addTo) return nullptr;
  return info->addTo(*this);
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  Transform* p = transform_->parent();
  // A root object counts as having an active parent.
  RefreshActiveInHierarchy(p ? p->gameObject()->activeInHierarchy_ : true);
}

namespace {
// The children each level of an activation walk visits, as they stood when it reached them
// (a callback may reparent or add children meanwhile). One stack for the whole walk, reused by
// every walk, so switching an object with children on or off allocates nothing once it has grown.
std::vector<Transform*>& ActivationWalk() {
  static std::vector<Transform*> walk;
  return walk;
}
}  // namespace

// Recomputes this object's state, tells the world if it changed, then descends. Parents are
// therefore reported before their children. A child with activeSelf_ true under an inactive parent
// still comes out inactive.
void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  bool was = activeInHierarchy_;
  activeInHierarchy_ = parentActive && activeSelf_;
  if (was != activeInHierarchy_) world_->ActivationChanged(*this, was);
  std::vector<Transform*>& walk = ActivationWalk();
  const std::size_t begin = walk.size();
  walk.insert(walk.end(), transform_->children_.begin(), transform_->children_.end());
  const std::size_t end = walk.size();
  // By index: the levels below grow the stack while this level walks its part.
  for (std::size_t i = begin; i < end; ++i) walk[i]->gameObject()->RefreshActiveInHierarchy(activeInHierarchy_);
  // Drops this level's part, so the caller finds its own range as it left it. With children A and
  // B at 0 and 1, A's child C sits at 2 and is gone before B is visited.
  walk.resize(begin);
}

void GameObject::SendMessage(std::string_view method, const MessageArg& arg) const {
  // Works on a copy made of Refs because a handler may add or destroy components: added ones miss
  // this message, and those gone by their turn read as null.
  std::vector<Ref<Component>> comps;
  for (auto& c : components_)
    if (!c->destroyed_) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    Component* c = ref.get();
    if (!c) continue;
    if (const MethodFn* fn = ClassRegistry::FindMethod(*c, method)) {
      if (std::holds_alternative<std::monostate>(arg)) {
        (*fn)(*c, {});
      } else {
        (*fn)(*c, std::span<const MessageArg>(&arg, 1));
      }
    }
  }
}

namespace {
// Depth first, parent before children. An inactive object ends the search of its whole subtree,
// since nothing below it can be active.
GameObject* FindIn(Transform* t, const std::function<bool(GameObject&)>& match) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return nullptr;
  if (match(*go)) return go;
  for (int i = 0; i < t->childCount(); ++i)
    if (GameObject* found = FindIn(t->GetChild(i), match)) return found;
  return nullptr;
}
GameObject* FindAnywhere(const std::function<bool(GameObject&)>& match) {
  World* w = World::Current();
  if (!w) return nullptr;
  std::vector<Scene*> scenes;
  for (int i = 0; i < w->sceneCount(); ++i) scenes.push_back(w->GetSceneAt(i));
  // The objects kept across scene loads are searched last, so a match in an ordinary scene wins.
  scenes.push_back(w->dontDestroyOnLoadScene());
  for (Scene* s : scenes)
    for (GameObject* root : s->GetRootGameObjects())
      if (GameObject* found = FindIn(root->transform(), match)) return found;
  return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
  auto slash = name.find('/');
  if (slash == std::string_view::npos)
    return FindAnywhere([name](GameObject& go) { return go.name() == name; });
  // A path: the first part names a root object.
  std::string_view rootName = name.substr(0, slash);
  std::string_view rest = name.substr(slash + 1);
  // A leading slash leaves the first part empty, so the root name is taken from the rest:
  // "/Root/Arm" gives "Root" and "Arm".
  if (rootName.empty()) {
    auto next = rest.find('/');
    rootName = rest.substr(0, next);
    rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
  }
  GameObject* root = FindAnywhere(
      [rootName](GameObject& go) { return go.transform()->parent() == nullptr && go.name() == rootName; });
  // Only the first active root of that name is tried; if the path fails below it, another root
  // with the same name is not searched.
  if (!root) return nullptr;
  Transform* t = rest.empty() ? root->transform() : root->transform()->Find(rest);
  // The root is known to be active, but the object reached by the path may not be.
  return t && t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  return FindAnywhere([tag](GameObject& go) { return go.tag() == tag; });
}

// ---------------------------------------------------------------- Component

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }
bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroyed_;
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Outside an active, awoken object only the flag is stored, with no callback.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_ || destroyed_) return;
  if (value && !enableDelivered_) {
    enableDelivered_ = true;
    OnEnable();
  } else if (!value && enableDelivered_) {
    // Cleared before the call, so an OnDisable that enables the component again gets a matching
    // OnEnable.
    enableDelivered_ = false;
    OnDisable();
  }
}

RoutineId Component::StartCoroutine(Routine routine) {
  // Tests the object's activity, not enabled_, so a disabled component on an active object can
  // still start a routine. A refused start returns an empty id.
  if (!gameObject_->activeInHierarchy() || destroyed_) {
    Log::Warning("Coroutine couldn't be started because the game object '" + name() + "' is inactive.");
    return {};
  }
  return gameObject_->world().StartRoutine(std::move(routine), this);
}
void Component::StopCoroutine(RoutineId id) { gameObject_->world().StopRoutine(id); }
void Component::StopAllCoroutines() { gameObject_->world().StopRoutinesOf(this); }

}  // namespace Engine
