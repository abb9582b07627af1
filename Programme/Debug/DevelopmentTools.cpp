/*
 * Scene components and helpers for trying out parts of the game by hand: a battle started straight
 * from presets, account requests, keyboard shortcuts, event logging, camera switching and hiding
 * tagged objects. The tools work independently of one another. The battle loader has the longest
 * path: Start picks the database, builds the settings and stages and hands them to the battle
 * system, whose completion callback opens the battle view and adds the listed buffs. Callbacks
 * that may outlive their component hold an Engine::Ref and test it before use.
 */
#include "Programme/Debug/DevelopmentTools.h"

#include <cmath>
#include <random>

#include "GeneralModule/API/APICore/ApiBase.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/AccountRequests.h"
#include "Programme/Core/Controller/GameFlowParams.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"
#include "Programme/ViewController/Battle/BattleDebugViews.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Data/StageData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Screen.h"
#include "engine/services/Social.h"
#include "engine/ui/DebugGui.h"
#include "GeneralModule/Scripts/CoroutineReceiver.h"

namespace Game {

using Ravik::GamePlay::GamePlaySystem;
using Ravik::GamePlay::GamePlaySystem_Project;

bool FinisherDebug::Enabled = false;

// Accepts null, so a log line can be built without checking the character first.
std::string FinisherDebug::FormatCharacter(const Ravik::GamePlay::CharacterBase* c) {
  return c ? c->gameObject()->name() : "<null>";
}

// ---- development battle

std::shared_ptr<GamePlaySystem_Project::Setting_Project> BootLoader_SkillSetupScene::BuildSetting() const {
  auto s = std::make_shared<GamePlaySystem_Project::Setting_Project>();
  s->isDevelopment = true;
  s->playerCharacterLV = characterLV;
  s->enemyLV = enemyLV;
  s->characterHpGrow = characterLv_HpGrow;
  s->characterAtkGrow = characterLv_AtkGrow;
  s->characterDefGrow = characterLv_DefGrow;
  s->characterIDList.clear();
  // Keeps the preset order and any repeats, since SkillMap later pairs players with presets by
  // walking both lists.
  for (const auto& p : characterPresetList) s->characterIDList.push_back(p.characterID);
  s->characterSetupOverride = characterSetupOverride;
  s->supporterDataList = supporterPresetList;
  s->enemyPresetID = enemyPresetID;
  // An override that is disabled or sits on an inactive object is ignored, so it can stay wired up
  // in the scene while unused.
  if (enemySetupOverride && enemySetupOverride->isActiveAndEnabled()) s->enemySetupOverride = enemySetupOverride;
  s->disablePresetAI = disableAI;
  s->battleField = battleFieldOverride;
  return s;
}

std::vector<GamePlaySystem::StagePtr> BootLoader_SkillSetupScene::BuildStages() const {
  std::vector<GamePlaySystem::StagePtr> stages;
  auto db = RuntimeData::GetDatabase();
  for (int id : stageDataIDList) {
    std::shared_ptr<Data::StageData> stage;
    // An id without a row, or a missing database, yields a bare stage on battlefield 1 instead of
    // being dropped. The result therefore has one stage per listed id: {3, 99} with no row 99
    // gives stage 3 followed by the placeholder.
    if (!db || !db->StageDataDict().TryGetValue(id, stage) || !stage) {
      auto empty = std::make_shared<Data::StageData>();
      empty->battleFieldID = 1;
      stage = empty;
    }
    stages.push_back(stage);
  }
  return stages;
}

// Pairs presets with players of the same character id and keys the result by instance id. The
// players are expected in preset order: with presets 5, 5 and two players of character 5, the
// first preset takes index 0 and moves start to 1, so the second preset takes the other player
// instead of matching the first again.
std::map<int, std::vector<int>> BootLoader_SkillSetupScene::SkillMap(
    const std::vector<Ravik::GamePlay::CharacterBase*>& players) const {
  std::map<int, std::vector<int>> map;
  size_t start = 0;
  for (const auto& preset : characterPresetList) {
    for (size_t i = start; i < players.size(); ++i) {
      Ravik::GamePlay::CharacterBase* c = players[i];
      if (!c || !c->characterData || c->characterData->id != preset.characterID) continue;
      const int def = c->rig ? c->rig->defaultSkillID : 0;
      // A default skill set on the rig replaces the whole preset list; the list is used only when
      // that id is zero or negative, or there is no rig.
      map[c->instanceID] = def > 0 ? std::vector<int>{def} : preset.skillList;
      ++start;
      break;
    }
  }
  return map;
}

void BootLoader_SkillSetupScene::Start() {
  // Has to come before BuildStages, which looks its stage rows up in the database chosen here.
  RuntimeData::GetInstance().SetupOverrideDatabase("Game.RuntimeDB_Project");
  auto* battle = GamePlaySystem::GetInstance();
  if (!battle) {
    Engine::Log::Error("BootLoader_SkillSetupScene: no battle system in the scene");
    return;
  }
  // Setup may finish after this component is destroyed; the reference then tests false and the
  // callback does nothing.
  Engine::Ref<BootLoader_SkillSetupScene> self(this);
  battle->Setup(BuildSetting(), BuildStages(), [self] {
    if (self) self->OnGamePlaySystemSetupComplete();
  });
}

void BootLoader_SkillSetupScene::OnGamePlaySystemSetupComplete() {
  auto* battle = GamePlaySystem::GetInstance();
  if (!battle) return;
  std::vector<Ravik::GamePlay::CharacterBase*> players;
  for (const auto& [id, c] : battle->playerDict) players.push_back(c.get());
  GamePlayViewParameter param;
  param.enableKeywordInput = enableKeyboardControl;
  param.characterSkillMap = SkillMap(players);
  param.supportList = supporterPresetList;
  RavikCommon::ViewController::Show(RavikCommon::ViewIdentifier(RavikCommon::ViewIdentifier::GamePlay_View),
                                    std::any(std::move(param)));
  // The explicit pointer type matters: std::any stores exactly CharacterBase*, and a cast to any
  // other type, even a derived one, would fail.
  Ravik::GamePlay::CharacterBase* me = battle->character.get();
  if (showBuffDebugView)
    RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier(BuffDebug_View::kViewId), std::any(me), false);
  if (auto* buffs = me ? me->BuffControl() : nullptr)
    for (const auto& key : buffList) buffs->AddBuff(key, nullptr, 1);
}

// ---- requests against a test server

std::string& APITestingCenter::TestServerAddress() {
  // Handed out by reference so that other code can fill it in; the value lasts until the process
  // ends.
  static std::string value;
  return value;
}
std::string& APITestingCenter::TestEmail() {
  static std::string value;
  return value;
}
std::string& APITestingCenter::TestPassword() {
  static std::string value;
  return value;
}

// Copies the address once, so TestServerAddress has to be set before this runs; a later change
// does not reach the API.
void APITestingCenter::Start() { RavikCommon::API::ApiURL::ApiServerAddress = TestServerAddress(); }
void APITestingCenter::CheckJWT() {
  // The callback receives no result, so the log line shows only that it ran, not what the server
  // answered.
  std::make_shared<API::API_CheckJWT>([] { Engine::Log::Info("Check JWT End"); })->Request(true);
}
void APITestingCenter::CheckBaseOp() {
  std::make_shared<API::API_CheckBaseOp>([] { Engine::Log::Info("Check BaseOp End"); })->Request(true);
}
void APITestingCenter::BindEmail() {
  std::make_shared<API::API_BindEmail>(TestEmail(), TestPassword(), [] { Engine::Log::Info("Check EMail End"); })
      ->Request(true);
}

// ---- shortcuts

std::vector<Data::ItemDataPtr> TestingCenter_UI::ShortcutItems() {
  using IT = GameEnum::ItemType;
  return {std::make_shared<Data::ItemData>(IT::Gem, 2, 100, 1), std::make_shared<Data::ItemData>(IT::Gold, 0, 100, 1)};
}

void TestingCenter_UI::Start() {
  // Prepares the machine with a fixed rarity, ahead of the F1 shortcut that plays it.
  if (gm) gm->Setup(GachaMachine::Rarity::GoldPlus, nullptr);
}

void TestingCenter_UI::Update() {
  using K = Engine::KeyCode;
  // The else-if chain handles at most one shortcut per frame, with keypad plus taking precedence.
  // The keypad keys react on release, the function keys on press.
  if (Engine::Input::GetKeyUp(K::KeypadPlus)) {
    GetItemResultPopUpParam param;
    param.items = ShortcutItems();
    RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier(kGetItemResultViewId), std::any(param));
  } else if (Engine::Input::GetKeyUp(K::KeypadMinus)) {
  } else if (Engine::Input::GetKeyDown(K::F1)) {
    Engine::Log::Info("F1");
    if (gm) gm->Play();
  } else if (Engine::Input::GetKeyDown(K::F2)) {
  }
}

namespace {
void ActivateSocial() { Engine::Social::LogAppEvent("ActivateApp", nlohmann::json::object()); }
}  // namespace

void FbTestScene::Awake() {
  // The stand-in log sends no automatic events of its own; activation is reported by hand.
  if (!Engine::Social::IsInitialized()) Engine::Social::Initialize();
  // Sent on each Awake, even when the service was already initialized, and after initialization in
  // either case.
  ActivateSocial();
}

void FbTestScene::Start() {
  Engine::Ref<FbTestScene> self(this);
  if (TestButton)
    TestButton->Setup([self] {
      if (self) self->OnButtonPressed();
    });
}

void FbTestScene::OnButtonPressed() {
  // Static, so the generator is seeded once and successive presses continue one sequence.
  static std::mt19937 random{std::random_device{}()};
  const float d = std::uniform_real_distribution<float>(0.0f, 99999.0f)(random);
  // The same random number goes into the event and the local log, so a received event can be
  // matched to the press that sent it.
  Engine::Social::LogAppEvent("PressedStart", {{"timeStamp", Common::timestamp()}, {"debug_id", d}});
  Engine::Log::Info("Fb event sent. Debug ID: " + std::to_string(d));
  pressFlag = true;
}

// ---- camera switch

void SwitchCameraTest::Start() {
  // Leaves the battle's own camera in charge until the first switch.
  if (alterCameraControl) alterCameraControl->gameObject()->SetActive(false);
}

// Runs on the first key press instead of in Start, which leaves the battle time to have its camera
// controller ready. The alternative's two virtual cameras are turned off so that CopyCamSetting
// decides which of them comes on.
void SwitchCameraTest::Init() {
  isInited = true;
  auto* battle = GamePlaySystem::GetInstance();
  if (auto* project = dynamic_cast<GamePlaySystem_Project*>(battle))
    if (auto* orbit = project->CameraController()) originCameraControl = Engine::Ref<Ravik::GamePlay::OrbitCameraController>(orbit);
  if (alterCameraControl) {
    if (alterCameraControl->freeVCam) alterCameraControl->freeVCam->gameObject()->SetActive(false);
    if (alterCameraControl->lockVCam) alterCameraControl->lockVCam->gameObject()->SetActive(false);
  }
}

void SwitchCameraTest::Update() {
  if (!Engine::Input::GetKeyUp(keyCode)) return;
  if (!isInited) Init();
  // The first press moves from the original to the alternative controller, the second moves back,
  // and so on.
  if (!switched)
    CopyCamSetting(alterCameraControl.get(), originCameraControl.get());
  else
    CopyCamSetting(originCameraControl.get(), alterCameraControl.get());
  switched = !switched;
}

// Carries over which virtual cameras are on, not their positions or lens values: a source with
// free on and lock off leaves the target the same way. The target is activated before the source
// is turned off, so there is no moment with both controllers inactive. If either is missing,
// nothing changes.
void SwitchCameraTest::CopyCamSetting(Ravik::GamePlay::OrbitCameraController* target,
                                      Ravik::GamePlay::OrbitCameraController* source) {
  if (!target || !source) return;
  target->gameObject()->SetActive(true);
  if (target->freeVCam && source->freeVCam) target->freeVCam->gameObject()->SetActive(source->freeVCam->gameObject()->activeSelf());
  if (target->lockVCam && source->lockVCam) target->lockVCam->gameObject()->SetActive(source->lockVCam->gameObject()->activeSelf());
  source->gameObject()->SetActive(false);
}

// ---- debug toggle

ToggleDebugGameObject::Rect ToggleDebugGameObject::GetRect(int line, int screenWidth, int screenHeight) {
  const float h = std::floor(static_cast<float>(screenHeight) / 20.0f);
  return Rect{0, h * static_cast<float>(line - 1), static_cast<float>(screenWidth) / 5.0f, h};
}

void ToggleDebugGameObject::Start() {
  if (!(toggleOffAfterSecond > 0)) return;
  // Only the flag changes now; the objects stay visible until the delay ends, when
  // UpdateObjectState reads isOn.
  isOn = false;
  Engine::Ref<ToggleDebugGameObject> self(this);
  RavikCommon::CoroutineReceiver::Register([self] {
    if (self) self->UpdateObjectState(false);
  }, toggleOffAfterSecond, false);
}

void ToggleDebugGameObject::OnEnable() {
  Engine::Ref<ToggleDebugGameObject> self(this);
  // Registered under this pointer, which OnDestroy uses again to remove the pass.
  Engine::DebugGui::AddPass(this, [self] {
    if (self) self->OnGUI();
  });
}

void ToggleDebugGameObject::OnDestroy() { Engine::DebugGui::RemovePass(this); }

void ToggleDebugGameObject::OnGUI() {
  const Rect r = GetRect(1, Engine::Screen::width(), Engine::Screen::height());
  if (Engine::DebugGui::Button({r.x, r.y, r.width, r.height}, isOn ? "On" : "Off")) {
    isOn = !isOn;
    UpdateObjectState(false);
  }
}

// The argument is ignored; isOn alone decides the direction.
void ToggleDebugGameObject::UpdateObjectState(bool) {
  std::vector<Engine::GameObject*> found;
  // Collects first and switches later, because the walk skips inactive objects. Switching a tagged
  // parent off during the walk would keep its tagged children from being found and recorded.
  std::function<void(Engine::GameObject*)> walk = [&](Engine::GameObject* go) {
    if (!go || !go->activeInHierarchy()) return;
    if (go->CompareTag(Tag)) found.push_back(go);
    for (int i = 0; i < go->transform()->childCount(); ++i) walk(go->transform()->GetChild(i)->gameObject());
  };
  if (Engine::World* w = Engine::World::Current())
    for (int s = 0; s < w->sceneCount(); ++s)
      if (Engine::Scene* scene = w->GetSceneAt(s))
        for (Engine::GameObject* root : scene->GetRootGameObjects()) walk(root);
  if (isOn) {
    // Hidden objects can't be found by the walk any more, so they are restored from this list,
    // leaving out those destroyed meanwhile. Objects that were already inactive before hiding were
    // never recorded and stay off.
    for (auto& go : hidden)
      if (go) go->SetActive(true);
    // Emptied so that the next round records only what it hides itself.
    hidden.clear();
  }
  for (Engine::GameObject* go : found) {
    if (!isOn) hidden.emplace_back(go);
    go->SetActive(isOn);
  }
}

void ColliderTest::OnTriggerEnter(Engine::Collider* other) {
  // Shows which objects enter the trigger, by name.
  if (other) Engine::Log::Info(other->gameObject()->name());
}

// Makes the components creatable by name; a new tool component needs its own line here.
void RegisterDevelopmentToolClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<BootLoader_SkillSetupScene>("Game.BootLoader_SkillSetupScene");
  ClassRegistry::Register<APITestingCenter>("Game.APITestingCenter");
  ClassRegistry::Register<TestingCenter_UI>("Game.TestingCenter_UI");
  ClassRegistry::Register<FbTestScene>("Game.FbTestScene");
  ClassRegistry::Register<SwitchCameraTest>("Game.SwitchCameraTest");
  ClassRegistry::Register<ToggleDebugGameObject>("Game.ToggleDebugGameObject");
  ClassRegistry::Register<ColliderTest>("Game.ColliderTest");
}

}  // namespace Game

namespace Korvane::Debugging {
void PageSizeLogger::LogPageSize(const std::string& tag) {
  const std::size_t size = Engine::Platform::PageSize();
  // Zero stands for a failed query, so it is logged as a warning and not as a size.
  if (size == 0)
    Engine::Log::Warning("[" + tag + "] Failed to query page size: no answer");
  else
    Engine::Log::Info("[" + tag + "] OS page size: " + std::to_string(size) + " bytes");
}
}  // namespace Korvane::Debugging
