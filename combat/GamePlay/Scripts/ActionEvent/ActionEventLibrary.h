#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
class ObjectTemplate;
class Transform;
}  // namespace Engine

namespace Ravik::GamePlay {

// Presets by key: the action events on the library object's children (key = the child's name),
// else the built-in resource at resourcesPath + "/" + key. Callers get a copy, run it and
// destroy it. One live library at a time; the most recently created one is `instance`.
class ActionEventLibrary : public Engine::Component {
 public:
  using Extends = Engine::Extends<ActionEventLibrary, Engine::Component>;
  struct PresetEntry {
    std::string key;
    Engine::Ref<ActionEventBase> targetEvent;

    PresetEntry() = default;
    explicit PresetEntry(ActionEventBase* ev);

    template <class V>
    void VisitFields(V& v) {
      v("key", key);
      v("targetEvent", targetEvent);
    }
  };
  using PresetDictionary = std::map<std::string, Engine::Ref<ActionEventBase>, std::less<>>;

  static Engine::Ref<ActionEventLibrary> instance;

  std::string resourcesPath = "ActionEventPresets";
  std::vector<PresetEntry> presetList;

  // The current library; a new one ("ActionEventLibrary(Instance)", presets from the resources
  // only) when there is none.
  static ActionEventLibrary* GetInstance();

  // Rebuilds presetList from the children, first child of a name winning (each later one is
  // warned about and handed to `onDuplicateFound`). The dictionary is not touched.
  void LoadAllActionEvent(const std::function<void(ActionEventBase*)>& onDuplicateFound = {});
  // Built from presetList on the first read and kept (first entry of a key wins, warned).
  const PresetDictionary& PresetDict();

  // The preset of `key`: the dictionary's, else the resource's (not added to the dictionary).
  // A key that is empty, holds ".." or "\" or starts with "/" is refused with a warning.
  bool TryGetActionEvent(std::string_view key, ActionEventBase*& ev);
  ActionEventBase* GetActionEvent(std::string_view key);
  // A copy of the preset (unparented), bound to the skill control's character and skill when it
  // is an owner-interface event and a control is given; none when no preset has the key.
  ActionEventBase* LoadCloneActionEvent(std::string_view key, SkillControlBase* skillCon);

  // The usual run of a preset for a character: a copy bound to its last used skill control,
  // placed at its skill loading root (itself without one), run, and destroyed after `killTime`
  // seconds when that is above 0, else at the end of the frame. The copy, or none.
  static ActionEventBase* PlayPreset(CharacterBase* character, std::string_view key, float killTime);

  static bool IsValidKey(std::string_view key);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("resourcesPath", resourcesPath);
    v("presetList", presetList);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  std::unique_ptr<PresetDictionary> presetDict_;
  // Live origins of the resource presets loaded so far, inactive under `resourceRoot_`.
  std::map<std::string, Engine::Ref<ActionEventBase>, std::less<>> resourceOrigins_;
  Engine::Ref<Engine::GameObject> resourceRoot_;
};

// Runs a copy of a library preset in place of itself: under this event's parent at its local
// origin with this event's world rotation, only when the copy's conditions hold; the copy is
// destroyed at the end of the frame.
class ActionEvent_RetrieveLibrary : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_RetrieveLibrary, OwnedActionEvent>;
  std::string retrieveKey;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("retrieveKey", retrieveKey);
  }
};

// Places a pooled instance of a template at a target: under the battlefield, or attached to the
// target with a rotation constraint toward the battlefield that is active when `lockRotation`.
// The instance releases itself back to the pool. Needs a running battle.
class ActionEvent_InstantiateGameObject : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_InstantiateGameObject, ActionEventBase>;
  std::string gameObjectTemplate;  // resource path of the template
  Engine::Ref<Engine::Transform> targetTransform;
  bool parentToTarget = false;
  bool lockRotation = false;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("gameObjectTemplate", gameObjectTemplate);
    v("targetTransform", targetTransform);
    v("parentToTarget", parentToTarget);
    v("lockRotation", lockRotation);
  }

 private:
  std::shared_ptr<const Engine::ObjectTemplate> loaded_;
  std::string loadedPath_;
};

void RegisterLibraryActionEventClasses();

}  // namespace Ravik::GamePlay
