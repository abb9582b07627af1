/*
 * Resolves string keys to action events and hands out copies of them to run. A lookup goes through
 * the dictionary built from presetList, then the origins already instantiated from resources, and
 * last loads a template below resourcesPath and keeps its instance as a new origin. PlayPreset and
 * the retrieve event both take their copy from LoadCloneActionEvent, place it, run it and schedule
 * its destruction, so the stored preset itself is not the object they run. The instantiate event
 * does not use the library: it takes an item from the object pool and places it in the running
 * battle.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventLibrary.h"

#include <algorithm>
#include <utility>

#include "GeneralModule/Scripts/EngineExtension.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/assets/Resources.h"
#include "engine/constraints/Constraints.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/templates/ObjectTemplate.h"
#include "engine/templates/Templates.h"

namespace Ravik::GamePlay {

Engine::Ref<ActionEventLibrary> ActionEventLibrary::instance;

namespace {
// The bool exists only so that its initializer runs during static initialization and registers the
// callback that clears the static reference.
const bool g_registered = [] {
  Engine::Singletons::Register([] { ActionEventLibrary::instance.reset(); });
  return true;
}();
}  // namespace

// A null event gives an empty key and an empty reference instead of a dereference.
ActionEventLibrary::PresetEntry::PresetEntry(ActionEventBase* ev) : key(ev ? ev->name() : std::string()), targetEvent(ev) {}

ActionEventLibrary* ActionEventLibrary::GetInstance() {
  if (ActionEventLibrary* live = instance.get()) return live;
  Engine::GameObject* go = Engine::GameObject::Create("ActionEventLibrary(Instance)");
  auto* library = go->AddComponent<ActionEventLibrary>();
  instance = library;
  library->LoadAllActionEvent();
  return library;
}

void ActionEventLibrary::Awake() { instance = this; }

void ActionEventLibrary::Start() {
  // A presetList that already has entries, such as one filled through VisitFields, is kept; the
  // children are scanned only when it is empty.
  if (presetList.empty()) LoadAllActionEvent();
}

void ActionEventLibrary::OnDestroy() {
  // A later library's Awake may have taken over the reference, so a library that is no longer
  // current must leave it alone.
  if (instance.get() == this) instance.reset();
}

// The new list is built in a local and moved in at the end, so presetList is empty while
// onDuplicateFound runs. Children named A, B, A give the entries A and B, and one callback with
// the second A.
void ActionEventLibrary::LoadAllActionEvent(const std::function<void(ActionEventBase*)>& onDuplicateFound) {
  presetList.clear();
  std::vector<PresetEntry> entries;
  std::vector<std::string> seen;
  Engine::Transform* root = transform();
  for (int i = 0; i < root->childCount(); ++i) {
    Engine::GameObject* child = root->GetChild(i)->gameObject();
    // The holder of the resource origins is itself a child of the library and must not be read as
    // a preset.
    if (child == resourceRoot_.get()) continue;
    auto* ev = child->GetComponent<ActionEventBase>();
    if (!ev) continue;
    PresetEntry entry(ev);
    if (std::find(seen.begin(), seen.end(), entry.key) != seen.end()) {
      Engine::Log::Warning("[ActionEventLibrary] \"" + entry.key +
                           "\" is duplicated; rename the object. Only the first one is used.");
      if (onDuplicateFound) onDuplicateFound(ev);
      continue;
    }
    seen.push_back(entry.key);
    entries.push_back(std::move(entry));
  }
  presetList = std::move(entries);
}

// emplace leaves an existing key untouched and reports false, which is what keeps the first entry
// and triggers the warning.
const ActionEventLibrary::PresetDictionary& ActionEventLibrary::PresetDict() {
  if (!presetDict_) {
    presetDict_ = std::make_unique<PresetDictionary>();
    for (const PresetEntry& e : presetList)
      if (!presetDict_->emplace(e.key, e.targetEvent).second)
        Engine::Log::Warning("[ActionEventLibrary] \"" + e.key + "\" is duplicated; only the first one is used.");
  }
  return *presetDict_;
}

// The key is appended to resourcesPath, so these checks keep it a relative path below that folder.
// "Fire/Hit" passes, while "/Hit" and "../Hit" are refused; so is "a..b", because the dots are
// looked for anywhere in the key.
bool ActionEventLibrary::IsValidKey(std::string_view key) {
  return !key.empty() && key.find("..") == std::string_view::npos && key.front() != '/' &&
         key.find('\\') == std::string_view::npos;
}

// Whenever this returns false, ev is null, which is why GetActionEvent can ignore the result.
bool ActionEventLibrary::TryGetActionEvent(std::string_view key, ActionEventBase*& ev) {
  ev = nullptr;
  if (!IsValidKey(key)) {
    Engine::Log::Warning("[ActionEventLibrary] preset key \"" + std::string(key) + "\" refused");
    return false;
  }
  const PresetDictionary& dict = PresetDict();
  // A key found in the dictionary ends the search even when its event no longer exists: the call
  // fails and does not fall back to the resources.
  if (auto it = dict.find(key); it != dict.end()) {
    ev = it->second.get();
    return ev != nullptr;
  }
  // An origin that has since been destroyed fails the second test, so the template is loaded again
  // and the dead entry is overwritten below.
  if (auto it = resourceOrigins_.find(key); it != resourceOrigins_.end() && it->second) {
    ev = it->second.get();
    return true;
  }
  // With the default resourcesPath, the key "Hit" loads "ActionEventPresets/Hit".
  auto loaded = Engine::Resources::LoadTemplate(resourcesPath + "/" + std::string(key));
  if (!loaded) return false;
  // The resource's origin stays inactive under the library; callers only copy it.
  if (!resourceRoot_) {
    Engine::GameObject* holder = gameObject()->world().CreateGameObject("Resources", transform());
    // The holder is switched off before the first origin is created under it, so the origins are
    // inactive in the hierarchy from the start.
    holder->SetActive(false);
    resourceRoot_ = holder;
  }
  Engine::GameObject* origin = Engine::Templates::Instantiate(*loaded, resourceRoot_->transform());
  auto* found = origin ? origin->GetComponent<ActionEventBase>() : nullptr;
  // The event must sit on the template's root object. An instance without one is destroyed so that
  // it does not pile up under the holder, and nothing is remembered, so the next lookup tries
  // again.
  if (!found) {
    if (origin) Engine::Destroy(origin);
    return false;
  }
  resourceOrigins_[std::string(key)] = found;
  ev = found;
  return true;
}

ActionEventBase* ActionEventLibrary::GetActionEvent(std::string_view key) {
  ActionEventBase* ev = nullptr;
  TryGetActionEvent(key, ev);
  return ev;
}

ActionEventBase* ActionEventLibrary::LoadCloneActionEvent(std::string_view key, SkillControlBase* skillCon) {
  ActionEventBase* origin = nullptr;
  if (!TryGetActionEvent(key, origin)) return nullptr;
  // The binding below passes the character and the skill id, not skillCon itself; OwnedActionEvent
  // then asks the character for the control with that id.
  ActionEventBase* copy = ActionEventUtil::CloneActionEvent(origin);
  if (!copy) return nullptr;
  // The copy of a resource origin comes out of the inactive holder active by itself.
  if (skillCon)
    if (auto* owned = dynamic_cast<ISkillControlActionEvent*>(copy))
      owned->InitWithOwner(skillCon->character.get(), skillCon->skillID, std::make_shared<ActionEventList>());
  return copy;
}

ActionEventBase* ActionEventLibrary::PlayPreset(CharacterBase* character, std::string_view key, float killTime) {
  if (!character) return nullptr;
  ActionEventBase* copy = GetInstance()->LoadCloneActionEvent(key, character->GetLastSkillControl());
  if (!copy) return nullptr;
  Engine::Transform* root = character->SkillLoadingRoot();
  // Parenting comes before RunAction because conditions are set up on the first run and may search
  // the parents for their character.
  copy->transform()->SetParent(root ? root : character->transform(), false);
  RavikCommon::EngineExtension::ResetTransform(copy->transform());
  Engine::GameObject* go = copy->gameObject();
  // The result is read back through this reference after the run, not from the raw pointer, so it
  // can be null even though a copy was made and run.
  const Engine::Ref<ActionEventBase> self(copy);
  copy->RunAction();
  Engine::Destroy(go, killTime > 0 ? killTime : 0.0f);
  return self.get();
}

void ActionEvent_RetrieveLibrary::RunActionCore() {
  ActionEventBase* copy = ActionEventLibrary::GetInstance()->LoadCloneActionEvent(retrieveKey, skillControl.get());
  if (!copy) return;
  Engine::GameObject* go = copy->gameObject();
  Engine::Transform* t = copy->transform();
  // As in PlayPreset, the copy must be in the hierarchy before IsConditionValid, whose setup may
  // look for a character among the parents. The world rotation is also set after this, so that the
  // new parent cannot alter it.
  t->SetParent(transform()->parent(), false);
  t->SetLocalPosition({0, 0, 0});
  t->SetRotation(transform()->rotation());
  if (copy->IsConditionValid()) copy->RunActionCore();
  Engine::Destroy(go);
}

void ActionEvent_InstantiateGameObject::RunActionCore() {
  GamePlaySystem* system = GamePlaySystem::GetInstance();
  BattleField* field = system ? system->battleField() : nullptr;
  Engine::Transform* target = targetTransform.get();
  if (!field || !target) {
    Engine::Log::Warning("[ActionEvent_InstantiateGameObject] " + name() + ": needs a running battle and a target");
    return;
  }
  // The template is kept between runs and loaded again only when the path has changed or the last
  // load gave nothing. A failed path is therefore tried, and warned about, on each run, while an
  // empty path stays silent.
  if (!loaded_ || loadedPath_ != gameObjectTemplate) {
    loadedPath_ = gameObjectTemplate;
    loaded_ = gameObjectTemplate.empty() ? nullptr : Engine::Resources::LoadTemplate(gameObjectTemplate);
    if (!loaded_ && !gameObjectTemplate.empty())
      Engine::Log::Warning("[ActionEvent_InstantiateGameObject] " + name() + ": no template \"" + gameObjectTemplate + "\"");
  }
  if (!loaded_) return;
  Engine::GameObject* item = ObjectPool::ObjectInstancePool::GetInstance()->GetItem(loaded_, true);
  if (!item) return;
  Engine::Transform* t = item->transform();
  if (parentToTarget) {
    t->SetParent(target, true);
    auto* constraint = item->GetComponent<Engine::RotationConstraint>();
    // The battlefield is added as a source only together with a new constraint. A pooled item that
    // comes back with its constraint keeps its sources, so they do not accumulate with each reuse.
    if (!constraint) {
      constraint = item->AddComponent<Engine::RotationConstraint>();
      constraint->AddSource({field->transform(), 1});
    }
    // Written on each attached placement, since a reused item still carries the setting of its
    // previous use.
    constraint->constraintActive = lockRotation;
  } else {
    t->SetParent(field->transform(), true);
  }
  t->SetPosition(target->position());
  // Set after parenting, so the local scale is 1 whatever the item had before; its size in the
  // world follows the parent.
  t->SetLocalScale({1, 1, 1});
  item->SetActive(true);
}

void RegisterLibraryActionEventClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<ActionEventLibrary>("Ravik.GamePlay.ActionEvent.ActionEventLibrary");
  ClassRegistry::Register<ActionEvent_RetrieveLibrary>("Ravik.GamePlay.ActionEvent.ActionEvent_RetrieveLibrary");
  ClassRegistry::Register<ActionEvent_InstantiateGameObject>(
      "Ravik.GamePlay.ActionEvent.ActionEvent_InstantiateGameObject");
  // The name must equal the registered one, because menu paths are looked up by full class name.
  ActionEventInfoAttribute::Record("Ravik.GamePlay.ActionEvent.ActionEvent_InstantiateGameObject",
                                   ActionEventInfoAttribute(Path::Tool, "InstantiateGameObject"));
}

}  // namespace Ravik::GamePlay
