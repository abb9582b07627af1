#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "Programme/UI/GachaMachine/GachaMachine.h"
#include "engine/core/Component.h"
#include "engine/input/InputTypes.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"

namespace Ravik::GamePlay {
class CharacterBase;
class CharacterSetup;
class BattleField;
class OrbitCameraController;
}

namespace Game {

// Starts a development battle from the presets set on it (a development scene's component).
class BootLoader_SkillSetupScene : public Engine::Component {
 public:
  using Extends = Engine::Extends<BootLoader_SkillSetupScene, Engine::Component>;
  using CharacterPreset = Ravik::GamePlay::GamePlaySystem::Setting::CharacterPreset;
  using SupporterPreset = Ravik::GamePlay::GamePlaySystem_Project::Setting_Project::SupporterPreset;
  float characterLv_HpGrow = 0.08f, characterLv_AtkGrow = 0.08f, characterLv_DefGrow = 0.02f;
  int characterLV = 1, enemyLV = 1;
  std::vector<CharacterPreset> characterPresetList;
  Engine::Ref<Ravik::GamePlay::CharacterSetup> characterSetupOverride;
  std::vector<SupporterPreset> supporterPresetList;
  int enemyPresetID = 1;
  Engine::Ref<Ravik::GamePlay::CharacterSetup> enemySetupOverride;
  bool disableAI = false;
  Engine::Ref<Ravik::GamePlay::BattleField> battleFieldOverride;
  std::vector<int> stageDataIDList;
  std::vector<std::string> buffList;
  bool enableKeyboardControl = false;
  std::vector<int> skillButtonBinding;
  bool showBuffDebugView = true;
  // The preset lists are set by the development scene's code (their records have no field list).
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("characterLv_HpGrow", characterLv_HpGrow);
    v("characterLv_AtkGrow", characterLv_AtkGrow);
    v("characterLv_DefGrow", characterLv_DefGrow);
    v("characterLV", characterLV);
    v("enemyLV", enemyLV);
    v("characterSetupOverride", characterSetupOverride);
    v("enemyPresetID", enemyPresetID);
    v("enemySetupOverride", enemySetupOverride);
    v("disableAI", disableAI);
    v("battleFieldOverride", battleFieldOverride);
    v("stageDataIDList", stageDataIDList);
    v("buffList", buffList);
    v("enableKeyboardControl", enableKeyboardControl);
    v("skillButtonBinding", skillButtonBinding);
    v("showBuffDebugView", showBuffDebugView);
  }
  // The battle's setting and stages from the presets (a missing stage id: an empty stage on
  // battlefield 1).
  std::shared_ptr<Ravik::GamePlay::GamePlaySystem_Project::Setting_Project> BuildSetting() const;
  std::vector<Ravik::GamePlay::GamePlaySystem::StagePtr> BuildStages() const;
  // Instance id -> skill ids: each preset takes the first player from the search start on whose
  // character id matches; the rig's default skill wins over the preset's list.
  std::map<int, std::vector<int>> SkillMap(const std::vector<Ravik::GamePlay::CharacterBase*>& players) const;
  void Start() override;
  void OnGamePlaySystemSetupComplete();
};

// Points the requests at a test server and runs three account requests. The server address and
// the test account are settings of the tool (empty by default, set by a developer).
class APITestingCenter : public Engine::Component {
 public:
  using Extends = Engine::Extends<APITestingCenter, Engine::Component>;
  static std::string& TestServerAddress();
  static std::string& TestEmail();
  static std::string& TestPassword();
  void Start() override;
  void CheckJWT();
  void CheckBaseOp();
  void BindEmail();
  void Run() {}
};

// Keyboard shortcuts: keypad plus (released) opens the item result with 100 gems and 100 gold;
// F1 (pressed) logs "F1" and plays the gacha machine's animation.
class TestingCenter_UI : public Engine::Component {
 public:
  using Extends = Engine::Extends<TestingCenter_UI, Engine::Component>;
  Engine::Ref<GachaMachine> gm;
  Engine::Ref<Engine::Component> lm;  // the lucky-draw controller; not read
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("gm", gm);
    v("lm", lm);
  }
  // The two items keypad plus shows: 100 gems (sub id 2) and 100 gold, rarity 1.
  static std::vector<Data::ItemDataPtr> ShortcutItems();
  void Start() override;
  void Update() override;
  void Print() {}
  void Test() {}
  void Test2() {}

 protected:
  bool ReceivesUpdates() const override { return true; }
};

// Sends a test social event on its button.
class FbTestScene : public Engine::Component {
 public:
  using Extends = Engine::Extends<FbTestScene, Engine::Component>;
  Engine::Ref<RavikCommon::ButtonEx> TestButton;
  bool pressFlag = false;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("TestButton", TestButton);
  }
  void Awake() override;
  void Start() override;
  void OnButtonPressed();
};

// Swaps the battle's camera controller for a second one on a key.
class SwitchCameraTest : public Engine::Component {
 public:
  using Extends = Engine::Extends<SwitchCameraTest, Engine::Component>;
  Engine::KeyCode keyCode = Engine::KeyCode::Tab;
  Engine::Ref<Ravik::GamePlay::OrbitCameraController> alterCameraControl, originCameraControl;
  bool isInited = false, switched = false;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("alterCameraControl", alterCameraControl);
    v("originCameraControl", originCameraControl);
  }
  void Start() override;
  void Update() override;
  void Init();
  static void CopyCamSetting(Ravik::GamePlay::OrbitCameraController* target, Ravik::GamePlay::OrbitCameraController* source);

 protected:
  bool ReceivesUpdates() const override { return true; }
};

// An On/Off button of the debug GUI that hides and shows every object tagged "DebugToggle".
class ToggleDebugGameObject : public Engine::Component {
 public:
  using Extends = Engine::Extends<ToggleDebugGameObject, Engine::Component>;
  static constexpr const char* Tag = "DebugToggle";
  bool isOn = true;
  std::vector<Engine::Ref<Engine::GameObject>> hidden;
  float toggleOffAfterSecond = -1;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("isOn", isOn);
    v("toggleOffAfterSecond", toggleOffAfterSecond);
  }
  struct Rect {
    float x, y, width, height;
  };
  static Rect GetRect(int line, int screenWidth, int screenHeight);
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;
  // One pass of the debug GUI: the button; a press flips the state.
  void OnGUI();
  void UpdateObjectState(bool toOn);
};

// Logs each collider that enters its trigger.
class ColliderTest : public Engine::Component {
 public:
  using Extends = Engine::Extends<ColliderTest, Engine::Component>;
  void OnTriggerEnter(Engine::Collider* other) override;
};

// Finisher log hooks; Enabled stays false, so the battle writes no finisher logs.
struct FinisherDebug {
  static bool Enabled;
  static void Log(const std::string&) {}
  static void LogFinisherStep(const std::string&, Ravik::GamePlay::CharacterBase*, Ravik::GamePlay::CharacterBase*, int,
                              const std::string&) {}
  static void LogDie(Ravik::GamePlay::CharacterBase*, const std::string&, const std::string&) {}
  static void LogHPUpdate(Ravik::GamePlay::CharacterBase*, int, int, const std::string&) {}
  static void LogAnimEvent(Ravik::GamePlay::CharacterBase*, const std::string&, float, int) {}
  static void LogInterrupt(Ravik::GamePlay::CharacterBase*, const std::string&, const std::string&) {}
  static void LogCorpse(Ravik::GamePlay::CharacterBase*) {}
  static void LogBuffTrigger(Ravik::GamePlay::CharacterBase*, int, const std::string&) {}
  static std::string FormatCharacter(const Ravik::GamePlay::CharacterBase* c);
};

void RegisterDevelopmentToolClasses();

}  // namespace Game

namespace Korvane::Debugging {
struct PageSizeLogger {
  static void LogPageSize(const std::string& tag);
};
}  // namespace Korvane::Debugging

// Content-download diagnostics: hooks that do nothing.
namespace Ravik::Debugging {
struct DownloadDiagnostics {
  static void Init() {}
  static void RegisterWebRequest(const void*) {}
  static void UpdateWebRequestProgress(const void*) {}
  static void CompleteWebRequest(const void*) {}
  static void DumpBundleDebugInfo(const std::string&) {}
  static void DumpCacheInfo() {}
};
}  // namespace Ravik::Debugging
