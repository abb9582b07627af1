/*
 * Moves the game between landing page, home menus, battle and tutorial battle, and handles
 * restart, shop, pause and the server error dialogs. A passage records the new place in the shared
 * state, then swaps views, background scene and battle system in a callback behind the loading
 * cover. A normal battle runs from the join request through the core entry to the battle system's
 * setup, whose completion callback opens the battle page. The shared landmark name has to match
 * the loaded background scene, because unloading goes by it.
 */
#include "Programme/Core/Controller/GameFlow.h"

#include <algorithm>
#include <climits>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Battle/BattleRequests.h"
#include "Programme/API/Shop/ShopRequests.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/GameFlowParams.h"
#include "Programme/Core/Controller/GamePref.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleRecord.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "Programme/UI/BackgroundController.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/core/Singletons.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/math/Random.h"

namespace Game {

using RavikCommon::ViewController;
using Ravik::GamePlay::BattleRecord;
using Step = TutorialManager::TutorialStep;

namespace {
// The ids by which ViewController finds the views. Id 0 is shown when the menus or the landing
// page are left and the next page is not ready yet.
constexpr int kNoPage = 0, kLandingView = 1, kPlayerInfoView = 101, kNavigationBarView = 102, kGamePlayView = 1001,
              kPickAbilityView = 1004, kGameVictoryView = 1006, kShopView = 10002;
constexpr const char* kRuntimeDatabase = "Game.RuntimeDB_Project";

// A field added here also needs a line in the reset callback of S(), which restores these defaults
// one by one.
struct State {
  GameFlow::Place place = GameFlow::Place::Landing;
  std::string landmark = GameFlow::InitialLandmarkScene;
  int restarts = 0;
  int storeOpens = 0;
  Engine::Event<> restarted;
};
State& S() {
  // Created on first use and not deleted. A reset assigns the fields in place, so references given
  // out by LandmarkScene and OnRestarted stay valid. The reset callback calls S() itself and must
  // therefore not run until this initializer has finished.
  static State* s = [] {
    Engine::Singletons::Register([] {
      S().place = GameFlow::Place::Landing;
      S().landmark = GameFlow::InitialLandmarkScene;
      S().restarts = 0;
      S().storeOpens = 0;
      S().restarted.Clear();
    });
    return new State();
  }();
  return *s;
}

GameBase_Project* Root() { return GameBase_Project::Instance(); }

// Without a scene root the passage goes on at once.
void FadeIn(std::function<void()> onFadedIn, float wait) {
  if (auto* root = Root()) root->FadeInLoadingCover(std::move(onFadedIn), wait);
  else if (onFadedIn) onFadedIn();
}

// Prefers the controller held by the scene root and falls back on the controller's own instance.
// Both may be missing, so callers test for null.
BackgroundController* Background() {
  if (auto* root = Root(); root && root->bgController) return root->bgController.get();
  return BackgroundController::instance.get();
}

void ReleaseAssets() { Engine::Resources::UnloadUnused(); }

// The exit button is switched off, which leaves OK, and with it the action, as the button to
// press.
DialogSystem::DialogSetting ServerErrorDialog(const std::string& message, std::function<void()> action) {
  DialogSystem::DialogSetting setting;
  setting.content = message;
  setting.haveExitButton = false;
  setting.AddButton(Translate::T("UI/OK"), std::move(action), true, 2);
  return setting;
}

void ForceRestartBehindCover() {
  // The restart waits for the cover's callback. Without a root there is no cover to call back, so
  // it runs directly instead of being lost.
  if (auto* root = Root()) root->FadeInOutLoadingCover(GameFlow::ForceRestartCoverWait, [] { GameFlow::Restart(); });
  else GameFlow::Restart();
}

void ShowPage(int id, std::any param = {}) { ViewController::Show(id, std::move(param), true, true, false); }

// A static view is shown once: one that exists already takes the new parameter and walks in.
void ShowStaticViewOnce(int id, std::any param) {
  if (RavikCommon::View* view = ViewController::GetStaticView(id)) {
    view->Setup(param);
    view->Show(nullptr);
    return;
  }
  ViewController::ShowStaticView(id, std::move(param), false, true);
}

void ShowMenuStaticViews() {
  ShowStaticViewOnce(kPlayerInfoView, std::any(RuntimeData::UserData()));
  // An existing bar is just moved back to the origin; unlike the player info view it gets no new
  // parameter and is not shown again.
  if (auto* bar = ViewController::GetStaticView(kNavigationBarView)) bar->transform()->SetLocalPosition({0, 0, 0});
  else ViewController::ShowStaticView(kNavigationBarView, {}, false, true);
}

// Null unless the battle page is the current one, which lets PauseGame and ResumePauseGame be
// called from elsewhere without touching another page.
IGamePlayPage* GamePlayPage() {
  if (ViewController::CurrentViewId() != kGamePlayView) return nullptr;
  return dynamic_cast<IGamePlayPage*>(ViewController::GetCurrentView());
}

// A cleared record kept aside at a new run's start goes first; its report's success clears the
// device's current record as well, which is put back so that it is reported next.
void ReportStoredRecords() {
  // Sends the device's current record if it belongs to a cleared run. An uncleared record is left
  // alone.
  auto reportCurrent = [] {
    std::shared_ptr<BattleRecord> record = BattleRecord::LoadFromLocal();
    if (record && record->IsCleared()) GameFlow::SendBattleReport(record.get(), nullptr);
  };
  std::shared_ptr<BattleRecord> unreported = BattleRecord::LoadUnreported();
  if (!unreported) {
    // The key exists but its content does not load. Deleting it stops the same failure from coming
    // back at each entry to the home menus, and the current record still gets its turn.
    if (Engine::PlayerPrefs::HasKey(BattleRecord::UnreportedPrefKey)) {
      Engine::Log::Warning("Battle Record Error: the unreported record does not read; it is dropped");
      BattleRecord::DeleteUnreported();
    }
    reportCurrent();
    return;
  }
  // The raw text is saved before the request goes out, because it would be gone by the time the
  // answer arrives. hadCurrent tells a missing key from an empty value, so no key is created where
  // none was.
  const bool hadCurrent = Engine::PlayerPrefs::HasKey(BattleRecord::PlayerPrefKey);
  const std::string current = Engine::PlayerPrefs::GetString(BattleRecord::PlayerPrefKey);
  std::make_shared<API::API_BattleReport>(BattleRecord::EncodeToJson(*unreported),
                                          [hadCurrent, current, reportCurrent](auto) {
                                            // The stored record is deleted in the answer's
                                            // callback, so a report that does not succeed stays on
                                            // the device and is tried again at a later entry.
                                            BattleRecord::DeleteUnreported();
                                            if (hadCurrent) {
                                              // Written back before reportCurrent runs, since that
                                              // function loads its record from this same key.
                                              Engine::PlayerPrefs::SetString(BattleRecord::PlayerPrefKey, current);
                                              Engine::PlayerPrefs::Save();
                                            }
                                            reportCurrent();
                                          })
      ->Request(true);
}

// Gives no result to the caller. If loading fails, StartBattle finds no instance and stops there
// with its own error.
void CreateBattleSystem() {
  auto* rig = RavikCommon::ResourcesController::CreateResourceInfoWithType<Ravik::GamePlay::GamePlaySystemSetup,
                                                                           Ravik::GamePlay::GamePlaySystem_Project>(
      RavikCommon::ResourceIdentifier::GamePlaySystem);
  if (!rig) {
    Engine::Log::Error("GameFlow: the battle system (resource 2) did not load");
    return;
  }
  rig->transform()->SetPosition({0, 0, 0});
  rig->transform()->SetRotation(Engine::Quaternion::identity());
  rig->transform()->SetLocalScale({1, 1, 1});
}

Engine::Ref<Engine::Component> BaseCamera() {
  if (auto* root = Root()) return Engine::Ref<Engine::Component>(root->baseCamera.get());
  return {};
}

void StartBattle(std::shared_ptr<Ravik::GamePlay::GamePlaySystem_Project::Setting_Project> setting,
                 std::vector<Ravik::GamePlay::GamePlaySystem::StagePtr> stages) {
  auto* battle = Ravik::GamePlay::GamePlaySystem_Project::GetProjectInstance();
  if (!battle) {
    Engine::Log::Error("GameFlow: no battle system to set up");
    return;
  }
  // Setup reports back through a callback, and the battle page opens from there, not when this
  // function returns.
  battle->Setup(std::move(setting), std::move(stages), [] { GameFlow::OnGamePlaySystemSetupComplete(); });
}
}  // namespace

// Hands out the live string, so an assignment by the caller changes which scene the next unload
// asks for.
std::string& GameFlow::LandmarkScene() { return S().landmark; }
GameFlow::Place GameFlow::CurrentPlace() { return S().place; }
int GameFlow::RestartCount() { return S().restarts; }
int GameFlow::StoreOpenCount() { return S().storeOpens; }
Engine::Event<>& GameFlow::OnRestarted() { return S().restarted; }

// ---- home

void GameFlow::EnterGameMenu() {
  RavikCommon::EditorDebug::Log("GameFlow: enter the home menus");
  S().place = Place::Home;
  // The reports go out alongside the passage; entering the menus does not wait for their answers.
  ReportStoredRecords();
  FadeIn(ShowMenuStaticViews, EnterMenuCoverWait);
}

void GameFlow::EnterGameMenu_Tutorial() {
  RavikCommon::EditorDebug::Log("GameFlow: enter the home menus (tutorial)");
  S().place = Place::Home;
  FadeIn(ShowMenuStaticViews, EnterMenuCoverWait);
  // The tutorial entry calls this itself, without waiting for the cover. It also leaves stored
  // battle records unsent.
  OnEnterHomeView();
}

void GameFlow::OnEnterHomeView() {
  // Up to and including DirectEnterStage nothing happens, and isNewLogin stays set. The login
  // reward is thereby postponed to a later entry instead of lost.
  if (TutorialManager::IsInTutorial() &&
      static_cast<int>(TutorialManager::CurrentStep()) <= static_cast<int>(Step::DirectEnterStage))
    return;
  auto& data = RuntimeData::GetInstance();
  if (!data.isNewLogin) return;
  // Cleared at once, so entering home again before the view has loaded does not subscribe a second
  // time.
  data.isNewLogin = false;
  auto& loaded = GameController::OnHomeViewLoadedOnce();
  // The callback needs its own token, but Subscribe returns it only after the callback has been
  // made. A shared box closes the gap: it holds 0 at first and is filled from the return value.
  auto token = std::make_shared<Engine::Event<>::Token>(0);
  *token = loaded.Subscribe([token] {
    // Unsubscribing before the pop-up opens makes this a one-time reaction, even if the loaded
    // event fires again.
    GameController::OnHomeViewLoadedOnce().Unsubscribe(*token);
    GameController::ShowLoginRewardPopUp(true, false);
  });
}

void GameFlow::SendBattleReport(const BattleRecord* battleRecord,
                                std::function<void(std::shared_ptr<Data::GamePlayResultData>)> onComplete) {
  // Without a record nothing is sent, and onComplete is not called either.
  if (!battleRecord) return;
  std::make_shared<API::API_BattleReport>(*battleRecord, std::move(onComplete))->Request(true);
}

void GameFlow::LoadLandingScene(const std::string& sceneName, std::function<void()> cb) {
  // Shared ending of the paths below: the caller's callback first, then the home entry with its
  // possible login reward.
  auto done = [cb = std::move(cb)] {
    if (cb) cb();
    OnEnterHomeView();
  };
  // The scene is already in place, so there is nothing to swap, but the ending still runs.
  if (sceneName == S().landmark) {
    done();
    return;
  }
  BackgroundController* bg = Background();
  if (!bg) {
    Engine::Log::Error("GameFlow: no background scene controller to load " + sceneName);
    // The name is recorded although nothing was loaded, so the passage goes on and a repeated call
    // for this scene takes the short way above.
    S().landmark = sceneName;
    done();
    return;
  }
  // Unloading finishes later, and the controller may be gone by then. The callback tests this
  // reference, and if it is empty finishes without loading.
  Engine::Ref<BackgroundController> ref(bg);
  // The new scene is requested after the old one has been unloaded. The name changes between the
  // two steps, so it is still the old one when the unload is asked for.
  bg->UnloadAdditionalScene(S().landmark, [ref, sceneName, done]() mutable {
    S().landmark = sceneName;
    if (!ref) {
      done();
      return;
    }
    ref->LoadAdditionalScene(sceneName, [done](AdditionalSceneAdapter*) { done(); });
  });
}

void GameFlow::LeaveGameMenu() {
  if (BackgroundController* bg = Background()) {
    bg->UnloadAdditionalScene(S().landmark, nullptr);
    bg->Dismiss();
  }
  // Cleared after the unload has used it. With no name recorded, the next LoadLandingScene for the
  // home scene really loads it instead of taking the shortcut for a scene already in place.
  S().landmark.clear();
  ViewController::CloseAllSubview();
  ViewController::WalkOutAllStaticView();
  ShowPage(kNoPage);
}

void GameFlow::LeaveLanding_Tutorial() {
  // Clearing first does no harm here, because the unload below uses the fixed LandingScene name.
  S().landmark.clear();
  if (BackgroundController* bg = Background()) {
    bg->UnloadAdditionalScene(LandingScene, nullptr);
    bg->Dismiss();
  }
  ShowPage(kNoPage);
}

void GameFlow::BackGameMenu() {
  RavikCommon::EditorDebug::Log("GameFlow: back to the home menus");
  S().place = Place::Home;
  ReleaseAssets();
  FadeIn(
      [] {
        if (auto* root = Root()) root->RestoreRenderScale();
        // Until the tutorial is completed, the level-up step goes through the tutorial entry,
        // which starts a fade of its own. The other steps bring back the background and the static
        // views that leaving the menus had put away.
        if (!TutorialManager::IsTutorialCompleted()) {
          Ravik::GAEvents::Design("MainMenuView_Started");
          if (TutorialManager::CurrentStep() == Step::LevelUpCharacter) {
            EnterGameMenu_Tutorial();
          } else {
            if (BackgroundController* bg = Background()) bg->Show();
            ViewController::WalkInAllStaticView();
            if (auto* bar = dynamic_cast<RavikCommon::INavigationBar*>(ViewController::GetStaticView(kNavigationBarView)))
              bar->ForceGoHome(nullptr);
          }
        }
        // Reached on each of the paths above. A view that still exists is set up again with the
        // current user data, and a missing one is created.
        ShowStaticViewOnce(kPlayerInfoView, std::any(RuntimeData::UserData()));
        ShowStaticViewOnce(kNavigationBarView, std::any(NavigationBarViewParam{2}));
      },
      BackMenuCoverWait);
}

// ---- restart

void GameFlow::Restart() {
  RavikCommon::EditorDebug::Log("GameFlow: restart");
  S().place = Place::Landing;
  // A restart from a paused battle would leave the menus frozen.
  Ravik::GamePlay::TimeScaleController::ResumeGame();
  // Dialogs, the battle and the two static views go at once, before the cover is in; the rest
  // waits for the callback below.
  DialogSystem::DialogController::DismissAll();
  if (BackgroundController* bg = Background()) bg->Dismiss();
  if (auto* battle = Ravik::GamePlay::GamePlaySystem::GetInstance()) battle->Kill();
  ViewController::CloseStaticView(kPlayerInfoView);
  ViewController::CloseStaticView(kNavigationBarView);
  // Counts restarts begun; the event for a finished one comes later, behind the cover.
  ++S().restarts;
  FadeIn(
      [] {
        ViewController::CloseAllSubview();
        ViewController::CloseAllPopUpView();
        // Closed a second time because a passage still under way may have opened them while the
        // cover was coming in.
        ViewController::CloseStaticView(kPlayerInfoView);
        ViewController::CloseStaticView(kNavigationBarView);
        ReleaseAssets();
        // The runtime data goes after the views are closed, as they were given data from it; the
        // player info view, for one, holds the user.
        RuntimeData::Dump();
        TutorialManager::Clear();
        // The landmark is cleared in here and not earlier, because the unload below still needs
        // the name. As the unload's callback, it also keeps the cover up until the scene is gone.
        auto fadeOut = [] {
          S().landmark.clear();
          if (auto* root = Root()) root->FadeOutLoadingCover(nullptr, 0);
        };
        // Without a background controller there is nothing to unload; the cover still goes.
        if (BackgroundController* bg = Background()) bg->UnloadAdditionalScene(S().landmark, fadeOut);
        else fadeOut();
        // If the landing page is already the current one it is shown again instead of being opened
        // anew.
        if (ViewController::CurrentViewId() != kLandingView) ShowPage(kLandingView);
        else if (auto* landing = ViewController::GetCurrentView()) landing->Show(nullptr);
        // Listeners are told once the landing page has been asked for; this does not wait for the
        // scene unload or for the cover to go.
        S().restarted.Invoke();
      },
      RestartCoverWait);
}

void GameFlow::Restart_ClearPP() {
  // The preferences go before the restart, so the landing page it opens no longer finds them.
  GamePref::ClearPlayerPrefs();
  Restart();
}

void GameFlow::ForceKill_ClearPP() {
  GamePref::ClearPlayerPrefs();
  Engine::Platform::Quit();
}

void GameFlow::ShowForceRestartDialog(const std::string& message) {
  DialogSystem::DialogController::Show(ServerErrorDialog(message, ForceRestartBehindCover));
}

void GameFlow::ShowGoStoreDialog(const std::string& message) {
  DialogSystem::DialogController::Show(ServerErrorDialog(message, [] {
    RavikCommon::EditorDebug::Log(std::string("GameFlow: open the store page ") + kStoreLink);
    Engine::Platform::OpenLink(kStoreLink);
    // Counts requests to open the store page, whether or not the platform managed to open it.
    ++S().storeOpens;
  }));
}

void GameFlow::Maintain() {
  DialogSystem::DialogController::Show(Translate::T("Dialog/ServerError_ForceLogout"), Translate::T("UI/OK"),
                                       ForceRestartBehindCover);
}

void GameFlow::GoShop(int defaultMainTabIndex) {
  // The bar is switched first so that its selected tab agrees with the page about to appear. A
  // missing bar, or one without tabs, does not stop the passage.
  if (auto* tabs = dynamic_cast<INavigationTabs*>(ViewController::GetStaticView(kNavigationBarView)))
    tabs->OnTabToggle(1);
  // With the shop already open a change of tab is enough, and no list is requested.
  if (ViewController::CurrentViewId() == kShopView) {
    if (auto* shop = dynamic_cast<IShopPage*>(ViewController::GetCurrentView())) shop->OnMainTabToggle(defaultMainTabIndex);
    return;
  }
  // The page opens when the full list has arrived. Bundles and exchanges are moved into its
  // parameter; the products are not used here.
  std::make_shared<API::API_GetShopFullList>([defaultMainTabIndex](API::Products, API::Bundles bundles,
                                                                    API::Exchanges exchanges) {
    ShowPage(kShopView, std::any(ShopViewParam{std::move(bundles), std::move(exchanges), defaultMainTabIndex}));
  })->Request(true);
}

// ---- battle

void GameFlow::EnterGamePlay(const ::TeamSetData& teamSetData, const Data::TheaterDataPtr& theaterData) {
  if (!theaterData) {
    Engine::Log::Error("GameFlow: no theater to enter");
    return;
  }
  // The parameter is a reference that may be gone when the answer arrives, so the team is copied
  // into shared storage for the callback. The theater is kept alive by its shared pointer.
  auto team = std::make_shared<::TeamSetData>(teamSetData);
  // The answer supplies the battle ID, so the place and the revive counts stay untouched until the
  // join has been accepted.
  std::make_shared<API::API_JoinBattle>(theaterData->id, [team, theaterData](std::string battleID) {
    EnterGamePlay_Core(*team, theaterData, battleID);
  })->Request(true);
}

void GameFlow::EnterGamePlay_Core(const ::TeamSetData& teamSetData, const Data::TheaterDataPtr& theaterData,
                                  const std::string& battleID) {
  RavikCommon::EditorDebug::Log("GameFlow: enter the battle " + battleID);
  if (!theaterData) {
    Engine::Log::Error("GameFlow: no theater to enter");
    return;
  }
  S().place = Place::Battle;
  auto& data = RuntimeData::GetInstance();
  Data::GameSettingDataPtr settings = RuntimeData::Setting();
  // Refills both revive allowances for the new battle. The revive menus display these counts and
  // refuse a revive at 0.
  if (Data::UserDataPtr user = RuntimeData::UserData(); user && settings) {
    user->SetReviveCount_Gem(settings->reviveCount_Gem);
    user->SetReviveCount_Ad(settings->reviveCount_Ad);
  }
  // Read again when the battle setup completes, for the tutorial check, and by the victory pop-up
  // if its own theater ID is not found.
  data.lastTheater = theaterData;
  std::vector<int> characters;
  // Asking for the slots by name fixes the order of the characters whatever order the dictionary
  // has. Empty slots leave no gap: a team in slots 0 and 2 gives a list of two.
  for (const char* slot : {"0", "1", "2"}) {
    auto it = teamSetData.memberDict.find(slot);
    if (it == teamSetData.memberDict.end()) continue;
    Data::ItemData::ItemTypeEnum type{};
    int subID = 0;
    // A slot stores an encoded item ID. The sub ID is the character's ID; the decoded type is not
    // used.
    Data::ItemData::DecodeItemID(it->second, type, subID);
    characters.push_back(subID);
  }
  FadeIn(
      [theaterData, battleID, characters] {
        // The order matters: the menus go first, then the battle system is created, and
        // StartBattle comes last because it looks up the instance made here.
        LeaveGameMenu();
        CreateBattleSystem();
        RuntimeData::GetInstance().SetupOverrideDatabase(kRuntimeDatabase);
        auto setting = std::make_shared<Ravik::GamePlay::GamePlaySystem_Project::Setting_Project>();
        setting->theaterID = theaterData->id;
        setting->battleID = battleID;
        setting->characterIDList = characters;
        setting->baseCamera = BaseCamera();
        Data::GameSettingDataPtr settings = RuntimeData::Setting();
        // Daily theaters take their time count from the settings; for others the default of the
        // battle setting stays.
        if (theaterData->isDaily && settings) setting->timeAttackCount = settings->dailyMission_BattleTimeCount;
        std::vector<Ravik::GamePlay::GamePlaySystem::StagePtr> stages;
        for (const auto& stage : theaterData->GetStageDataList()) stages.push_back(stage);
        StartBattle(std::move(setting), std::move(stages));
      },
      EnterBattleCoverWait);
}

void GameFlow::EnterGamePlay_Tutorial() {
  RavikCommon::EditorDebug::Log("GameFlow: enter the tutorial battle");
  S().place = Place::TutorialBattle;
  FadeIn(
      [] {
        LeaveLanding_Tutorial();
        CreateBattleSystem();
        RuntimeData::GetInstance().SetupOverrideDatabase(kRuntimeDatabase);
        Engine::Application::SetTargetFrameRate(60);
        auto setting = std::make_shared<Ravik::GamePlay::GamePlaySystem_Project::Setting_Project>();
        // No join request is made for the tutorial, so fixed IDs take the place of the server's
        // answer.
        setting->battleID = "tutorial";
        setting->theaterID = "Tutorial";
        setting->characterIDList = {2001};
        Data::GameSettingDataPtr settings = RuntimeData::Setting();
        if (settings) setting->playerCharacterLV = settings->tutorialCharacterLv;
        setting->baseCamera = BaseCamera();
        std::vector<Ravik::GamePlay::GamePlaySystem::StagePtr> stages;
        // Stages follow the order in the settings, and IDs the database does not know are skipped.
        // Without settings the list stays empty and the character level keeps its default.
        if (settings) {
          auto db = RuntimeData::GetDatabase();
          for (int id : settings->tutorialStage) {
            std::shared_ptr<Data::StageData> stage;
            if (db && db->StageDataDict().TryGetValue(id, stage)) stages.push_back(stage);
          }
        }
        StartBattle(std::move(setting), std::move(stages));
      },
      TutorialBattleCoverWait);
}

void GameFlow::OnGamePlaySystemSetupComplete() {
  auto* battle = Ravik::GamePlay::GamePlaySystem::GetInstance();
  if (!battle) return;
  // Player entities that are not characters are left out, because the skill map and the tutorial
  // buff need a CharacterBase.
  std::vector<Ravik::GamePlay::CharacterBase*> players;
  if (auto list = battle->GetEntityList(Ravik::GamePlay::EntityParty::Player))
    for (auto& e : *list)
      if (auto* c = dynamic_cast<Ravik::GamePlay::CharacterBase*>(e.get())) players.push_back(c);
  GameController::PlayBattleBGM();
  GamePlayViewParameter param;
  param.enableKeywordInput = false;
  // Keyed by the instance, not the character ID, so two copies of a character would keep separate
  // entries. A character without a rig gets skill 0.
  for (auto* c : players) param.characterSkillMap[c->instanceID] = {c->rig ? c->rig->defaultSkillID : 0};
  if (auto* run = dynamic_cast<Ravik::GamePlay::GamePlaySystem_Project*>(battle))
    if (auto* setting = run->GameSetting()) param.supportList = setting->supporterDataList;
  // At the EnterBattle step the characters receive the tutorial buff. At other steps, being in a
  // theater other than CarPark or Tutorial, or having step NONE, marks the tutorial as completed.
  // A CarPark battle at a later step changes nothing.
  if (TutorialManager::CurrentStep() == Step::EnterBattle) {
    for (auto* c : players)
      if (auto* buffs = c->BuffControl()) buffs->AddBuff("TutorialDieRecover", nullptr, 1);
  } else if (TutorialManager::IsInTutorial()) {
    const auto& theater = RuntimeData::GetInstance().lastTheater;
    const std::string id = theater ? theater->id : "";
    if ((id != "CarPark" && id != "Tutorial") || TutorialManager::CurrentStep() == Step::NONE)
      TutorialManager::SetTutorialCompleted(true);
  }
  // Opened last, when the parameter is filled and the tutorial state is settled.
  ShowPage(kGamePlayView, std::any(std::move(param)));
}

void GameFlow::PauseGame() {
  // Time stops on whatever page is open; the controls are switched off only if that is the battle
  // page.
  Ravik::GamePlay::TimeScaleController::PauseGame();
  if (auto* page = GamePlayPage()) page->SetControlAreaEnabled(false);
}

void GameFlow::ResumePauseGame() {
  Ravik::GamePlay::TimeScaleController::ResumeGame();
  if (auto* page = GamePlayPage()) page->SetControlAreaEnabled(true);
}

bool GameFlow::ShowRollRuntimeAbility(Ravik::GamePlay::RuntimeAbilitySystem& abSys,
                                      std::function<void(const Data::RuntimeAbilityData*)> onAbilityDataPicked) {
  // The pop-up receives the address of abSys, so the system has to outlive the view. The result is
  // false if the pop-up could not be opened.
  return ViewController::ShowPopupView(kPickAbilityView, std::any(PickAbilityViewParameter{std::move(onAbilityDataPicked), &abSys}),
                                true) != nullptr;
}

bool GameFlow::ShowGameVictoryResult(std::shared_ptr<Data::GamePlayResultData> result, const std::string& theaterID,
                                     const BattleRecord* battleRecord, std::function<void()> onComplete) {
  GameVictoryViewParameter param;
  // An empty used-character list shows no character, as without a record.
  if (battleRecord && !battleRecord->usedCharacterIDList.empty()) {
    // The shared generator, so a seeded run shows the same character each time.
    const auto& ids = battleRecord->usedCharacterIDList;
    // The size is limited to INT_MAX before the cast. The index relies on Range leaving out its
    // upper bound: three IDs give 0, 1 or 2.
    const int count = static_cast<int>(std::min<std::size_t>(ids.size(), INT_MAX));
    param.characterID = ids[static_cast<std::size_t>(Engine::Random::Range(0, count))];
  }
  param.resultData = std::move(result);
  // onComplete runs when the player clicks the screen, not when the pop-up opens.
  param.screenOnClickAction = std::move(onComplete);
  auto& data = RuntimeData::GetInstance();
  // If the theater ID is unknown, the theater entered last is shown instead.
  if (!data.theaterDict.TryGetValue(theaterID, param.theaterData)) param.theaterData = data.lastTheater;
  return ViewController::ShowPopupView(kGameVictoryView, std::any(std::move(param)), true) != nullptr;
}

}  // namespace Game
